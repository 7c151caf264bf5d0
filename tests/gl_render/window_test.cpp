// The window side of the real backend: SDL events become the engine's keys, mouse and typed text;
// flips that wait for the vertical blank keep to a display rate even where the driver does not.
#include "engine3d.h"
#include "engine3d_testing.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace t = engine3d::testing;

namespace {

class gl_render_window : public ::testing::Test {
 protected:
  void SetUp() override {
    t::reset();
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
    ASSERT_FALSE(t::isHeadless());
    window_ = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window_, nullptr);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engFlushKeys();
  }
  void TearDown() override {
    engEnd();
    t::reset();
  }
  void key(SDL_Scancode sc, bool down, bool repeat = false, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void typed(const char* s) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window_);
    std::strncpy(e.text.text, s, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  void motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.x = lastX_ = x;
    e.motion.y = lastY_ = y;
    SDL_PushEvent(&e);
  }
  void button(Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = b;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = lastX_;  // as SDL reports it: where the pointer is
    e.button.y = lastY_;
    SDL_PushEvent(&e);
  }
  SDL_Window* window_ = nullptr;
  int lastX_ = 0, lastY_ = 0;
};

TEST_F(gl_render_window, KeysUseTheEngineScanCodesAndCountPressesNotRepeats) {
  struct Case {
    SDL_Scancode sc;
    int code;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_1, 2},      {SDL_SCANCODE_0, 11},     {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_P, 25},     {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_A, 30},     {SDL_SCANCODE_V, 47},
      {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_F1, 59},     {SDL_SCANCODE_F12, 88},   {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_UP, 200},   {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205},
      {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_DELETE, 211},
  };
  for (const Case& c : cases) {
    key(c.sc, true);
    key(c.sc, true, true);  // auto-repeat
    key(c.sc, true, true);
    EXPECT_EQ(engKeyDown(c.code), 1) << c.code;
    EXPECT_EQ(engKeyHit(c.code), 1) << c.code << ": one press, repeats not counted";
    key(c.sc, false);
    EXPECT_EQ(engKeyDown(c.code), 0) << c.code;
    EXPECT_EQ(engKeyHit(c.code), 0) << c.code;
  }
  key(SDL_SCANCODE_SPACE, true);
  key(SDL_SCANCODE_SPACE, false);
  key(SDL_SCANCODE_SPACE, true);
  key(SDL_SCANCODE_SPACE, false);
  EXPECT_EQ(engKeyHit(57), 2) << "two taps between queries";
}

