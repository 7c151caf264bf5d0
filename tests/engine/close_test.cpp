// Closing the window ends the program with status 0 from any call that takes in input, once that
// call has done its own work; engInput hands back the line typed so far instead.
#include "headless_fixture.h"

#include <cstdio>
#include <functional>

namespace t = engine3d::testing;

namespace {

class CloseDeath : public Headless {};

TEST_F(CloseDeath, EveryInputCallEndsTheProgramWithStatusZero) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"engKeyHit", [] { engKeyHit(kKeyEsc); }},     {"engKeyDown", [] { engKeyDown(kKeySpace); }},
      {"engFlushKeys", [] { engFlushKeys(); }}, {"engMouseX", [] { engMouseX(); }},
      {"engMouseY", [] { engMouseY(); }},      {"engMouseHit", [] { engMouseHit(1); }},
      {"engFlip", [] { engFlip(1); }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          t::closeWindow();
          c.call();
          std::fprintf(stderr, "went on\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "^$")
        << c.name;
  }
}

TEST_F(CloseDeath, TheCallThatNoticesFinishesItsWorkFirst) {
  EXPECT_EXIT(
      {
        t::pressKey(kKeySpace);
        t::closeWindow();
        // A query made from inside the flip (a test's hook) answers; the flip itself still
        // completes, and only then does the program end.
        t::onFlip([](const t::Frame&) {});
        t::schedule(0, [] { std::fprintf(stderr, "nested query: %d\n", engKeyDown(kKeySpace)); });
        engFlip(1);
        std::fprintf(stderr, "went on\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "^nested query: 1\n$");
}

TEST_F(CloseDeath, InputReturnsTheLineSoFarAndTheNextInputCallEnds) {
  struct Case {
    const char* typed;
    const char* expect;
  };
  const Case cases[] = {{"Ann", "^line \\[Ann\\]\nstill running\n$"}, {"", "^line \\[\\]\nstill running\n$"}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          t::typeText(c.typed);
          t::closeWindow();
          const char* line = engInput("Name: ");
          std::fprintf(stderr, "line [%s]\n", line);
          engRect(0, 0, 1, 1, 0);  // not an input call: the program goes on
          std::fprintf(stderr, "still running\n");
          engKeyHit(kKeyEnter);
          std::fprintf(stderr, "went on\n");
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), c.expect)
        << c.typed;
  }
}

}  // namespace
