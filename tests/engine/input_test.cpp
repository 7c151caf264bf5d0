// SPDX-License-Identifier: Zlib
// Key and mouse state, scripted input, the idle rule of polling loops and the typed-line editor.
#include "headless_fixture.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace engine3d;
namespace t = engine3d::testing;

using InputTest = Headless;

namespace {
std::string repeatText(const std::string& s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}
}  // namespace

TEST_F(InputTest, HitsCountPressesUntilQueried) {
  t::tapKey(kKeySpace);
  t::tapKey(kKeySpace);
  engFlip(1);
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeySpace), 2);
  EXPECT_EQ(engKeyHit(kKeySpace), 0);  // the query reset it
  EXPECT_EQ(engKeyHit(kKeyEsc), 0);
}

TEST_F(InputTest, HoldingIsOnePressAndFlushForgetsHits) {
  t::pressKey(kKeyUp);
  t::pressKey(kKeyUp);  // a second press while held is a repeat
  EXPECT_EQ(engKeyDown(kKeyUp), 1);
  EXPECT_EQ(engKeyHit(kKeyUp), 1);
  t::releaseKey(kKeyUp);
  EXPECT_EQ(engKeyDown(kKeyUp), 0);
  t::pressKey(kKeyEnter);
  t::releaseKey(kKeyEnter);
  t::tapKey(kKeyEsc);
  engFlushKeys();
  EXPECT_EQ(engKeyHit(kKeyEnter), 0);
  EXPECT_EQ(engKeyHit(kKeyEsc), 0);
}

TEST_F(InputTest, TapIsSeenDownAtOnePumpAndUpAtTheNext) {
  t::tapKey(kKeyP);
  EXPECT_EQ(engKeyDown(kKeyP), 1);
  EXPECT_EQ(engKeyDown(kKeyP), 0);
  EXPECT_EQ(engKeyHit(kKeyP), 1);
}

TEST_F(InputTest, BadKeyCodesAreIgnored) {
  t::tapKey(-3);
  t::tapKey(999);
  EXPECT_EQ(engKeyHit(-3), 0);
  EXPECT_EQ(engKeyHit(999), 0);
  EXPECT_EQ(engKeyDown(256), 0);
  EXPECT_EQ(engMouseHit(7), 0);
}

TEST_F(InputTest, MouseMovesAndClicks) {
  t::moveMouse(123, 456);
  t::clickMouse(1);
  t::clickMouse(1);
  EXPECT_EQ(engMouseX(), 123);
  EXPECT_EQ(engMouseY(), 456);
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(engMouseHit(1), 2);
  EXPECT_EQ(engMouseHit(1), 0);
  EXPECT_EQ(engMouseHit(2), 0);
}

TEST_F(InputTest, APollingLoopSleepsButAFramesQueriesDoNot) {
  // a frame's queries, each once between flips, cost no time
  const double start = t::now();
  for (int frame = 0; frame < 50; ++frame) {
    engKeyHit(kKeyEsc);
    engKeyHit(kKeyP);
    engKeyDown(kKeyUp);
    engKeyDown(kKeySpace);
    engFlip(1);
  }
  EXPECT_EQ(t::now(), start);
  // a menu frame asks for the mouse once per button
  for (int frame = 0; frame < 50; ++frame) {
    for (int button = 0; button < 10; ++button) {
      engMouseX();
      engMouseY();
    }
    engMouseHit(1);
    engFlip(1);
  }
  EXPECT_EQ(t::now(), start);
  // the pause loop: Enter and Esc polled with nothing new; each repeat waits about 1 ms
  int passes = 0;
  while (!engKeyHit(kKeyEnter) && !engKeyHit(kKeyEsc) && passes < 1000) ++passes;
  EXPECT_EQ(passes, 1000);
  EXPECT_NEAR(t::now() - start, 1.0, 0.1);
}

TEST_F(InputTest, ScheduledInputReachesALoopThatNeverFlips) {
  t::schedule(t::now() + 0.25, [] { t::tapKey(kKeyEnter); });
  int passes = 0;
  while (!engKeyHit(kKeyEnter) && passes < 100000) ++passes;
  EXPECT_LT(passes, 100000);
  EXPECT_NEAR(t::now(), 0.25, 0.01);
}

TEST_F(InputTest, TypedLineWithBackspaceAndEnter) {
  t::typeText("abd\bc\nnext");
  EXPECT_STREQ(engInput("Name? "), "abc");
  // what followed Enter waits for the next line
  t::typeText("\n");
  EXPECT_STREQ(engInput(""), "next");
}

