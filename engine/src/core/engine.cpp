// SPDX-License-Identifier: Zlib
// Engine life, the choice of platform and renderer, the frame, timers, the clock with its scheduled calls, run-time
// errors and the testing hooks that are not about input or 2D.
#include "audio/audio.h"
#include "canvas/canvas.h"
#include "core/engine.h"
#include "input/input.h"
#include "report/report.h"
#include "scene/scene.h"
#include "startup/startup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine3d {

namespace {
// Never destroyed: the window is closed by engEnd, and a process that exits without it (a window
// closed, or the display server gone, which makes the X library call exit) must not talk to the
// display again from a static destructor; that hangs when the server has gone away.
Engine& g_engine = *new Engine;

bool headlessWanted() {
  if (g_engine.wantHeadless) return true;
  const char* env = std::getenv("ENGINE3D_BACKEND");
  return env && std::strcmp(env, "headless") == 0;
}

double platformSeconds() { return g_engine.platform ? g_engine.platform->seconds() : 0.0; }

// An entity's own mesh freed: the renderer's copy of it goes too.
void releaseRenderedMesh(const MeshData& mesh) {
  if (g_engine.renderer) g_engine.renderer->releaseMesh(mesh);
}

// The renderer's GL objects go before the window that holds their context.
void closeDisplay(Engine& E) {
  if (E.renderer) E.renderer->close();
  if (E.platform) E.platform->close();
}
}  // namespace

Engine& engine() { return g_engine; }
Platform* platform() { return g_engine.platform.get(); }
Renderer* renderer() { return g_engine.renderer.get(); }
bool headlessPadsWanted() { return g_engine.headlessPads; }
const VirtualDisplay& virtualDisplay() { return g_engine.virtualDisplay; }
long frameNumber() { return g_engine.frame.number; }
bool unpacedFlips() { return g_engine.unpaced; }

double clockNow() { return g_engine.platform ? platformSeconds() - g_engine.clockBase : 0.0; }

void runDueScheduled() {
  Engine& E = g_engine;
  if (E.schedule.empty() || E.runningSchedule) return;
  E.runningSchedule = true;
  struct Guard {
    ~Guard() { g_engine.runningSchedule = false; }
  } guard;
  const double t = clockNow();
  while (!E.schedule.empty() && E.schedule.front().at <= t) {
    auto fn = std::move(E.schedule.front().fn);
    E.schedule.erase(E.schedule.begin());
    if (fn) fn();  // may schedule more, queue input or call the engine
  }
}

void sleepUntilClock(double target) {
  Engine& E = g_engine;
  if (!E.platform) return;
  // Stop at each scheduled time on the way so that scripted events land in order.
  while (!E.schedule.empty() && E.schedule.front().at < target && !E.runningSchedule) {
    const double at = E.schedule.front().at;
    if (at > clockNow()) E.platform->sleepUntil(at + E.clockBase);
    if (clockNow() < at) break;  // a clock that did not move: never wait forever on it
    runDueScheduled();
  }
  if (target > clockNow()) E.platform->sleepUntil(target + E.clockBase);
  runDueScheduled();
}

// Repeated fruitless queries after which a real window's idle loop sleeps longer per pass
// (about half a second of polling).
constexpr int kLongIdleRepeats = 1000;

void idleSleep() {
  Engine& E = g_engine;
  if (E.platform && !E.platform->headless()) {
    // A real pause: a platform's sleepUntil may yield-spin its last moments for precision,
    // which is what an idle loop must not do.
    // Waking a thousand times a second costs a few percent of a core by itself, so a loop that has
    // idled for a while (the pause screen) backs off to 4 ms: still far below what a key press needs.
    const bool longIdle = inputState().idle.repeats > kLongIdleRepeats;
    E.platform->rest(longIdle ? 0.004 : 0.001);
    runDueScheduled();
    return;
  }
  sleepUntilClock(clockNow() + 0.001);
}

InputCall::InputCall() { ++g_engine.inputCalls; }
InputCall::~InputCall() { --g_engine.inputCalls; }

void InputCall::finish() const {
  Engine& E = g_engine;
  if (!inputState().input.closed || E.inputCalls != 1 || E.closeTold) return;
  E.closeTold = true;
  if (E.closeHandler) E.closeHandler(E.closeUser);  // may end the program, or return
}

}  // namespace engine3d

using namespace engine3d;

// ---- engine life -------------------------------------------------------------------------------

