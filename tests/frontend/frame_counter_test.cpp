// SPDX-License-Identifier: Zlib
// The frame-rate counter: a sliding second of presented frames, its text at the bottom right and
// its once-a-second line for scripts.
#include "frontend_fixture.h"

using namespace fe;

using FrameRate = WorldTest;

namespace {

// Frames presented every `gap` ms from `from` up to (not including) `to`.
void present(FrameCounter& c, int from, int to, int gap) {
  for (int ms = from; ms < to; ms += gap) c.presented(ms);
}

}  // namespace

TEST_F(FrameRate, CountsTheFramesOfTheLastSecondOnly) {
  FrameCounter c(false, false);
  c.restart(0);
  EXPECT_EQ(c.rate(0), 0);
  present(c, 0, 1000, 10);  // 100 frames in the first second
  EXPECT_EQ(c.rate(990), 100);
  present(c, 1000, 2000, 25);  // then 40 a second
  struct Case {
    int at, want;
  };
  for (const Case& k : std::vector<Case>{{1999, 40}, {2500, 19}, {2974, 1}, {2975, 0}, {9000, 0}})
    EXPECT_EQ(c.rate(k.at), k.want) << "at " << k.at << " ms";
  c.presented(9000);
  c.restart(9001);  // a pause or a new game: what came before is not this play's rate
  EXPECT_EQ(c.rate(9001), 0);
}

TEST_F(FrameRate, PrintsOneLineASecondWhenAskedAndFlushesIt) {
  {
    FrameCounter quiet(true, false);
    quiet.restart(0);
    testing::internal::CaptureStdout();
    present(quiet, 0, 3000, 20);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  FrameCounter c(false, true);
  c.restart(0);
  testing::internal::CaptureStdout();
  present(c, 0, 2000, 20);     // 50 a second
  present(c, 2000, 3100, 40);  // 25 a second
  // A frame long after the last one (the clock jumped): one line, then a new rhythm from there.
  c.presented(10000);
  c.presented(10500);
  c.presented(11000);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "fps 50\nfps 50\nfps 25\nfps 1\nfps 2\n");
}

TEST_F(FrameRate, ShownAtTheBottomRightOnlyWhileOn) {
  std::vector<T::Frame> frames;
  T::onFlip([&](const T::Frame& f) { frames.push_back(f); });
  FrameCounter c(true, false);
  c.restart(0);
  present(c, 0, 1000, 16);  // 63 frames
  c.draw(master);
  master->flip(1);
  c.toggle();
  c.draw(master);
  master->flip(1);
  T::onFlip(nullptr);
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(frames[0].texts.size(), 1u);
  const T::DrawnText& t = frames[0].texts[0];
  EXPECT_EQ(t.text, "63 fps");
  EXPECT_FALSE(t.centreX || t.centreY);
  EXPECT_TRUE(t.shadow) << "it reads over explosions";
  EXPECT_GT(t.x, 700);
  EXPECT_GT(t.y, 570);
  engSetFont(engLoadFont(t.font.c_str(), t.height, 1, 0, 0));
  EXPECT_LE(t.x + engStringWidth(t.text.c_str()), 800) << "it ends inside the canvas";
  EXPECT_LE(t.y + t.height, 600);
  EXPECT_TRUE(frames[1].texts.empty()) << "switched off";
}
