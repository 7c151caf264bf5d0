// SPDX-License-Identifier: Zlib
// The boss: approach, hover, fire timing, strikes, retreat and reward, and its hull bar.
#include "enemy_world.h"
#include "common/matchers.h"

#include <optional>

using BossTest = EnemyWorld;

namespace {

// Runs the boss section until the boss has arrived; returns the number of steps taken.
int arrive(Space* space, Master* master) {
  int steps = 0;
  // The caller must have put a boss in space->boss, since it is read at once. The limit of 1000
  // ends the loop if the boss never arrives.
  while (!space->boss->st1 && steps < 1000) {
    space->updateboss(master);
    ++steps;
  }
  return steps;
}

}  // namespace

TEST_F(BossTest, ApproachTakesFourHundredMovesSilentAndUntouchable) {
  Boss b(master, player);
  EXPECT_EQ(b.zcoord(), 150);
  EXPECT_EQ(b.hull, 100);
  EXPECT_FALSE(node(b.flare)->visible);
  EXPECT_NEAR(b.model()->z(), 150, 1e-4);
  // The 399 moves before arrival. At 0.3 a move the way from 150 to 30 takes 120 / 0.3 = 400, so
  // st1 must still be false after each of these.
  for (int call = 1; call < 400; ++call) {
    ASSERT_TRUE(b.move());
    ASSERT_FALSE(b.st1) << "call " << call;
    EXPECT_FALSE(b.shoot());
    // damage() returns true here though it takes nothing off. If these strikes counted, two of
    // them would use up the hull of 100.
    EXPECT_TRUE(b.damage(50));
  }
  EXPECT_EQ(b.hull, 100);
  // The reload count has not moved from 25, so the approach does not use up the wait before the
  // first shot.
  EXPECT_EQ(b.rch, 25);
  EXPECT_GT(b.zcoord(), 30);
  EXPECT_EQ(b.flare->liveParticles(), 0);  // the flare is not run during the approach
  ASSERT_TRUE(b.move());
  EXPECT_TRUE(b.st1);
  EXPECT_LE(b.zcoord(), 30);
  // Summing 0.3 in floats need not land exactly on 30, so arrival is checked as a narrow range.
  EXPECT_GT(b.zcoord(), 29.9f);
  EXPECT_TRUE(node(b.flare)->visible);
  EXPECT_TRUE(b.damage(3));
  EXPECT_EQ(b.hull, 97);
}

TEST_F(BossTest, CannonIsAChildTurnedHalfACircleAndFollowsTheShip) {
  Boss b(master, player);
  const auto cannon = node(b.cannon);
  ASSERT_TRUE(cannon);
  EXPECT_EQ(cannon->kind, "mesh");
  EXPECT_NE(cannon->parent, 0u);
  EXPECT_TRUE(cannon->ownMesh);  // its geometry was turned, not the shared copy
  // The ship must be moved before the boss, because the cannon is aimed during move().
  player->model()->position(8, 4, 0, 1);
  b.move();
  // Pointing the cannon at the ship: its world yaw turns towards +x, which is negative yaw here.
  const float dx = 8, dy = 4, dz = -(150 - 0.3f);
  // With dx 8 and dz -149.7 this comes to about -176.9 degrees; the pitch below, with dy 4, is
  // about -1.5.
  EXPECT_NEAR(b.cannon->yaw(), std::atan2(-dx, dz) * 180 / 3.14159265f, 0.05);
  EXPECT_NEAR(b.cannon->pitch(), std::atan2(-dy, std::hypot(dx, dz)) * 180 / 3.14159265f, 0.05);
}

TEST_F(BossTest, HoverTremblesTheMeshButNotItsZ) {
  Boss b(master, player);
  while (!b.st1) b.move();
  const float z = b.zcoord();
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(b.move());
    // Compared exactly: the logical z must not drift at all, while the mesh may sit up to 0.075 to
    // either side of it.
    EXPECT_EQ(b.zcoord(), z);
    EXPECT_NEAR(b.model()->z(), z, 0.0751);
    EXPECT_NEAR(b.model()->x(), 0, 1e-5);
    EXPECT_NEAR(b.model()->y(), 0, 1e-5);
  }
}

TEST_F(BossTest, FirstShotOnTheTwentySixthHoverStepThenEvery19To45) {
  space->boss = new Boss(master, player);
  const int approach = arrive(space, master);
  EXPECT_EQ(approach, 400);
  std::vector<int> shotSteps;
  int hoverStep = 1;  // the arrival step counts
  if (enemyMissiles() > 0) shotSteps.push_back(hoverStep);
  // Seven gaps of at most 45 after step 26 end by step 341, so the limit is reached only if the
  // gun stops firing.
  while (shotSteps.size() < 8 && hoverStep < 1000) {
    space->updateboss(master);
    ++hoverStep;
    if (enemyMissiles() > 0) {
      shotSteps.push_back(hoverStep);
      // Emptying the slots makes the next nonzero count mean a new shot, not the one already
      // recorded.
      clearEnemyMissiles();
    }
  }
  ASSERT_EQ(shotSteps.size(), 8u);
  EXPECT_EQ(shotSteps[0], 26);
  for (size_t i = 1; i < shotSteps.size(); ++i) {
    EXPECT_THAT(shotSteps[i] - shotSteps[i - 1], InRange(19, 45));
  }
}