void engBegin() {
  Engine& E = g_engine;
  // A run that never reached engEnd (a test that threw) must not leak into this one.
  if (E.begun || E.platform) engEnd();
  E.begun = true;
  E.closeTold = false;
  canvas().color = Rgb{};
  E.frame = testing::Frame{1, false, {}, {}, {}, {}, {}, {}, 0};
  TypedLine& typing = inputState().typing;
  typing.cursorX = typing.cursorY = 0;
  typing.limit = 255;
  typing.bytes = static_cast<int>(TypedLine::kMaxBytes);
  typing.backdrop = nullptr;
  typing.backdropUser = nullptr;
  canvas().textShadow = false;
  inputState().idle.activity();
}

void engEnd() {
  Engine& E = g_engine;
  shutdownAudio();
  Scene& S = scene();
  S.clear();  // releases entity-owned meshes while the backend still exists
  S.ambR = S.ambG = S.ambB = 127;
  CanvasState& C = canvas();
  C.images.clear();
  C.fonts.clear();
  C.font.reset();
  E.timers.clear();
  clearTextureHandles();
  clearAssetCaches();
  closeDisplay(E);
  E.renderer.reset();
  E.platform.reset();
  displayClosed();
  E.clockBase = 0;
  E.canvasW = E.canvasH = 0;
  inputState().typing.line.clear();
  E.frame = testing::Frame{1, false, {}, {}, {}, {}, {}, {}, 0};
  resetInputState();
  E.closeTold = false;
  E.begun = false;
}

namespace {
// Opens the display; on failure says why (0, the engine as it was before).
int openGraphics(int width, int height, int mode) {
  Engine& E = g_engine;
  if (E.platform) return 1;
  const std::string what =
      "engine3d: cannot open the " + std::to_string(width) + " x " + std::to_string(height) + " display: ";
  if (width < 1 || height < 1) {
    report(what + "width and height must be at least 1");
    return 0;
  }
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Renderer> renderer;
  if (!headlessWanted()) {
    platform = makeSdlPlatform();
    if (platform) renderer = makeGLRenderer(*platform);
    if (!renderer) reportf("engine3d: no graphics backend is available; running headless");
  }
  if (!renderer) {
    platform = makeHeadlessPlatform();
    renderer = makeNullRenderer();
  }
  // The window takes a while to come up (the video system and the GL driver load): the font
  // system starts meanwhile (startup/), and is done by the time the window is.
  FontWarmUp fonts(!platform->headless());
  std::string why = platform->open(width, height, mode, windowSetup().title);
  if (why.empty()) {
    why = renderer->open(width, height);
    if (!why.empty()) platform->close();
  }
  fonts.join();
  if (!why.empty()) {
    renderer.reset();
    platform.reset();
    report(what + why);
    return 0;
  }
  E.platform = std::move(platform);
  E.renderer = std::move(renderer);
  E.renderer->setRenderScale(E.renderScale);
  scene().meshReleased = releaseRenderedMesh;
  E.renderer->canvasSize(E.canvasW, E.canvasH);
  E.clockBase = E.platform->seconds();
  // What waits for the first frame (the sound device) and for the upload (pictures): startup/.
  displayOpened(E.renderer->packsWaitingPixels(), !E.platform->headless());
  return 1;
}
}  // namespace

void engAppTitle(const char* title) { windowSetup().title = title ? title : ""; }

int engGraphics3D(int width, int height, [[maybe_unused]] int depth, int mode) { return openGraphics(width, height, mode); }
int engGraphics(int width, int height, [[maybe_unused]] int depth, int mode) { return openGraphics(width, height, mode); }

void engAppIcon(const char* bmpFile) { windowSetup().icon = bmpFile ? bmpFile : ""; }

void engSetFullscreen(int on) {
  if (g_engine.platform) g_engine.platform->setFullscreen(on != 0);  // the window's platform records it when it worked
  else windowSetup().fullscreen = on != 0;
}

int engFullscreen() { return windowSetup().fullscreen ? 1 : 0; }

float engRenderScale(float scale) {
  Engine& E = g_engine;
  if (std::isnan(scale)) {
    report("engine3d: a render scale is a number (0 automatic, or 0.25 to 1), not NaN; the scale is unchanged");
  } else if (scale == 0) {
    E.renderScale = 0;
  } else if (scale > 0) {
    E.renderScale = std::clamp(scale, 0.25f, 1.f);
    if (E.renderScale != scale)
      reportf("engine3d: a render scale is 0.25 to 1 (or 0, automatic), not %g; %g is used", static_cast<double>(scale),
              static_cast<double>(E.renderScale));
  }
  if (!E.renderer) return E.renderScale > 0 ? E.renderScale : 1;
  E.renderer->setRenderScale(E.renderScale);
  return E.renderer->renderScale();
}

