// SPDX-License-Identifier: Zlib
// The enemy section and the kill rule of the world's step, and the enemy missile section.
#include "enemy_world.h"
#include "common/matchers.h"

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The kind of an enemy, told by the model file its mesh was loaded from.
int kindOf(Enemy* e) {
  for (const auto& info : engine3d::testing::entities())
    if (info.handle == e->model()->en())
      for (int k = 0; k < kEnemyKinds; ++k)
        if (info.file == shipmodels[k]) return k;
  return -1;
}

}  // namespace

using EnemySection = EnemyWorld;

TEST_F(EnemySection, EnemyFliesOnAtMinusThirtyAndIsRemovedBelowIt) {
  fillEnemySlots();
  Enemy* e = place(3, 1, 6, 4, -29.5f, 0.5f);
  space->updateenemies(master);
  ASSERT_EQ(space->enemies[3], e);
  EXPECT_EQ(e->z, -30.0f);
  space->updateenemies(master);
  EXPECT_EQ(space->enemies[3], nullptr);
  EXPECT_EQ(player->points(), 0u);
  EXPECT_EQ(player->getkills(), 0);
}

TEST_F(EnemySection, TwoMissilesInOneStepSparkThenKillWithAFlash) {
  fillEnemySlots();
  Enemy* e = place(0, 4, 2, 1, 20);  // hull 2, 75 points
  missileAt(2, 2, 1, 20);
  missileAt(7, 2.5f, 1, 20);
  space->updateenemies(master);
  EXPECT_EQ(space->enemies[0], nullptr) << (void*)e;
  EXPECT_EQ(liveMissiles(), 0);
  // The first missile's hit spark took slot 0, the kill burst slot 1 with its flash.
  ASSERT_NE(space->expl[0], nullptr);
  EXPECT_EQ(space->expl[0]->kind(), 1);
  EXPECT_EQ(space->expl[0]->duration(), 5);
  EXPECT_EQ(space->expl[0]->slots(), 100);
  EXPECT_STREQ(space->expl[0]->image(0), "images/missileexp.bmp");
  EXPECT_EQ(space->expllight[0], nullptr);
  ASSERT_NE(space->expl[1], nullptr);
  EXPECT_EQ(space->expl[1]->kind(), 0);
  EXPECT_EQ(space->expl[1]->slots(), 100);
  EXPECT_EQ(space->expl[1]->images(), 4);
  ASSERT_NE(space->expllight[1], nullptr);
  EXPECT_NEAR(space->expl[1]->x(), 2, 1e-4);
  EXPECT_NEAR(space->expl[1]->z(), 20, 1e-4);
  EXPECT_EQ(explosions(), 2);
  EXPECT_EQ(player->points(), 75u);
  EXPECT_EQ(player->getkills(), 1);
}

TEST_F(EnemySection, OneMissileIsUsedUpByTheFirstEnemyItReaches) {
  fillEnemySlots();
  place(4, 0, -3, 0, 25);
  Enemy* second = place(5, 0, -3, 0, 25);
  missileAt(0, -3, 0, 25);
  space->updateenemies(master);
  EXPECT_EQ(space->enemies[4], nullptr);
  EXPECT_EQ(space->enemies[5], second);
  EXPECT_EQ(second->hull, 1);
  EXPECT_EQ(player->getkills(), 1);
  EXPECT_EQ(player->points(), 100u);
}

// The flash of a kill is an orange point light of its own at the enemy's place, with no parent.
TEST_F(EnemySection, KillFlashIsAnOrangePointLight) {
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE("kill " + std::to_string(n));
    place(9, 3, -4, 2.5f, 33);
    space->killenemy(master, 9);
    ASSERT_NE(space->expllight[n], nullptr);
    const auto light = node(space->expllight[n]);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->kind, "light");
    EXPECT_EQ(light->lightType, 2);
    EXPECT_EQ(light->parent, 0u);
    EXPECT_THAT(light->lightRange, InRange(3, 4));
    EXPECT_THAT(light->lightR, InRange(220, 255));
    EXPECT_THAT(light->lightG, InRange(80, 130));
    EXPECT_EQ(light->lightB, 0);
    EXPECT_EQ(light->lightR, std::round(light->lightR)) << "whole steps of colour";
    EXPECT_NEAR(space->expllight[n]->x(), -4, 1e-4);
    EXPECT_NEAR(space->expllight[n]->y(), 2.5f, 1e-4);
    EXPECT_NEAR(space->expllight[n]->z(), 33, 1e-4);
  }
  EXPECT_EQ(player->points(), 1000u);
}

