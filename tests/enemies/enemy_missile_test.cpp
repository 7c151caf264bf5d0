// SPDX-License-Identifier: Zlib
// Enemy shots and boss shots on their own: speed, heading, end of flight, damage.
#include "enemy_world.h"

#include <cmath>

using EnemyMissileTest = EnemyWorld;

TEST_F(EnemyMissileTest, SpeedComesFromTheLevelAtLaunch) {
  struct Row {
    int level;
    float vel;
    int lastCall;  // the call that takes it below z -30 from z 80
  };
  const Row rows[] = {{1, 1.333f, 83}, {2, 1.666f, 67}, {3, 1.999f, 56}, {4, 2.332f, 48}, {5, 2.665f, 42}};
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    PlShip::level = row.level;
    EnemyMissile em(master, player, 3, -1, 80, 7);
    EXPECT_NEAR(em.vel, row.vel, 1e-5);
    EXPECT_EQ(em.dir, 180);
    EXPECT_EQ(em.dmg(), 7);
    ASSERT_EQ(em.model()->images(), 1);
    EXPECT_STREQ(em.model()->image(0), "images/emissile.bmp");
    PlShip::level = row.level % 5 + 1;  // a later level change must not matter
    int calls = 0;
    float z = em.model()->z();
    bool alive = true;
    while (alive && calls < 200) {
      alive = em.move();
      ++calls;
      EXPECT_NEAR(z - em.model()->z(), row.vel, 1e-3);
      z = em.model()->z();
      EXPECT_NEAR(em.model()->x(), 3, 1e-4);
      EXPECT_NEAR(em.model()->y(), -1, 1e-4);
    }
    EXPECT_EQ(calls, row.lastCall);
  }
}

TEST_F(EnemyMissileTest, BossShotKeepsTheLineToWhereTheShipWas) {
  player->model()->position(10, 5, 0, 1);
  EnemyMissile em(master, player);
  EXPECT_EQ(em.dmg(), 3);
  EXPECT_FLOAT_EQ(em.vel, 1.25f);
  ASSERT_EQ(em.model()->images(), 3);
  EXPECT_STREQ(em.model()->image(0), "images/bmissile1.bmp");
  EXPECT_STREQ(em.model()->image(2), "images/bmissile3.bmp");
  EXPECT_NEAR(em.model()->x(), 0, 1e-5);
  EXPECT_NEAR(em.model()->y(), 0, 1e-5);
  EXPECT_NEAR(em.model()->z(), 30, 1e-5);

  const float len = std::sqrt(10.f * 10 + 5 * 5 + 30 * 30);
  auto expectAt = [&](int n) {
    const float d = 1.25f * n / len;
    EXPECT_NEAR(em.model()->x(), 10 * d, 1e-3) << "after " << n;
    EXPECT_NEAR(em.model()->y(), 5 * d, 1e-3) << "after " << n;
    EXPECT_NEAR(em.model()->z(), 30 - 30 * d, 1e-3) << "after " << n;
  };
  ASSERT_TRUE(em.move());
  expectAt(1);
  player->model()->position(-10, -2, 0, 1);  // the ship dodges; the shot does not follow
  int n = 1;
  bool alive = true;
  while (alive && n < 200) {
    alive = em.move();
    ++n;
    if (n == 20) expectAt(20);
  }
  // It flies on past the ship's depth until it is behind z -30.
  EXPECT_EQ(n, static_cast<int>(std::floor(60.0 / (1.25 * 30 / len))) + 1);
  EXPECT_LT(em.model()->z(), -30);
}
