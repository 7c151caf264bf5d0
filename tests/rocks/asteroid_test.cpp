// SPDX-License-Identifier: Zlib
// Rocks and asteroid groups on their own: construction, drift, splitting, strikes and rams.
#include "rock_world.h"
#include "common/matchers.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct Drift {
  int level;
  float zvLo, zvHi, v;
};

}  // namespace

using AsteroidTest = RockWorld;

// A new rock appears far ahead with the approach speed and sideways drift of its level.
TEST_F(AsteroidTest, NewRockStartsFarAheadWithTheDriftOfItsLevel) {
  const Drift table[] = {{1, 0.285f, 0.325f, 0.02f},
                         {2, 0.39f, 0.47f, 0.04f},
                         {3, 0.495f, 0.615f, 0.06f},
                         {4, 0.6f, 0.76f, 0.08f},
                         {5, 0.705f, 0.905f, 0.1f}};
  const float eps = 1e-5f;
  for (const Drift& d : table) {
    SCOPED_TRACE("level " + std::to_string(d.level));
    PlShip::level = d.level;
    for (int i = 0; i < 40; ++i) {
      Asteroid r(master, 2);
      EXPECT_FLOAT_EQ(r.z(), 150);
      EXPECT_THAT(r.x(), InRange(-11 - eps, 11 + eps));
      EXPECT_THAT(r.y(), InRange(-3 - eps, 6 + eps));
      EXPECT_THAT(r.zvel(), InRange(d.zvLo - eps, d.zvHi + eps));
      EXPECT_LE(std::fabs(r.xvel()), d.v + eps);
      EXPECT_LE(std::fabs(r.yvel()), d.v + eps);
      EXPECT_LE(std::fabs(r.xr), 2 + eps);
      EXPECT_LE(std::fabs(r.yr), 2 + eps);
      EXPECT_LE(std::fabs(r.zr), 2 + eps);
    }
  }
}


// The two sizes load their own model and radius; a given tumble is kept unless 360 asks for one.
TEST_F(AsteroidTest, SizesModelsAndTumble) {
  Asteroid small(master, 1, 1, 2, 3, 0.1f, 0.2f, 0.3f, 0.5f, -0.5f, 1.5f);
  Asteroid large(master, 2, -1, -2, 30, 0, 0, 0.4f, 0, 0, 360);
  EXPECT_EQ(small.size(), 1);
  EXPECT_FLOAT_EQ(small.r, 0.5f);
  EXPECT_EQ(large.size(), 2);
  EXPECT_FLOAT_EQ(large.r, 1.0f);
  EXPECT_FLOAT_EQ(small.x(), 1);
  EXPECT_FLOAT_EQ(small.y(), 2);
  EXPECT_FLOAT_EQ(small.z(), 3);
  EXPECT_FLOAT_EQ(small.xr, 0.5f);
  EXPECT_FLOAT_EQ(small.yr, -0.5f);
  EXPECT_FLOAT_EQ(small.zr, 1.5f);
  EXPECT_NE(large.zr, 360.0f);
  EXPECT_LE(std::fabs(large.xr), 2.0f);
  EXPECT_LE(std::fabs(large.yr), 2.0f);
  EXPECT_LE(std::fabs(large.zr), 2.0f);

  std::string smallFile, largeFile;
  for (const auto& info : engine3d::testing::entities()) {
    if (info.handle == small.e1->en()) smallFile = info.file;
    if (info.handle == large.e1->en()) largeFile = info.file;
  }
  EXPECT_NE(smallFile.find("asteroidsm.x"), std::string::npos) << smallFile;
  EXPECT_NE(largeFile.find("asteroid.x"), std::string::npos) << largeFile;
  EXPECT_EQ(largeFile.find("asteroidsm.x"), std::string::npos) << largeFile;
}

// A step moves the rock by (xv, yv, -zv) and reports its new depth.
TEST_F(AsteroidTest, MoveDriftsTowardsThePlayer) {
  Asteroid r(master, 1, 0, 0, 10, 0.25f, -0.5f, 0.75f, 0, 0, 0);
  EXPECT_FLOAT_EQ(r.move(), 9.25f);
  EXPECT_FLOAT_EQ(r.move(), 8.5f);
  EXPECT_FLOAT_EQ(r.x(), 0.5f);
  EXPECT_FLOAT_EQ(r.y(), -1.0f);
}

TEST_F(AsteroidTest, NewGroupHoldsOneLargeRockInSlotZero) {
  AsteroidMover g(5, master);
  EXPECT_EQ(g.maxast, 5);
  ASSERT_NE(g.a[0], nullptr);
  EXPECT_EQ(g.a[0]->size(), 2);
  EXPECT_FLOAT_EQ(g.a[0]->z(), 150);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(g.a[i], nullptr);
}