TEST_F(EnemySection, SurvivingEnemyInReachRamsWithoutScoring) {
  fillEnemySlots();
  place(6, 5, 0.5f, 0, 0.5f);  // hull 3, ram damage 8, right on the player
  missileAt(0, 0.5f, 0, 1);
  space->updateenemies(master);
  EXPECT_EQ(space->enemies[6], nullptr);
  EXPECT_EQ(player->hull, 92);
  EXPECT_EQ(player->points(), 0u);
  EXPECT_EQ(player->getkills(), 0);
  ASSERT_NE(space->expl[0], nullptr);  // the hit spark
  EXPECT_EQ(space->expl[0]->kind(), 1);
  ASSERT_NE(space->expl[1], nullptr);  // the ram burst
  EXPECT_EQ(space->expl[1]->kind(), 0);
  EXPECT_EQ(space->expl[1]->slots(), 70);
  EXPECT_STREQ(space->expl[1]->image(0), "images/hitexp1.bmp");
  EXPECT_EQ(lights(), 0);
}

TEST_F(EnemySection, RamIntoTheShieldStillRemovesTheEnemy) {
  fillEnemySlots();
  player->shield = 50;
  place(6, 12, 0, 0, 3);  // radius 4 reaches the ship
  space->updateenemies(master);
  EXPECT_EQ(space->enemies[6], nullptr);
  EXPECT_EQ(player->hull, 100);
  EXPECT_EQ(explosions(), 1);
}

TEST_F(EnemySection, EnemiesAtTheFiringWindowEdgesNeverFire) {
  PlShip::level = 5;
  for (int i = 0; i < 20; ++i) place(i, 7 + i % 8, -9.5f + i, 4, i < 10 ? 12.0f : 80.0f);
  for (int step = 0; step < 2500; ++step) {
    space->updateenemies(master);
    ASSERT_EQ(enemyMissiles(), 0) << "step " << step;
  }
}

TEST_F(EnemySection, KindsWithoutAGunNeverFire) {
  PlShip::level = 5;
  for (int i = 0; i < 20; ++i) place(i, i % 7, -9.5f + i, 4, 40);
  for (int step = 0; step < 2500; ++step) space->updateenemies(master);
  EXPECT_EQ(enemyMissiles(), 0);
}

TEST_F(EnemySection, ArmedEnemiesInsideTheWindowFireFromTheirMuzzle) {
  PlShip::level = 5;
  for (int i = 0; i < 20; ++i) place(i, 13, -9.5f + i, 4, i < 10 ? 12.01f : 79.99f);
  int shots = 0;
  for (int step = 0; step < 2500; ++step) {
    space->updateenemies(master);
    for (auto*& em : space->emissiles) {
      if (em == nullptr) continue;
      ++shots;
      EXPECT_EQ(em->dmg(), 6);
      // Kind 13 fires from 2 below and 2 ahead of its centre; lines up with one of the ships.
      const float fz = em->model()->z();
      EXPECT_TRUE(std::abs(fz - 10.01f) < 1e-3 || std::abs(fz - 77.99f) < 1e-3) << fz;
      EXPECT_NEAR(em->model()->y(), 2, 1e-4);
      const float fx = em->model()->x() + 9.5f;
      EXPECT_NEAR(fx, std::round(fx), 1e-4);
      delete em;
      em = nullptr;
    }
  }
  // 1 in 401 per ship and step: about 125 expected; anything near zero means the window is shut.
  EXPECT_GT(shots, 60);
  EXPECT_LT(shots, 220);
}

TEST_F(EnemySection, FullMissileSlotsSwallowTheShot) {
  PlShip::level = 5;
  for (auto*& em : space->emissiles) em = new EnemyMissile(master, player, 9, 5, 140, 1);
  EnemyMissile* first = space->emissiles[0];
  for (int i = 0; i < 20; ++i) place(i, 14, -9.5f + i, 4, 50);
  for (int step = 0; step < 300; ++step) space->updateenemies(master);
  EXPECT_EQ(space->emissiles[0], first);
  EXPECT_EQ(enemyMissiles(), 14);
}

