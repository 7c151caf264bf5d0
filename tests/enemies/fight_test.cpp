// SPDX-License-Identifier: Zlib
// A whole fight through the world's step: the player shoots enemies put in its line of fire,
// reaches level 2, summons the boss with the 165th kill, beats it and is paid for it.
#include "enemy_world.h"

class Fight : public EnemyWorld {
 protected:
  // One frame as the main loop runs it.
  void frame() {
    space->update(master);
    master->update(1.0f);
    master->render(1.0f);
    space->drawimages(master);
    master->flip(1);
    player->shield = 100;  // the fight is about the enemies, not about staying alive
  }
  // An enemy straight ahead of the ship, waiting for the player's fire.
  void target(int kind) {
    for (int i = 0; i < 20; ++i)
      if (space->enemies[i] == nullptr) {
        place(i, kind, 0, 0, 24);
        return;
      }
  }
};

TEST_F(Fight, LevelTwoThenTheBossIsSummonedBeatenAndPaid) {
  setRandSeed(20240u);
  bool barSeen = false;
  engine3d::testing::onFlip([&](const engine3d::testing::Frame& f) {
    for (const auto& t : f.texts) barSeen = barSeen || t.text == "Boss Hull";
  });
  engine3d::testing::pressKey(kKeySpace);

  player->enemiesdest = 39;
  target(0);
  int steps = 0;
  while (player->getkills() < 40 && steps < 500) frame(), ++steps;
  ASSERT_EQ(player->getkills(), 40);
  EXPECT_EQ(PlShip::level, 2);
  EXPECT_EQ(space->boss, nullptr);

  player->enemiesdest = 164;
  target(7);
  while (space->boss == nullptr && steps < 1000) frame(), ++steps;
  ASSERT_NE(space->boss, nullptr);
  EXPECT_EQ(player->getkills(), 165);
  // From here on only the boss is in play, so that every point below is the boss's.
  for (auto*& e : space->enemies) delete e, e = nullptr;
  for (auto*& a : space->asteroids) delete a, a = nullptr;
  for (auto*& b : space->bonuses) delete b, b = nullptr;
  const unsigned long beforeBoss = player->points();

  // The boss flies in, hovers under fire, flies off; the world pays once it has gone.
  bool hovered = false;
  int strikes = 0;
  unsigned long lastDelta = 0;
  while (space->boss != nullptr && steps < 6000) {
    const unsigned long p = player->points();
    frame();
    ++steps;
    lastDelta = player->points() - p;
    if (space->boss != nullptr) {
      EXPECT_LT(lastDelta, 10000u);
      EXPECT_EQ(lastDelta % 100, 0u);
      strikes += static_cast<int>(lastDelta / 100);
      hovered = hovered || space->boss->st1;
      if (!space->boss->st1) {
        EXPECT_EQ(space->boss->hull, 100);
      }
    }
  }
  ASSERT_EQ(space->boss, nullptr) << "boss still there after " << steps << " steps";
  EXPECT_TRUE(hovered);
  EXPECT_TRUE(barSeen);
  EXPECT_EQ(lastDelta, 10000u);  // paid in the step it left, not at the last strike
  EXPECT_GE(strikes * player->mdmg(), 100);
  EXPECT_EQ(player->points(), beforeBoss + 100u * strikes + 10000u);
  EXPECT_EQ(player->getkills(), 165);  // the boss is not a kill
  EXPECT_EQ(PlShip::level, 3);         // the 165th kill passed 90 on the way
  engine3d::testing::releaseKey(kKeySpace);
}
