// SPDX-License-Identifier: Zlib
// The real renderer in flight: the ship with its flare and shield, the dust, missile trails and the
// display. Leaves world_shot.bmp in the run folder for a look.
#include "common/gl_game.h"

namespace {

class GlWorld : public GlGame {
 protected:
  int litPixels(int x0, int y0, int x1, int y1, int minSum) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const GlPixel p = at(x, y);
        n += p.r + p.g + p.b >= minSum;
      }
    return n;
  }
};

}  // namespace

TEST_F(GlWorld, ShipShieldDustTrailsAndDisplayAreDrawn) {
  start(2024u);

  // Fly up and to the right with the gun held, long enough for the dust to stream in.
  engine3d::testing::pressKey(kKeySpace);
  engine3d::testing::pressKey(kKeyRight);
  engine3d::testing::pressKey(kKeyUp);
  for (int step = 1; step <= 70; ++step) {
    if (step == 4) {
      engine3d::testing::releaseKey(kKeyRight);
      engine3d::testing::releaseKey(kKeyUp);
    }
    space->update(master);
    master->update(1.0f);
    master->render(1.0f);
    space->drawimages(master);
    master->flip(1);
  }
  ASSERT_GT(player->shield, 0) << "the shield should still be up";
  int missiles = 0;
  for (int j = 0; j < 12; ++j) missiles += player->missile(j) != nullptr;
  ASSERT_GE(missiles, 2);

  shot("world_shot.bmp");
  // The display: white text at the top left (hull) and top right (score).
  EXPECT_GT(litPixels(0, 0, 160, 32, 600), 30) << "hull text";
  EXPECT_GT(litPixels(640, 0, 760, 64, 600), 30) << "score texts";
  // The ship in its shield bubble sits low in the middle of the view.
  EXPECT_GT(litPixels(300, 300, 560, 560, 90), 2000) << "ship and shield";
  // Dust and trails light up the space ahead, well away from the ship.
  EXPECT_GT(litPixels(0, 60, 800, 260, 60), 100) << "dust ahead";

  delete space;
  space = nullptr;
  EXPECT_TRUE(engine3d::testing::entities().empty());
}