TEST_F(EnemySection, KillsRaiseTheLevelAndSummonTheBossOnlyWhenNoneExists) {
  player->enemiesdest = 39;
  place(0, 0, 0, 0, 30);
  space->killenemy(master, 0);
  EXPECT_EQ(player->getkills(), 40);
  EXPECT_EQ(PlShip::level, 2);
  EXPECT_STREQ(player->levelpr, "Level 2");
  EXPECT_EQ(space->boss, nullptr);

  player->enemiesdest = 164;
  place(0, 0, 0, 0, 30);
  space->killenemy(master, 0);
  ASSERT_NE(space->boss, nullptr);
  Boss* first = space->boss;
  EXPECT_EQ(first->zcoord(), 150);

  player->enemiesdest = 329;
  place(0, 0, 0, 0, 30);
  space->killenemy(master, 0);
  EXPECT_EQ(space->boss, first);  // the 330th kill finds a boss still there

  delete space->boss;
  space->boss = nullptr;
  player->enemiesdest = 494;
  place(0, 0, 0, 0, 30);
  space->killenemy(master, 0);
  EXPECT_NE(space->boss, nullptr);
  EXPECT_EQ(player->getkills(), 495);
}

TEST_F(EnemySection, KillWithEveryExplosionSlotBusyStillScoresAndCounts) {
  Explosion* busy[25];
  for (int k = 0; k < 25; ++k) space->expl[k] = busy[k] = new Explosion(master, 1, 1, 100, nullptr);
  player->enemiesdest = 164;
  place(2, 12, 1, 1, 30);
  space->killenemy(master, 2);
  EXPECT_EQ(space->enemies[2], nullptr);
  EXPECT_EQ(player->points(), 1250u);
  EXPECT_EQ(player->getkills(), 165);
  EXPECT_NE(space->boss, nullptr);
  EXPECT_EQ(lights(), 0);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(space->expl[k], busy[k]);
}

TEST_F(EnemySection, NothingSpawnsWhileTheBossIsThereButOthersFlyOn) {
  PlShip::level = 5;
  space->boss = new Boss(master, player);
  Enemy* old = place(0, 0, 5, 0, 100, 0.2f);
  for (int step = 0; step < 300; ++step) space->updateenemies(master);
  for (int i = 1; i < 20; ++i) EXPECT_EQ(space->enemies[i], nullptr);
  ASSERT_EQ(space->enemies[0], old);
  EXPECT_NEAR(old->z, 40, 1e-2);
}

// Level L brings its share of the kinds (3L of the fifteen), every one of them, and none beyond.
TEST_F(EnemySection, FreeSlotsSpawnOnlyTheLevelsKindsAtTheFarEnd) {
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlShip::level = level;
    bool seen[kEnemyKinds] = {};
    int spawned = 0;
    for (int step = 0; step < 400; ++step) {
      for (auto*& e : space->enemies) {
        delete e;
        e = nullptr;
      }
      space->updateenemies(master);
      for (Enemy* e : space->enemies) {
        if (e == nullptr) continue;
        ++spawned;
        EXPECT_NEAR(e->z, 150 - e->zvel, 1e-4);  // spawned and moved in the same step
        const int k = kindOf(e);
        ASSERT_GE(k, 0);
        seen[k] = true;
      }
    }
    EXPECT_GT(spawned, 10);
    for (int k = 0; k < kEnemyKinds; ++k) EXPECT_EQ(seen[k], k < enemyKindsAt(level)) << "kind " << k;
  }
}

// The kinds come into play a share a level: three a level of the fifteen, as the rules have it, and
// of however many kinds there are, each level at least as many as the one before and the last
// level every one (a kind added to the table spawns).
TEST(EnemyKinds, EachLevelBringsItsShareAndTheLastLevelAll) {
  for (int level = 1; level <= kLevels; ++level) EXPECT_EQ(kindsInPlay(15, level), 3 * level) << level;
  for (int kinds = 1; kinds <= 40; ++kinds) {
    EXPECT_EQ(kindsInPlay(kinds, kLevels), kinds) << kinds << " kinds";
    EXPECT_GE(kindsInPlay(kinds, 1), kinds / kLevels) << kinds << " kinds";
    for (int level = 1; level < kLevels; ++level)
      EXPECT_LE(kindsInPlay(kinds, level), kindsInPlay(kinds, level + 1)) << kinds << " kinds, level " << level;
  }
  EXPECT_EQ(enemyKindsAt(kLevels), kEnemyKinds);
}

