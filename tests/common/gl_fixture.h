// SPDX-License-Identifier: Zlib
// The one fixture of the tests that draw through the real OpenGL backend and read the canvas back:
// a clean engine with unpaced flips, run-time errors thrown as test failures, and the canvas's
// pixels to look at.
#pragma once

#include "engine3d.h"
#include "engine3d_testing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct GlPixel {
  int r, g, b;
};

// A copy of the canvas, top row first, four bytes a pixel.
struct GlCanvas {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;

  static GlCanvas read() {
    GlCanvas c;
    c.px = engine3d::testing::readCanvas(&c.w, &c.h);
    return c;
  }
  GlPixel at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
  int sum(int x, int y) const {
    const GlPixel p = at(x, y);
    return p.r + p.g + p.b;
  }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

class GlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine3d::testing::reset();
    engine3d::testing::setUnpacedFlips(true);  // a test's frames need not wait for the display
    engine3d::testing::onRuntimeError([](const std::string& msg) { throw std::runtime_error(msg); });
  }
  void TearDown() override {
    engine3d::testing::setUnpacedFlips(false);  // a setting, not a hook: reset() leaves it
    engine3d::testing::reset();
  }

  // The engine on its own (no game), in an 800 x 600 window of the real backend.
  void openWindow() {
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
    ASSERT_FALSE(engine3d::testing::isHeadless()) << "these tests need the OpenGL backend and a display";
  }

  // Reads the canvas back into `canvas`.
  void readBack() {
    canvas = GlCanvas::read();
    ASSERT_EQ(canvas.w, 800);
    ASSERT_EQ(canvas.h, 600);
  }
  GlPixel at(int x, int y) const { return canvas.at(x, y); }

  GlCanvas canvas;
};
