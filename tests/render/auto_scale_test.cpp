// The automatic render scale's choice, frame by frame: down while frames run over the display's
// refresh, up again after seconds of frames well under it, never below its floor nor finer than
// the canvas, and no see-saw between two scales when the frame's time follows its pixels.
#include "gl/gl_internal.h"

#include <gtest/gtest.h>

#include <cmath>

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