TEST_F(EnemySection, EnemyMissileHitsOnceAndVanishesOrFliesPast) {
  space->emissiles[3] = new EnemyMissile(master, player, 0.2f, 0.1f, 1.5f, 7);
  space->emissiles[5] = new EnemyMissile(master, player, 8, 4, 2, 7);
  space->updateemissiles(master);
  EXPECT_EQ(space->emissiles[3], nullptr);
  EXPECT_EQ(player->hull, 93);
  ASSERT_NE(space->emissiles[5], nullptr);
  EXPECT_NEAR(space->emissiles[5]->model()->z(), 2 - 1.333f, 1e-4);
  int steps = 1;
  while (space->emissiles[5] != nullptr && steps < 100) {
    space->updateemissiles(master);
    ++steps;
  }
  EXPECT_EQ(steps, 25);  // from z 2 at 1.333 a step, the 25th step takes it below -30
  EXPECT_EQ(player->hull, 93);
}

TEST_F(EnemySection, ShieldTakesTheMissileButTheMissileIsStillSpent) {
  player->shield = 10;
  space->emissiles[0] = new EnemyMissile(master, player, 0, 0, 0.5f, 9);
  space->updateemissiles(master);
  EXPECT_EQ(space->emissiles[0], nullptr);
  EXPECT_EQ(player->hull, 100);
}

namespace {

// How many raw draws `fn` takes: replays the seeded stream to where the values after it begin.
template <class Fn>
int drawsTaken(unsigned seed, Fn fn) {
  setRandSeed(seed);
  fn();
  const int a = rawRand(), b = rawRand(), c = rawRand();
  setRandSeed(seed);
  int w0 = rawRand(), w1 = rawRand(), w2 = rawRand();
  for (int n = 0; n < 100000; ++n) {
    if (w0 == a && w1 == b && w2 == c) return n;
    w0 = w1, w1 = w2, w2 = rawRand();
  }
  return -1;
}

}  // namespace

TEST_F(EnemySection, SpawnChanceIsDrawnEvenWhileTheBossBlocksSpawning) {
  PlShip::level = 3;
  space->boss = new Boss(master, player);
  // Only the 20 spawn draws: no kind draw and no enemy built.
  EXPECT_EQ(drawsTaken(515u, [&] { space->updateenemies(master); }), 20);
  for (Enemy* e : space->enemies) EXPECT_EQ(e, nullptr);
}

TEST_F(EnemySection, FireChanceIsDrawnForEveryEnemyInTheWindowArmedOrNot) {
  PlShip::level = 2;
  for (int i = 0; i < 20; ++i) {
    Enemy* e = place(i, i % 2 == 0 ? 0 : 8, -9.5f + i, 4, i < 12 ? 40.0f : 95.0f);
    while (e->flare->images() > 0) e->flare->rmvParticle(0);  // a silent flare draws nothing
  }
  // Twelve enemies inside 12 < z < 80, eight beyond it: twelve draws in all.
  EXPECT_EQ(drawsTaken(77u, [&] { space->updateenemies(master); }), 12);
}

TEST_F(EnemySection, ReachesAreStrictRadiusSums) {
  fillEnemySlots();
  // A player missile hits within the enemy's radius plus 1 (kind 0: radius 1).
  place(0, 0, 5, 0, 20);
  missileAt(0, 5, 0, 22.05f);
  space->updateenemies(master);
  EXPECT_NE(space->enemies[0], nullptr);
  EXPECT_NE(player->missile(0), nullptr);
  missileAt(0, 5, 0, 21.95f);
  space->updateenemies(master);
  EXPECT_EQ(space->enemies[0], nullptr);
  EXPECT_EQ(player->missile(0), nullptr);

  // A ram needs the two ships closer than the sum of their radii, 1.5 + 1.
  Enemy* e = place(1, 0, 0, 0, 2.55f);
  space->updateenemies(master);
  EXPECT_EQ(space->enemies[1], e);
  EXPECT_EQ(player->hull, 100);
  place(1, 0, 0, 0, 2.45f);
  space->updateenemies(master);
  EXPECT_EQ(space->enemies[1], nullptr);
  EXPECT_EQ(player->hull, 95);

  // An enemy missile hits within the player's radius plus 0.5.
  space->emissiles[0] = new EnemyMissile(master, player, 2.05f, 0, 0, 4);
  space->updateemissiles(master);
  ASSERT_NE(space->emissiles[0], nullptr);  // it flies on past the ship's side
  EXPECT_EQ(player->hull, 95);
  space->emissiles[1] = new EnemyMissile(master, player, 1.95f, 0, 0, 4);
  space->updateemissiles(master);
  EXPECT_EQ(space->emissiles[1], nullptr);
  EXPECT_EQ(player->hull, 91);
}

