// SPDX-License-Identifier: Zlib
// A closed window is the program's to act on: the engine tells it once (engOnClose), at the end of
// the outermost call that takes in input once that call has done its own work, and answers
// engWindowClosed(); it never ends the program itself. engInput hands back the line typed so far.
#include "headless_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace t = engine3d::testing;

namespace {

// The program's handler in these tests: says so and ends, as the game's does.
void sayAndEnd(void*) {
  std::fprintf(stderr, "closed\n");
  std::exit(0);
}

void count(void* user) { ++*static_cast<int*>(user); }

class CloseDeath : public Headless {};
using Close = Headless;

TEST_F(CloseDeath, EveryInputCallTellsTheProgramAsItsLastStep) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"engKeyHit", [] { engKeyHit(kKeyEsc); }},
      {"engKeyDown", [] { engKeyDown(kKeySpace); }},
      {"engFlushKeys", [] { engFlushKeys(); }},
      {"engMouseX", [] { engMouseX(); }},
      {"engMouseY", [] { engMouseY(); }},
      {"engMouseHit", [] { engMouseHit(1); }},
      {"engMouseHitAt", [] { engMouseHitAt(1, nullptr, nullptr); }},
      {"engFlip", [] { engFlip(1); }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          engOnClose(sayAndEnd, nullptr);
          t::closeWindow();
          c.call();
          std::fprintf(stderr, "went on\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "^closed\n$")
        << c.name;
  }
}

TEST_F(CloseDeath, TheCallThatNoticesFinishesItsWorkFirst) {
  EXPECT_EXIT(
      {
        engOnClose(sayAndEnd, nullptr);
        t::pressKey(kKeySpace);
        t::closeWindow();
        // A query made from inside the flip (a test's hook) answers and is not the outermost
        // call; the flip itself still completes, and only then is the program told.
        t::onFlip([](const t::Frame&) {});
        t::schedule(0, [] { std::fprintf(stderr, "nested query: %d\n", engKeyDown(kKeySpace)); });
        engFlip(1);
        std::fprintf(stderr, "went on\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "^nested query: 1\nclosed\n$");
}

TEST_F(CloseDeath, InputReturnsTheLineSoFarAndTheNextInputCallTells) {
  struct Case {
    const char* typed;
    const char* expect;
  };
  const Case cases[] = {{"Ann", "^line \\[Ann\\]\nstill running\nclosed\n$"},
                        {"", "^line \\[\\]\nstill running\nclosed\n$"}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          engOnClose(sayAndEnd, nullptr);
          t::typeText(c.typed);
          t::closeWindow();
          const char* line = engInput("Name: ");
          std::fprintf(stderr, "line [%s]\n", line);
          engRect(0, 0, 1, 1, 0);  // not an input call: nothing is told
          std::fprintf(stderr, "still running\n");
          engKeyHit(kKeyEnter);
          std::fprintf(stderr, "went on\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), c.expect)
        << c.typed;
  }
}

// Without a handler, or with one that returns, the program goes on: the engine only answers.
TEST_F(Close, TheProgramIsToldOnceAndGoesOnAskingWhenItLikes) {
  int told = 0;
  engOnClose(count, &told);
  EXPECT_EQ(engWindowClosed(), 0);
  t::pressKey(kKeySpace);
  t::closeWindow();
  EXPECT_EQ(engKeyDown(kKeySpace), 1);  // the query answers from the input taken in
  EXPECT_EQ(told, 1);
  EXPECT_EQ(engWindowClosed(), 1);
  engFlip(1);
  engKeyHit(kKeyEsc);
  t::closeWindow();  // closed again: still told once
  engFlushKeys();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(engWindowClosed(), 1);
  // A new run has a window of its own, not closed, and tells again.
  engEnd();
  EXPECT_EQ(engWindowClosed(), 0);
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  EXPECT_EQ(engWindowClosed(), 0);
  t::closeWindow();
  engMouseX();
  EXPECT_EQ(told, 2);
}

TEST_F(Close, WithoutAHandlerNothingEndsAndTheLineComesBack) {
  t::typeText("Bo");
  t::closeWindow();
  EXPECT_STREQ(engInput("> "), "Bo");
  EXPECT_EQ(engWindowClosed(), 1);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeyEsc), 0);
  // A polling loop that asks after the close still sees it, and engInput does not wait.
  EXPECT_STREQ(engInput("> "), "");
}

}  // namespace