// A struck large rock bursts into as many small rocks as the group has slots, all from where it
// was; the missile that split it does not also take the new rocks.
TEST_F(AsteroidTest, LargeRockSplitsIntoEverySlot) {
  for (int n : {2, 3, 7}) {
    SCOPED_TRACE("slots " + std::to_string(n));
    AsteroidMover* g = group(0, n, 1, 2, 30);
    g->a[0]->xv = 0.01f;
    g->a[0]->yv = -0.02f;
    g->a[0]->zv = 0.3f;
    PlMissile* pm = missileAt(0, 1, 2, 29);
    ASSERT_TRUE(g->hit(pm));
    EXPECT_FLOAT_EQ(g->expx(), 1);
    EXPECT_FLOAT_EQ(g->expy(), 2);
    EXPECT_FLOAT_EQ(g->expz(), 30);
    EXPECT_EQ(rocks(g, 1), n);
    EXPECT_EQ(rocks(g, 2), 0);
    for (int i = 0; i < n; ++i) {
      Asteroid* s = g->a[i];
      ASSERT_NE(s, nullptr);
      EXPECT_FLOAT_EQ(s->x(), 1);
      EXPECT_FLOAT_EQ(s->y(), 2);
      EXPECT_FLOAT_EQ(s->z(), 30);
      EXPECT_NEAR(s->xvel(), 0.01f, 0.05f + 1e-6f);
      EXPECT_NEAR(s->yvel(), -0.02f, 0.05f + 1e-6f);
      EXPECT_THAT(s->zvel(), InRange(0.3f - 1e-6f, 0.31f + 1e-6f));
    }
    // The same missile, asked again, finds the small rocks: only the split itself spared them.
    EXPECT_TRUE(g->hit(pm));
    EXPECT_EQ(rocks(g), 0);
  }
}

// Each small rock of a split gets a size and tumble of its own within the ranges of a small rock.
TEST_F(AsteroidTest, SmallRocksOfASplitAreSizedAndTumbledEachTheirOwnWay) {
  AsteroidMover* g = group(0, 7, 0, 0, 20);
  ASSERT_TRUE(g->hit(missileAt(0, 0, 0.5f, 20)));
  const float eps = 1e-5f;
  int square = 0;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("small rock " + std::to_string(i));
    Asteroid* s = g->a[i];
    ASSERT_NE(s, nullptr);
    const auto n = node(s->e1);
    ASSERT_TRUE(n);
    EXPECT_THAT(n->scale.x, InRange(0.9f - eps, 1.2f + eps));
    EXPECT_THAT(n->scale.y, InRange(0.9f - eps, 1.1f + eps));
    EXPECT_THAT(n->scale.z, InRange(0.9f - eps, 1.08f + eps));
    for (float t : {s->xr, s->yr, s->zr}) EXPECT_LE(std::fabs(t), 2 + eps);
    square += n->scale.x == n->scale.y && n->scale.y == n->scale.z;
  }
  EXPECT_EQ(square, 0) << "the three scales are drawn apart";
  EXPECT_NE(g->a[0]->xr, g->a[1]->xr);
}

// One missile takes every small rock within its reach; the strike position is the later slot's.
TEST_F(AsteroidTest, OneMissileTakesSeveralSmallRocks) {
  AsteroidMover* g = group(0, 4, 0, 0, 30);
  delete g->a[0];
  g->a[0] = nullptr;
  rock(g, 1, 1, -0.6f, 0, 30);
  rock(g, 2, 1, 5, 0, 30);  // out of reach
  rock(g, 3, 1, 0.6f, 0.25f, 30);
  PlMissile* pm = missileAt(0, 0, 0, 30);
  EXPECT_TRUE(g->hit(pm));
  EXPECT_EQ(g->a[1], nullptr);
  EXPECT_NE(g->a[2], nullptr);
  EXPECT_EQ(g->a[3], nullptr);
  EXPECT_FLOAT_EQ(g->expx(), 0.6f);
  EXPECT_FLOAT_EQ(g->expy(), 0.25f);
  EXPECT_FLOAT_EQ(g->expz(), 30);
  EXPECT_EQ(rocks(g), 1) << "small rocks do not split";
}

