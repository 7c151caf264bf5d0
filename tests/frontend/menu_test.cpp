// SPDX-License-Identifier: Zlib
// The title menu, its star streaks and the instructions screen.
#include "frontend_fixture.h"
#include "common/matchers.h"

#include <climits>
#include <cmath>
#include <tuple>

using namespace fe;

namespace {

// Runs the menu with a script; the script gets each frame's index among the menu's own frames.
struct MenuRun {
  int result = 0;
  std::vector<T::Frame> frames;
  std::vector<Screen> screens;
  bool overran = false;
};

class Menu : public WorldTest {
 protected:
  MenuRun run(Recorder::Step step, long limit = 400) {
    Recorder rec(std::move(step), limit);
    MenuRun r;
    r.result = galaxy->drstart(master);
    T::onFlip(nullptr);
    r.frames = rec.frames;
    r.screens = rec.screens();
    r.overran = rec.overran;
    return r;
  }
  // Points at (x, y), then, on a later frame, clicks.
  MenuRun clickAt(int x, int y, long escAt = 8) {
    return run([=](const T::Frame& f, long i) {
      if (i == 0) T::moveMouse(x, y);
      if (i == 2) T::clickMouse(1);
      if (i == escAt && screenOf(f) == Screen::Menu) T::tapKey(kKeyEsc);
    });
  }
};

using Line = std::tuple<int, int, int, int>;

// The line a streak fresh from its constructor is drawn as.
Line freshLine(const BeginAnim& b) {
  return {static_cast<int>(b.x / b.z) + 400, static_cast<int>(b.y / b.z) + 260,
          static_cast<int>(b.x / (b.z - b.len)) + 400, static_cast<int>(b.y / (b.z - b.len)) + 260};
}

std::vector<Line> linesOf(const T::Frame& f) {
  std::vector<Line> l;
  for (auto& d : f.lines) l.emplace_back(d.x1, d.y1, d.x2, d.y2);
  return l;
}

}  // namespace

// ---- streaks -----------------------------------------------------------------------------------

TEST_F(EngineTest, StreakDrawsItsFourValuesInOrder) {
  setRandSeed(77u);
  int rx = rawRand(), ry = rawRand();
  float z = rnd(500, 800), len = rnd(6, 19);
  setRandSeed(77u);
  BeginAnim b;
  EXPECT_EQ(b.x, static_cast<float>((rx % 800 - 400) * 80));
  EXPECT_EQ(b.y, static_cast<float>((ry % 600 - 300) * 80));
  EXPECT_EQ(b.z, z);
  EXPECT_EQ(b.len, len);
  EXPECT_EQ(static_cast<int>(b.x) % 80, 0);
  EXPECT_THAT(b.x, InRange(-32000, 31920));
  EXPECT_THAT(b.y, InRange(-24000, 23920));
}

TEST_F(EngineTest, StreakLivesUntilItsDepthIsSpent) {
  BeginAnim b;
  b.z = 500;
  b.len = 6;
  for (int i = 1; i < 125; ++i) ASSERT_TRUE(b.move()) << "call " << i;
  EXPECT_FALSE(b.move());
}

TEST_F(EngineTest, StreakOnTheAxisIsAPointAtTheVanishingPoint) {
  std::vector<T::Frame> frames;
  T::onFlip([&](const T::Frame& f) { frames.push_back(f); });
  BeginAnim b;
  b.x = 0, b.y = 0, b.z = 500, b.len = 6;
  master->colour(10, 20, 30);
  long drawn = 0;
  do {
    b.draw(master);
    master->flip(1);
    drawn += b.z > b.len;
  } while (b.move());
  long lines = 0;
  for (auto& f : frames)
    for (auto& l : f.lines) {
      ++lines;
      EXPECT_EQ(std::make_tuple(l.x1, l.y1, l.x2, l.y2), std::make_tuple(400, 260, 400, 260));
      EXPECT_EQ(std::make_tuple(l.r, l.g, l.b), std::make_tuple(10, 20, 30));  // colour left as it was
    }
  EXPECT_EQ(lines, drawn);
  EXPECT_EQ(lines, 124);  // z 500, 496, ... 8: drawn while z > len
}

