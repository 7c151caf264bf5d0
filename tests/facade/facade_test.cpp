// SPDX-License-Identifier: Zlib
// The facade: the optional colour of 2D operations, typed input, key hits, mouse hit tests,
// images and the fatal-error message.
#include "common/fixture.h"
#include "engine3d_testing.h"
#include "particles/test_files.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using engine3d::testing::Frame;

namespace {

class FacadeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine3d::testing::onFlip([this](const Frame& f) { frames.push_back(f); });
  }
  // Flips and returns what was drawn since the previous flip.
  Frame flipFrame() {
    const std::size_t before = frames.size();
    master->flip(1);
    EXPECT_EQ(frames.size(), before + 1);
    return frames.empty() ? Frame{} : frames.back();
  }
  std::vector<Frame> frames;
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

TEST_F(FacadeTest, NegativeBlueKeepsTheLastColourAndOtherwiseSetsIt) {
  master->colour(255, 255, 255);
  master->line(0, 0, 10, 10, -1, -1, -1);   // keeps white
  master->line(0, 0, 10, 10, 255, 255, 0);  // yellow: blue 0 counts as a colour
  master->line(0, 0, 10, 10, 9, 9, -1);     // red and green valid, blue negative: keeps yellow
  master->rect(1, 2, 3, 4, 1, 10, 20, 30);  // sets
  master->rect(1, 2, 3, 4, 0, 0, 0, -5);    // keeps
  master->line(0, 0, 1, 1, -1, -1, 40);     // the test is on blue alone: sets (-1, -1, 40) as given
  Frame f = flipFrame();
  ASSERT_EQ(f.lines.size(), 4u);
  ASSERT_EQ(f.rects.size(), 2u);
  auto lc = [&](int i) { return Rgb{f.lines[i].r, f.lines[i].g, f.lines[i].b}; };
  auto rc = [&](int i) { return Rgb{f.rects[i].r, f.rects[i].g, f.rects[i].b}; };
  EXPECT_EQ(lc(0), (Rgb{255, 255, 255}));
  EXPECT_EQ(lc(1), (Rgb{255, 255, 0}));
  EXPECT_EQ(lc(2), (Rgb{255, 255, 0}));
  EXPECT_EQ(rc(0), (Rgb{10, 20, 30}));
  EXPECT_EQ(rc(1), (Rgb{10, 20, 30}));
  EXPECT_TRUE(f.rects[0].solid);
  EXPECT_FALSE(f.rects[1].solid);
  EXPECT_EQ(f.lines[3].b, 40);
}

TEST_F(FacadeTest, TextUsesTheGivenFontCentringAndColourRule) {
  Font font("Arial", 24, 0, 0, 0);
  master->colour(1, 2, 3);
  master->text(400, 300, "Score", &font, 1, 0, -1, -1, -1);
  master->text(10, 20, "Hull", &font, 0, 1, 200, 100, 50);
  Frame f = flipFrame();
  ASSERT_EQ(f.texts.size(), 2u);
  EXPECT_EQ(f.texts[0].text, "Score");
  EXPECT_EQ(f.texts[0].height, 24);
  EXPECT_TRUE(f.texts[0].centreX);
  EXPECT_FALSE(f.texts[0].centreY);
  EXPECT_EQ((Rgb{f.texts[0].r, f.texts[0].g, f.texts[0].b}), (Rgb{1, 2, 3}));
  EXPECT_FALSE(f.texts[1].centreX);
  EXPECT_TRUE(f.texts[1].centreY);
  EXPECT_EQ((Rgb{f.texts[1].r, f.texts[1].g, f.texts[1].b}), (Rgb{200, 100, 50}));
}

TEST_F(FacadeTest, TheWindowIsTitledWithTheGamesName) { EXPECT_EQ(engine3d::testing::windowTitle(), "Star Corridor"); }

TEST_F(FacadeTest, InputReturnsTheCallersOwnCopy) {
  Font font("Times", 20, 0, 0, 0);
  engine3d::testing::typeText("\n");
  char* empty = master->input("Name: ", &font, 255, 255, 255);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');  // a one-character array holding only the terminator

  engine3d::testing::typeText("Ace Pilot\n");
  char* first = master->input("Name: ", &font, -1, -1, -1);
  engine3d::testing::typeText("xy\n");
  char* second = master->input("Name: ", &font, -1, -1, -1);
  // The engine's buffer has been reused by now; the first copy must be untouched.
  EXPECT_STREQ(first, "Ace Pilot");
  EXPECT_STREQ(second, "xy");
  delete[] empty;
  delete[] first;
  delete[] second;
}

TEST_F(FacadeTest, KeyhitCountsPressesSinceTheLastQuery) {
  EXPECT_EQ(master->keyhit(kKeyP), 0);
  // Two presses that arrive together (a tap waits for a later pump to release).
  for (int i = 0; i < 2; ++i) {
    engine3d::testing::pressKey(kKeyP);
    engine3d::testing::releaseKey(kKeyP);
  }
  EXPECT_EQ(master->keyhit(kKeyP), 2);
  EXPECT_EQ(master->keyhit(kKeyP), 0);
  engine3d::testing::tapKey(kKeyEsc);
  EXPECT_EQ(master->keyhit(kKeyP), 0);  // another key's press does not count
  EXPECT_EQ(master->keyhit(kKeyEsc), 1);
}

