// SPDX-License-Identifier: Zlib
// The asteroid section of the world's step: strikes and their points, rams, the slot bound by
// level and the boss's block on spawns.
#include "rock_world.h"
#include "common/matchers.h"

using AsteroidSection = RockWorld;

// A missile that splits a large rock scores 50, shows one spark where the rock was, and is used up.
TEST_F(AsteroidSection, StrikeScoresAndSparks) {
  AsteroidMover* g = group(0, 3, 2, 1, 30);
  missileAt(4, 2, 1.5f, 30);
  space->updateasteroids(master);
  EXPECT_EQ(player->points(), 50u);
  EXPECT_EQ(player->missile(4), nullptr);
  EXPECT_EQ(rocks(g, 1), 3);
  ASSERT_EQ(explosions(), 1);
  Explosion* spark = space->expl[0];
  ASSERT_NE(spark, nullptr);
  EXPECT_FLOAT_EQ(spark->x(), 2);
  EXPECT_FLOAT_EQ(spark->y(), 1);
  EXPECT_FLOAT_EQ(spark->z(), 30);
  EXPECT_EQ(space->expllight[0], nullptr) << "asteroid sparks have no flash";
  EXPECT_EQ(player->getkills(), 0) << "rocks are not kills";
}

// One missile that takes two small rocks scores once, with one spark at the later slot's rock.
TEST_F(AsteroidSection, TwoSmallRocksOneMissileScoreOnce) {
  AsteroidMover* g = group(0, 3, 0, 0, 30);
  delete g->a[0];
  g->a[0] = nullptr;
  rock(g, 1, 1, -0.5f, 0, 30);
  rock(g, 2, 1, 0.5f, 0.5f, 30);
  missileAt(0, 0, 0, 30);
  space->updateasteroids(master);
  EXPECT_EQ(player->points(), 50u);
  ASSERT_EQ(explosions(), 1);
  EXPECT_FLOAT_EQ(space->expl[0]->x(), 0.5f);
  EXPECT_FLOAT_EQ(space->expl[0]->y(), 0.5f);
  EXPECT_EQ(space->asteroids[0], nullptr) << "emptied by the strike, deleted by the same step's move";
}

// A group can take several missiles in one step: the second finds the small rocks of the split.
TEST_F(AsteroidSection, SeveralMissilesOnOneGroupInOneStep) {
  AsteroidMover* g = group(0, 2, 0, 0, 30);
  missileAt(1, 0, 0, 30);
  missileAt(7, 0, 0, 30);
  missileAt(9, 8, 0, 30);  // misses
  space->updateasteroids(master);
  EXPECT_EQ(player->points(), 100u);
  EXPECT_EQ(explosions(), 2);
  EXPECT_EQ(liveMissiles(), 1);
  EXPECT_NE(player->missile(9), nullptr);
  EXPECT_EQ(space->asteroids[0], nullptr);
  (void)g;
}

// With every explosion slot busy the strike still scores and uses the missile up.
TEST_F(AsteroidSection, StrikeWithoutAFreeExplosionSlot) {
  for (int k = 0; k < 25; ++k) space->expl[k] = new Explosion(master, 1, 1, 50, nullptr);
  Explosion* before[25];
  for (int k = 0; k < 25; ++k) before[k] = space->expl[k];
  group(0, 2, 0, 0, 30);
  missileAt(0, 0, 0, 30);
  space->updateasteroids(master);
  EXPECT_EQ(player->points(), 50u);
  EXPECT_EQ(player->missile(0), nullptr);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(space->expl[k], before[k]);
}

// Rams cost 4 per large rock and 1 per small rock, nothing under the shield; the rocks are gone
// either way, and the emptied group leaves its slot in the next step.
TEST_F(AsteroidSection, RamDamage) {
  struct Case {
    const char* what;
    int shield;
    bool large;
    int smalls;
    int hull;
  } cases[] = {
      {"large rock", 0, true, 0, 96},
      {"three small rocks", 0, false, 3, 97},
      {"large rock under the shield", 200, true, 0, 100},
      {"small rocks under the shield", 200, false, 2, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->hull = 100;
    player->shield = c.shield;
    AsteroidMover* g = group(0, 4, 0, 0, 1);
    if (!c.large) {
      delete g->a[0];
      g->a[0] = nullptr;
      for (int i = 0; i < c.smalls; ++i) rock(g, i + 1, 1, 0.3f * static_cast<float>(i), 0, 0.5f);
    }
    const unsigned long points = player->points();
    space->updateasteroids(master);
    EXPECT_EQ(player->hull, c.hull);
    EXPECT_EQ(player->points(), points) << "rams score nothing";
    EXPECT_EQ(explosions(), 0) << "rams show no explosion";
    ASSERT_NE(space->asteroids[0], nullptr);
    EXPECT_EQ(rocks(space->asteroids[0]), 0);
    space->updateasteroids(master);
    EXPECT_EQ(space->asteroids[0], nullptr);
  }
}

// A rock passing z -20 leaves in that step, and with it a group that has no other rock.
TEST_F(AsteroidSection, PassedGroupIsDeleted) {
  group(0, 2, 5, 5, -19.75f, 0.5f);
  group(1, 2, 5, 5, -19.75f, 0.25f);
  space->updateasteroids(master);
  EXPECT_EQ(space->asteroids[0], nullptr);
  ASSERT_NE(space->asteroids[1], nullptr);
  EXPECT_FLOAT_EQ(space->asteroids[1]->a[0]->z(), -20);
}

// Only the first 6 × level slots take part: groups spawn there and nowhere else, and a group in a
// higher slot stands still until the level reaches it.
TEST_F(AsteroidSection, SlotsBoundByLevel) {
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    clearAsteroids();
    PlShip::level = level;
    const int used = 6 * level;
    AsteroidMover* parked = nullptr;
    if (used < 30) parked = group(used, 2, 8, 5, 100, 1.0f);
    bool spawnedBelow = false;
    for (int step = 0; step < 300; ++step) {
      space->updateasteroids(master);
      for (int j = 0; j < used; ++j) spawnedBelow |= space->asteroids[j] != nullptr;
      for (int j = used + 1; j < 30; ++j) ASSERT_EQ(space->asteroids[j], nullptr) << "slot " << j;
    }
    EXPECT_TRUE(spawnedBelow);
    if (parked != nullptr) {
      ASSERT_EQ(space->asteroids[used], parked);
      EXPECT_FLOAT_EQ(parked->a[0]->z(), 100) << "a slot beyond the bound is not moved";
    }
  }
}

