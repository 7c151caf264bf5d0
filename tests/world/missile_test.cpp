// SPDX-License-Identifier: Zlib
// The player's missile: flight length, straight flight and the thinning trail.
#include "world_fixture.h"

namespace {

// Flies missiles by calling move() until it returns false, and reads position and trail settings
// from the missile's emitter between calls. The flight tests count calls and compare positions,
// the trail test follows the settings from the start to distance 40, and the last one checks that
// deletion leaves no scene entities behind.
class MissileTest : public WorldTest {};

struct FlightRow {
  float vel;
  // Counted from 1. From z 2 at speed 0.5, call 76 reaches 40, call 77 passes it at 40.5, and call
  // 78 returns false.
  int falseOnCall;
};

TEST_F(MissileTest, FlightEndsOnTheCallAfterPassingForty) {
  for (const FlightRow row : {FlightRow{0.5f, 78}, FlightRow{0.9f, 44}, FlightRow{1.4f, 29}}) {
    PlMissile pm(master, "images/missile1.bmp", 0, 0, 2, row.vel);
    int call = 0;
    while (pm.move()) {
      ++call;
      ASSERT_LT(call, 200) << "never ends at speed " << row.vel;
    }
    // The loop counts only the calls that returned true, so the one that ended it is added here.
    EXPECT_EQ(call + 1, row.falseOnCall) << "speed " << row.vel;
  }
}

TEST_F(MissileTest, FliesStraightAlongZFromWhereItWasFired) {
  PlMissile pm(master, "images/missile2.bmp", 3.5f, -1.25f, 2, 0.9f);
  EXPECT_EQ(pm.dir, 0);
  EXPECT_FLOAT_EQ(pm.model()->z(), 2);
  EXPECT_STREQ(pm.model()->image(0), "images/missile2.bmp");
  EXPECT_EQ(pm.model()->slots(), 40);
  for (int i = 1; i <= 30; ++i) {
    ASSERT_TRUE(pm.move());
    EXPECT_FLOAT_EQ(pm.model()->x(), 3.5f);
    EXPECT_FLOAT_EQ(pm.model()->y(), -1.25f);
    // Repeated adding gathers rounding error, hence a tolerance.
    EXPECT_NEAR(pm.model()->z(), 2 + 0.9f * i, 1e-4);
  }
  // The emitter moves once more on the call that ends the flight.
  PlMissile last(master, "images/missile1.bmp", 0, 0, 40.5f, 0.5f);
  // The start at 40.5 is already past 40, so the very first call returns false.
  EXPECT_FALSE(last.move());
  EXPECT_FLOAT_EQ(last.model()->z(), 41);
}

TEST_F(MissileTest, TrailThinsOutWithDistance) {
  PlMissile pm(master, "images/missile1.bmp", 0, 0, 2, 0.5f);
  // Before the first move: the common trail settings.
  EXPECT_EQ(EmitterPeek::prOf(*pm.model()), 8);
  EXPECT_FLOAT_EQ(EmitterPeek::scale1Of(*pm.model()), 0.4f);
  EXPECT_FLOAT_EQ(EmitterPeek::scale2Of(*pm.model()), 0.8f);
  EXPECT_FLOAT_EQ(EmitterPeek::vel1Of(*pm.model()), -0.1f);
  EXPECT_FLOAT_EQ(EmitterPeek::vel2Of(*pm.model()), 0.05f);
  EXPECT_FLOAT_EQ(EmitterPeek::y1Of(*pm.model()), -30);
  EXPECT_FLOAT_EQ(EmitterPeek::turnsp2Of(*pm.model()), 1);

  ASSERT_TRUE(pm.move());  // z1 2.5, t 0.0625
  // The expected values fit straight lines in t = z1 / 40. Here 8 + 10 * 0.0625 = 8.625 is cut to
  // 8, and the first scale is 0.4 * (1 - 0.0625) = 0.375.
  EXPECT_EQ(EmitterPeek::prOf(*pm.model()), 8);
  EXPECT_NEAR(EmitterPeek::scale1Of(*pm.model()), 0.375f, 1e-5);
  EXPECT_NEAR(EmitterPeek::scale2Of(*pm.model()), 0.7625f, 1e-5);
  EXPECT_FLOAT_EQ(EmitterPeek::decay1Of(*pm.model()), 0.1f);
  EXPECT_NEAR(EmitterPeek::decay2Of(*pm.model()), 0.484375f, 1e-5);

  // With the move above this makes 76 steps of 0.5 from z 2. Exactly 40 does not yet end the
  // flight, so each call still returns true.
  for (int i = 0; i < 75; ++i) ASSERT_TRUE(pm.move());  // z1 40, t 1
  EXPECT_FLOAT_EQ(pm.z1, 40);
  EXPECT_EQ(EmitterPeek::prOf(*pm.model()), 18);
  EXPECT_NEAR(EmitterPeek::scale1Of(*pm.model()), 0, 1e-6);
  EXPECT_NEAR(EmitterPeek::scale2Of(*pm.model()), 0.2f, 1e-6);
  EXPECT_NEAR(EmitterPeek::decay2Of(*pm.model()), 0.25f, 1e-6);
}

TEST_F(MissileTest, DeletingAMissileTakesItsTrailWithIt) {
  auto* pm = new PlMissile(master, "images/missile1.bmp", 0, 0, 2, 0.4f);
  for (int i = 0; i < 40; ++i) pm->move();
  ASSERT_GT(pm->model()->liveParticles(), 0);
  // The handles are copied out before the delete, since the particles cannot be asked for them
  // afterwards.
  std::vector<EngEntity> trail;
  for (int i = 0; i < 40; ++i)
    if (FX* p = pm->model()->particle(i)) trail.push_back(p->en());
  const EngEntity pivot = pm->model()->en();
  delete pm;
  EXPECT_FALSE(alive(pivot));
  for (EngEntity h : trail) EXPECT_FALSE(alive(h));
}

}  // namespace
