// SPDX-License-Identifier: Zlib
// Orientation conventions, hierarchy and transform operations of the entity store.
#include "headless_fixture.h"

#include <cmath>

using namespace engine3d;

namespace {
constexpr float kTol = 1e-4f;

// The nose is local +z, so this is the third column of the matrix.
Vec3 forward(const Mat3& r) { return mul(r, Vec3{0, 0, 1}); }
}  // namespace

// Each case is a quarter turn about one axis, so the result is again a unit axis and a wrong sign
// misses by 2. The last two rows follow a second axis of the same yaw and pitch, which pins down
// the whole turn and not just where the nose goes.
TEST(Rotation, AxesTurnTheDocumentedWay) {
  struct Case {
    float pitch, yaw, roll;
    Vec3 in, out;
  } cases[] = {
      {90, 0, 0, {0, 0, 1}, {0, -1, 0}},   // positive pitch: nose down
      {0, 90, 0, {0, 0, 1}, {-1, 0, 0}},   // positive yaw: nose left
      {0, 0, 90, {1, 0, 0}, {0, 1, 0}},    // positive roll: right wing up
      {0, 90, 0, {1, 0, 0}, {0, 0, 1}},
      {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    const Vec3 v = mul(eulerToMat(c.pitch, c.yaw, c.roll), c.in);
    EXPECT_NEAR(v.x, c.out.x, kTol) << c.pitch << " " << c.yaw << " " << c.roll;
    EXPECT_NEAR(v.y, c.out.y, kTol) << c.pitch << " " << c.yaw << " " << c.roll;
    EXPECT_NEAR(v.z, c.out.z, kTol) << c.pitch << " " << c.yaw << " " << c.roll;
  }
}

// The rightmost matrix acts first: roll, then pitch, then yaw. The three angles are all non-zero
// and different, since with fewer turns some wrong orders would give the same matrix.
TEST(Rotation, ComposesYawAfterPitchAfterRoll) {
  const Mat3 expected = mul(eulerToMat(0, 30, 0), mul(eulerToMat(20, 0, 0), eulerToMat(0, 0, 10)));
  const Mat3 got = eulerToMat(20, 30, 10);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got.m[r][c], expected.m[r][c], kTol);
}

// Pitch stays inside -90 to 90 here, where an orientation has just one set of angles in range, so
// each angle can be compared by itself. The tolerance is in degrees.
TEST(Rotation, AnglesReadBack) {
  const float cases[][3] = {{0, 0, 0}, {30, 0, 0}, {0, -120, 0}, {0, 0, 45}, {-60, 170, -30}, {10, 20, 30}, {89, 45, 0}};
  for (const auto& c : cases) {
    float p, y, r;
    matToEuler(eulerToMat(c[0], c[1], c[2]), p, y, r);
    EXPECT_NEAR(p, c[0], 1e-2) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_NEAR(y, c[1], 1e-2) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_NEAR(r, c[2], 1e-2) << c[0] << " " << c[1] << " " << c[2];
  }
}

// At a pitch of 90 either way, yaw and roll turn about the same line, so many pairs describe one
// orientation. The yaw and roll read back need not be 30 and 20. Only the pitch and the matrix
// rebuilt from all three are compared.
TEST(Rotation, StraightUpOrDownStillReadsBackTheSameOrientation) {
  for (float pitch : {90.0f, -90.0f, 89.99f, -89.999f}) {
    float p, y, r;
    const Mat3 m = eulerToMat(pitch, 30, 20);
    matToEuler(m, p, y, r);
    EXPECT_FALSE(std::isnan(p) || std::isnan(y) || std::isnan(r));
    EXPECT_NEAR(p, pitch, 1e-2);
    const Mat3 back = eulerToMat(p, y, r);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(back.m[i][j], m.m[i][j], 1e-3) << pitch;
  }
}

using Transforms = Headless;

// Scale comes first, then rotation, then position: the child's (0, 0, 1) becomes (0, 0, 2), yaw 90
// makes it (-2, 0, 0), and the parent's position brings it to (8, 0, 0).
TEST_F(Transforms, ChildFollowsATurnedMovedScaledParent) {
  const EngEntity parent = engCreatePivot(0);
  engPositionEntity(parent, 10, 0, 0, 0);
  engRotateEntity(parent, 0, 90, 0, 0);
  engScaleEntity(parent, 2, 2, 2, 0);
  const EngEntity child = engCreatePivot(parent);
  engPositionEntity(child, 0, 0, 1, 0);
  // local +z of a parent yawed 90 is world -x, doubled by the scale
  EXPECT_NEAR(wx(child), 8, kTol);
  EXPECT_NEAR(wy(child), 0, kTol);
  EXPECT_NEAR(wz(child), 0, kTol);
  // The same child asked for its local values: the parent's turn and scale appear only in the
  // world answers.
  EXPECT_NEAR(engEntityZ(child, 0), 1, kTol);
  EXPECT_NEAR(engEntityYaw(child, 1), 90, 1e-3);
  EXPECT_NEAR(engEntityYaw(child, 0), 0, 1e-3);

  // a grandchild composes through both
  const EngEntity grand = engCreatePivot(child);
  // In the parent's space the grandchild is at (1, 0, 1). Doubled and yawed that is (-2, 0, 2),
  // and adding the parent's 10 gives (8, 0, 2).
  engPositionEntity(grand, 1, 0, 0, 0);
  EXPECT_NEAR(wx(grand), 8, kTol);
  EXPECT_NEAR(wz(grand), 2, kTol);  // parent's +x is world +z after yaw 90
}