// A near end almost at the viewer projects beyond any int: it is cut back along the streak's own
// ray, so what shows on screen is unchanged and nothing overflows.
TEST_F(EngineTest, StreakNearTheViewerIsClippedAlongItsRay) {
  struct Case {
    float x, y, z, len;
  } cases[] = {
      {31920, 23920, std::nextafter(6.0f, 7.0f), 6},
      {-32000, 80, 6.0001f, 6},
      {80, -24000, std::nextafter(19.0f, 20.0f), 19},
      {-32000, -24000, std::nextafter(6.0f, 7.0f), 6},
      {0, 24000, 6.00001f, 6},
  };
  for (auto& c : cases) {
    std::vector<T::Frame> frames;
    T::onFlip([&](const T::Frame& f) { frames.push_back(f); });
    BeginAnim b;
    b.x = c.x, b.y = c.y, b.z = c.z, b.len = c.len;
    b.draw(master);
    master->flip(1);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].lines.size(), 1u) << c.x << "," << c.y;
    const T::DrawnLine& l = frames[0].lines[0];
    EXPECT_EQ(l.x1, static_cast<int>(c.x / c.z) + 400);
    EXPECT_EQ(l.y1, static_cast<int>(c.y / c.z) + 260);
    // Off screen, within a sane range, and on the ray from the vanishing point through (x, y).
    double dx = l.x2 - 400, dy = l.y2 - 260;
    EXPECT_TRUE(std::abs(dx) > 800 || std::abs(dy) > 600) << dx << "," << dy;
    EXPECT_LE(std::abs(dx), 40000);
    EXPECT_LE(std::abs(dy), 40000);
    EXPECT_GE(dx * c.x, 0);
    EXPECT_GE(dy * c.y, 0);
    double cross = dx * c.y - dy * c.x;
    EXPECT_LE(std::abs(cross), 1.5 * std::hypot(c.x, c.y)) << "off the ray by " << cross / std::hypot(c.x, c.y);
    T::onFlip(nullptr);
  }
}

TEST_F(EngineTest, StreakAtOrBelowItsLengthIsNotDrawn) {
  std::vector<T::Frame> frames;
  T::onFlip([&](const T::Frame& f) { frames.push_back(f); });
  for (float z : {6.0f, 5.0f, 0.0f, -4.0f}) {
    BeginAnim b;
    b.x = 800, b.y = 800, b.z = z, b.len = 6;
    b.draw(master);
  }
  master->flip(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].lines.empty());
}

// ---- title menu --------------------------------------------------------------------------------

TEST_F(Menu, FirstFrameFillsAboutOneSlotInFiveAndDrawsEachNewStreak) {
  setRandSeed(4242u);
  std::vector<Line> want;
  for (int slot = 0; slot < 700; ++slot) {
    if (rawRand() % 5 != 0) continue;
    BeginAnim b;
    want.push_back(freshLine(b));
  }
  setRandSeed(4242u);
  MenuRun r = run([](const T::Frame&, long i) {
    if (i == 0) T::tapKey(kKeyEsc);
  });
  EXPECT_EQ(r.result, -1);
  ASSERT_GE(r.frames.size(), 1u);
  EXPECT_EQ(linesOf(r.frames[0]), want);
  EXPECT_GT(want.size(), 100u);
  EXPECT_LT(want.size(), 190u);
  for (auto& l : r.frames[0].lines) EXPECT_EQ(std::make_tuple(l.r, l.g, l.b), std::make_tuple(255, 255, 255));
  EXPECT_FALSE(r.frames[0].rendered3d);
}

TEST_F(Menu, LaysOutTheTitleAndButtons) {
  MenuRun r = run([](const T::Frame&, long i) {
    if (i == 0) T::moveMouse(5, 595);
    if (i == 2) T::tapKey(kKeyEsc);
  });
  ASSERT_GE(r.frames.size(), 2u);
  const T::Frame& f = r.frames[1];
  struct Want {
    const char* file;
    int x, y;
  } wants[] = {{"images/title.bmp", 400, 60},   {"images/quitc.bmp", 200, 400}, {"images/playc.bmp", 400, 260},
               {"images/highscc.bmp", 600, 400}, {"images/instc.bmp", 400, 440}};
  ASSERT_EQ(f.images.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(f.images[k].file, wants[k].file);
    EXPECT_EQ(std::make_pair(f.images[k].x, f.images[k].y), std::make_pair(wants[k].x, wants[k].y)) << wants[k].file;
  }
  // The streaks are drawn first, under the pictures; the title and buttons last.
  EXPECT_FALSE(f.lines.empty());
}

