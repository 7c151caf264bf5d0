// SPDX-License-Identifier: Zlib
// Frames drawn between two world steps: each entity blended from the state the previous
// engUpdateWorld kept to the state it has now, and the timer query such frames are paced by.
#include "bmp/bmp_writer.h"
#include "headless_fixture.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace t = engine3d::testing;

namespace {

using Tween = Headless;

// An angle's distance from another, the short way round the circle.
float turnBetween(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

// One world step: the scene as the step left it becomes the engine's newest state.
void step() { engUpdateWorld(1); }

// A sprite with a small glow picture of its own (in the test's scratch folder: these tests run side
// by side, and one would rewrite the picture while another reads it).
EngEntity sprite() {
  const std::string file = ::testing::TempDir() + "tween_glow_" + std::to_string(::getpid()) + ".bmp";
  const bmpw::Bytes bmp = bmpw::write(bmpw::Layout{}, [](int, int) { return 0xFFFFFFu; });
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  return engLoadSprite(file.c_str(), 1, 0);
}

TEST_F(Tween, APositionIsBlendedLinearlyAndTweenOneIsTheEntityAsItIs) {
  const EngEntity s = sprite();
  ASSERT_NE(s, 0u);
  engPositionEntity(s, 0, 2, 10, 1);
  step();
  engPositionEntity(s, 1, 2, 12, 1);  // one unit along x a step (and two along z)
  step();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float tween, x, z;
  };
  for (const Case& c : std::vector<Case>{{0.5f, 0.5f, 11}, {0, 0, 10}, {-1, 0, 10}, {0.25f, 0.25f, 10.5f},
                                         {1, 1, 12}, {7, 1, 12}, {nan, 1, 12}}) {
    const t::DrawnEntity d = t::drawnEntity(s, c.tween);
    EXPECT_FLOAT_EQ(d.x, c.x) << "tween " << c.tween;
    EXPECT_FLOAT_EQ(d.y, 2) << "tween " << c.tween;
    EXPECT_FLOAT_EQ(d.z, c.z) << "tween " << c.tween;
  }
  // The next step without motion: the blend starts from where the last one ended.
  step();
  EXPECT_FLOAT_EQ(t::drawnEntity(s, 0.5f).x, 1);
}

TEST_F(Tween, TurnsGoTheShortWayRoundThroughZero) {
  const EngEntity m = engCreateCube(0);
  const EngEntity s = sprite();
  engRotateEntity(m, 0, 350, 0, 1);
  engRotateSprite(s, 350);
  step();
  engRotateEntity(m, 0, 10, 0, 1);
  engRotateSprite(s, 10);
  step();
  struct Case {
    float tween, angle;
  };
  for (const Case& c : std::vector<Case>{{0.5f, 0}, {0.25f, 355}, {0.75f, 5}, {0, 350}, {1, 10}}) {
    const t::DrawnEntity dm = t::drawnEntity(m, c.tween);
    EXPECT_LT(turnBetween(dm.yaw, c.angle), 0.05f) << "cube yaw " << dm.yaw << " at tween " << c.tween;
    EXPECT_NEAR(dm.pitch, 0, 0.05f);
    EXPECT_NEAR(dm.roll, 0, 0.05f);
    const t::DrawnEntity ds = t::drawnEntity(s, c.tween);
    EXPECT_LT(turnBetween(ds.spriteAngle, c.angle), 0.05f) << "sprite turn " << ds.spriteAngle << " at " << c.tween;
  }
  // A turn about a tilted axis stays a turn: the halfway orientation is halfway along each angle.
  const EngEntity tilted = engCreateCube(0);
  engRotateEntity(tilted, 0, 0, 0, 1);
  step();
  engRotateEntity(tilted, 40, 0, 0, 1);
  step();
  const t::DrawnEntity half = t::drawnEntity(tilted, 0.5f);
  EXPECT_NEAR(half.pitch, 20, 0.05f);
  EXPECT_NEAR(half.yaw, 0, 0.05f);
}

TEST_F(Tween, AlphaAndScalesAreBlendedLinearly) {
  const EngEntity s = sprite();
  const EngEntity child = engCreatePivot(s);
  engPositionEntity(child, 1, 0, 0, 0);
  engEntityAlpha(s, 1);
  engScaleSprite(s, 1, 4);
  engScaleEntity(s, 2, 2, 2, 1);
  step();
  engEntityAlpha(s, 0);
  engScaleSprite(s, 3, 2);
  engScaleEntity(s, 4, 2, 2, 1);
  step();
  const t::DrawnEntity d = t::drawnEntity(s, 0.5f);
  EXPECT_FLOAT_EQ(d.alpha, 0.5f);
  EXPECT_FLOAT_EQ(d.spriteSX, 2);
  EXPECT_FLOAT_EQ(d.spriteSY, 3);
  // The entity's own scale reaches its children: a child one unit along x sits 3 units out.
  EXPECT_FLOAT_EQ(t::drawnEntity(child, 0.5f).x, 3);
}

TEST_F(Tween, AChildFollowsItsParentsBlendedPlace) {
  const EngEntity parent = engCreatePivot(0);
  const EngEntity child = engCreateCube(parent);
  engPositionEntity(child, 0, 1, 0, 0);
  step();
  engPositionEntity(parent, 2, 0, 0, 1);
  engRotateEntity(parent, 0, 0, 90, 1);  // the child, one unit up, swings to one unit left
  step();
  const t::DrawnEntity d = t::drawnEntity(child, 0.5f);
  EXPECT_NEAR(d.x, 1 - std::sin(0.25f * 3.14159265f), 1e-4f);  // on the arc, not on the chord
  EXPECT_NEAR(d.y, std::cos(0.25f * 3.14159265f), 1e-4f);
  EXPECT_NEAR(d.roll, 45, 0.05f);
}

// What draws as it is now, whatever the tween.
TEST_F(Tween, NewJumpedAndReusedEntitiesDrawWhereTheyAreNow) {
  struct Case {
    std::string what;
    float from, to;  // x at the previous step and now
    bool blended;
  };
  const std::vector<Case> moves = {
      {"a move of 49 units", 0, 49, true},
      {"a move of 50 units", 0, 50, true},
      {"a jump of 51 units", 0, 51, false},
      {"a jump back from far away", 400, 3, false},
  };
  for (const Case& c : moves) {
    const EngEntity e = engCreateCube(0);
    engPositionEntity(e, c.from, 0, 0, 1);
    step();
    engPositionEntity(e, c.to, 0, 0, 1);
    step();
    const float want = c.blended ? (c.from + c.to) / 2 : c.to;
    EXPECT_FLOAT_EQ(t::drawnEntity(e, 0.5f).x, want) << c.what;
    engFreeEntity(e);
  }

  // Made after the previous step: nothing to blend from.
  step();
  const EngEntity born = engCreateCube(0);
  engPositionEntity(born, 7, 0, 0, 1);
  step();
  EXPECT_FLOAT_EQ(t::drawnEntity(born, 0).x, 7);

  // A slot freed and taken again within one step belongs to a new entity.
  const EngEntity old = engCreateCube(0);
  engPositionEntity(old, -5, 0, 0, 1);
  step();
  engFreeEntity(old);
  const EngEntity reused = engCreateCube(0);
  ASSERT_EQ(reused & 0xFFFFF, old & 0xFFFFF) << "the test wants the freed slot taken again";
  engPositionEntity(reused, 5, 0, 0, 1);
  step();
  EXPECT_FLOAT_EQ(t::drawnEntity(reused, 0.5f).x, 5);

  // Without any step kept, or after the world is cleared, there is only the present.
  engClearWorld(1, 1, 1);
  const EngEntity fresh = engCreateCube(0);
  engPositionEntity(fresh, 3, 0, 0, 1);
  EXPECT_FLOAT_EQ(t::drawnEntity(fresh, 0).x, 3);
  const t::DrawnEntity bad = t::drawnEntity(0, 0.5f);
  EXPECT_EQ(bad.x, 0);
  EXPECT_EQ(bad.alpha, 0);
}

TEST_F(Tween, AJumpingParentTakesItsChildrenAlong) {
  const EngEntity parent = engCreatePivot(0);
  const EngEntity child = engCreateCube(parent);
  engPositionEntity(child, 1, 0, 0, 0);
  step();
  engPositionEntity(parent, 100, 0, 0, 1);  // the child only follows; its own place is unchanged
  step();
  EXPECT_FLOAT_EQ(t::drawnEntity(child, 0.5f).x, 101);
}

TEST_F(Tween, TheHeadlessTimerAlwaysHasATickDueAndTheClockIsVirtual) {
  const EngTimer timer = engCreateTimer(25);
  float fraction = -1;
  EXPECT_EQ(engTimerPending(timer, &fraction), 1) << "engWaitTimer would return at once";
  EXPECT_EQ(fraction, 0);
  const double before = t::now();
  EXPECT_EQ(engTimerPending(timer, nullptr), 1);
  EXPECT_EQ(t::now(), before) << "asking does not move the clock";
  for (int i = 0; i < 25; ++i) engWaitTimer(timer);
  EXPECT_EQ(engMilliSecs(), 1000);
  fraction = -1;
  EXPECT_EQ(engTimerPending(0, &fraction), 0);
  EXPECT_EQ(fraction, 0);
  engFreeTimer(timer);
  EXPECT_EQ(engTimerPending(timer, nullptr), 0);
}

}  // namespace
