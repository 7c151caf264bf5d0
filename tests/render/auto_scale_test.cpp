// SPDX-License-Identifier: Zlib
// The automatic render scale's choice, frame by frame: down while frames run over the display's
// refresh, up again after seconds of frames well under it, never below its floor nor finer than
// the canvas, and no see-saw between two scales when the frame's time follows its pixels.
#include "gl/gl_internal.h"

#include "common/matchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine3d::gl::AutoScale;

namespace {
constexpr double kPeriod = 1.0 / 60;

// Feeds `frames` frames of `busy` seconds; the number of changes.
int feed(AutoScale& a, int frames, double busy, float most = 1) {
  int changes = 0;
  for (int i = 0; i < frames; ++i) changes += a.frame(busy, kPeriod, most);
  return changes;
}
}  // namespace

TEST(AutoScale, StepsDownWhileSlowToItsFloorAndUpAgainOnlyAfterSecondsOfQuickFrames) {
  AutoScale a;
  EXPECT_EQ(feed(a, 600, 0.010), 0) << "frames within the refresh keep the full size";
  EXPECT_FLOAT_EQ(a.scale(), 1);
  feed(a, AutoScale::kSettle + AutoScale::kSlowFrames, 0.020);
  EXPECT_FLOAT_EQ(a.scale(), AutoScale::kStep) << "a run of slow frames: one step down";
  feed(a, 2000, 0.020);
  EXPECT_FLOAT_EQ(a.scale(), AutoScale::kLowest) << "held at the floor however slow";
  EXPECT_EQ(feed(a, AutoScale::kQuickFrames, 0.004), 0) << "not up before the quick frames have lasted";
  EXPECT_EQ(feed(a, AutoScale::kSettle + 5, 0.004), 1);
  EXPECT_GT(a.scale(), AutoScale::kLowest);
  feed(a, 20000, 0.004);
  EXPECT_FLOAT_EQ(a.scale(), 1) << "back to the full size, no further";
}

TEST(AutoScale, OneSlowFrameOrAnUnmeasuredOneMovesNothing) {
  AutoScale a;
  for (int i = 0; i < 600; ++i) {
    const double busy = i % 60 == 30 ? 0.050 : i % 60 == 45 ? -1 : 0.008;  // a world step's hitch; no measure
    EXPECT_FALSE(a.frame(busy, kPeriod, 1)) << "frame " << i;
  }
  EXPECT_FALSE(a.frame(0.030, 0, 1)) << "no refresh period: nothing to measure against";
  EXPECT_FLOAT_EQ(a.scale(), 1);
}

TEST(AutoScale, NeverFinerThanTheCanvas) {
  AutoScale a;
  feed(a, 10, 0.004, 0.55f);
  EXPECT_FLOAT_EQ(a.scale(), 0.55f) << "finer than the canvas draws nothing finer";
  feed(a, AutoScale::kSettle + AutoScale::kSlowFrames, 0.030, 0.55f);
  EXPECT_FLOAT_EQ(a.scale(), 0.55f * AutoScale::kStep) << "the first step down is a real one";
  feed(a, 20000, 0.004, 0.55f);
  EXPECT_FLOAT_EQ(a.scale(), 0.55f);
}

// Frames whose time is a fixed part and a part that follows the pixels drawn: the scale settles
// where they fit and stays there.
TEST(AutoScale, SettlesWhereFramesFitWithoutSeeSaw) {
  struct Case {
    double fixed, perPixel;  // seconds; the second at the full size
  };
  const Case cases[] = {{0.004, 0.020}, {0.008, 0.012}, {0.002, 0.040}, {0.010, 0.006}};
  for (const Case& c : cases) {
    AutoScale a;
    int changes = 0, late = 0;
    for (int i = 0; i < 30000; ++i) {
      const double s = a.scale();
      changes += a.frame(c.fixed + c.perPixel * s * s, kPeriod, 1);
      if (i > 20000) late += a.scale() != static_cast<float>(s);
    }
    const double s = a.scale();
    EXPECT_LE(c.fixed + c.perPixel * s * s, 0.9 * kPeriod) << "fixed " << c.fixed << " per pixel " << c.perPixel;
    EXPECT_EQ(late, 0) << "still changing after 5 minutes of frames";
    EXPECT_LE(changes, 12);
  }
}

// Measured frames (early play full screen at 1920 x 1080, the 800 x 600 canvas shown 1440 x 1080
// high, llvmpipe; bench_frame_cost early --fullscreen --scale S --passes, the passes' wall times
// summed): the scale each machine settles at. Below the canvas's size the scaled-up copy costs a
// fixed part, so the first step down gains nothing on one core; the scale goes on down to where
// frames fit, and where they fit at the full size it never leaves it.
TEST(AutoScale, MeasuredFramesSettleWhereTheyFit) {
  struct Point {
    float scale;
    double ms;
  };
  struct Machine {
    const char* name;
    std::vector<Point> frames;  // by scale, coarsest first
    float lowest, highest;      // where it settles
  };
  constexpr float kCanvas = 800.f / 1440.f;  // the canvas's own size, as a fraction of the screen's pixels
  const Machine machines[] = {
      {"6 cores", {{0.25f, 5.81}, {kCanvas, 7.07}}, kCanvas, kCanvas},
      {"1 core", {{0.25f, 12.34}, {0.35f, 14.01}, {0.45f, 16.05}, {kCanvas, 15.49}}, 0.25f, 0.36f},
  };
  for (const Machine& m : machines) {
    // Between two measured scales the time is the straight line between them.
    auto busy = [&m](float s) {
      for (std::size_t i = 1; i < m.frames.size(); ++i)
        if (s <= m.frames[i].scale) {
          const Point a = m.frames[i - 1], b = m.frames[i];
          return (a.ms + (b.ms - a.ms) * (s - a.scale) / (b.scale - a.scale)) / 1000;
        }
      return m.frames.back().ms / 1000;
    };
    AutoScale a;
    int late = 0;
    for (int i = 0; i < 30000; ++i) {  // about 8 minutes
      const float s = a.scale();
      a.frame(busy(s), kPeriod, kCanvas);
      if (i > 20000) late += a.scale() != s;
    }
    EXPECT_THAT(a.scale(), InRange(m.lowest, m.highest)) << m.name;
    EXPECT_LE(busy(a.scale()), 0.9 * kPeriod) << m.name << ": frames fit the refresh";
    EXPECT_EQ(late, 0) << m.name << ": still changing after minutes of frames";
  }
}