TEST_F(FacadeTest, MouseBoxAndCircleEdges) {
  Mouse<int> mouse;
  struct Case {
    int x, y;
    bool inBox, inCirc;
  };
  // inbox(250, 540, 100, 50) spans x 250..350 and y 540..590, edges included;
  // incirc(400, 260, 75) holds strictly closer than 75 after truncation.
  const std::vector<Case> cases = {
      {250, 540, true, false}, {350, 590, true, false}, {300, 565, true, false},
      {351, 560, false, false}, {249, 560, false, false}, {300, 539, false, false},
      {300, 591, false, false}, {474, 260, false, true}, {475, 260, false, false},
      {400, 260, false, true},  {326, 260, false, true}, {325, 260, false, false},
  };
  for (const Case& c : cases) {
    engine3d::testing::moveMouse(c.x, c.y);
    EXPECT_EQ(mouse.inbox(250, 540, 100, 50), c.inBox) << c.x << "," << c.y;
    EXPECT_EQ(mouse.incirc(400, 260, 75), c.inCirc) << c.x << "," << c.y;
    EXPECT_EQ(mouse.x(), c.x);
    EXPECT_EQ(mouse.y(), c.y);
  }
}

TEST(HitTests, BoxAndCircleArithmetic) {
  EXPECT_TRUE((inBox<int, int>(0, 0, 4, 4, 4, 4)));
  EXPECT_FALSE((inBox<int, int>(0, 0, 5, 5, 5, 5)));  // centre 2, half extent 2
  EXPECT_TRUE((inBox<int, int>(4, 4, 0, 0, 0, 0)));   // corners in either order
  EXPECT_TRUE((inBox<int, int>(-4, -4, 4, 4, 0, 0)));
  EXPECT_FALSE((inCirc_p<int, int, int>(0, 0, 5, 3, 4)));  // distance 5 is not below 5
  EXPECT_TRUE((inCirc_p<int, int, int>(0, 0, 5, 3, 3)));   // 4.24 truncates to 4
  EXPECT_FALSE((inCirc_p<int, int, int>(0, 0, 0, 0, 0)));
  // Extreme coordinates give answers instead of overflowing.
  EXPECT_TRUE((inBox<int, int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0)));
  EXPECT_FALSE((inBox<int, int>(INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, INT_MIN, INT_MIN)));
  EXPECT_FALSE((inCirc_p<int, int, int>(INT_MIN, INT_MIN, 100, INT_MAX, INT_MAX)));
  EXPECT_TRUE((inCirc_p<int, int, int>(INT_MIN, INT_MIN, INT_MAX, INT_MIN + 3, INT_MIN + 4)));
}

TEST(Geometry, DistanceAndAbs) {
  EXPECT_FLOAT_EQ(dist<float>(1, 2, 3, 4, 6, 15), 13.0f);
  EXPECT_FLOAT_EQ(dist<float>(0, 0, 0, 0, 0, 0), 0.0f);
  EXPECT_EQ(abs<float>(-2.5f), 2.5f);
  EXPECT_EQ(abs<float>(2.5f), 2.5f);
}

TEST_F(FacadeTest, ImageIsMaskedAndCentredOnlyWhenAsked) {
  testfiles::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.file("picture.bmp");
  ASSERT_TRUE(testfiles::writeBmp(file, 8, 6, 255, 0, 255));
  Image plain(file.c_str(), false);
  Image centred(file.c_str(), true);
  EXPECT_NE(plain.handle(), 0u);
  EXPECT_NE(centred.handle(), 0u);
  EXPECT_NE(plain.handle(), centred.handle());  // two owned handles, freed separately
  EXPECT_EQ(engImageWidth(plain.handle()), 8);
  EXPECT_EQ(engImageHeight(centred.handle()), 6);
  // Centring moves the handle to the middle; magenta is masked on both.
  const auto p = engine3d::testing::imageState(plain.handle());
  const auto c = engine3d::testing::imageState(centred.handle());
  ASSERT_TRUE(p);
  ASSERT_TRUE(c);
  EXPECT_EQ(p->handleX, 0);
  EXPECT_EQ(p->handleY, 0);
  EXPECT_EQ(c->handleX, 4);
  EXPECT_EQ(c->handleY, 3);
  for (const auto& im : {p, c}) {
    EXPECT_TRUE(im->masked);
    EXPECT_EQ(im->maskR, 255);
    EXPECT_EQ(im->maskG, 0);
    EXPECT_EQ(im->maskB, 255);
  }
  plain.draw(100, 50);
  centred.draw(400, 300);
  Frame f = flipFrame();
  ASSERT_EQ(f.images.size(), 2u);
  EXPECT_EQ(f.images[0].x, 100);
  EXPECT_EQ(f.images[0].y, 50);
  EXPECT_EQ(f.images[1].x, 400);
  EXPECT_EQ(f.images[1].y, 300);
}

TEST_F(FacadeTest, ErrorReportsItsMessageOrTheFixedTextForNull) {
  try {
    master->error(nullptr);
    FAIL() << "error() returned";
  } catch (const RuntimeErrorThrown& e) {
    EXPECT_STREQ(e.what(), "An unknown execption has occoured and caused the program to terminate.");
  }
  try {
    master->error("Out of fuel");
    FAIL() << "error() returned";
  } catch (const RuntimeErrorThrown& e) {
    EXPECT_STREQ(e.what(), "Out of fuel");
  }
}

TEST_F(FacadeTest, TimerWaitsAdvanceTheVirtualClock) {
  Timer timer(25);
  const double t0 = engine3d::testing::now();
  for (int i = 0; i < 25; ++i) timer.wait();
  EXPECT_NEAR(engine3d::testing::now() - t0, 1.0, 0.05);
}

}  // namespace
