// SPDX-License-Identifier: Zlib
// One game, step by step, against a reviewed record of every step (tests/trace/golden.txt).
//
// The run: a seeded headless world, stepped as the main program steps it, whose player holds the
// fire button and steers at the rocks and enemies ahead, and switches the view twice. The kill counter starts at 88, so that the run's first kill raises the level to 2 and its
// second to 3, where armed enemies come and fire. After every step the digest holds
// where the raw random source stands, the score, kills, level and the ship's state, and every
// object in every slot: its kind, position, hull and how many particles its emitter shows.
//
// Any change to the order or number of random draws, to a constant or to the order of the step's
// sections shows as the first step that differs, with the lines that differ.
//
// To record a new trace on purpose, after a change that is meant to alter play:
//   cd build-test/run && SC_TRACE_WRITE=1 ../test_trace
// which rewrites tests/trace/golden.txt in the source tree; review it with git diff before committing.
#include "common/fixture.h"
#include "trace/trace_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace T = engine3d::testing;

constexpr unsigned kSeed = 20261218u;
constexpr int kSteps = 500;
constexpr int kKillsAtStart = 88;
const char* const kGolden = SC_SOURCE_DIR "/tests/trace/golden.txt";

using tracerecord::difference;
using tracerecord::readTrace;
using tracerecord::Step;
using tracerecord::steerKeys;
using tracerecord::traceDigest;

class Trace : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::useHeadless();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    master = new Master(800, 600, 32, 1, true);
    master->ambientLight(128, 128, 128);
    setRandSeed(kSeed);
    space = new Space(master);
    space->player->enemiesdest = kKillsAtStart;
  }
  void TearDown() override {
    delete space;
    delete master;
    PlShip::level = 1;
    T::reset();
  }

  // The scripted player: the gun held from the first step, the arrows towards the nearest rock
  // within 40 that the ship can line up with, else the nearest enemy within 60, else back to the
  // middle; V on two steps.
  void play(int step) {
    PlShip* p = space->player;
    if (step == 1) T::pressKey(kKeySpace);
    if (step == 150 || step == 170) T::tapKey(kKeyV);
    float tx = 0, ty = 1, best = 40;
    for (AsteroidMover* g : space->asteroids)
      for (int i = 0; g && i < g->maxast; ++i)
        if (Asteroid* r = g->a[i]; r && r->z() > 4 && r->z() < best && std::abs(r->x()) < 10 && r->y() > -2 && r->y() < 5)
          best = r->z(), tx = r->x(), ty = r->y();
    if (best == 40) {
      best = 60;
      for (Enemy* e : space->enemies)
        if (e && e->z > 2 && e->z < best) best = e->z, tx = e->x, ty = e->y;
    }
    steerKeys(kKeyLeft, kKeyRight, tx - p->x, heldX);
    steerKeys(kKeyDown, kKeyUp, ty - p->y, heldY);
  }

  // One pass of the main program's frame loop, without the timer.
  void frame() {
    space->update(master);
    master->update(1.0f);
    master->render(1.0f);
    space->drawimages(master);
    master->flip(1);
  }

  Step digest(int step) { return traceDigest(space, step); }

  std::vector<Step> run() {
    std::vector<Step> steps;
    for (int step = 1; step <= kSteps && !space->dead(); ++step) {
      play(step);
      frame();
      steps.push_back(digest(step));
    }
    return steps;
  }

  Master* master = nullptr;
  Space* space = nullptr;
  int heldX = 0, heldY = 0;
};

}  // namespace

TEST_F(Trace, WholeGameStepByStepAsRecorded) {
  const std::vector<Step> got = run();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kSteps)) << "the ship died in step " << got.size();
  EXPECT_GE(PlShip::level, 3) << "the run is meant to climb to level 3";

  if (const char* w = std::getenv("SC_TRACE_WRITE"); w && *w) {
    std::ofstream out(kGolden, std::ios::trunc);
    for (const Step& s : got)
      for (const auto& l : s) out << l << "\n";
    ASSERT_TRUE(out.good()) << "could not write " << kGolden;
    GTEST_SKIP() << "recorded " << got.size() << " steps in " << kGolden << "; review them with git diff";
  }

  const std::vector<Step> want = readTrace(kGolden);
  ASSERT_FALSE(want.empty()) << kGolden << " is missing or empty";
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    if (want[i] == got[i]) continue;
    FAIL() << "step " << i + 1 << " differs from the record (" << kGolden << "):\n" << difference(want[i], got[i])
           << "If the change is meant, record the trace again (see the top of trace_test.cpp).";
  }
  EXPECT_EQ(want.size(), got.size()) << "the record holds a different number of steps";
}