// ---- the level inside the section --------------------------------------------------------------

namespace {

// What one enemy section left behind, as far as the level can change it: every slot's kind and
// speed, the enemy shots, and where the random source stands.
struct SectionOutcome {
  std::vector<std::pair<int, float>> enemies;  // (kind, speed); kind -1 for an empty slot
  std::vector<float> shots;                    // z of each enemy missile, slot by slot (0: none)
  int next[3] = {};
  int level = 0;
  bool operator==(const SectionOutcome&) const = default;
};

void PrintTo(const SectionOutcome& o, std::ostream* os) {
  *os << "level " << o.level << ", enemies";
  for (auto& [k, v] : o.enemies) *os << ' ' << k << (k >= 0 ? "@" + std::to_string(v) : "");
  *os << ", shots";
  for (float z : o.shots)
    if (z != 0) *os << ' ' << z;
  *os << ", next draws " << o.next[0] << ' ' << o.next[1] << ' ' << o.next[2];
}

}  // namespace

class LevelInSection : public EnemyWorld {
 protected:
  void clearAll() {
    for (auto*& e : space->enemies) {
      delete e;
      e = nullptr;
    }
    clearEnemyMissiles();
    for (int k = 0; k < 25; ++k) {
      delete space->expl[k];
      space->expl[k] = nullptr;
      delete space->expllight[k];
      space->expllight[k] = nullptr;
    }
  }
  Enemy* silent(int slot, int kind, float x, float z) {
    Enemy* e = place(slot, kind, x, 4, z);
    while (e->flare->images() > 0) e->flare->rmvParticle(0);  // keeps the run cheap
    return e;
  }
  // Slot 0 holds a one-hull enemy that a missile destroys in this step; with `armed`, slots 1 to 19
  // hold armed enemies inside the firing window, otherwise they are free to spawn.
  SectionOutcome run(unsigned seed, int level, int kills, bool armed) {
    clearAll();
    silent(0, 0, 0, 30);
    missileAt(0, 0, 4, 30);
    if (armed)
      for (int i = 1; i < 20; ++i) silent(i, 13, -9.5f + i, 40);
    PlShip::level = level;
    player->enemiesdest = kills;
    setRandSeed(seed);
    space->updateenemies(master);
    SectionOutcome o;
    for (Enemy* e : space->enemies) o.enemies.emplace_back(e ? kindOf(e) : -1, e ? e->zvel : 0);
    for (EnemyMissile* em : space->emissiles) o.shots.push_back(em ? em->model()->z() : 0);
    for (int& n : o.next) n = rawRand();
    o.level = PlShip::level;
    return o;
  }
};

// A kill that raises the level in slot 0 acts on every later slot's spawn, kind and fire draws
// exactly as if the level had been raised before the step.
TEST_F(LevelInSection, ALevelRaisedByAKillCountsForTheSlotsAfterIt) {
  struct Case {
    int from, kills;  // the kill in slot 0 makes it kills + 1 and raises the level to from + 1
  } cases[] = {{1, 39}, {4, 399}};
  for (const Case& c : cases) {
    for (bool armed : {false, true}) {
      SCOPED_TRACE("level " + std::to_string(c.from) + (armed ? ", firing" : ", spawning"));
      int spawned = 0, shots = 0;
      for (unsigned seed = 1; seed <= 100; ++seed) {
        const SectionOutcome raised = run(seed, c.from, c.kills, armed);
        const SectionOutcome already = run(seed, c.from + 1, c.kills, armed);
        ASSERT_EQ(raised.level, c.from + 1);
        ASSERT_EQ(already.level, c.from + 1);
        ASSERT_EQ(raised, already) << "seed " << seed;
        for (int i = 1; i < 20; ++i) spawned += !armed && raised.enemies[i].first >= 0;
        for (float z : raised.shots) shots += z != 0;
      }
      // The cases must have exercised the draws they are about.
      if (armed) EXPECT_GT(shots, 0);
      else EXPECT_GT(spawned, 10);
    }
  }
}

