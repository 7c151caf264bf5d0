// SPDX-License-Identifier: Zlib
// Enemy ships on their own: the kind table, start position and speed, flight and the flare.
#include "enemy_world.h"
#include "common/matchers.h"

#include <cstring>

namespace {

// Builds enemies directly against the scene and compares what they report with hand-written
// expectations. The kind table drives one test, which constructs an enemy for every row and checks
// its model, hull, damage, gun and flare. The other tests construct single enemies and call move()
// or damage() themselves, without going through the world's step. Start speed and flare velocity
// depend on the static PlShip::level, so a test that cares about them sets the level before
// constructing the ship.
struct KindRow {
  int kind;
  const char* model;
  // Hull is how much damage the ship absorbs before damage() returns false; ram is compared with
  // dmg().
  int hull, ram;
  bool gun;
  int missiledmg;
  float radius;
  // Offset from the model's position to where a missile starts; compared only for rows with a gun,
  // so the zeros elsewhere are fillers.
  float mx, my, mz;
  float fx, fy, fz;
  unsigned long points;
};

const KindRow kKinds[] = {
    {0, "ships/enemy1.x", 1, 5, false, 0, 1.0f, 0, 0, 0, 0, 0.75f, 1.625f, 100},
    {1, "ships/enemy14.x", 1, 5, false, 0, 1.0f, 0, 0, 0, 0, 0, 2, 100},
    {2, "ships/enemy4.x", 1, 4, false, 0, 1.1f, 0, 0, 0, 0, -0.375f, 1.625f, 140},
    {3, "ships/enemy13.x", 1, 4, false, 0, 1.1f, 0, 0, 0, 0, 0, 2, 100},
    {4, "ships/enemy2.x", 2, 5, false, 0, 2.0f, 0, 0, 0, 0, 0.75f, 1.5f, 75},
    {5, "ships/enemy5.x", 3, 8, false, 0, 1.8f, 0, 0, 0, 0, 0, 3, 200},
    {6, "ships/enemy3.x", 1, 5, false, 0, 1.4f, 0, 0, 0, 0, 0.25f, 1.125f, 100},
    {7, "ships/enemy11.x", 1, 5, true, 5, 1.8f, 0, 0, 1, 0, 1, 2, 125},
    {8, "ships/enemy15.x", 1, 6, true, 5, 1.0f, 0, 0.0625f, -2.5f, 0, 0, 2, 190},
    {9, "ships/enemy9.x", 2, 5, true, 5, 1.5f, 0, 0.5f, -2, 0, 0.5f, 2.125f, 220},
    {10, "ships/enemy8.x", 2, 4, true, 7, 1.25f, 0, -0.5f, -2.8f, 0, -0.5f, 0.75f, 250},
    {11, "ships/enemy6.x", 3, 5, true, 6, 1.38f, 0, 0.125f, -2, 0, 0, 2, 250},
    {12, "ships/enemy12.x", 5, 10, true, 8, 4.0f, 0, -1, 0, 0, -2, 1.5f, 1250},
    {13, "ships/enemy10.x", 3, 7, true, 6, 2.05f, 0, -2, -2, 0, -2, 2, 320},
    {14, "ships/enemy7.x", 3, 8, true, 4, 2.0f, 0, 0, -0.75f, 0, 0, 2, 400},
};
// A kind added to the game without its row here stops the build, not a test run on a row of zeros.
static_assert(sizeof kKinds / sizeof kKinds[0] == kEnemyKinds, "a row for every kind");

// Reads an emitter's protected velocity range without touching its type.
struct EmitterPeek : FXEmitter {
  // Naming the member through the derived struct satisfies protected access, while the resulting
  // pointer still belongs to the base class and so applies to a plain FXEmitter without a cast.
  static float vel1Of(const FXEmitter& f) { return f.*(&EmitterPeek::vel1); }
  static float vel2Of(const FXEmitter& f) { return f.*(&EmitterPeek::vel2); }
  static int prOf(const FXEmitter& f) { return f.*(&EmitterPeek::pr); }
};

// Searches by handle, so the ship under test is found even if another entity was loaded from the
// same file.
std::string fileOf(EngEntity h) {
  for (const auto& info : engine3d::testing::entities())
    if (info.handle == h) return info.file;
  return "";
}

}  // namespace

using EnemyTest = EnemyWorld;