TEST_F(Menu, ButtonLightsWhileThePointerIsInsideItsCircle) {
  struct Case {
    int x, y;
    const char* lit;  // nullptr: none
  } cases[] = {
      {474, 260, "images/playc_on.bmp"}, {475, 260, nullptr}, {400, 186, "images/playc_on.bmp"},
      {400, 185, nullptr},               {453, 313, "images/playc_on.bmp"},  // 74.95 px: counts as 74
      {454, 313, nullptr},               {249, 400, "images/quitc_on.bmp"}, {250, 400, nullptr},
      {600, 449, "images/highscc_on.bmp"}, {600, 450, nullptr},            {400, 489, "images/instc_on.bmp"},
      {400, 490, nullptr},               {300, 300, nullptr},
  };
  for (auto& c : cases) {
    MenuRun r = run([&](const T::Frame&, long i) {
      if (i == 0) T::moveMouse(c.x, c.y);
      if (i == 3) T::tapKey(kKeyEsc);
    });
    ASSERT_GE(r.frames.size(), 3u);
    int lit = 0;
    for (auto& img : r.frames[2].images) lit += img.file.find("_on.bmp") != std::string::npos;
    if (c.lit) {
      EXPECT_TRUE(hasImage(r.frames[2], c.lit)) << c.x << "," << c.y;
      EXPECT_EQ(lit, 1) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(lit, 0) << c.x << "," << c.y;
    }
  }
}

TEST_F(Menu, ClicksOnPlayAndQuitDecide) {
  MenuRun play = clickAt(400, 260);
  EXPECT_EQ(play.result, 1);
  EXPECT_LE(play.frames.size(), 5u);
  MenuRun quit = clickAt(200, 400);
  EXPECT_EQ(quit.result, -1);
  EXPECT_LE(quit.frames.size(), 5u);
}

TEST_F(Menu, ClickOverNoButtonChangesNothing) {
  MenuRun r = clickAt(400, 150, 8);
  EXPECT_EQ(r.result, -1);  // from the Esc, much later
  EXPECT_GE(r.frames.size(), 9u);
  for (Screen s : r.screens) EXPECT_EQ(s, Screen::Menu);
}

TEST_F(Menu, ClickMadeBeforeTheMenuDoesNotCount) {
  T::moveMouse(400, 260);
  T::clickMouse(1);
  MenuRun r = run([](const T::Frame&, long i) {
    if (i == 6) T::tapKey(kKeyEsc);
  });
  EXPECT_EQ(r.result, -1);
  EXPECT_GE(r.frames.size(), 7u);
}

TEST_F(Menu, EscFinishesTheFrameItWasSeenIn) {
  MenuRun r = run([](const T::Frame&, long i) {
    if (i == 3) T::tapKey(kKeyEsc);
  });
  EXPECT_EQ(r.result, -1);
  ASSERT_GE(r.frames.size(), 5u);
  EXPECT_LE(r.frames.size(), 6u);
  // The last frame is complete: streaks and all five pictures.
  EXPECT_EQ(r.frames.back().images.size(), 5u);
  EXPECT_FALSE(r.frames.back().lines.empty());
}

