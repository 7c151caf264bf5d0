// The SDL side of the real backend: window, GL context, events, clock and flip pacing.
#pragma once

#include "core/internal.h"

struct SDL_Window;

namespace engine3d {

class SdlPlatform {
 public:
  ~SdlPlatform();
  // Opens a w x h window (mode 2 or windowSetup().fullscreen: desktop full screen; with its icon)
  // with an OpenGL 3.3 core context.
  bool open(int w, int h, int mode, int canvasW, int canvasH);
  void close();
  bool isOpen() const { return window_ != nullptr; }

  // Drains SDL's queue into `in`. Closing the window ends the program (status 0).
  void pump(Input& in);
  double seconds();
  void sleepUntil(double t);
  void message(const std::string& text);

  // The canvas's place in the window's drawable, in pixels (letterboxed).
  void canvasViewport(int& x, int& y, int& w, int& h) const;
  // Presents the back buffer, then waits for the next refresh slot when asked to.
  void present(bool vwait);
  // Presents without touching the flip pacing (a redraw between frames).
  void swapOnly();

  // Desktop full screen on or off; false when the window could not switch.
  bool setFullscreen(bool on);

  SDL_Window* window() const { return window_; }
  // Called by pump just before the program exits on window close, to release GL objects.
  void setOnQuit(void (*fn)(void*), void* ctx) { onQuit_ = fn; onQuitCtx_ = ctx; }
  // Called when the window was uncovered or resized, to show the canvas again at once (a loop that
  // does not flip, such as the pause screen, would otherwise leave the window blank).
  void setOnExpose(void (*fn)(void*), void* ctx) { onExpose_ = fn; onExposeCtx_ = ctx; }

 private:
  void toggleFullscreen();
  void mapMouse(int wx, int wy, int& cx, int& cy) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdlStarted_ = false;
  int canvasW_ = 800, canvasH_ = 600;
  int swapInterval_ = -1;
  double refreshPeriod_ = 1.0 / 60;
  double lastFlip_ = -1;
  unsigned long long counterBase_ = 0;
  double counterPeriod_ = 0;
  void (*onQuit_)(void*) = nullptr;
  void* onQuitCtx_ = nullptr;
  void (*onExpose_)(void*) = nullptr;
  void* onExposeCtx_ = nullptr;
};

// PC set 1 scan code (extended keys + 128) of an SDL scancode; 0 when the key has none.
int scanCodeOf(int sdlScancode);

}  // namespace engine3d