TEST_F(InputTest, TypedLineFromTheFlipHookIsDrawnWithACursor) {
  std::vector<t::Frame> frames;
  int calls = 0;
  engColor(255, 255, 0);
  t::onFlip([&](const t::Frame& f) {
    frames.push_back(f);
    ++calls;
    if (calls == 1) t::typeText("hi");
    if (calls == 3) t::typeText("\n");
  });
  EXPECT_STREQ(engInput("> "), "hi");
  ASSERT_GE(frames.size(), 3u);
  const t::Frame& f = frames[1];
  ASSERT_FALSE(f.texts.empty());
  EXPECT_EQ(f.texts.back().text.rfind("> hi", 0), 0u);
  EXPECT_GT(f.texts.back().text.size(), std::string("> hi").size());  // the cursor
  EXPECT_EQ(f.texts.back().x, 0);
  EXPECT_EQ(f.texts.back().y, 0);
  EXPECT_EQ(f.texts.back().r, 255);
  EXPECT_EQ(f.texts.back().b, 0);
  ASSERT_FALSE(f.rects.empty());  // the old line erased in black
  EXPECT_TRUE(f.rects.front().solid);
  EXPECT_EQ(f.rects.front().r + f.rects.front().g + f.rects.front().b, 0);
}

TEST_F(InputTest, TypedLineKeepsAtMost255BytesOfWholeCharacters) {
  t::typeText(std::string(300, 'x') + "\n");
  EXPECT_EQ(std::string(engInput("")).size(), 255u);

  // 254 bytes, then a two-byte character does not fit and is not split
  t::typeText(std::string(254, 'y') + "\xC3\xA9" + "\n");
  EXPECT_EQ(std::string(engInput("")), std::string(254, 'y'));

  // Backspace removes a whole multi-byte character
  t::typeText("a\xE2\x82\xAC\b\n");
  EXPECT_STREQ(engInput(""), "a");

  t::typeText("\b\b\n");  // Backspace on an empty line
  EXPECT_STREQ(engInput(""), "");
}

// A limit counts characters, whole sequences or stray bytes alike; what comes past it is dropped
// (not held over for the next line), Backspace makes room again, and the limit lasts until it is
// changed. Anything out of range is the 255 of the start, which still caps the bytes.
TEST_F(InputTest, TypedLineStopsAtTheLimitSet) {
  struct Case {
    int limit;
    std::string typed, got;
  } cases[] = {
      {5, "abcdefgh\n", "abcde"},
      {5, "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80xyz\n", "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {3, "\xFF\xFE\xFD\xFC\n", "\xFF\xFE\xFD"},  // stray bytes are a character each
      {3, "abcd\b\bxy\n", "axy"},
      {1, "\xC3\xA9\xC3\xA9\n", "\xC3\xA9"},
      {0, std::string(300, 'x') + "\n", std::string(255, 'x')},
      {256, std::string(300, 'x') + "\n", std::string(255, 'x')},
      {-4, std::string(300, 'x') + "\n", std::string(255, 'x')},
      {255, std::string(200, '\xC3') + "\n", std::string(200, '\xC3')},
      {255, repeatText("\xE2\x82\xAC", 100) + "\n", repeatText("\xE2\x82\xAC", 85)},  // 255 bytes first
  };
  for (const auto& c : cases) {
    engInputLimit(c.limit);
    t::typeText(c.typed);
    EXPECT_EQ(std::string(engInput("")), c.got) << "limit " << c.limit;
  }
  engInputLimit(4);
  t::typeText("abcdef\n");
  EXPECT_STREQ(engInput(""), "abcd");
  t::typeText("ghijkl\n");  // the next line: the same limit, and nothing left over from the last
  EXPECT_STREQ(engInput(""), "ghij");
  engEnd();
  engBegin();  // a new start has the default again
  t::typeText(std::string(40, 'z') + "\n");
  EXPECT_EQ(std::string(engInput("")).size(), 40u);
}

// A limit in bytes: a character is taken only when it fits whole (a shorter one after it may still
// fit), so the line never ends in part of a letter; it holds beside the limit in characters, lasts
// until changed, and anything out of range is the 255 of the start.
TEST_F(InputTest, TypedLineStopsAtTheBytesSet) {
  struct Case {
    int bytes, chars;
    std::string typed, got;
  } cases[] = {
      {5, 255, "abcdefgh\n", "abcde"},
      {5, 255, "abc\xC3\xA9" "d\n", "abc\xC3\xA9"},
      {4, 255, "abc\xC3\xA9" "d\n", "abcd"},  // the letter of two bytes does not fit, the d does
      {3, 255, "\xE2\x82\xAC\xE2\x82\xAC\n", "\xE2\x82\xAC"},
      {4, 255, "ab\b\xE2\x82\xAC\n", "a\xE2\x82\xAC"},
      {6, 2, "abcdef\n", "ab"},  // the fewer characters
      {0, 255, std::string(300, 'x') + "\n", std::string(255, 'x')},
      {256, 255, std::string(300, 'x') + "\n", std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    engInputBytes(c.bytes);
    engInputLimit(c.chars);
    t::typeText(c.typed);
    EXPECT_EQ(std::string(engInput("")), c.got) << "bytes " << c.bytes << ", typed " << c.typed;
  }
  engInputLimit(255);
  engInputBytes(3);
  t::typeText("abcdef\n");
  EXPECT_STREQ(engInput(""), "abc");
  t::typeText("ghijkl\n");  // the next line: the same limit
  EXPECT_STREQ(engInput(""), "ghi");
  engEnd();
  engBegin();
  t::typeText(std::string(40, 'z') + "\n");
  EXPECT_EQ(std::string(engInput("")).size(), 40u);
}

// What is drawn stops with the line: characters typed past the limit never reach the screen.
TEST_F(InputTest, TheLineDrawnStopsAtTheLimit) {
  std::vector<std::string> drawn;
  int calls = 0;
  t::onFlip([&](const t::Frame& f) {
    if (!f.texts.empty()) drawn.push_back(f.texts.back().text);
    ++calls;
    if (calls == 1) t::typeText("abc");
    if (calls == 2) t::typeText("defg");
    if (calls == 4) t::typeText("\n");
  });
  engInputLimit(5);
  EXPECT_STREQ(engInput("> "), "abcde");
  t::onFlip(nullptr);
  ASSERT_GE(drawn.size(), 3u);
  const std::vector<std::string> may = {"> _", "> abc_", "> abcde_"};
  for (const auto& d : drawn) EXPECT_NE(std::find(may.begin(), may.end(), d), may.end()) << d;
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "> abc_"), drawn.end());
  EXPECT_EQ(drawn.back(), "> abcde_");
}