TEST_F(Transforms, MoveGoesAlongOwnAxesTranslateAlongTheWorlds) {
  const EngEntity a = engCreatePivot(0);
  engRotateEntity(a, 0, 90, 0, 0);
  engScaleEntity(a, 5, 5, 5, 0);  // scale does not lengthen a move
  // Yaw 90 turns the step (0, 0, 2) into (-2, 0, 0). Had the scale counted, x would be -10.
  engMoveEntity(a, 0, 0, 2);
  EXPECT_NEAR(wx(a), -2, kTol);
  EXPECT_NEAR(wz(a), 0, kTol);
  engTranslateEntity(a, 0, 0, 2, 1);
  EXPECT_NEAR(wx(a), -2, kTol);
  EXPECT_NEAR(wz(a), 2, kTol);
}

TEST_F(Transforms, TranslateUnderAParentUsesWorldOrParentAxes) {
  const EngEntity parent = engCreatePivot(0);
  engRotateEntity(parent, 0, 90, 0, 0);
  const EngEntity child = engCreatePivot(parent);
  // The step has to be turned back into the parent's space before it is stored: world +z is this
  // parent's +x, so the child's local position becomes (1, 0, 0).
  engTranslateEntity(child, 0, 0, 1, 1);  // world +z
  EXPECT_NEAR(wx(child), 0, kTol);
  EXPECT_NEAR(wz(child), 1, kTol);
  engTranslateEntity(child, 0, 0, 1, 0);  // parent's +z is world -x
  EXPECT_NEAR(wx(child), -1, kTol);
  EXPECT_NEAR(wz(child), 1, kTol);
}

TEST_F(Transforms, TurnGlobalAndLocalDiffer) {
  // pitched down 90, a local yaw spins about the entity's own (now horizontal) up axis,
  // a global yaw about the world's vertical.
  const EngEntity local = engCreatePivot(0);
  const EngEntity global = engCreatePivot(0);
  engRotateEntity(local, 90, 0, 0, 0);
  engRotateEntity(global, 90, 0, 0, 0);
  // The two calls differ only in the last argument. Local applies the turn before the rotation the
  // entity has, global applies it after.
  engTurnEntity(local, 0, 90, 0, 0);
  engTurnEntity(global, 0, 90, 0, 1);
  const Vec3 fl = forward(scene().get(local)->rot);
  const Vec3 fg = forward(scene().get(global)->rot);
  // global yaw leaves a nose pointing straight down where it is
  EXPECT_NEAR(fg.y, -1, kTol);
  // local yaw about the pitched up-axis swings the nose to -x
  EXPECT_NEAR(fl.x, -1, kTol);
  EXPECT_NEAR(fl.y, 0, kTol);
}

// The parent's roll tells the two readings apart. About the world's vertical the nose stays level,
// with yaw 90 and pitch 0. About the parent's own up axis it would end pointing straight down,
// with pitch 90.
TEST_F(Transforms, TurnGlobalUnderATurnedParent) {
  const EngEntity parent = engCreatePivot(0);
  engRotateEntity(parent, 0, 0, 90, 0);
  const EngEntity child = engCreatePivot(parent);
  engTurnEntity(child, 0, 90, 0, 1);  // about the world's vertical
  EXPECT_NEAR(engEntityYaw(child, 1), 90, 1e-3);
  EXPECT_NEAR(engEntityPitch(child, 1), 0, 1e-3);
}

// Each turn multiplies in a little float rounding, which over 100000 turns could stretch or shrink
// the axes. A column's length is the scale the matrix gives that axis, so it has to stay at 1.
TEST_F(Transforms, RepeatedTurnsStayARotation) {
  const EngEntity e = engCreatePivot(0);
  for (int i = 0; i < 100000; ++i) engTurnEntity(e, 0.7f, 1.3f, 2.9f, 0);
  const Mat3& r = scene().get(e)->rot;
  for (int c = 0; c < 3; ++c) {
    const float len = std::sqrt(r.m[0][c] * r.m[0][c] + r.m[1][c] * r.m[1][c] + r.m[2][c] * r.m[2][c]);
    EXPECT_NEAR(len, 1, 1e-4);
  }
}

