// SPDX-License-Identifier: Zlib
// Spawn chances measured over many seeded steps of the sections themselves. Every spawned object
// is removed after its step, so every slot stays free and each step is one trial per slot. The
// bounds are five standard deviations of the count, so a correct table passes with any seed while
// a wrong modulus or a missing condition lands far outside.
#include "rock_world.h"

#include <cmath>
#include <string>

namespace {

struct Expect {
  double lo, hi;
};
Expect around(double trials, double p) {
  const double mean = trials * p;
  const double sd = std::sqrt(trials * p * (1 - p));
  return {mean - 5 * sd, mean + 5 * sd};
}

}  // namespace

using SpawnRates = RockWorld;

// An asteroid group spawns with a chance of 1 in 51 per free slot and step, at every level.
TEST_F(SpawnRates, AsteroidGroups) {
  for (int level : {1, 3}) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlShip::level = level;
    setRandSeed(1000u + static_cast<unsigned>(level));
    const int steps = level == 1 ? 6000 : 2000;
    long spawned = 0;
    for (int step = 0; step < steps; ++step) {
      space->updateasteroids(master);
      for (auto*& g : space->asteroids) {
        if (g == nullptr) continue;
        ++spawned;
        delete g;
        g = nullptr;
      }
    }
    const double trials = static_cast<double>(steps) * 6 * level;
    const Expect e = around(trials, 1.0 / 51);
    EXPECT_GT(spawned, e.lo);
    EXPECT_LT(spawned, e.hi);
  }
}

namespace {

struct BonusCounts {
  long ordinary = 0, gun = 0;
  long kinds[9] = {};
};

}  // namespace

class BonusRates : public RockWorld {
 protected:
  BonusCounts run(int level, int gunLevel, int steps, unsigned seed) {
    PlShip::level = level;
    player->dmg = gunLevel;
    setRandSeed(seed);
    BonusCounts c;
    for (int step = 0; step < steps; ++step) {
      space->updatebonuses(master);
      for (auto*& b : space->bonuses) {
        if (b == nullptr) continue;
        ++c.kinds[b->type];
        ++(b->type == 8 ? c.gun : c.ordinary);
        delete b;
        b = nullptr;
      }
    }
    return c;
  }
};

// The ordinary draw by level: 155, 147, 139, 133 and 127 in 32768 per free slot and step (the
// counts of raw values 0 to 32767 that the moduli 212, 224, 236, 248 and 260 divide).
TEST_F(BonusRates, OrdinaryBonusesByLevel) {
  const int hits[6] = {0, 155, 147, 139, 133, 127};
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Gun level 3 keeps the gun bonus out, so every spawn is an ordinary one.
    const int steps = 16000;
    const BonusCounts c = run(level, 3, steps, 50u + static_cast<unsigned>(level));
    const Expect e = around(steps * 5.0, hits[level] / 32768.0);
    EXPECT_GT(c.ordinary, e.lo);
    EXPECT_LT(c.ordinary, e.hi);
    EXPECT_EQ(c.gun, 0);
  }
}

// At level 1 every kind 0 to 7 comes up about equally often and the gun bonus never.
TEST_F(BonusRates, LevelOneKinds) {
  const int steps = 40000;
  const BonusCounts c = run(1, 1, steps, 7u);
  EXPECT_EQ(c.gun, 0);
  ASSERT_GT(c.ordinary, 0);
  const Expect whole = around(steps * 5.0, 155 / 32768.0);
  EXPECT_GT(c.ordinary, whole.lo);
  EXPECT_LT(c.ordinary, whole.hi);
  for (int k = 0; k < 8; ++k) {
    const Expect e = around(static_cast<double>(c.ordinary), 1.0 / 8);
    EXPECT_GT(c.kinds[k], e.lo) << "kind " << k;
    EXPECT_LT(c.kinds[k], e.hi) << "kind " << k;
  }
}

// From level 2, while the gun level is below 3, the gun bonus comes 14 times in 32768; the
// ordinary draw is then made only when the gun draw did not give one.
TEST_F(BonusRates, GunBonusFromLevelTwo) {
  for (int gunLevel : {1, 2}) {
    SCOPED_TRACE("gun level " + std::to_string(gunLevel));
    const int steps = 60000;
    const BonusCounts c = run(2, gunLevel, steps, 900u + static_cast<unsigned>(gunLevel));
    const double trials = steps * 5.0;
    const Expect g = around(trials, 14 / 32768.0);
    EXPECT_GT(c.gun, g.lo);
    EXPECT_LT(c.gun, g.hi);
    const Expect o = around(trials, (1 - 14 / 32768.0) * 147 / 32768.0);
    EXPECT_GT(c.ordinary, o.lo);
    EXPECT_LT(c.ordinary, o.hi);
  }
}

// At the top gun level the gun bonus never comes, at any level.
TEST_F(BonusRates, NoGunBonusAtTopGunLevel) {
  for (int level = 2; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const BonusCounts c = run(level, 3, 20000, 300u + static_cast<unsigned>(level));
    EXPECT_EQ(c.gun, 0);
    EXPECT_GT(c.ordinary, 0);
  }
}