TEST_F(BossTest, ShotsAreLostWhileEveryMissileSlotIsTaken) {
  space->boss = new Boss(master, player);
  arrive(space, master);
  // Fills every slot by hand with missiles of damage 1, so a boss shot, which has damage 3, can be
  // told from them later.
  for (auto*& em : space->emissiles) em = new EnemyMissile(master, player, 9, 5, 140, 1);
  // Arrival was hover step 1, so these end at step 31: past the shot due on step 26 but before the
  // next, due on step 45 at the earliest.
  for (int i = 0; i < 30; ++i) space->updateboss(master);
  EXPECT_EQ(enemyMissiles(), 14);
  EXPECT_GT(space->boss->rch, 0);  // the shot was taken and thrown away, the gun reloaded
  delete space->emissiles[4];
  space->emissiles[4] = nullptr;
  int steps = 0;
  // The next shot comes by hover step 71 at the latest, 40 steps from here, so 60 are enough.
  while (space->emissiles[4] == nullptr && steps < 60) {
    space->updateboss(master);
    ++steps;
  }
  ASSERT_NE(space->emissiles[4], nullptr);
  EXPECT_EQ(space->emissiles[4]->dmg(), 3);
}

TEST_F(BossTest, StrikesBeforeArrivalScoreButDoNotDamage) {
  space->boss = new Boss(master, player);
  for (int i = 0; i < 100; ++i) space->updateboss(master);
  // The boss moves before strikes are tested, so the missiles are placed around its next position,
  // about 119.7.
  const float z = space->boss->zcoord() - 0.3f;  // where it will be after its next move
  missileAt(1, 1, 1, z);
  missileAt(8, -1, 0.5f, z + 1);
  missileAt(9, 2, 2, z);  // 2.83 away: still a strike
  missileAt(10, 3, 0, z);  // exactly 3 away: no strike
  space->updateboss(master);
  // Three strikes at 100 points each; the reach of 3 is strict, so the missile in slot 10 flies
  // on.
  EXPECT_EQ(player->points(), 300u);
  EXPECT_EQ(space->boss->hull, 100);
  EXPECT_EQ(player->missile(1), nullptr);
  EXPECT_EQ(player->missile(8), nullptr);
  EXPECT_EQ(player->missile(9), nullptr);
  EXPECT_NE(player->missile(10), nullptr);
  EXPECT_EQ(player->getkills(), 0);  // a boss strike is never a kill
}

TEST_F(BossTest, BeatenBossFliesOffAndPaysTenThousandOnce) {
  space->boss = new Boss(master, player);
  arrive(space, master);
  player->dmg = 3;
  space->boss->hull = 4;
  const float z = space->boss->zcoord();
  missileAt(0, 0, 0, z);
  missileAt(1, 0, 0, z + 0.5f);
  space->updateboss(master);
  // Both strikes land in the same step: 4 - 3 = 1, then 1 - 3 = -2. The hull is not clamped at
  // zero.
  EXPECT_EQ(space->boss->hull, -2);
  EXPECT_EQ(player->points(), 200u);
  EXPECT_FALSE(space->boss->shoot());
  // Starts the count from zero, so the check after the retreat shows that no shot was fired on the
  // way out.
  clearEnemyMissiles();

  int retreat = 0;
  unsigned long before = player->points();
  while (space->boss != nullptr && retreat < 500) {
    space->updateboss(master);
    ++retreat;
    // The reward arrives in the step that removes the boss, so the unchanged score is checked only
    // while it still exists.
    if (space->boss != nullptr) {
      EXPECT_EQ(player->points(), before);
    }
  }
  // The retreat goes at 1.25 a step: 97 steps cover 121.25, from about 30 to just beyond 151.
  EXPECT_EQ(retreat, 97);
  EXPECT_EQ(player->points(), before + 10000);
  EXPECT_EQ(enemyMissiles(), 0);
  // Further steps with no boss must neither pay the reward again nor fail on the null pointer.
  for (int i = 0; i < 50; ++i) space->updateboss(master);
  EXPECT_EQ(player->points(), before + 10000);
  EXPECT_EQ(player->getkills(), 0);
}

