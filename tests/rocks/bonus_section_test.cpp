// SPDX-License-Identifier: Zlib
// The bonus section of the world's step: pickup, flight past the player, the boss's block, full
// slots and the rules of the gun draw.
#include "rock_world.h"

#include <string>

namespace {

// A bonus whose glitter has no image spawns no particles, so its flight takes no draws.
void quiet(Bonus* b) {
  while (b->glitter->images() > 0) b->glitter->rmvParticle(0);
}

}  // namespace

class BonusSection : public RockWorld {
 protected:
  // Slots 1 to 4 taken by silent bonuses parked far off, so only slot 0 can spawn.
  void fillAllButFirst() {
    for (int j = 1; j < 5; ++j) quiet(bonusAt(j, 0, 8, 4, 100));
  }
};

// Picked up within the ship's radius plus 0.75 (strictly): the effect happens once and the bonus
// is gone in the same step.
TEST_F(BonusSection, PickupExactlyOnceWithinReach) {
  struct Case {
    float gap;
    bool picked;
  } cases[] = {{0.0f, true}, {2.2f, true}, {2.25f, false}, {2.3f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("gap " + std::to_string(c.gap));
    clearBonuses();
    fillAllButFirst();
    player->score = 0;
    player->getpoints(0);
    bonusAt(0, 1, c.gap, 0, 0);
    quiet(space->bonuses[0]);
    space->updatebonuses(master);
    EXPECT_EQ(player->points(), c.picked ? 1000u : 0u);
    EXPECT_EQ(space->bonuses[0] == nullptr, c.picked);
    space->updatebonuses(master);
    EXPECT_EQ(player->points(), c.picked ? 1000u : 0u) << "never a second time";
  }
}

// The gun bonus picked up in the section raises the gun level by one.
TEST_F(BonusSection, GunBonusPickedUp) {
  fillAllButFirst();
  bonusAt(0, 8, 1, 1, 0.5f);
  space->updatebonuses(master);
  EXPECT_EQ(player->mdmg(), 2);
  EXPECT_EQ(space->bonuses[0], nullptr);
}

// A bonus ending its step at z -20 exactly leaves in that step.
TEST_F(BonusSection, PassedBonusIsDeleted) {
  fillAllButFirst();
  delete space->bonuses[1];
  space->bonuses[1] = nullptr;
  bonusAt(0, 2, 6, 0, -19.5f, 0.5f);
  bonusAt(1, 2, 6, 0, -19.5f, 0.25f);
  quiet(space->bonuses[0]);
  quiet(space->bonuses[1]);
  space->updatebonuses(master);
  EXPECT_EQ(space->bonuses[0], nullptr);
  ASSERT_NE(space->bonuses[1], nullptr);
  EXPECT_FLOAT_EQ(space->bonuses[1]->model()->z(), -19.75f);
  EXPECT_FLOAT_EQ(player->gunspd, 0.9f) << "flying past is not a pickup";
}

// While a boss exists nothing is drawn and nothing spawns; bonuses present still fly and can be
// picked up.
TEST_F(BonusSection, BossBlocksSpawnsAndDraws) {
  space->boss = new Boss(master, player);
  const std::vector<int> raw = rawFrom(5u, 1);
  space->updatebonuses(master);
  EXPECT_EQ(rawRand(), raw[0]) << "no draw while a boss is present";
  for (int step = 0; step < 3000; ++step) {
    space->updatebonuses(master);
    for (auto* b : space->bonuses) ASSERT_EQ(b, nullptr);
  }
  Bonus* flying = bonusAt(0, 0, 5, 0, 50, 1.0f);
  bonusAt(1, 1, 0, 0, 1);
  space->updatebonuses(master);
  ASSERT_EQ(space->bonuses[0], flying);
  EXPECT_FLOAT_EQ(flying->model()->z(), 49);
  EXPECT_EQ(space->bonuses[1], nullptr);
  EXPECT_EQ(player->points(), 1000u);
}

// With all five slots taken no spawn draw is made.
TEST_F(BonusSection, FullSlotsDrawNothing) {
  fillAllButFirst();
  quiet(bonusAt(0, 0, -8, 4, 100));
  const std::vector<int> raw = rawFrom(6u, 1);
  space->updatebonuses(master);
  EXPECT_EQ(rawRand(), raw[0]);
}

// A gun draw that hits gives the gun bonus only from level 2 and below gun level 3; otherwise the
// slot goes on to its ordinary draw.
TEST_F(BonusSection, GunDrawRules) {
  // A seed whose first value hits the gun draw and whose second misses every ordinary draw.
  unsigned seed = 0;
  for (unsigned s = 1; s < 2000000u && seed == 0; ++s) {
    setRandSeed(s);
    const int g = rawRand(), o = rawRand();
    bool missesAll = true;
    for (int level = 1; level <= 5; ++level) missesAll = missesAll && o % (12 * level + 200) != 0;
    if (g % 2400 == 0 && missesAll) seed = s;
  }
  ASSERT_NE(seed, 0u);

  struct Case {
    int level, gun;
    bool gunBonus;
  } cases[] = {{1, 1, false}, {1, 2, false}, {2, 1, true}, {2, 2, true},
               {2, 3, false}, {3, 2, true},  {5, 2, true}, {5, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " gun " + std::to_string(c.gun));
    clearBonuses();
    fillAllButFirst();
    PlShip::level = c.level;
    player->dmg = c.gun;
    const std::vector<int> raw = rawFrom(seed, 3);
    space->updatebonuses(master);
    if (c.gunBonus) {
      ASSERT_NE(space->bonuses[0], nullptr);
      EXPECT_EQ(space->bonuses[0]->type, 8);
    } else {
      EXPECT_EQ(space->bonuses[0], nullptr);
      EXPECT_EQ(rawRand(), raw[2]) << "the ordinary draw follows the gun draw";
    }
  }
}

// An ordinary draw that hits spawns a bonus of a drawn kind 0 to 7 far ahead, which makes its first
// move in the same step.
TEST_F(BonusSection, OrdinaryDrawSpawns) {
  unsigned seed = 0;
  for (unsigned s = 1; s < 2000000u && seed == 0; ++s) {
    setRandSeed(s);
    const int g = rawRand(), o = rawRand();
    if (g % 2400 != 0 && o % 212 == 0) seed = s;
  }
  ASSERT_NE(seed, 0u);
  fillAllButFirst();
  setRandSeed(seed);
  rawRand();
  rawRand();
  const int kind = rand(0, 7);
  setRandSeed(seed);
  space->updatebonuses(master);
  ASSERT_NE(space->bonuses[0], nullptr);
  EXPECT_EQ(space->bonuses[0]->type, kind);
  EXPECT_LT(space->bonuses[0]->model()->z(), 150);
  EXPECT_GT(space->bonuses[0]->model()->z(), 149);
}

// Seed by seed, at every level and gun level, slot 0 spawns exactly as the two raw draws say.
TEST_F(BonusSection, SpawnDrawsSeedBySeed) {
  fillAllButFirst();
  for (int level = 1; level <= 5; ++level) {
    for (int gun : {1, 3}) {
      SCOPED_TRACE("level " + std::to_string(level) + " gun " + std::to_string(gun));
      PlShip::level = level;
      player->dmg = gun;
      int spawns = 0;
      for (unsigned seed = 1; seed <= 4000; ++seed) {
        const std::vector<int> raw = rawFrom(seed, 2);
        const bool gunBonus = raw[0] % 2400 == 0 && level >= 2 && gun <= 2;
        const bool ordinary = !gunBonus && raw[1] % (12 * level + 200) == 0;
        space->updatebonuses(master);
        Bonus* b = space->bonuses[0];
        ASSERT_EQ(b != nullptr, gunBonus || ordinary) << "seed " << seed;
        if (b != nullptr) {
          EXPECT_EQ(b->type == 8, gunBonus) << "seed " << seed;
          ++spawns;
        }
        delete b;
        space->bonuses[0] = nullptr;
      }
      EXPECT_GT(spawns, 0);
    }
  }
}
