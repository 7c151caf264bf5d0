// Without a display the game must say so and stop, not run unseen on a driver that draws nowhere.
#include "engine3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(gl_render_display, NoDisplayEndsWithAMessageInsteadOfRunningUnseen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        engBegin();
        engGraphics3D(800, 600, 32, 1);
        std::exit(0);  // not reached: opening must fail
      },
      ::testing::ExitedWithCode(1), "cannot open the 800 x 600 display: no display found");
}

// DISPLAY names a server that is not running: the message says so, not that DISPLAY is unset.
TEST(gl_render_display, ADisplayWhoseServerIsNotRunningIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int n = 900;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  const std::string display = ":" + std::to_string(n);
  EXPECT_EXIT(
      {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        engBegin();
        engGraphics3D(800, 600, 32, 1);
        std::exit(0);  // not reached: opening must fail
      },
      ::testing::ExitedWithCode(1),
      "cannot open the 800 x 600 display: cannot connect to the X display \"" + display +
          "\" named by DISPLAY: is its server running\\?");
}