// Strike reach is the rock's radius plus 1, strictly.
TEST_F(AsteroidTest, StrikeReach) {
  struct Case {
    int size;
    float gap;
    bool struck;
  } cases[] = {{2, 1.99f, true}, {2, 2.0f, false}, {1, 1.49f, true}, {1, 1.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " gap " + std::to_string(c.gap));
    AsteroidMover* g = group(0, 2, 0, 0, 30);
    if (c.size == 1) {
      delete g->a[0];
      g->a[0] = nullptr;
      rock(g, 1, 1, 0, 0, 30);
    }
    PlMissile* pm = missileAt(0, c.gap, 0, 30);
    EXPECT_EQ(g->hit(pm), c.struck);
    EXPECT_EQ(rocks(g) == 0 || rocks(g, 1) == 2, c.struck);
  }
}

// A large rock between small ones stops the scan: later small rocks are not taken, and the group
// splits into its free slots.
TEST_F(AsteroidTest, LargeRockStopsTheScan) {
  AsteroidMover* g = group(0, 4, 0, 0, 30);
  delete g->a[0];
  g->a[0] = nullptr;
  rock(g, 0, 1, -0.5f, 0, 30);
  rock(g, 1, 2, 0, 0, 30);
  rock(g, 2, 1, 0.5f, 0, 30);
  PlMissile* pm = missileAt(0, 0, 0, 30);
  EXPECT_TRUE(g->hit(pm));
  EXPECT_FLOAT_EQ(g->expx(), 0);
  // Slots 0 and 1 were emptied by the strike and refilled by the split; slot 2 kept its rock.
  ASSERT_NE(g->a[2], nullptr);
  EXPECT_FLOAT_EQ(g->a[2]->x(), 0.5f);
  EXPECT_EQ(rocks(g, 1), 4);
}

// Rams: 4 per large rock, 1 per small rock, and the rocks are gone.
TEST_F(AsteroidTest, RamDamageBySize) {
  AsteroidMover* g = group(0, 5, 0, 0, 2.4f);  // large: within 2.5
  EXPECT_EQ(g->hit(player), 4);
  EXPECT_EQ(rocks(g), 0);

  rock(g, 0, 1, 1.9f, 0, 0);  // small: within 2
  rock(g, 1, 1, 0, 1.9f, 0);
  rock(g, 2, 1, 0, 0, -1.9f);
  rock(g, 3, 1, 2.05f, 0, 0);  // just out of reach
  rock(g, 4, 2, 0, 2.55f, 0);  // just out of reach
  EXPECT_EQ(g->hit(player), 3);
  EXPECT_EQ(rocks(g), 2);
  EXPECT_EQ(g->hit(player), 0);
}

// Rocks are removed in the step that takes them below z -20; at -20 exactly they stay.
TEST_F(AsteroidTest, RocksLeaveBelowMinusTwenty) {
  AsteroidMover* g = group(0, 2, 0, 0, -19.75f, 0.25f);
  EXPECT_TRUE(g->move());
  EXPECT_FLOAT_EQ(g->a[0]->z(), -20);
  rock(g, 1, 1, 0, 0, 10, 0, 0, 0.25f);
  EXPECT_TRUE(g->move()) << "the small rock remains";
  EXPECT_EQ(g->a[0], nullptr);
  ASSERT_NE(g->a[1], nullptr);
  delete g->a[1];
  g->a[1] = nullptr;
  rock(g, 1, 1, 0, 0, -19.5f, 0, 0, 0.75f);
  EXPECT_FALSE(g->move()) << "its last rock gone, the group reports empty in the same step";
}

// Deleting a group frees every rock's mesh.
TEST_F(AsteroidTest, DeletingAGroupFreesItsRocks) {
  const size_t before = engine3d::testing::entities().size();
  AsteroidMover* g = new AsteroidMover(6, master);
  PlMissile* pm = missileAt(0, g->a[0]->x(), g->a[0]->y(), g->a[0]->z());
  ASSERT_TRUE(g->hit(pm));
  player->delMissile(0);
  EXPECT_EQ(engine3d::testing::entities().size(), before + 6);
  delete g;
  EXPECT_EQ(engine3d::testing::entities().size(), before);
}

// A missing rock model ends the program with the file name as the message. The case runs in an
// empty folder of its own, so the real models stay in place for everything else.
TEST_F(AsteroidTest, MissingModelIsReported) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  char tmpl[] = "/tmp/rocks_nomodel_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  ASSERT_EQ(chdir(tmpl), 0);
  std::string message;
  try {
    Asteroid r(master, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  } catch (const RuntimeErrorThrown& e) {
    message = e.what();
  }
  ASSERT_EQ(chdir(cwd), 0);
  rmdir(tmpl);
  EXPECT_EQ(message, "ships/asteroidsm.x");
}