// A group spawned at level 1 stays in its slot, and keeps moving, after the level rises.
TEST_F(AsteroidSection, GroupKeepsItsSlotWhenTheLevelRises) {
  AsteroidMover* g = group(5, 3, 0, 0, 100, 0.5f);
  space->updateasteroids(master);
  PlShip::level = 2;
  space->updateasteroids(master);
  ASSERT_EQ(space->asteroids[5], g);
  EXPECT_FLOAT_EQ(g->a[0]->z(), 99);
}

// A new group has 2 to level + 2 slots and starts with one large rock far ahead.
TEST_F(AsteroidSection, NewGroupsBySize) {
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlShip::level = level;
    int seen[8] = {};
    for (int step = 0; step < 400; ++step) {
      space->updateasteroids(master);
      for (auto*& g : space->asteroids) {
        if (g == nullptr) continue;
        ASSERT_THAT(g->maxast, InRange(2, level + 2));
        ++seen[g->maxast];
        ASSERT_NE(g->a[0], nullptr);
        EXPECT_EQ(g->a[0]->size(), 2);
        EXPECT_GT(g->a[0]->z(), 149);
        EXPECT_LT(g->a[0]->z(), 150) << "a new group makes its first move in its spawn step";
        delete g;
        g = nullptr;
      }
    }
    for (int n = 2; n <= level + 2; ++n) EXPECT_GT(seen[n], 0) << "no group of " << n;
  }
}

// While a boss exists nothing spawns, but the chance draw is still taken per free slot, and the
// groups already present move, take missiles and ram.
TEST_F(AsteroidSection, BossBlocksSpawnsOnly) {
  space->boss = new Boss(master, player);
  PlShip::level = 2;

  const std::vector<int> raw = rawFrom(99u, 13);
  space->updateasteroids(master);
  for (auto* g : space->asteroids) EXPECT_EQ(g, nullptr);
  EXPECT_EQ(rawRand(), raw[12]) << "one draw per free slot of the twelve in use";

  for (int step = 0; step < 500; ++step) {
    space->updateasteroids(master);
    for (auto* g : space->asteroids) ASSERT_EQ(g, nullptr);
  }

  AsteroidMover* shot = group(0, 2, 0, 0, 30);
  group(1, 2, 0, 0, 1);
  missileAt(0, 0, 0, 30);
  space->updateasteroids(master);
  EXPECT_EQ(player->points(), 50u);
  EXPECT_EQ(rocks(shot, 1), 2);
  EXPECT_EQ(player->hull, 96);
}

// Seed by seed, a free slot spawns exactly when its draw rand(0, 50) comes up 0.
TEST_F(AsteroidSection, SpawnDrawSeedBySeed) {
  for (int j = 1; j < 6; ++j) group(j, 2, -9.0f + 3.0f * static_cast<float>(j), 5, 120);
  int spawns = 0;
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    const int raw = rawFrom(seed, 1)[0];
    space->updateasteroids(master);
    const bool spawned = space->asteroids[0] != nullptr;
    ASSERT_EQ(spawned, raw % 51 == 0) << "seed " << seed;
    spawns += spawned;
    delete space->asteroids[0];
    space->asteroids[0] = nullptr;
  }
  EXPECT_GT(spawns, 0);
}

// In a whole step the enemies see the player's missiles first: a missile used up on an enemy
// leaves a rock at the same spot whole.
TEST_F(AsteroidSection, EnemyTakesTheMissileFirstInAStep) {
  const float vel = missileAt(0, 0, 0, 30)->vel;
  const float z = 30 + vel;  // where the player's move takes it
  Enemy* e = new Enemy(master, 0);
  e->x = 0;
  e->y = 0;
  e->z = z;
  e->xvel = e->yvel = e->zvel = 0;
  e->hull = 50;
  e->model()->position(0, 0, z, 1);
  space->enemies[0] = e;
  AsteroidMover* g = group(0, 3, 0, 0, z);
  space->update(master);
  EXPECT_EQ(player->missile(0), nullptr);
  EXPECT_LT(e->hull, 50);
  EXPECT_EQ(rocks(g, 2), 1) << "the rock was not struck";
  EXPECT_EQ(rocks(g, 1), 0);

  // The next missile through finds no enemy in its way (the enemy is moved off) and splits it.
  e->x = 9;
  e->model()->position(9, 0, z, 1);
  missileAt(0, 0, 0, z - vel);
  const unsigned long before = player->points();
  space->update(master);
  EXPECT_EQ(rocks(g, 1), 3);
  EXPECT_EQ(player->points(), before + 50);
}
