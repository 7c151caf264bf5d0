// SPDX-License-Identifier: Zlib
// The input half of engine3d.h: keys, mouse, the typed line, the key map and key names, the pads,
// and the testing hooks' scripted input. The calls that take in window events (InputCall) pump
// the platform here; the input module keeps the state they read.
#include "canvas/canvas.h"
#include "core/engine.h"
#include "input/input.h"

#include <cstring>

namespace engine3d {

namespace {
bool validButton(int b) { return b >= 1 && b <= 3; }

// While a polling loop idles, a window's event queue is asked at most this often: asking the
// window system costs more than the rest of a pass, and a key press waits at most this long.
constexpr double kIdlePumpInterval = 0.002;

// Takes in new input; a query repeated past the idle rule's budget sleeps about 1 ms first.
void query(int slot) {
  pumpInput();
  IdleRule& idle = inputState().idle;
  if (idle.repeatPastBudget(slot)) {
    idleSleep();
    idle.newPass();
  }
  idle.asked(slot);
}
}  // namespace

void pumpInput() {
  Engine& E = engine();
  InputState& I = inputState();
  I.input.changed = false;
  if (E.platform) {
    const bool idling = I.idle.idling() && !E.platform->headless();
    const double t = idling ? E.platform->seconds() : 0.0;
    if (!idling || t - I.idle.lastPump >= kIdlePumpInterval) {
      E.platform->pump(I.input);
      if (idling) I.idle.lastPump = t;
    }
  }
  afterPump(I);
  runDueScheduled();
}

}  // namespace engine3d

using namespace engine3d;

int engKeyHit(int code) {
  if (!validKey(code)) return 0;
  InputCall call;
  query(kQueryKeyHit + code);
  Input& in = inputState().input;
  const int n = in.hits[code];
  in.hits[code] = 0;
  call.finish();
  return n;
}

int engKeyHitPending(int code) {
  if (!validKey(code)) return 0;
  Input& in = inputState().input;
  const int n = in.hits[code];
  in.hits[code] = 0;
  return n;
}

int engKeyDown(int code) {
  if (!validKey(code)) return 0;
  InputCall call;
  query(kQueryKeyDown + code);
  const int down = keyHeld(inputState().input, code) ? 1 : 0;
  call.finish();
  return down;
}

void engFlushKeys() {
  Input& in = inputState().input;
  InputCall call;
  pumpInput();  // hits already waiting in the window's queue are dropped as well
  std::memset(in.hits, 0, sizeof in.hits);
  std::memset(in.mouseHits, 0, sizeof in.mouseHits);
  call.finish();
}

int engMouseX() {
  InputCall call;
  query(kQueryMouseX);
  const int x = inputState().input.mouseX;
  call.finish();
  return x;
}

int engMouseY() {
  InputCall call;
  query(kQueryMouseY);
  const int y = inputState().input.mouseY;
  call.finish();
  return y;
}

int engMouseHit(int button) { return engMouseHitAt(button, nullptr, nullptr); }

int engMouseHitAt(int button, int* x, int* y) {
  if (!validButton(button)) {
    if (x) *x = 0;
    if (y) *y = 0;
    return 0;
  }
  InputCall call;
  query(kQueryMouseHit + button);
  Input& in = inputState().input;
  const int n = in.mouseHits[button];
  in.mouseHits[button] = 0;
  // The pointer may have moved on since the press arrived in the same batch of window events.
  if (x) *x = n ? in.pressX[button] : in.mouseX;
  if (y) *y = n ? in.pressY[button] : in.mouseY;
  call.finish();
  return n;
}

void engLocate(int x, int y) {
  TypedLine& t = inputState().typing;
  t.cursorX = x;
  t.cursorY = y;
}

// ---- the typed line ----------------------------------------------------------------------------

namespace {
void drawInputLine(const std::string& prompt, const std::string& line) {
  const TypedLine& t = inputState().typing;
  const Rgb colour = canvas().color;
  const std::string shown = prompt + line + "_";
  int w = 0, h = 0;
  auto font = canvas().font ? canvas().font : defaultFont();
  if (font) measureText(*font, sanitizeUtf8(prompt + line + "__"), w, h);
  if (h <= 0) h = 16;
  const int x = t.cursorX, y = t.cursorY;
  if (t.backdrop) {
    // The screen under the line may set a font, a colour or the outline of its own: the line
    // keeps the ones it was begun with.
    CanvasState& C = canvas();
    const auto font0 = C.font;
    const bool shadow0 = C.textShadow;
    t.backdrop(t.backdropUser);
    C.font = font0;
    C.textShadow = shadow0;
  } else {
    engColor(0, 0, 0);
    engRect(x, y, engine().canvasW - x, h, 1);
  }
  engColor(colour.r, colour.g, colour.b);
  engText(x, y, shown.c_str(), 0, 0);
}
}  // namespace