void engOnFullscreen(void (*fn)(int fullscreen)) { windowSetup().onFullscreen = fn; }

// ---- errors, a closed window -------------------------------------------------------------------

void engOnError(EngErrorFn fn, void* user) {
  reports().handler = fn;
  reports().user = fn ? user : nullptr;
}

const char* engLastError() { return reports().last.c_str(); }

void engClearError() {
  reports().last.clear();
  reports().lastOnStderr = false;
}

int engWindowClosed() { return inputState().input.closed ? 1 : 0; }

void engOnClose(EngCloseFn fn, void* user) {
  g_engine.closeHandler = fn;
  g_engine.closeUser = fn ? user : nullptr;
}

void engClearWorld(int entities, [[maybe_unused]] int brushes, [[maybe_unused]] int textures) {
  if (entities) scene().clear();
}

void engRuntimeError(const char* text) {
  Engine& E = g_engine;
  const std::string msg = text ? text : "";
  if (E.errorHook) {
    auto hook = E.errorHook;  // the hook may replace itself
    hook(msg);                // throws, or ends the test
    // A hook that returns would leave the caller going on past a fatal error: end as without one.
    std::fprintf(stderr, "engine3d: the onRuntimeError hook returned; it must throw or end the program\n");
  }
  // One line: a message with line breaks would otherwise spread over several. Not twice: the
  // engine's own message, passed on (engRuntimeError(engLastError())), is on stderr already.
  const Reports& R = reports();
  if (!(R.lastOnStderr && msg == R.last)) {
    std::string line = msg;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
  shutdownAudio();  // silence while the box is up, and no mixing on through exit
  if (E.platform && !E.platform->headless()) {
    E.platform->message(msg);
    closeDisplay(E);  // the window goes now, not in the static destructors that exit() runs
  }
  std::exit(1);
}

// ---- frame -------------------------------------------------------------------------------------

void engUpdateWorld([[maybe_unused]] float elapsed) {
  scene().captureStep();
  ++g_engine.frame.steps;
}

void engRenderWorld([[maybe_unused]] float tween) {
  Engine& E = g_engine;
  if (E.renderer) E.renderer->renderWorld(scene(), tween);
  E.frame.rendered3d = true;
  E.frame.tween = tween;
}

void engFlip(int vwait) {
  Engine& E = g_engine;
  InputCall call;
  if (E.flipHook) {
    auto hook = E.flipHook;
    hook(E.frame);
  }
  if (E.renderer) {
    const bool changed = E.renderer->finishFrame(vwait != 0);
    E.platform->present(vwait != 0, changed);
    E.renderer->afterPresent(changed);
  }
  if (E.shownHook && E.platform) {
    auto hook = E.shownHook;
    hook(E.frame.number, E.platform->shownAt() - E.clockBase);
  }
  frameShown();  // startup/: the sound device after the first frame, a waiting picture packed
  const long next = E.frame.number + 1;
  E.frame.rendered3d = false;
  E.frame.tween = 1;
  E.frame.texts.clear();
  E.frame.images.clear();
  E.frame.lines.clear();
  E.frame.rects.clear();
  E.frame.sounds.clear();  // the music goes on: it stays in the record until stopped
  E.frame.number = next;
  inputState().idle.activity();
  pumpInput();
  call.finish();
}

void engCls() {
  Engine& E = g_engine;
  if (E.renderer) E.renderer->cls();
  // What was drawn before is gone from the canvas, so it leaves the frame's record too.
  E.frame.rendered3d = false;
  E.frame.texts.clear();
  E.frame.images.clear();
  E.frame.lines.clear();
  E.frame.rects.clear();
}

// ---- timers ------------------------------------------------------------------------------------

EngTimer engCreateTimer(int hz) {
  if (hz <= 0) {
    reportf("engine3d: a timer ticks at least once a second, not %d times", hz);
    return 0;
  }
  TimerRec t;
  t.t0 = clockNow();
  t.period = 1.0 / hz;
  t.lastTick = 0;
  return g_engine.timers.add(t);
}

namespace {
// The clock as a timer's schedule sees it: stopped where it was held.
double timerClock(const TimerRec& t) { return t.heldAt >= 0 ? t.heldAt : clockNow(); }

// Whether a timer's ticks come by themselves: not on the headless backend's clock, which moves
// only by waits, unless a test gave it a display that keeps time.
bool timerRuns() {
  const Engine& E = g_engine;
  return E.platform && (!E.platform->headless() || E.virtualDisplay.period > 0);
}

// The ticks engWaitTimer would return at clock time `at`, and how far `at` is through its tick.
int ticksAt(const TimerRec& t, double at, float* fraction) {
  const double ticks = (at - t.t0) / t.period;
  const long k = static_cast<long>(std::floor(ticks));
  if (fraction) *fraction = std::clamp(static_cast<float>(ticks - std::floor(ticks)), 0.0f, 0.99999f);
  return k > t.lastTick ? static_cast<int>(std::min<long>(k - t.lastTick, 1 << 30)) : 0;
}
}  // namespace

int engWaitTimer(EngTimer timer) {
  Engine& E = g_engine;
  TimerRec* t = E.timers.get(timer);
  if (!t) return 0;
  if (t->heldAt >= 0) engHoldTimer(timer, 0);  // waiting for a tick lets the schedule go on
  inputState().idle.activity();
  const long last = t->lastTick;
  long k = static_cast<long>(std::floor((clockNow() - t->t0) / t->period));
  if (k <= last) {
    sleepUntilClock(t->t0 + (last + 1) * t->period);
    t = E.timers.get(timer);  // a scheduled call may have freed it
    if (!t) return 1;
    k = std::max(last + 1, static_cast<long>(std::floor((clockNow() - t->t0) / t->period)));
  }
  t->lastTick = k;
  return static_cast<int>(k - last);
}

int engTimerPending(EngTimer timer, float* fraction) {
  Engine& E = g_engine;
  if (fraction) *fraction = 0;
  const TimerRec* t = E.timers.get(timer);
  if (!t) return 0;
  // No clock that runs by itself: engWaitTimer would return at once, as it always does there.
  if (!timerRuns()) return 1;
  return ticksAt(*t, timerClock(*t), fraction);
}

int engTimerPendingAtFlip(EngTimer timer, float* fraction) {
  Engine& E = g_engine;
  if (fraction) *fraction = 0;
  const TimerRec* t = E.timers.get(timer);
  if (!t) return 0;
  if (!timerRuns()) return 1;
  if (t->heldAt >= 0) return ticksAt(*t, t->heldAt, fraction);
  // Never before now: a display that reports nothing better shows the frame at once. A tick is
  // due when even the earliest showing comes after it, so no refresh is missed on a guess; else
  // the frame is this step's, drawn for when it is expected to be seen, at most all the way on.
  const double now = clockNow();
  const int due = ticksAt(*t, std::max(now, E.platform->earliestShown() - E.clockBase), fraction);
  if (due) return due;
  if (ticksAt(*t, std::max(now, E.platform->nextShown() - E.clockBase), fraction) && fraction) *fraction = 0.99999f;
  return 0;
}

void engHoldTimer(EngTimer timer, int hold) {
  TimerRec* t = g_engine.timers.get(timer);
  if (!t) return;
  if (hold && t->heldAt < 0) {
    t->heldAt = clockNow();
  } else if (!hold && t->heldAt >= 0) {
    t->t0 += clockNow() - t->heldAt;  // the schedule goes on from where it stopped
    t->heldAt = -1;
  }
}

void engFreeTimer(EngTimer timer) { g_engine.timers.remove(timer); }

int engMilliSecs() {
  // The margin keeps a time that is a whole millisecond (a tick of a 25 Hz timer) from reading
  // as the one before it through binary rounding.
  const double ms = std::floor(clockNow() * 1000.0 + 1e-6);
  return ms < 2147483647.0 ? static_cast<int>(ms) : 2147483647;
}

// ---- testing hooks -----------------------------------------------------------------------------

namespace engine3d::testing {

void useHeadless() { g_engine.wantHeadless = true; }
bool isHeadless() { return g_engine.platform ? g_engine.platform->headless() : headlessWanted(); }

void onFlip(std::function<void(const Frame&)> fn) { g_engine.flipHook = std::move(fn); }
void onShown(std::function<void(long, double)> fn) { g_engine.shownHook = std::move(fn); }

void useVirtualDisplay(double period, std::function<double(long)> drawTime) {
  g_engine.virtualDisplay = VirtualDisplay{period > 0 ? period : 0, std::move(drawTime)};
}
void onRuntimeError(std::function<void(const std::string&)> fn) { g_engine.errorHook = std::move(fn); }

void schedule(double seconds, std::function<void()> fn) {
  Engine& E = g_engine;
  Scheduled s{seconds, E.scheduleSeq++, std::move(fn)};
  auto pos = std::upper_bound(E.schedule.begin(), E.schedule.end(), s, [](const Scheduled& a, const Scheduled& b) {
    return a.at < b.at || (a.at == b.at && a.seq < b.seq);
  });
  E.schedule.insert(pos, std::move(s));
}

double now() { return clockNow(); }

void reset() {
  Engine& E = g_engine;
  E.flipHook = nullptr;
  E.shownHook = nullptr;
  E.errorHook = nullptr;
  E.closeHandler = nullptr;  // the program's handlers too: none reaches into the next test
  E.closeUser = nullptr;
  reports().handler = nullptr;
  reports().user = nullptr;
  E.schedule.clear();
  inputState().events.clear();
  E.headlessPads = false;
  E.virtualDisplay = VirtualDisplay{};
  windowSetup() = WindowSetup{};
  E.renderScale = 0;  // as the window's setup: the program's, not the next test's
  if (E.renderer) E.renderer->setRenderScale(0);
  resetInputState();  // a setting such as unpaced flips stays: it is no hook
}

std::vector<std::uint8_t> readCanvas(int* width, int* height) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
  if (g_engine.renderer) px = g_engine.renderer->readCanvas(w, h);
  if (px.size() < static_cast<std::size_t>(w) * h * 4) {
    px.clear();
    w = h = 0;
  }
  if (width) *width = w;
  if (height) *height = h;
  return px;
}

namespace {
void putLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

bool saveCanvas(const std::string& bmpPath) {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = readCanvas(&w, &h);
  if (px.empty() || w <= 0 || h <= 0) return false;
  // 24-bit BMP, rows bottom up and padded to four bytes: the canvas is opaque, so alpha is left out.
  const std::uint32_t row = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = row * static_cast<std::uint32_t>(h), headers = 14 + 40;
  std::vector<std::uint8_t> out;
  out.reserve(headers + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  putLE(out, headers + pixelBytes, 4);
  putLE(out, 0, 4);  // reserved
  putLE(out, headers, 4);
  putLE(out, 40, 4);  // BITMAPINFOHEADER
  putLE(out, static_cast<std::uint32_t>(w), 4);
  putLE(out, static_cast<std::uint32_t>(h), 4);
  putLE(out, 1, 2);   // planes
  putLE(out, 24, 2);  // bits per pixel
  putLE(out, 0, 4);   // no compression
  putLE(out, pixelBytes, 4);
  putLE(out, 2835, 4);  // 72 dpi, both ways
  putLE(out, 2835, 4);
  putLE(out, 0, 4);
  putLE(out, 0, 4);
  for (int y = h - 1; y >= 0; --y) {
    const std::uint8_t* p = px.data() + static_cast<std::size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, p += 4) {
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(w) * 3; pad < row; ++pad) out.push_back(0);
  }
  std::FILE* f = std::fopen(bmpPath.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

void setUnpacedFlips(bool on) { g_engine.unpaced = on; }

DrawnEntity drawnEntity(EngEntity e, float tween) {
  const Scene& S = scene();
  const std::uint32_t i = S.indexOf(e);
  if (i == UINT32_MAX) return {};
  Look look;
  const Affine w = S.drawnWorld(i, tween, look);
  Mat3 r = w.lin;  // the turn alone: scale taken out of each axis
  for (int c = 0; c < 3; ++c) {
    const float l = std::sqrt(r.m[0][c] * r.m[0][c] + r.m[1][c] * r.m[1][c] + r.m[2][c] * r.m[2][c]);
    if (l > 1e-12f)
      for (int k = 0; k < 3; ++k) r.m[k][c] /= l;
  }
  DrawnEntity d;
  d.x = w.t.x, d.y = w.t.y, d.z = w.t.z;
  matToEuler(r, d.pitch, d.yaw, d.roll);
  d.alpha = look.alpha;
  d.spriteAngle = look.spriteAngle, d.spriteSX = look.spriteSX, d.spriteSY = look.spriteSY;
  return d;
}

}  // namespace engine3d::testing
