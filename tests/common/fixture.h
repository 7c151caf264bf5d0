// SPDX-License-Identifier: Zlib
// A headless engine with the facade up, for tests that drive game classes directly.
#pragma once

#include "classes.h"
#include "engine3d_testing.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// engRuntimeError under test: thrown so that the test sees the message and the program goes on.
struct RuntimeErrorThrown : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine3d::testing::reset();
    engine3d::testing::useHeadless();
    engine3d::testing::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    master = new Master(800, 600, 32, 1, true);
    setRandSeed(12345u);
  }
  void TearDown() override {
    delete master;
    master = nullptr;
    engine3d::testing::reset();
  }
  Master* master = nullptr;
};

// A fresh world with the player's ship; the level goes back to 1 afterwards, as a new game would have it.
class WorldFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    space = new Space(master);
    player = space->player;
  }
  void TearDown() override {
    delete space;
    space = nullptr;
    player = nullptr;
    PlShip::level = 1;
    EngineTest::TearDown();
  }
  Space* space = nullptr;
  PlShip* player = nullptr;
};