const char* engInput(const char* promptText) {
  InputState& I = inputState();
  InputCall call;  // its flips do not end the program: the line comes back first
  const std::string prompt = promptText ? promptText : "";
  std::string line;
  const std::size_t limit = static_cast<std::size_t>(I.typing.limit);  // characters
  const std::size_t bytes = static_cast<std::size_t>(I.typing.bytes);
  bool done = false;
  LineEditing editing(I);  // also when a flip hook throws out of the loop
  I.typing.line.clear();
  while (!done) {
    drawInputLine(prompt, line);
    engFlip(1);  // pumps: typed text arrives in input.typed
    bool took = false;
    done = takeTyped(line, I.input.typed, bytes, limit, took);
    I.typing.line = line;       // for engInputSoFar(), should the program end while it is typed
    if (I.input.closed) break;  // the window went: the line as typed so far
    if (!done && !took) idleSleep();
  }
  I.typing.line = line;
  return I.typing.line.c_str();
}

void engInputLimit(int bytes) {
  constexpr int kMax = static_cast<int>(TypedLine::kMaxBytes);
  inputState().typing.limit = bytes >= 1 && bytes <= kMax ? bytes : kMax;
}

void engInputBytes(int bytes) {
  constexpr int kMax = static_cast<int>(TypedLine::kMaxBytes);
  inputState().typing.bytes = bytes >= 1 && bytes <= kMax ? bytes : kMax;
}

void engInputBackdrop(void (*draw)(void* user), void* user) {
  TypedLine& t = inputState().typing;
  t.backdrop = draw;
  t.backdropUser = draw ? user : nullptr;
}

const char* engInputSoFar() {
  const TypedLine& t = inputState().typing;
  return t.active ? t.line.c_str() : "";
}

// ---- key map and key names ---------------------------------------------------------------------

namespace {
// Platforms with a keyboard layout of their own (a window); none for headless runs, whose names stay fixed.
Platform* layoutPlatform() {
  Platform* p = platform();
  return p && !p->headless() ? p : nullptr;
}
}  // namespace

// A held key moves to its new code as held, without a hit: keyHeld reads the map as it is now.
void engKeyMap(int key, int code) {
  if (!validKey(key) || key == 0 || !validKey(code)) return;
  inputState().input.keyMap[key] = static_cast<std::int16_t>(code == key ? 0 : code == 0 ? -1 : code);
}

int engKeyMapped(int key) { return key == 0 ? 0 : keyActsAs(inputState().input, key); }

void engKeyMapReset() {
  Input& in = inputState().input;
  std::memset(in.keyMap, 0, sizeof in.keyMap);
}

const char* engKeyName(int code) {
  std::string& name = inputState().keyName;  // engine-owned until the next call
  name.clear();
  if (!validKey(code) || code == 0) return "";
  if (Platform* be = layoutPlatform()) name = be->keyName(code);
  if (name.empty()) name = fixedKeyName(code);
  return name.c_str();
}

int engKeyFromName(const char* name) {
  if (!name || !*name) return 0;
  const std::string n = name;
  // The layout's names first: a name written from this keyboard means the key it was written for.
  if (Platform* be = layoutPlatform())
    if (const int code = be->keyFromName(n); validKey(code) && code > 0) return code;
  return fixedKeyFromName(n);
}

const char* engPadControlName(int control) { return padControlName(control); }

int engPadControlFromName(const char* name) { return name ? padControlFromName(name) : -1; }

// ---- game controllers --------------------------------------------------------------------------

void engPadMap(int control, int code) { padRemap(inputState().input, control, code); }

int engPadMapped(int control) {
  return control >= 0 && control < EngPadControls ? inputState().input.padMap[control] : 0;
}

int engPadCount() {
  InputCall call;
  pumpInput();
  const int n = static_cast<int>(inputState().input.pads.size());
  call.finish();
  return n;
}

// ---- scripted input ----------------------------------------------------------------------------

namespace engine3d::testing {

namespace {
void push(TestEvent::Type t, int a = 0, int b = 0) { inputState().events.push_back(TestEvent{t, a, b, {}}); }
void pushPad(TestEvent::Type t, int pad, int a = 0, int b = 0) {
  inputState().events.push_back(TestEvent{t, a, b, {}, pad});
}
}  // namespace

void pressKey(int code) { push(TestEvent::Press, code); }
void releaseKey(int code) { push(TestEvent::Release, code); }
void tapKey(int code) {
  push(TestEvent::Press, code);
  push(TestEvent::Barrier);
  push(TestEvent::Release, code);
}
void moveMouse(int x, int y) { push(TestEvent::Move, x, y); }
void clickMouse(int button) {
  push(TestEvent::MouseDown, button);
  push(TestEvent::Barrier);
  push(TestEvent::MouseUp, button);
}
void typeText(const std::string& text) { inputState().events.push_back(TestEvent{TestEvent::Text, 0, 0, text}); }
void closeWindow() { push(TestEvent::Close); }

void plugPad(int pad) { pushPad(TestEvent::PadPlug, pad); }
void unplugPad(int pad) { pushPad(TestEvent::PadUnplug, pad); }
void pressPad(int control, int pad) { pushPad(TestEvent::PadButton, pad, control, 1); }
void releasePad(int control, int pad) { pushPad(TestEvent::PadButton, pad, control, 0); }
void tapPad(int control, int pad) {
  pressPad(control, pad);
  push(TestEvent::Barrier);
  releasePad(control, pad);
}
void movePadAxis(int axis, int value, int pad) { pushPad(TestEvent::PadAxis, pad, axis, value); }
void useHeadlessPads(bool on) { engine().headlessPads = on; }

}  // namespace engine3d::testing