TEST_F(Menu, InstructionsAndBackReturnToTheStreaksAsTheyWere) {
  // Point first, click a frame later, as a person does.
  long returnedAt = -1;
  std::size_t linesBefore = 0;
  MenuRun r = run([&](const T::Frame& f, long i) {
    Screen s = screenOf(f);
    if (i == 29) T::moveMouse(400, 440);
    if (i == 30) {
      T::clickMouse(1);
      linesBefore = f.lines.size();
    }
    if (s == Screen::Instructions && i == 35) T::moveMouse(500, 565);
    if (s == Screen::Instructions && i == 36) T::clickMouse(1);
    if (s == Screen::Menu && i > 36 && returnedAt < 0) {
      returnedAt = i;
      T::tapKey(kKeyEsc);
    }
  });
  EXPECT_EQ(r.result, -1);
  EXPECT_FALSE(r.overran);
  ASSERT_GT(returnedAt, 36);
  // Menu, then the instructions (not left by the click that opened them), then the menu again.
  long inst = std::count(r.screens.begin(), r.screens.end(), Screen::Instructions);
  EXPECT_GE(inst, 4);
  // The click is acted on before its pass's flip: that menu frame is shown after the screen.
  EXPECT_EQ(r.screens[30], Screen::Menu);
  EXPECT_EQ(r.screens[31], Screen::Instructions);
  // The first new menu frame after coming back: a field carried over is dense at once, a fresh
  // one would start at about 140.
  ASSERT_LT(returnedAt + 1, static_cast<long>(r.frames.size()));
  EXPECT_GT(r.frames[returnedAt + 1].lines.size(), linesBefore / 2);
  EXPECT_GT(r.frames[returnedAt + 1].lines.size(), 300u);
}

TEST_F(Menu, InstructionsQuitEndsTheMenu) {
  MenuRun r = run([&](const T::Frame& f, long i) {
    if (i == 0) T::moveMouse(400, 440);
    if (i == 1) T::clickMouse(1);
    if (screenOf(f) == Screen::Instructions && i == 4) T::moveMouse(300, 565);
    if (screenOf(f) == Screen::Instructions && i == 6) T::clickMouse(1);
  });
  EXPECT_EQ(r.result, -1);
  EXPECT_FALSE(r.overran);
  // Quit is acted on after the screen's flip; the menu then flips its own pass with nothing new.
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[r.screens.size() - 2], Screen::Instructions);
  EXPECT_EQ(r.screens.back(), Screen::Other);
}

TEST_F(Menu, HighScoresFromTheMenuAndBack) {
  spit("scores.dat", scoreFile({{"top", 321}}));
  long tables = 0;
  MenuRun r = run([&](const T::Frame& f, long i) {
    Screen s = screenOf(f);
    if (i == 0) T::moveMouse(600, 400);
    if (i == 1) T::clickMouse(1);
    if (s == Screen::Table && ++tables == 3) T::tapKey(kKeyEnter);
    if (s == Screen::Menu && tables >= 3) T::tapKey(kKeyEsc);
  });
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(tables, 3);
  ASSERT_FALSE(r.overran);
  auto firstTable = std::find(r.screens.begin(), r.screens.end(), Screen::Table) - r.screens.begin();
  ASSERT_LT(firstTable, static_cast<long>(r.frames.size()));
  EXPECT_NE(findText(r.frames[firstTable], "top"), nullptr);
  EXPECT_NE(findText(r.frames[firstTable], "321"), nullptr);
  EXPECT_EQ(r.screens.back(), Screen::Menu);
  EXPECT_FALSE(fs::exists("scores.dat.tmp"));
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"top", 321}}));  // showing never writes
}

TEST_F(Menu, EachShowingStartsWithAnEmptyField) {
  // Count the streaks created in the first frame of two runs in a row: both start from empty.
  MenuRun a = run([](const T::Frame&, long i) {
    if (i == 10) T::tapKey(kKeyEsc);
  });
  MenuRun b = run([](const T::Frame&, long i) {
    if (i == 0) T::tapKey(kKeyEsc);
  });
  ASSERT_FALSE(b.frames.empty());
  EXPECT_LT(b.frames[0].lines.size(), 200u);
  EXPECT_GT(a.frames.back().lines.size(), 500u);
}

// ---- instructions screen -----------------------------------------------------------------------

class Instructions : public WorldTest {
 protected:
  struct Result {
    bool back;
    std::vector<T::Frame> frames;
  };
  Result run(Recorder::Step step, long limit = 200) {
    Recorder rec(std::move(step), limit);
    Result r{galaxy->drawinstr(master), rec.frames};
    T::onFlip(nullptr);
    EXPECT_FALSE(rec.overran);
    return r;
  }
};