// ---- the rules the chances and the gun follow ----------------------------------------------------

namespace {

// The first seed whose first raw draw is `v`: the next draw a section makes is then known.
unsigned seedWithFirstDraw(int v) {
  for (unsigned s = 1;; ++s) {
    setRandSeed(s);
    if (rawRand() == v) return s;
  }
}

// Raw values that tell a divisor apart from its neighbours: its multiples and the values next to
// them, and the multiples of every other level's divisor.
std::vector<int> tellingValues(int divisor, std::initializer_list<int> others) {
  std::vector<int> v = {0, 1, 32767};
  for (int k = 1; k <= 3; ++k) v.insert(v.end(), {k * divisor - 1, k * divisor, k * divisor + 1});
  for (int o : others) v.insert(v.end(), {o, 2 * o});
  return v;
}

}  // namespace

// A missile takes the gun level off an enemy's hull: a level-3 gun destroys a 3-hull enemy in one
// strike, the weaker guns leave it 2 or 1. The boss loses the same per strike.
TEST_F(EnemySection, MissileDamageIsTheGunLevel) {
  fillEnemySlots();
  for (int gun = 1; gun <= 3; ++gun) {
    SCOPED_TRACE("gun level " + std::to_string(gun));
    player->dmg = gun;
    const unsigned long before = player->points();
    Enemy* e = place(0, 5, 3, 1, 30);  // hull 3, 200 points
    missileAt(0, 3, 1, 30);
    space->updateenemies(master);
    if (gun < 3) {
      ASSERT_EQ(space->enemies[0], e);
      EXPECT_EQ(e->hull, 3 - gun);
      EXPECT_EQ(player->points(), before);
    } else {
      EXPECT_EQ(space->enemies[0], nullptr);
      EXPECT_EQ(player->points(), before + 200);
    }
  }
  space->boss = new Boss(master, player);
  while (!space->boss->st1) space->boss->move();
  for (int gun = 1; gun <= 3; ++gun) {
    player->dmg = gun;
    const int hull = space->boss->hull;
    missileAt(0, 0, 0, space->boss->zcoord());
    space->updateboss(master);
    EXPECT_EQ(space->boss->hull, hull - gun) << "gun level " << gun;
  }
}

// A free slot spawns exactly when its draw rand(0, 200 - 30 * level) gives 0: 1 in 171, 141, 111,
// 81 and 51 at levels 1 to 5. Slot 0's spawn draw is the first draw of the section.
TEST_F(EnemySection, SpawnChanceAtEveryLevel) {
  for (int i = 1; i < 20; ++i) place(i, 0, -9.0f + static_cast<float>(i % 5), 4, 140);
  for (Enemy* e : space->enemies)
    if (e) while (e->flare->images() > 0) e->flare->rmvParticle(0);
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlShip::level = level;
    const int divisor = 201 - 30 * level;
    for (int v : tellingValues(divisor, {171, 141, 111, 81, 51})) {
      setRandSeed(seedWithFirstDraw(v));
      space->updateenemies(master);
      EXPECT_EQ(space->enemies[0] != nullptr, v % divisor == 0) << "first draw " << v;
      delete space->enemies[0];
      space->enemies[0] = nullptr;
    }
  }
}

// An armed enemy inside the firing window fires exactly when its draw rand(0, 500 - 20 * level)
// gives 0: 1 in 481, 461, 441, 421 and 401 at levels 1 to 5.
TEST_F(EnemySection, FireChanceAtEveryLevel) {
  for (int i = 1; i < 20; ++i) place(i, 13, -9.5f + i, 4, 95);  // beyond the window: no draw
  place(0, 13, 0, 4, 40);
  for (Enemy* e : space->enemies) while (e->flare->images() > 0) e->flare->rmvParticle(0);
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlShip::level = level;
    const int divisor = 501 - 20 * level;
    for (int v : tellingValues(divisor, {481, 461, 441, 421, 401})) {
      setRandSeed(seedWithFirstDraw(v));
      space->updateenemies(master);
      EXPECT_EQ(enemyMissiles(), v % divisor == 0 ? 1 : 0) << "first draw " << v;
      clearEnemyMissiles();
    }
  }
}
