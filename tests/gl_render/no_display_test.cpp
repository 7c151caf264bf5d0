// Without a display the game must say so and stop, not run unseen on a driver that draws nowhere.
#include "engine3d.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
