// SPDX-License-Identifier: Zlib
// The real renderer during a boss fight: the boss hovering under fire, its shots, the hull bar.
// Leaves boss_shot.bmp in the run folder for a look.
#include "common/gl_game.h"

// The dynamically loaded GL driver keeps allocations the leak checker cannot attribute; the
// headless tests check this code for leaks.
extern "C" int __lsan_is_turned_off() { return 1; }

using GlBossFight = GlGame;

TEST_F(GlBossFight, BossAndItsHullBarAreDrawn) {
  start(31337u);
  player->shield = 1;  // the bubble goes down on the first step
  player->y = -2;      // low in the corridor, so the boss shows above the ship; still in range
  player->upgradegun();

  // A few enemies in view, and the boss summoned far ahead.
  for (int i = 0; i < 4; ++i) {
    auto* e = new Enemy(master, 7 + 2 * i);
    e->x = -7.0f + 4.5f * i;
    e->y = 3.0f - i;
    e->z = 45.0f + 6 * i;
    e->zvel = 0;
    space->enemies[i] = e;
  }
  space->boss = new Boss(master, player);

  engine3d::testing::pressKey(kKeySpace);
  int steps = 0;
  // Until it has arrived, taken some hits and fired a few shots.
  while (steps < 900 && !(space->boss != nullptr && space->boss->st1 && space->boss->hull <= 75)) {
    space->update(master);
    player->hull = 100;
    ++steps;
    master->update(1.0f);
    if (steps % 50 == 0) {
      master->render(1.0f);
      space->drawimages(master);
      master->flip(1);
    }
  }
  ASSERT_NE(space->boss, nullptr);
  ASSERT_TRUE(space->boss->st1);
  const int hull = space->boss->hull;
  EXPECT_GT(hull, 60);  // green bar
  shot("boss_shot.bmp");
  // The bar: green from x 100 for 6 px per hull point, rows 2 to 13; black sky beyond it.
  const GlPixel inBar = at(110, 12);
  EXPECT_LT(inBar.r, 40);
  EXPECT_GT(inBar.g, 170);
  EXPECT_LT(inBar.b, 40);
  const GlPixel pastBar = at(100 + 6 * hull + 4, 12);
  EXPECT_LT(pastBar.g, 150);
  // The boss sits in the middle of the view: something lit there, not just the star sky.
  int bright = 0;
  for (int y = 200; y < 400; y += 4)
    for (int x = 300; x < 500; x += 4) {
      const GlPixel p = at(x, y);
      bright += (p.r + p.g + p.b) > 90;
    }
  EXPECT_GT(bright, 40);
  master->flip(1);

  engine3d::testing::releaseKey(kKeySpace);
}
