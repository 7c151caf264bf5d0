// SPDX-License-Identifier: Zlib
// Without a display the engine must say so and fail the call, not run unseen on a driver that
// draws nowhere; the game makes that its run-time error and ends.
#include "3dclasses.h"
#include "engine3d.h"
#include "engine3d_testing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Opens a display in a child process with the environment set up by `env`, and prints what came
// back, so that the parent sees the call's result, its reason and that the program went on.
void openIn(void (*env)()) {
  env();
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  engine3d::testing::reset();
  engBegin();
  const int opened = engGraphics3D(800, 600, 32, 1);
  std::fprintf(stderr, "returned %d: %s\n", opened, engLastError());
  engEnd();
  std::exit(7);  // went on
}

// What the program wrote holds `text` exactly once (other libraries may say things of their own).
::testing::Matcher<const std::string&> saidOnce(const std::string& text) {
  return ::testing::Truly([text](const std::string& out) {
    const std::size_t at = out.find(text);
    return at != std::string::npos && out.find(text, at + 1) == std::string::npos;
  });
}

std::string missingDisplay() {
  int n = 900;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  return ":" + std::to_string(n);
}

}  // namespace

TEST(gl_render_display, NoDisplayFailsTheCallWithAMessageInsteadOfRunningUnseen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The reason is said once (stderr, as no handler is set) and kept for engLastError.
  const std::string why = "engine3d: cannot open the 800 x 600 display: no display found";
  EXPECT_EXIT(openIn([] { unsetenv("DISPLAY"); }), ::testing::ExitedWithCode(7),
              ::testing::ContainsRegex(why + "[^\n]*\nreturned 0: " + why));
}

// DISPLAY names a server that is not running: the message says so, not that DISPLAY is unset.
TEST(gl_render_display, ADisplayWhoseServerIsNotRunningIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static std::string display;
  display = missingDisplay();
  EXPECT_EXIT(openIn([] { setenv("DISPLAY", display.c_str(), 1); }), ::testing::ExitedWithCode(7),
              "returned 0: engine3d: cannot open the 800 x 600 display: cannot connect to the X display \"" + display +
                  "\" named by DISPLAY: is its server running\\?");
}

// The game's facade turns the failure into its run-time error: the reason once on stderr, status 1.
TEST(gl_render_display, TheGameEndsWithTheReasonOnceWhenNoDisplayOpens) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        engine3d::testing::reset();
        Master master(800, 600, 32, 1, true);
        std::exit(0);  // not reached: the game cannot go on without its display
      },
      ::testing::ExitedWithCode(1), saidOnce("engine3d: cannot open the 800 x 600 display: no display found"));
}
