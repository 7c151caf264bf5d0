// SPDX-License-Identifier: Zlib
// The browser platform: SDL's window in a page (its canvas, events, pads and Web Audio), with what a
// page does differently. The page has one thread, which must keep coming back to the browser: every
// wait here yields to it (ASYNCIFY unwinds the program's stack and rewinds it when the wait is
// over), a flip until the next animation frame, a timer wait or an idle pass until its time. The
// clock stops while the tab is hidden, so a game comes back where it was, with no burst of steps.
// The page's half is platform/browser_page.js.
#ifdef __EMSCRIPTEN__

#include "input/input.h"
#include "platform/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

extern "C" {
double engine_page_now();
double engine_page_next_frame();
void engine_page_sleep(double ms);
int engine_page_fullscreen(int on);
int engine_page_fullscreen_state();
void engine_page_message(const char* text);
}

namespace engine3d {

namespace {

class BrowserPlatform final : public SdlPlatform {
 public:
  double seconds() override { return engine_page_now() / 1000.0; }

  void sleepUntil(double t) override {
    for (;;) {
      const double left = t - seconds();
      if (left <= 0) return;
      engine_page_sleep(left * 1000.0);
    }
  }

  void rest(double s) override { engine_page_sleep(s * 1000.0); }

  void message(const std::string& text) override { engine_page_message(text.c_str()); }

  // What was drawn goes on screen when the page gets its turn: at the next animation frame, which
  // is also the pace (the browser's refresh, whatever vwait says; a hidden tab has none).
  void present(bool, bool) override {
    if (!drawable()) return;
    const double before = lastFrame_;
    lastFrame_ = engine_page_next_frame() / 1000.0;
    if (before > 0) {
      const double gap = lastFrame_ - before;
      // A frame's gap as the refresh when it looks like one (not a slow frame, not a hidden tab).
      if (gap > 1.0 / 250 && gap < 1.0 / 20) period_ += (gap - period_) * 0.1;
    }
    setShownAt(lastFrame_);
    startPads();
  }

  // A frame begun now is drawn in this turn and shown at the next animation frame after it.
  double nextShown() override {
    const double now = seconds();
    double t = lastFrame_ + period_;
    if (lastFrame_ <= 0 || t < now) t = now + period_ - std::fmod(now - lastFrame_, period_);
    return t;
  }
  double earliestShown() override { return nextShown(); }

  // Full screen is the page's: the element it chose, and only on the player's input (asked for
  // before any, it is done at the next key press or click). The page's own button and its Esc
  // switch it too; pump() tells the program what it became.
  bool switchFullscreen(bool on) override {
    if (!engine_page_fullscreen(on ? 1 : 0)) return false;
    windowSetup().fullscreen = on;
    return true;
  }

  void pump(Input& in) override {
    SdlPlatform::pump(in);
    readSticks(in);
    const int state = engine_page_fullscreen_state();
    WindowSetup& setup = windowSetup();
    if (state >= 0 && (state == 1) != setup.fullscreen) {
      setup.fullscreen = state == 1;
      if (setup.onFullscreen) setup.onFullscreen(state);
    }
  }

 private:
  // SDL takes a joystick's first report of an axis for its resting place and sends no motion for
  // it; the desktop's drivers report every axis as the device opens, the browser's does not, so a
  // stick's first push (and its letting go) would never arrive as an event. SDL still keeps what
  // each axis reads: the sticks and triggers are taken from that after every pass of events (the
  // same reading again changes nothing).
  static void readSticks(Input& in) {
    for (std::size_t i = 0; i < in.pads.size(); ++i) {
      const int id = in.pads[i].id;
      SDL_GameController* gc = SDL_GameControllerFromInstanceID(id);
      if (!gc) continue;
      for (int axis = 0; axis < kPadAxes; ++axis)
        padAxis(in, id, axis, SDL_GameControllerGetAxis(gc, static_cast<SDL_GameControllerAxis>(axis)));
    }
  }

  double lastFrame_ = 0;
  double period_ = 1.0 / 60;
};

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform() { return std::make_unique<BrowserPlatform>(); }

}  // namespace engine3d

#endif  // __EMSCRIPTEN__
