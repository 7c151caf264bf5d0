// The real renderer in flight: the ship with its flare and shield, the dust, missile trails and the
// display. Leaves world_shot.bmp in the run folder for a look.
#include "classes.h"
#include "engine3d_testing.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct Rgb {
  int r, g, b;
};

Rgb pixel(const std::vector<std::uint8_t>& px, int w, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * w + x) * 4;
  return {px[i], px[i + 1], px[i + 2]};
}

int litPixels(const std::vector<std::uint8_t>& px, int w, int x0, int y0, int x1, int y1, int minSum) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = pixel(px, w, x, y);
      n += p.r + p.g + p.b >= minSum;
    }
  return n;
}

}  // namespace

TEST(GlWorld, ShipShieldDustTrailsAndDisplayAreDrawn) {
  engine3d::testing::reset();
  engine3d::testing::setUnpacedFlips(true);
  engine3d::testing::onRuntimeError([](const std::string& msg) { throw std::runtime_error(msg); });
  auto* master = new Master(800, 600, 32, 1, true);
  master->ambientLight(128, 128, 128);
  setRandSeed(2024u);
  auto* space = new Space(master);
  PlShip* player = space->player;

  // Fly up and to the right with the gun held, long enough for the dust to stream in.
  engine3d::testing::pressKey(57);
  engine3d::testing::pressKey(205);
  engine3d::testing::pressKey(200);
  for (int step = 1; step <= 70; ++step) {
    if (step == 4) {
      engine3d::testing::releaseKey(205);
      engine3d::testing::releaseKey(200);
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

  master->render(1.0f);
  space->drawimages(master);
  ASSERT_TRUE(engine3d::testing::saveCanvas("world_shot.bmp"));

  int w = 0, h = 0;
  const auto px = engine3d::testing::readCanvas(&w, &h);
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  // The display: white text at the top left (hull) and top right (score).
  EXPECT_GT(litPixels(px, w, 0, 0, 160, 32, 600), 30) << "hull text";
  EXPECT_GT(litPixels(px, w, 640, 0, 760, 64, 600), 30) << "score texts";
  // The ship in its shield bubble sits low in the middle of the view.
  EXPECT_GT(litPixels(px, w, 300, 300, 560, 560, 90), 2000) << "ship and shield";
  // Dust and trails light up the space ahead, well away from the ship.
  EXPECT_GT(litPixels(px, w, 0, 60, 800, 260, 60), 100) << "dust ahead";

  delete space;
  EXPECT_TRUE(engine3d::testing::entities().empty());
  delete master;
  engine3d::testing::reset();
}
