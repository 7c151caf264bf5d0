// SPDX-License-Identifier: Zlib
// The SDL platform: window, GL context, events, clock, pads and flip pacing. The OpenGL renderer
// draws into its window through the calls below the Platform ones.
#pragma once

#include "platform/platform.h"
#include "platform/pacing.h"
#include "platform/sdl_pads.h"

#include <algorithm>
#include <string>

struct SDL_Window;

namespace engine3d {

// In the browser build the page's own pieces (its clock, its frames, its full screen) come from
// BrowserPlatform (platform/browser_platform.cpp), which stands on this one.
class SdlPlatform : public Platform {
 public:
  // What a window icon may be: a 1024 x 1024 picture of 32 bits and its header, at most.
  static constexpr int kMaxIconSide = 1024;
  static constexpr long long kMaxIconBytes = 8ll << 20;

  ~SdlPlatform() override;
  bool headless() const override { return false; }
  // Opens a window for a canvas of canvasW x canvasH (mode 2: not resizable; mode 3 or
  // windowSetup().fullscreen: desktop full screen; with its icon), titled `title`, with an OpenGL
  // 3.3 core context. Returns "" when open, else why not.
  std::string open(int canvasW, int canvasH, int mode, const std::string& title) override;
  void close() override;
  bool isOpen() const { return window_ != nullptr; }
  // What the driver takes (known once the context exists): the canvas as really made, and the
  // largest drawable, within which the window is kept (as within the displays).
  void setCanvas(int w, int h) {
    canvasW_ = std::max(1, w);
    canvasH_ = std::max(1, h);
  }
  void setDriverLimit(int maxW, int maxH);

  // Drains SDL's queue into `in` (game controllers' events too); a close, or the window destroyed,
  // sets in.closed.
  void pump(Input& in) override;
  double seconds() override;
  void sleepUntil(double t) override;
  void message(const std::string& text) override;

  // The canvas's place in the window's drawable, in pixels (letterboxed).
  void canvasViewport(int& x, int& y, int& w, int& h) const;
  void drawableSize(int& w, int& h) const;
  // Whether the window can be drawn into (open, and not destroyed under us).
  bool drawable() const;
  // Presents the back buffer, then waits for the next refresh slot when asked to. With nothing
  // new to show (swap false) it only keeps the pace.
  void present(bool vwait, bool swap) override;
  // Presents without touching the flip pacing (a redraw between frames).
  void swapOnly();
  // Where on seconds() the last present put its picture on screen.
  double shownAt() override { return shown_; }
  // Where on seconds() a waiting present would put a frame begun now, drawn as fast as the last ones.
  // Unpaced flips (benchmarks) are shown as soon as they are drawn.
  double nextShown() override { return unpacedFlips() ? seconds() : nextPacedShown(); }
  double earliestShown() override { return unpacedFlips() ? seconds() : pacer_.peek(seconds()); }  // drawn in no time
  // Whether present(vwait) waits for the refresh slot before its swap (a driver that does not wait).
  bool waitsBeforeSwap(bool vwait) const { return vwait && !unpacedFlips() && !pacer_.holdsSwap(); }
  // The display's refresh period, and how long the last present's swap took where the driver does
  // not wait in it for the refresh (its copy of the picture to the screen); 0 where it does.
  double refreshPeriod() const { return pacer_.period(); }
  double swapSeconds() const { return pacer_.holdsSwap() ? 0 : swapSeconds_; }

  // Desktop full screen on or off (switchFullscreen: false when the window could not switch).
  void setFullscreen(bool on) override { switchFullscreen(on); }
  std::string keyName(int code) override;  // in the window system's keyboard layout
  int keyFromName(const std::string& name) override;
  virtual bool switchFullscreen(bool on);
  bool fullscreen() const;

  SDL_Window* window() const { return window_; }
  // Whether the window is a page's canvas (the browser build).
#ifdef __EMSCRIPTEN__
  static constexpr bool onPage() { return true; }
#else
  static constexpr bool onPage() { return false; }
#endif
  // Called when the window was uncovered or resized, to show the canvas again at once (a loop that
  // does not flip, such as the pause screen, would otherwise leave the window blank).
  void setOnExpose(void (*fn)(void*), void* ctx) { onExpose_ = fn; onExposeCtx_ = ctx; }

 private:
  double nextPacedShown();
  void setIcon(const std::string& file);
  void toggleFullscreen();
  void keepWithinLimits();
  void mapMouse(int wx, int wy, int& cx, int& cy) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  SdlPads pads_;
  bool padsTried_ = false;
  std::string title_;
  int canvasW_ = 1, canvasH_ = 1;
  int limitW_ = 0, limitH_ = 0;  // 0: none known
  // Fullscreen done by ourselves where no window manager would act on SDL's request.
  bool coverFull_ = false;
  int savedX_ = 0, savedY_ = 0, savedW_ = 0, savedH_ = 0;
  int swapInterval_ = -1;
  FlipPacer pacer_;
  double shown_ = 0, swapSeconds_ = 0;
  // How long the last frames took to draw (from nextShown to present), and the moment nextShown
  // promised the frame being drawn for when it expected it late (-1: none).
  static constexpr int kDrawnKept = 4;
  double drew_[kDrawnKept] = {};
  int drewAt_ = 0;
  double askedAt_ = -1, promised_ = -1;
  unsigned long long counterBase_ = 0;
  double counterPeriod_ = 0;
  void (*onExpose_)(void*) = nullptr;
  void* onExposeCtx_ = nullptr;

 protected:
  // For the platform standing on this one: the pacer's refresh, the window, the time shown.
  FlipPacer& pacer() { return pacer_; }
  void setShownAt(double t) { shown_ = t; }
  void startPads() {
    if (!padsTried_) {
      padsTried_ = true;
      pads_.start();
    }
  }
};

// PC set 1 scan code (extended keys + 128) of an SDL scancode; 0 when the key has none.
int scanCodeOf(int sdlScancode);
// Key names in the keyboard layout SDL reads from the window system ("" / 0 before SDL's video starts).
std::string layoutKeyName(int code);
int layoutKeyFromName(const std::string& name);

}  // namespace engine3d