// A beaten boss flying off still takes strikes, and each one scores its 100 points.
TEST_F(BossTest, StrikesOnARetreatingBossStillScore) {
  space->boss = new Boss(master, player);
  arrive(space, master);
  // A hull of exactly 0 already counts as beaten; it need not go below.
  space->boss->hull = 0;
  clearEnemyMissiles();
  for (int i = 0; i < 10; ++i) space->updateboss(master);  // well on its way out
  const float z = space->boss->zcoord() + 1.25f;           // where its next move takes it
  missileAt(0, 0, 0, z);
  missileAt(1, 1, 1, z + 0.5f);
  const unsigned long before = player->points();
  space->updateboss(master);
  ASSERT_NE(space->boss, nullptr);
  EXPECT_FLOAT_EQ(space->boss->zcoord(), z);
  EXPECT_EQ(player->points(), before + 200);
  EXPECT_EQ(liveMissiles(), 0);
  EXPECT_EQ(enemyMissiles(), 0);
}

TEST_F(BossTest, HullBarColourAndWidthAtEachBoundary) {
  struct Row {
    int hull, r, g, b;
  };
  // Each pair holds the highest and lowest hull of one colour, so a threshold off by one fails: 61
  // is still green, 60 already blue.
  const Row rows[] = {{100, 0, 200, 0}, {61, 0, 200, 0}, {60, 0, 0, 200}, {41, 0, 0, 200},
                      {40, 200, 200, 0}, {21, 200, 200, 0}, {20, 255, 160, 0}, {11, 255, 160, 0},
                      {10, 255, 0, 0},   {1, 255, 0, 0}};
  std::optional<engine3d::testing::Frame> last;
  engine3d::testing::onFlip([&](const engine3d::testing::Frame& f) { last = f; });
  Boss b(master, player);
  while (!b.st1) b.move();
  for (const Row& row : rows) {
    SCOPED_TRACE("hull " + std::to_string(row.hull));
    b.hull = row.hull;
    b.drawstat(master);
    master->flip(1);
    ASSERT_TRUE(last.has_value());
    // One rectangle per flip also shows that bars from earlier rows are not carried over into this
    // frame.
    ASSERT_EQ(last->rects.size(), 1u);
    const auto& bar = last->rects[0];
    EXPECT_EQ(bar.x, 100);
    EXPECT_EQ(bar.y, 2);
    // Six pixels per hull point: 600 wide at full hull, 6 at the last point.
    EXPECT_EQ(bar.w, 6 * row.hull);
    EXPECT_EQ(bar.h, 12);
    EXPECT_TRUE(bar.solid);
    EXPECT_EQ(bar.r, row.r);
    EXPECT_EQ(bar.g, row.g);
    EXPECT_EQ(bar.b, row.b);
    ASSERT_EQ(last->texts.size(), 1u);
    const auto& cap = last->texts[0];
    EXPECT_EQ(cap.text, "Boss Hull");
    // The record holds the resolved top-left corner of the centred caption around (400, 8).
    EXPECT_LT(cap.x, 400);
    EXPECT_GT(cap.x, 330);
    EXPECT_THAT(cap.y, InRange(0, 8));
    EXPECT_TRUE(cap.centreX);
    EXPECT_TRUE(cap.centreY);
    EXPECT_EQ(cap.font, "Georgia");
    EXPECT_EQ(cap.height, 10);
    EXPECT_EQ(std::make_tuple(cap.r, cap.g, cap.b), std::make_tuple(255, 255, 255));
  }
}

TEST_F(BossTest, NoBarBeforeArrivalOrOnceTheHullIsSpent) {
  std::optional<engine3d::testing::Frame> last;
  engine3d::testing::onFlip([&](const engine3d::testing::Frame& f) { last = f; });
  Boss b(master, player);
  // One move leaves the boss far from arrival with a full hull, so only st1 can be what holds the
  // bar back.
  b.move();
  b.drawstat(master);
  master->flip(1);
  ASSERT_TRUE(last.has_value());
  EXPECT_TRUE(last->rects.empty());
  EXPECT_TRUE(last->texts.empty());
  while (!b.st1) b.move();
  b.hull = 0;
  b.drawstat(master);
  master->flip(1);
  EXPECT_TRUE(last->rects.empty());
  EXPECT_TRUE(last->texts.empty());
}

TEST_F(BossTest, DeletingTheBossLeavesNothingInTheScene) {
  const size_t before = engine3d::testing::entities().size();
  auto* b = new Boss(master, player);
  while (!b->st1) b->move();
  // The flare runs only after arrival, so these hover moves give it time to put particles in the
  // scene that the destructor must also remove.
  for (int i = 0; i < 40; ++i) b->move();
  EXPECT_GT(engine3d::testing::entities().size(), before + 3);
  delete b;
  EXPECT_EQ(engine3d::testing::entities().size(), before);
}