TEST_F(InputTest, InvalidUtf8IsTypedAndDrawnSafely) {
  std::string drawn;
  int calls = 0;
  t::onFlip([&](const t::Frame& f) {
    if (!f.texts.empty()) drawn = f.texts.back().text;
    if (++calls == 2) t::typeText("\n");
  });
  t::typeText("\xFF\xC3");
  const std::string got = engInput("");
  EXPECT_EQ(got, "\xFF\xC3");
  EXPECT_NE(drawn.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(InputTest, WindowTextFromPlayDoesNotPrefixTheLine) {
  // letters typed while playing arrive as window text; they are not part of a later line
  inputState().input.typed = "p v  ";
  engKeyHit(kKeyP);
  engFlip(1);
  inputState().input.typed += "pp";  // even the last pump's worth before the editor starts
  t::typeText("Ann\n");
  EXPECT_STREQ(engInput("Name: "), "Ann");
}

TEST_F(InputTest, ScriptedTextQueuedEarlyWaitsForTheEditor) {
  t::typeText("early\n");
  for (int i = 0; i < 5; ++i) {
    engKeyHit(kKeyEsc);
    engFlip(1);
  }
  engFlushKeys();  // drops key hits, not the line being typed
  EXPECT_STREQ(engInput(""), "early");
}

// The line's band is as wide as the canvas the program opened, whatever that is.
TEST_F(InputTest, TheInputLineSpansTheCanvasAsOpened) {
  for (int width : {800, 640, 1280}) {
    engEnd();
    engBegin();
    ASSERT_EQ(engGraphics3D(width, 480, 32, 1), 1);
    std::vector<t::Frame> frames;
    t::onFlip([&](const t::Frame& f) { frames.push_back(f); });
    t::typeText("x\n");
    engInput("> ");
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(frames[0].rects.empty());
    const t::DrawnRect& band = frames[0].rects.front();
    EXPECT_EQ(std::make_tuple(band.x, band.y, band.w, band.solid), std::make_tuple(0, 0, width, true)) << width;
    t::onFlip(nullptr);
  }
}

// A display that cannot be opened is a failed call that says why, not the end of the program;
// the engine stays without a display, as it was, and opens one when asked again properly.
TEST_F(InputTest, ADisplayOfNoSizeFailsAndSaysWhy) {
  engEnd();
  engBegin();
  std::string told;
  engOnError([](const char* m, void* user) { *static_cast<std::string*>(user) = m; }, &told);
  const char* why = "engine3d: cannot open the 0 x 600 display: width and height must be at least 1";
  for (int mode : {1, 2, 3}) {
    engClearError();
    told.clear();
    EXPECT_EQ(engGraphics3D(0, 600, 32, mode), 0) << mode;
    EXPECT_STREQ(engLastError(), why) << mode;
    EXPECT_EQ(told, why) << mode;
    EXPECT_EQ(platform(), nullptr) << mode;
  }
  EXPECT_EQ(engGraphics(0, 600, 32, 1), 0);
  EXPECT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  engOnError(nullptr, nullptr);
}
