// What the core offers the modules: the engine's one state object (the scene, the input, the
// handles, the platform and the renderer, the testing hooks' state), engine life's helpers, the
// clock's scheduled calls. The platforms and renderers never see this.
#pragma once

#include "assets/assets.h"
#include "engine3d.h"
#include "engine3d_testing.h"
#include "input/input.h"
#include "platform/platform.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine3d {

// A slot table for non-entity handles (images, fonts, textures, timers): same handle layout as
// entities, gen << 20 | (index + 1), so a freed handle is never mistaken for its successor.
template <class T>
class Slots {
 public:
  std::uint32_t add(T value) {
    std::uint32_t i;
    if (!free_.empty()) {
      i = free_.back();
      free_.pop_back();
    } else {
      if (items_.size() >= 0xFFFFF) return 0;  // handle space exhausted: a failed load
      i = static_cast<std::uint32_t>(items_.size());
      items_.push_back({});
    }
    items_[i].live = true;
    items_[i].value = std::move(value);
    return (std::uint32_t(items_[i].gen) << 20) | (i + 1);
  }
  T* get(std::uint32_t h) {
    std::uint32_t i = (h & 0xFFFFF);
    if (i == 0 || i > items_.size()) return nullptr;
    Item& it = items_[i - 1];
    if (!it.live || it.gen != (h >> 20)) return nullptr;
    return &it.value;
  }
  bool remove(std::uint32_t h) {
    if (!get(h)) return false;
    std::uint32_t i = (h & 0xFFFFF) - 1;
    items_[i].live = false;
    items_[i].value = T{};
    items_[i].gen = items_[i].gen >= 4095 ? 1 : items_[i].gen + 1;
    free_.push_back(i);
    return true;
  }
  void clear() {
    for (std::uint32_t i = 0; i < items_.size(); ++i)
      if (items_[i].live) remove((std::uint32_t(items_[i].gen) << 20) | (i + 1));
  }
  template <class F>
  void forEach(F&& f) {
    for (auto& it : items_)
      if (it.live) f(it.value);
  }

 private:
  struct Item {
    std::uint16_t gen = 1;
    bool live = false;
    T value{};
  };
  std::vector<Item> items_;
  std::vector<std::uint32_t> free_;
};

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

// Query slots for the idle rule: keyhit 0..255, keydown 256..511, mouse hits, mouse x / y.
constexpr int kQueryKeyHit = 0, kQueryKeyDown = 256, kQueryMouseHit = 512, kQueryMouseX = 516,
              kQueryMouseY = 517, kQuerySlots = 518;

struct Engine {
  Scene scene;
  Input input;
  std::unique_ptr<Platform> platform;  // both null before engGraphics3D
  std::unique_ptr<Renderer> renderer;
  bool begun = false;
  int canvasW = 0, canvasH = 0;    // as opened by engGraphics3D; 0 before
  int inputCalls = 0;              // public calls taking in window events now running (nested)

  // clock: now() = backend seconds - clockBase
  double clockBase = 0;

  // 2D state
  Rgb color;
  std::shared_ptr<FontRec> font;  // current font; null until first needed
  Slots<std::shared_ptr<FontRec>> fonts;
  Slots<ImageInst> images;
  Slots<std::shared_ptr<TextureRec>> textures;
  Slots<TimerRec> timers;
  testing::Frame frame{1, false, {}, {}, {}, {}, {}, {}};
  std::string inputLine;
  int cursorX = 0, cursorY = 0;  // where engInput draws its line (engLocate)
  int inputLimit = 255;          // engInputLimit: the longest line engInput takes, in characters
  int inputBytes = 255;          // engInputBytes: the most bytes that line may hold
  void (*inputBackdrop)(void*) = nullptr;  // engInputBackdrop: draws the screen under the line
  void* inputBackdropUser = nullptr;
  bool textShadow = false;       // engTextShadow: a dark ring around each text
  // Scripted text waits here for engInput; what the window types outside engInput (letters
  // pressed during play) is dropped so that it neither piles up nor prefixes the next line.
  std::string scriptedText;
  bool inInput = false;

  // per-entity side data: the file a mesh entity was loaded from (index = node index)
  std::vector<std::string> meshFiles;

  // idle rule: the epoch advances at every flip, timer wait and pump that brought something new
  std::uint64_t epoch = 1;
  std::uint64_t lastQuery[kQuerySlots] = {};
  int idleRepeats = 0;  // repeated queries that found nothing new since the last activity
  double lastIdlePump = 0;  // when an idling loop last asked the window for events

  // testing hooks
  bool wantHeadless = false;
  bool headlessPads = false;  // testing::useHeadlessPads: SDL's controllers without a window
  VirtualDisplay virtualDisplay;  // testing::useVirtualDisplay
  bool unpaced = false;
  std::function<void(const testing::Frame&)> flipHook;
  std::function<void(long, double)> shownHook;
  std::function<void(const std::string&)> errorHook;
  std::deque<TestEvent> events;
  std::vector<Scheduled> schedule;  // kept sorted by (at, seq)
  long scheduleSeq = 0;
  bool runningSchedule = false;
};

// A flip, a timer wait or new input: whatever polls after it is not idle (yet).
inline void markActivity(Engine& e) {
  e.epoch++;
  e.idleRepeats = 0;
}

// core
// Brackets a public call that takes in window events. When the window has been closed, the
// outermost such call ends the program as its last step (finish), after its own work is done;
// engine3d.h says what runs then.
class InputCall {
 public:
  InputCall();
  ~InputCall();
  InputCall(const InputCall&) = delete;
  InputCall& operator=(const InputCall&) = delete;
  void finish() const;
};
[[noreturn]] void endClosedProgram();
void runDueScheduled();
void idleSleep();

Engine& engine();  // defined by the core
Platform* platform();  // null before engGraphics3D
Renderer* renderer();  // null before engGraphics3D

}  // namespace engine3d