TEST_F(gl_render_window, AltEnterIsTheWindowsNotTheGames) {
  key(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
  key(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
  EXPECT_EQ(engKeyHit(28), 0);
  engFlip(0);
  key(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);  // and back
  key(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
  EXPECT_EQ(engKeyHit(28), 0);
}

TEST_F(gl_render_window, TypedTextReachesTheInputLineWithBackspaceAndEnter) {
  typed("ab");
  typed("\xc3\xa9");  // é
  key(SDL_SCANCODE_BACKSPACE, true);
  key(SDL_SCANCODE_BACKSPACE, false);
  typed("c");
  key(SDL_SCANCODE_RETURN, true);
  key(SDL_SCANCODE_RETURN, false);
  EXPECT_STREQ(engInput("Name: "), "abc");
  typed("x");
  key(SDL_SCANCODE_KP_ENTER, true);
  key(SDL_SCANCODE_KP_ENTER, false);
  EXPECT_STREQ(engInput(""), "x") << "the keypad's Enter ends a line too";
}

TEST_F(gl_render_window, MouseIsInCanvasPixelsWhateverTheWindowSize) {
  motion(200, 150);
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_LEFT, false);
  button(SDL_BUTTON_RIGHT, true);
  EXPECT_EQ(engMouseX(), 200);
  EXPECT_EQ(engMouseY(), 150);
  EXPECT_EQ(engMouseHit(1), 1);
  EXPECT_EQ(engMouseHit(2), 1) << "right is button 2";
  EXPECT_EQ(engMouseHit(3), 0);

  // Twice as wide: the canvas is centred with bars left and right, at the same scale.
  SDL_SetWindowSize(window_, 1600, 600);
  for (int i = 0; i < 50; ++i) {
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w == 1600) break;
    SDL_Delay(10);
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != 1600 || h != 600) GTEST_SKIP() << "this display did not resize the window";
  motion(800, 300);
  EXPECT_EQ(engMouseX(), 400);
  EXPECT_EQ(engMouseY(), 300);
  motion(10, 599);  // over the bar: held to the canvas edge
  EXPECT_EQ(engMouseX(), 0);
  EXPECT_EQ(engMouseY(), 599);
  // Half the height: half the scale.
  SDL_SetWindowSize(window_, 400, 300);
  for (int i = 0; i < 50; ++i) {
    SDL_PumpEvents();
    SDL_GetWindowSize(window_, &w, &h);
    if (w == 400) break;
    SDL_Delay(10);
  }
  motion(100, 75);
  EXPECT_EQ(engMouseX(), 200);
  EXPECT_EQ(engMouseY(), 150);
  // The canvas itself is still 800 x 600.
  int cw = 0, ch = 0;
  t::readCanvas(&cw, &ch);
  EXPECT_EQ(cw, 800);
  EXPECT_EQ(ch, 600);
}

// A loop that only reads keys (the pause screen) must not leave a resized window blank.
TEST_F(gl_render_window, ResizedWindowShowsTheCanvasWithoutAFlip) {
  engColor(255, 0, 0);
  engRect(0, 0, 800, 600, 1);
  engFlip(0);
  SDL_SetWindowSize(window_, 1600, 600);
  int w = 0, h = 0;
  for (int i = 0; i < 50 && w != 1600; ++i) {
    SDL_Delay(10);
    engKeyHit(1);  // pumps the window's events, as a waiting loop does
    SDL_GetWindowSize(window_, &w, &h);
  }
  if (w != 1600 || h != 600) GTEST_SKIP() << "this display did not resize the window";
  for (int i = 0; i < 5; ++i) {
    SDL_Delay(10);
    engKeyHit(1);
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // The software rasteriser swaps by copying, so the back buffer holds what was last shown; the
  // front buffer cannot be read back reliably through it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  std::uint8_t centre[4] = {}, bar[4] = {};
  glReadPixels(dw / 2, dh / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
  glReadPixels(dw / 16, dh / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bar);
  EXPECT_EQ(centre[0], 255) << "the canvas, scaled into the middle";
  EXPECT_EQ(bar[0], 0) << "a black bar at the side";
}

TEST_F(gl_render_window, ClosingTheWindowEndsTheProgramWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child opens its own display
  EXPECT_EXIT(
      {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        engKeyHit(1);
        std::_Exit(3);  // not reached when the close is honoured
      },
      ::testing::ExitedWithCode(0), "");
}

// Only the lower bound is checked: a flip that waits never returns early, so menus cannot race.
TEST_F(gl_render_window, WaitingFlipsKeepToTheRefreshRateUnlessUnpaced) {
  t::setUnpacedFlips(false);  // a setting that outlives reset(): other tests turn it on
  engFlip(1);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 12; ++i) engFlip(1);
  const double paced = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  SDL_DisplayMode dm{};
  int rate = SDL_GetCurrentDisplayMode(0, &dm) == 0 && dm.refresh_rate > 0 ? dm.refresh_rate : 60;
  EXPECT_GE(paced, 12.0 / rate * 0.9) << "12 flips at " << rate << " Hz";

  t::setUnpacedFlips(true);
  engFlip(1);
  const auto t1 = std::chrono::steady_clock::now();
  engFlip(1);
  engFlip(1);
  const double fast = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  EXPECT_LT(fast, paced) << "unpaced flips do not wait";
  t::setUnpacedFlips(false);
}

}  // namespace
