// SPDX-License-Identifier: Zlib
// The core's own state and what its files share: the Engine (the platform and the renderer, the
// clock, the timers, the frame record, the testing hooks' state), the calls that take in window
// events, the clock's scheduled calls. Only the core's files include this: the modules below keep
// their own state, and the platforms and renderers never see this.
#pragma once

#include "engine3d.h"
#include "engine3d_testing.h"
#include "handles/handles.h"
#include "platform/platform.h"
#include "render/renderer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine3d {

struct TimerRec {
  double t0 = 0, period = 0;
  long lastTick = 0;  // the tick index returned last
  double heldAt = -1;  // engHoldTimer: the clock when the schedule stopped; -1 while it runs
};

struct Scheduled {
  double at;
  long seq;
  std::function<void()> fn;
};

struct Engine {
  std::unique_ptr<Platform> platform;  // both null before engGraphics3D
  std::unique_ptr<Renderer> renderer;
  bool begun = false;
  int canvasW = 0, canvasH = 0;    // as opened by engGraphics3D; 0 before
  float renderScale = 0;           // engRenderScale: 0 automatic; kept across engEnd
  int inputCalls = 0;              // public calls taking in window events now running (nested)
  EngCloseFn closeHandler = nullptr;  // engOnClose
  void* closeUser = nullptr;
  bool closeTold = false;  // the handler was called for this run's close

  // clock: now() = backend seconds - clockBase
  double clockBase = 0;

  Slots<TimerRec> timers;
  testing::Frame frame{1, false, {}, {}, {}, {}, {}, {}};

  // testing hooks
  bool wantHeadless = false;
  bool headlessPads = false;  // testing::useHeadlessPads: SDL's controllers without a window
  VirtualDisplay virtualDisplay;  // testing::useVirtualDisplay
  bool unpaced = false;
  std::function<void(const testing::Frame&)> flipHook;
  std::function<void(long, double)> shownHook;
  std::function<void(const std::string&)> errorHook;
  std::vector<Scheduled> schedule;  // kept sorted by (at, seq)
  long scheduleSeq = 0;
  bool runningSchedule = false;
};

// Brackets a public call that takes in window events. When the window has been closed, the
// outermost such call tells the program as its last step (finish), after its own work is done:
// engOnClose's handler, once (engine3d.h).
class InputCall {
 public:
  InputCall();
  ~InputCall();
  InputCall(const InputCall&) = delete;
  InputCall& operator=(const InputCall&) = delete;
  void finish() const;
};
void pumpInput();  // the platform's events and the scripted ones due, into the input state
void runDueScheduled();
void idleSleep();  // a pass of a polling loop that found nothing new

Engine& engine();
Platform* platform();  // null before engGraphics3D
Renderer* renderer();  // null before engGraphics3D

}  // namespace engine3d