TEST_F(Instructions, ClicksOnTheEdgesOfTheButtons) {
  enum Outcome { Quit, Back, Nothing };
  struct Case {
    int x, y;
    Outcome out;
  } cases[] = {
      {350, 590, Quit},    {351, 590, Nothing}, {250, 540, Quit}, {249, 540, Nothing}, {300, 591, Nothing},
      {300, 539, Nothing}, {450, 540, Back},    {550, 590, Back}, {551, 590, Nothing}, {450, 591, Nothing},
      {400, 565, Nothing}, {100, 100, Nothing},
  };
  for (auto& c : cases) {
    Result r = run([&](const T::Frame&, long i) {
      if (i == 0) T::moveMouse(c.x, c.y);
      if (i == 2) T::clickMouse(1);
      if (i == 8) T::tapKey(kKeyEnter);
    });
    std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
    ASSERT_GE(r.frames.size(), 3u) << at;
    // The lit picture matches what a click does.
    EXPECT_EQ(hasImage(r.frames[2], "images/quit_on.bmp"), c.out == Quit) << at;
    EXPECT_EQ(hasImage(r.frames[2], "images/back_on.bmp"), c.out == Back) << at;
    EXPECT_EQ(hasImage(r.frames[2], "images/quit.bmp"), c.out != Quit) << at;
    EXPECT_EQ(hasImage(r.frames[2], "images/back.bmp"), c.out != Back) << at;
    switch (c.out) {
      case Quit:
        EXPECT_FALSE(r.back) << at;
        EXPECT_LT(r.frames.size(), 8u) << at;
        break;
      case Back:
        EXPECT_TRUE(r.back) << at;
        EXPECT_LT(r.frames.size(), 8u) << at;
        break;
      case Nothing:
        EXPECT_TRUE(r.back) << at;  // from the Enter much later
        EXPECT_GE(r.frames.size(), 9u) << at;
        break;
    }
  }
}

TEST_F(Instructions, LayoutIsTopLeftAnchored) {
  Result r = run([](const T::Frame&, long i) {
    if (i == 1) T::tapKey(kKeyEnter);
  });
  ASSERT_FALSE(r.frames.empty());
  const T::Frame& f = r.frames[0];
  ASSERT_EQ(f.images.size(), 3u);
  EXPECT_EQ(std::make_tuple(f.images[0].file, f.images[0].x, f.images[0].y),
            std::make_tuple(std::string("images/instructions.bmp"), 0, 0));
  EXPECT_EQ(std::make_tuple(f.images[1].x, f.images[1].y), std::make_tuple(250, 540));
  EXPECT_EQ(std::make_tuple(f.images[2].x, f.images[2].y), std::make_tuple(450, 540));
  EXPECT_FALSE(f.rendered3d);
}

TEST_F(Instructions, KeysLeaveTheScreen) {
  Result enter = run([](const T::Frame&, long i) {
    if (i == 2) T::tapKey(kKeyEnter);
  });
  EXPECT_TRUE(enter.back);
  EXPECT_EQ(enter.frames.size(), 3u);  // Enter is seen at the top of the next pass, before drawing
  Result esc = run([](const T::Frame&, long i) {
    if (i == 2) T::tapKey(kKeyEsc);
  });
  EXPECT_FALSE(esc.back);
  EXPECT_THAT(esc.frames.size(), InRange(3u, 4u));
}

// Keys hit before the screen belong to the one before it: both are dropped, and the screen waits
// for keys of its own (Enter, tested before Esc in a pass, could otherwise win or lose by a hair).
TEST_F(Instructions, KeysHitBeforeTheScreenAreDropped) {
  T::pressKey(kKeyEsc);
  T::pressKey(kKeyEnter);
  T::releaseKey(kKeyEsc);
  T::releaseKey(kKeyEnter);
  Result r = run([](const T::Frame&, long i) {
    if (i == 4) T::tapKey(kKeyEnter);
  });
  EXPECT_TRUE(r.back);
  EXPECT_EQ(r.frames.size(), 5u);
}
