// SPDX-License-Identifier: Zlib
// A bare headless engine (no game classes) for the engine's own tests.
#pragma once

#include "assets/assets.h"
#include "core/engine.h"
#include "engine3d.h"
#include "engine3d_testing.h"
#include "facade/keys.h"
#include "input/input.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Gives each engine test a freshly reset headless engine with an 800 x 600 display and tears it
// down afterwards. Run-time errors surface as this exception, so a test can catch them.
struct EngineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    engine3d::testing::reset();
    engine3d::testing::useHeadless();
    // Set after reset(), which would clear it.
    engine3d::testing::onRuntimeError([](const std::string& m) { throw EngineError(m); });
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  }
  void TearDown() override {
    engClearWorld(1, 1, 1);
    engEnd();
    engine3d::testing::reset();
  }
};

inline float wx(EngEntity e) { return engEntityX(e, 1); }
inline float wy(EngEntity e) { return engEntityY(e, 1); }
inline float wz(EngEntity e) { return engEntityZ(e, 1); }
