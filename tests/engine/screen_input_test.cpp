// SPDX-License-Identifier: Zlib
// What the screens ask of the engine beyond plain hits: where a click was pressed, dropping every
// hit between screens, where the typed line goes and which texts carry the dark outline.
#include "headless_fixture.h"

#include <string>
#include <tuple>
#include <vector>

using namespace engine3d;
namespace t = engine3d::testing;

using ScreenInput = Headless;

TEST_F(ScreenInput, ClickKeepsWhereItWasPressedWhenThePointerMovesOn) {
  t::moveMouse(10, 20);
  t::clickMouse(1);
  t::moveMouse(30, 40);
  // Two pumps: the press at (10, 20), then the release and the move on to (30, 40).
  engMouseX();
  EXPECT_EQ(engMouseY(), 40);
  int x = -1, y = -1;
  EXPECT_EQ(engMouseHitAt(1, &x, &y), 1);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 20));
  // The hit is spent; with none pending the answer is the pointer.
  EXPECT_EQ(engMouseHitAt(1, &x, &y), 0);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 40));
}

TEST_F(ScreenInput, SeveralClicksReportTheLastPressAndShareTheCountWithMouseHit) {
  t::moveMouse(1, 2);
  t::clickMouse(1);
  t::moveMouse(5, 6);
  t::clickMouse(1);
  t::moveMouse(7, 8);
  t::clickMouse(3);
  for (int i = 0; i < 6; ++i) engMouseX();
  int x = 0, y = 0;
  EXPECT_EQ(engMouseHitAt(1, &x, &y), 2);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 6));
  EXPECT_EQ(engMouseHit(1), 0);  // one count for both queries
  EXPECT_EQ(engMouseHitAt(3, nullptr, nullptr), 1);
  EXPECT_EQ(engMouseHit(3), 0);
}

TEST_F(ScreenInput, BadButtonsAnswerNothing) {
  t::moveMouse(50, 60);
  t::clickMouse(1);
  for (int b : {0, 4, -1, 99}) {
    int x = 7, y = 7;
    EXPECT_EQ(engMouseHitAt(b, &x, &y), 0) << b;
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0)) << b;
  }
  EXPECT_EQ(engMouseHit(1), 1);
}

TEST_F(ScreenInput, FlushDropsMouseHitsWithTheKeys) {
  t::moveMouse(5, 5);
  t::clickMouse(1);
  t::clickMouse(2);
  for (int i = 0; i < 4; ++i) engMouseX();
  t::tapKey(kKeyEnter);
  engFlushKeys();
  EXPECT_EQ(engMouseHit(1), 0);
  EXPECT_EQ(engMouseHit(2), 0);
  EXPECT_EQ(engKeyHit(kKeyEnter), 0);
  // What comes afterwards counts again.
  t::clickMouse(1);
  EXPECT_EQ(engMouseHit(1), 1);
}

TEST_F(ScreenInput, TypedLineIsDrawnAtTheTextCursor) {
  std::vector<t::Frame> frames;
  t::onFlip([&](const t::Frame& f) {
    frames.push_back(f);
    if (frames.size() == 1) t::typeText("Zed\n");
  });
  engLocate(12, 30);
  EXPECT_STREQ(engInput("Name: "), "Zed");
  ASSERT_FALSE(frames.empty());
  for (const auto& f : frames) {
    ASSERT_EQ(f.texts.size(), 1u);
    EXPECT_EQ(std::make_pair(f.texts[0].x, f.texts[0].y), std::make_pair(12, 30));
    ASSERT_EQ(f.rects.size(), 1u);  // the black band the line is redrawn on
    EXPECT_EQ(std::make_tuple(f.rects[0].x, f.rects[0].y, f.rects[0].w), std::make_tuple(12, 30, 788));
  }
  // A new engine starts at the top left again.
  engEnd();
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  frames.clear();
  t::typeText("\n");
  engInput("");
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(std::make_pair(frames.back().texts[0].x, frames.back().texts[0].y), std::make_pair(0, 0));
}

TEST_F(ScreenInput, OutlineIsRecordedForTheTextsDrawnWhileItIsOn) {
  std::vector<t::Frame> frames;
  t::onFlip([&](const t::Frame& f) { frames.push_back(f); });
  engText(0, 0, "plain", 0, 0);
  engTextShadow(1);
  engText(10, 10, "ringed", 1, 0);
  engTextShadow(0);
  engText(20, 20, "plain again", 0, 0);
  engTextShadow(1);
  engFlip(1);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].texts.size(), 3u);
  EXPECT_FALSE(frames[0].texts[0].shadow);
  EXPECT_TRUE(frames[0].texts[1].shadow);
  EXPECT_FALSE(frames[0].texts[2].shadow);
  // The setting lives until the engine ends.
  engEnd();
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  frames.clear();
  engText(0, 0, "fresh", 0, 0);
  engFlip(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_FALSE(frames[0].texts[0].shadow);
}

// A program that draws its own screen under the typed line: the screen comes first in every frame
// of the line, and the line over it with no band of its own, in the font, colour and outline it
// had before (the screen's own are its own). Without it, and after a new start, the band is back.
TEST_F(ScreenInput, TypedLineIsDrawnOverTheScreenTheProgramDraws) {
  struct Screen {
    EngFont font;
    int drawn = 0;
  } screen{engLoadFont("Times", 30, 0, 0, 0)};
  auto draw = [](void* user) {
    auto* s = static_cast<Screen*>(user);
    ++s->drawn;
    engCls();
    engColor(10, 20, 30);
    engRect(0, 0, 800, 600, 1);
    engSetFont(s->font);
    engTextShadow(1);
    engColor(1, 2, 3);
    engText(400, 300, "HEADING", 1, 0);
  };
  const EngFont lineFont = engLoadFont("Arial", 18, 0, 0, 0);
  std::vector<t::Frame> frames;
  t::onFlip([&](const t::Frame& f) {
    frames.push_back(f);
    if (frames.size() == 2) t::typeText("Zed\n");
  });
  engSetFont(lineFont);
  engColor(255, 255, 255);
  engLocate(0, 30);
  engInputBackdrop(draw, &screen);
  EXPECT_STREQ(engInput("Name: "), "Zed");
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(screen.drawn, static_cast<int>(frames.size()));
  for (const auto& f : frames) {
    ASSERT_EQ(f.rects.size(), 1u);
    EXPECT_EQ(std::make_tuple(f.rects[0].x, f.rects[0].y, f.rects[0].w, f.rects[0].h), std::make_tuple(0, 0, 800, 600));
    ASSERT_EQ(f.texts.size(), 2u);
    EXPECT_EQ(f.texts[0].text, "HEADING");
    const t::DrawnText& line = f.texts[1];
    EXPECT_EQ(line.text.rfind("Name: ", 0), 0u);
    EXPECT_EQ(std::make_pair(line.x, line.y), std::make_pair(0, 30));
    EXPECT_EQ(std::make_tuple(line.font, line.height, line.r, line.g, line.b, line.shadow),
              std::make_tuple(std::string("Arial"), 18, 255, 255, 255, false));
  }
  // Taken away: the band again.
  engInputBackdrop(nullptr, &screen);
  frames.clear();
  t::typeText("\n");
  engInput("");
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().rects.size(), 1u);
  EXPECT_EQ(frames.back().texts.size(), 1u);
  // A new start has none.
  engInputBackdrop(draw, &screen);
  engEnd();
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  const int before = screen.drawn;
  frames.clear();
  t::typeText("\n");
  engInput("");
  EXPECT_EQ(screen.drawn, before);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().texts.size(), 1u);
}
