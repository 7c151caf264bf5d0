// SPDX-License-Identifier: Zlib
// A real window with the game's facade and a world in it, for the renderer tests that draw the
// game's own scenes and check pixels read back from the canvas.
#pragma once

#include "classes.h"
#include "common/gl_fixture.h"

class GlGame : public GlFixture {
 protected:
  // Opens the window and builds the world from a fixed seed.
  void start(unsigned seed) {
    master = new Master(800, 600, 32, 1, true);
    master->ambientLight(128, 128, 128);
    setRandSeed(seed);
    space = new Space(master);
    player = space->player;
  }
  void TearDown() override {
    delete space;
    delete master;
    GlFixture::TearDown();
  }

  // Renders the scene with the display over it, leaves it in `bmp` in the run folder for a look,
  // and reads the canvas back.
  void shot(const char* bmp) {
    master->render(1.0f);
    space->drawimages(master);
    ASSERT_TRUE(engine3d::testing::saveCanvas(bmp));
    readBack();
  }

  Master* master = nullptr;
  Space* space = nullptr;
  PlShip* player = nullptr;
};
