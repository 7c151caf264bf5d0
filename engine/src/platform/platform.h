// SPDX-License-Identifier: Zlib
// The platform interface: the window, its events, the clock, the pads, presenting a finished frame
// and its pacing, message boxes. Two implementations: the SDL window (sdl_platform.cpp) and the
// headless one (headless.cpp: no window, a virtual clock). Drawing is the renderer's
// (render/renderer.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine3d {

struct Input;  // input/input.h: what a pump fills

// What the program asked of its window, before or after opening it; kept across engBegin and engEnd
// (the program says it before the engine starts). The platform keeps `fullscreen` true to the window.
// The platform module's own state (platform/platform.cpp).
struct WindowSetup {
  std::string title = "engine3d";  // of the window and of message boxes
  std::string icon;
  bool fullscreen = false;
  void (*onFullscreen)(int) = nullptr;
};
WindowSetup& windowSetup();

class Platform {
 public:
  virtual ~Platform() = default;
  virtual bool headless() const = 0;
  // Opens the window, titled `title`, and its context for a canvas of width x height (both at
  // least 1). Returns "" when open, else the reason it is not, in a few words for a message.
  virtual std::string open(int width, int height, int mode, const std::string& title) = 0;
  virtual void close() = 0;
  // Takes in pending window events into `in` (keys, mouse, text, and in.closed when the window was
  // closed or destroyed). Never ends the program itself.
  virtual void pump(Input& in) = 0;
  virtual double seconds() = 0;           // monotonic clock
  virtual void sleepUntil(double t) = 0;  // blocks (virtual clock: advances)
  // An idle loop's pass, about `seconds` long and with no need of precision: the thread sleeps
  // (in the browser, the page gets its turn).
  virtual void rest(double seconds);
  virtual void message(const std::string& text) = 0;  // message box when a window is open
  // Puts the frame the renderer finished on screen (`swap` false: nothing new, only the pace is
  // kept), then waits for the next refresh slot when `vwait` asks it to.
  virtual void present(bool vwait, bool swap) = 0;
  // Where on seconds() the last present's picture went on screen.
  virtual double shownAt() { return seconds(); }
  // Where on seconds() the next waiting present is expected to put a frame begun now on screen,
  // and the earliest it could (a frame drawn in no time).
  virtual double nextShown() { return seconds(); }
  virtual double earliestShown() { return nextShown(); }
  // Switches the open window (WindowSetup says how a new one opens); without a window it only records.
  virtual void setFullscreen(bool on) { windowSetup().fullscreen = on; }
  // The key's name in the keyboard layout of the window, "" where the platform has no layout (the
  // fixed names then hold); and the code a name in that layout stands for, 0 for none.
  virtual std::string keyName(int /*code*/) { return ""; }
  virtual int keyFromName(const std::string& /*name*/) { return 0; }
};

std::unique_ptr<Platform> makeSdlPlatform();       // platform/sdl_platform.cpp
std::unique_ptr<Platform> makeHeadlessPlatform();  // platform/headless.cpp

// What the platforms ask of the engine (defined by the core).
bool headlessPadsWanted();  // testing::useHeadlessPads
// testing::useVirtualDisplay: a headless display of refresh `period` (0: none) whose frames take
// drawTime(frame number) seconds of the virtual clock to draw.
struct VirtualDisplay {
  double period = 0;
  std::function<double(long)> drawTime;
};
const VirtualDisplay& virtualDisplay();
long frameNumber();  // of the frame being drawn now (testing::Frame::number)
// The engine's clock (seconds since engBegin), and a sleep on it that runs scheduled calls on the way:
// the virtual display's flips take their time through these.
void sleepUntilClock(double seconds);
double clockNow();
bool unpacedFlips();  // testing::setUnpacedFlips: flip without vsync or pacing (benchmarks)

}  // namespace engine3d
