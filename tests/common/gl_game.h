// A real window with the game's facade and a world in it, for the renderer tests that draw the
// game's own scenes and check pixels read back from the canvas.
#pragma once

#include "classes.h"
#include "engine3d_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct GlPixel {
  int r, g, b;
};

class GlGame : public ::testing::Test {
 protected:
  // Opens the window and builds the world from a fixed seed.
  void start(unsigned seed) {
    engine3d::testing::reset();
    engine3d::testing::setUnpacedFlips(true);
    engine3d::testing::onRuntimeError([](const std::string& msg) { throw std::runtime_error(msg); });
    master = new Master(800, 600, 32, 1, true);
    master->ambientLight(128, 128, 128);
    setRandSeed(seed);
    space = new Space(master);
    player = space->player;
  }
  void TearDown() override {
    delete space;
    delete master;
    engine3d::testing::setUnpacedFlips(false);
    engine3d::testing::reset();
  }

  // Renders the scene with the display over it, leaves it in `bmp` in the run folder for a look,
  // and reads the canvas back into px.
  void shot(const char* bmp) {
    master->render(1.0f);
    space->drawimages(master);
    ASSERT_TRUE(engine3d::testing::saveCanvas(bmp));
    readBack();
  }
  void readBack() {
    px = engine3d::testing::readCanvas(&w, &h);
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
  }
  GlPixel pixel(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }

  Master* master = nullptr;
  Space* space = nullptr;
  PlShip* player = nullptr;
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
};