TEST_F(EnemyTest, EveryKindMatchesItsTableRow) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(row.kind));
    EXPECT_STREQ(shipmodels[row.kind], row.model);
    Enemy e(master, row.kind);
    EXPECT_EQ(fileOf(e.model()->en()), row.model);
    EXPECT_EQ(e.hull, row.hull);
    EXPECT_EQ(e.dmg(), row.ram);
    EXPECT_EQ(e.shoot(), row.gun);
    EXPECT_FLOAT_EQ(e.r(), row.radius);
    EXPECT_EQ(e.pts(), row.points);
    if (row.gun) {
      EXPECT_EQ(e.mdmg(), row.missiledmg);
      // Differences from the model cancel the random start position. Near z 150 neighbouring
      // floats lie about 1.5e-5 apart, hence the 1e-4 tolerance.
      EXPECT_NEAR(e.missilex() - e.model()->x(), row.mx, 1e-4);
      EXPECT_NEAR(e.missiley() - e.model()->y(), row.my, 1e-4);
      EXPECT_NEAR(e.missilez() - e.model()->z(), row.mz, 1e-4);
    }
    // The flare rides on the ship at its listed spot (the ship is not rotated).
    ASSERT_NE(e.flare, nullptr);
    // Matching coordinates alone would also pass for a flare merely placed there, so the parent
    // link is checked separately.
    EXPECT_NE(engine3d::testing::entityState(e.flare->en())->parent, 0u);
    EXPECT_NEAR(e.flare->x() - e.model()->x(), row.fx, 1e-4);
    EXPECT_NEAR(e.flare->y() - e.model()->y(), row.fy, 1e-4);
    EXPECT_NEAR(e.flare->z() - e.model()->z(), row.fz, 1e-4);
    EXPECT_EQ(e.flare->slots(), 75);
    ASSERT_EQ(e.flare->images(), 3);
    EXPECT_STREQ(e.flare->image(0), "images/flare1.bmp");
    EXPECT_STREQ(e.flare->image(2), "images/flare3.bmp");
    EXPECT_EQ(EmitterPeek::prOf(*e.flare), 20);
  }
}

// A new enemy starts far ahead, anywhere across the corridor, at an approach speed set by the level.
TEST_F(EnemyTest, StartPositionAndSpeedByLevel) {
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlShip::level = level;
    // Position and speed are random, so each level is sampled with twenty ships.
    for (int i = 0; i < 20; ++i) {
      Enemy e(master, 2);
      EXPECT_THAT(e.x, InRange(-10, 10));
      EXPECT_THAT(e.y, InRange(-2, 5));
      EXPECT_EQ(e.z, 150);
      EXPECT_EQ(e.xvel, 0);
      EXPECT_EQ(e.yvel, 0);
      // Level 1 allows 0.375 to 0.878, level 5 allows 0.875 to 1.39.
      EXPECT_THAT(e.zvel, InRange(0.25f + 0.125f * level, 0.75f + 0.128f * level));
      EXPECT_NEAR(e.model()->x(), e.x, 1e-5);
      EXPECT_NEAR(e.model()->y(), e.y, 1e-5);
      EXPECT_NEAR(e.model()->z(), 150, 1e-5);
      EXPECT_NEAR(EmitterPeek::vel1Of(*e.flare), -0.01f - 0.15f * level, 1e-6);
      EXPECT_NEAR(EmitterPeek::vel2Of(*e.flare), 0.2f - 0.15f * level, 1e-6);
    }
  }
}

TEST_F(EnemyTest, KeepsItsSpeedWhenTheLevelRises) {
  PlShip::level = 1;
  Enemy e(master, 0);
  const float zv = e.zvel;
  // Raised after construction: the ship must keep its own zvel, and its flare the level 1 value of
  // -0.16 rather than -0.76.
  PlShip::level = 5;
  float before = e.model()->z();
  ASSERT_TRUE(e.move());
  EXPECT_NEAR(before - e.model()->z(), zv, 1e-4);
  EXPECT_NEAR(EmitterPeek::vel1Of(*e.flare), -0.16f, 1e-6);
}

TEST_F(EnemyTest, FliesStraightAndEndsOnlyBelowMinusThirty) {
  Enemy e(master, 9);
  const float x = e.x, y = e.y;
  e.zvel = 0.5f;
  // Only the field changes here; the model follows in move(). Both -29.5 and 0.5 are exact in
  // binary, so landing on -30 can be compared exactly.
  e.z = -29.5f;
  EXPECT_TRUE(e.move());  // exactly -30 still flies on
  EXPECT_EQ(e.z, -30.0f);
  EXPECT_FLOAT_EQ(e.model()->z(), -30.0f);
  EXPECT_FALSE(e.move());
  EXPECT_FLOAT_EQ(e.model()->x(), x);
  EXPECT_FLOAT_EQ(e.model()->y(), y);
}

// Kind 12 has hull 5: four single hits leave 1 and the fifth finishes it. A hit of 3 leaves 2, and
// the next one overshoots zero, which must also count as destroyed.
TEST_F(EnemyTest, HullTakesDamageThroughTheShipBase) {
  Enemy big(master, 12);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(big.damage(1));
  EXPECT_FALSE(big.damage(1));
  Enemy other(master, 12);
  EXPECT_TRUE(other.damage(3));
  EXPECT_FALSE(other.damage(3));
}

TEST_F(EnemyTest, DeletingAnEnemyLeavesNothingInTheScene) {
  // The fixture's world has entities of its own, so the test compares counts instead of expecting
  // an empty scene.
  const size_t before = engine3d::testing::entities().size();
  auto* e = new Enemy(master, 12);
  for (int i = 0; i < 30; ++i) e->move();  // let the flare put particles out
  EXPECT_GT(engine3d::testing::entities().size(), before + 1);
  delete e;
  EXPECT_EQ(engine3d::testing::entities().size(), before);
}