TEST_F(Transforms, PointTurnsTheNoseToTheTargetWithRollZero) {
  const EngEntity a = engCreatePivot(0);
  const EngEntity t = engCreatePivot(0);
  engPositionEntity(a, 1, 2, 3, 0);
  // Starts with a roll of 30, so the zero roll checked below must come from pointing and is not
  // just left over.
  engRotateEntity(a, 10, 20, 30, 0);
  // Seen from (1, 2, 3) these lie straight ahead, level to the left, above and behind, and almost
  // straight below, which is close to where yaw and roll run together.
  const float targets[][3] = {{1, 2, 10}, {-5, 2, 3}, {4, 7, -2}, {1, -8, 3.5f}};
  for (const auto& p : targets) {
    engPositionEntity(t, p[0], p[1], p[2], 0);
    engPointEntity(a, t, 0);
    const Vec3 f = forward(scene().get(a)->rot);
    const float dx = p[0] - 1, dy = p[1] - 2, dz = p[2] - 3, len = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(f.x, dx / len, 1e-4);
    EXPECT_NEAR(f.y, dy / len, 1e-4);
    EXPECT_NEAR(f.z, dz / len, 1e-4);
    EXPECT_NEAR(engEntityRoll(a, 1), 0, 1e-3);
  }
  // Back to straight ahead after the steep last target: the angles depend on the target alone, not
  // on where the nose was before.
  engPositionEntity(t, 1, 2, 10, 0);
  engPointEntity(a, t, 0);
  EXPECT_NEAR(engEntityYaw(a, 1), 0, 1e-3);
  EXPECT_NEAR(engEntityPitch(a, 1), 0, 1e-3);
}

TEST_F(Transforms, PointWorksForAChildOfATurnedParent) {
  const EngEntity parent = engCreatePivot(0);
  engRotateEntity(parent, 0, 45, 0, 0);
  engPositionEntity(parent, 3, 0, 0, 0);
  const EngEntity a = engCreatePivot(parent);
  const EngEntity t = engCreatePivot(0);
  engPositionEntity(t, 3, 0, 10, 0);
  // The entity is at world (3, 0, 0) and the target is 10 along world +z, so the world yaw has to
  // be 0. Its local yaw must cancel the parent's 45.
  engPointEntity(a, t, 0);
  EXPECT_NEAR(engEntityYaw(a, 1), 0, 1e-3);
  // The step is turned by the local rotation and then by the parent's. They cancel, so the entity
  // goes from (3, 0, 0) to (3, 0, 1).
  engMoveEntity(a, 0, 0, 1);  // along its own axes, in its parent's space
  EXPECT_NEAR(wx(a), 3, 1e-4);
  EXPECT_NEAR(wz(a), 1, 1e-4);
}

TEST_F(Transforms, GlobalSetUpsAreConvertedIntoTheParentsSpace) {
  // The parent is moved, turned about all three axes and scaled, so leaving out any part of the
  // conversion would show in the child's world values.
  const EngEntity parent = engCreatePivot(0);
  engPositionEntity(parent, 5, 5, 5, 0);
  engRotateEntity(parent, 30, 60, 10, 0);
  engScaleEntity(parent, 2, 2, 2, 0);
  const EngEntity child = engCreatePivot(parent);
  engPositionEntity(child, 1, 2, 3, 1);
  EXPECT_NEAR(wx(child), 1, 1e-4);
  EXPECT_NEAR(wy(child), 2, 1e-4);
  EXPECT_NEAR(wz(child), 3, 1e-4);
  engRotateEntity(child, 0, -45, 0, 1);
  EXPECT_NEAR(engEntityYaw(child, 1), -45, 1e-3);
  EXPECT_NEAR(engEntityPitch(child, 1), 0, 1e-3);
  EXPECT_NEAR(engEntityRoll(child, 1), 0, 1e-3);
  engScaleEntity(child, 4, 4, 4, 1);
  // What is stored is the local scale: the world's 4 divided by the parent's 2.
  EXPECT_NEAR(scene().get(child)->scale.x, 2, 1e-5);
  // moving the parent carries the child along
  engTranslateEntity(parent, 1, 0, 0, 1);
  // The parent's turn and scale act on the child's offset, not on the parent's own step, so the
  // child's world x goes from 1 to 2 by the full step.
  EXPECT_NEAR(wx(child), 2, 1e-4);
}

// The parent lifts a to (3, 4, 0) and b stays at the origin, so the distance is 5. Local positions
// alone would give 3.
TEST_F(Transforms, DistanceIsBetweenWorldPositions) {
  const EngEntity parent = engCreatePivot(0);
  engPositionEntity(parent, 0, 4, 0, 0);
  const EngEntity a = engCreatePivot(parent);
  engPositionEntity(a, 3, 0, 0, 0);
  const EngEntity b = engCreatePivot(0);
  EXPECT_NEAR(engEntityDistance(a, b), 5, 1e-5);
}
