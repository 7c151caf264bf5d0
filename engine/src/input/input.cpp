// Keyboard and mouse state, scripted test input, the idle rule of polling loops, and the
// typed-line editor behind engInput.
#include "canvas/canvas.h"
#include "core/engine.h"

#include <algorithm>
#include <cstring>

namespace engine3d {

namespace {
bool validKey(int code) { return code >= 0 && code < 256; }
bool validButton(int b) { return b >= 1 && b <= 3; }


// Delivers scripted events up to the next barrier: what one pump of a real window would see.
bool deliverTestEvents(Input& in) {
  auto& q = engine().events;
  bool any = false;
  while (!q.empty()) {
    TestEvent ev = std::move(q.front());
    q.pop_front();
    if (ev.type == TestEvent::Barrier) {
      any = true;  // the rest waits for the next pump, which must not sleep
      break;
    }
    any = true;
    switch (ev.type) {
      case TestEvent::Press: keyPressed(in, ev.a); break;
      case TestEvent::Release: keyReleased(in, ev.a); break;
      case TestEvent::Move:
        in.mouseX = ev.a;
        in.mouseY = ev.b;
        break;
      case TestEvent::MouseDown:
        if (validButton(ev.a)) {
          if (!in.mouseDown[ev.a]) {
            ++in.mouseHits[ev.a];
            in.pressX[ev.a] = in.mouseX;
            in.pressY[ev.a] = in.mouseY;
          }
          in.mouseDown[ev.a] = true;
        }
        break;
      case TestEvent::MouseUp:
        if (validButton(ev.a)) in.mouseDown[ev.a] = false;
        break;
      case TestEvent::Text: engine().scriptedText += ev.text; break;
      case TestEvent::Close: in.closed = true; break;
      case TestEvent::PadPlug: padPlugged(in, ev.pad); break;
      case TestEvent::PadUnplug: padUnplugged(in, ev.pad); break;
      case TestEvent::PadButton: padButton(in, ev.pad, ev.a, ev.b != 0); break;
      case TestEvent::PadAxis: padAxis(in, ev.pad, ev.a, ev.b); break;
      case TestEvent::Barrier: break;
    }
  }
  return any;
}

// Every query takes in new input. A query repeated with nothing new since its last call and no
// flip or timer wait in between looks like a polling loop. A frame may repeat a few (a menu asks
// for the mouse position once per button), so only past a small budget of such repeats does each
// pass of the loop sleep about 1 ms: the pause screen then does not spin a core.
constexpr int kRepeatBudget = 64;

void query(int slot) {
  Engine& E = engine();
  pumpInput();
  if (E.lastQuery[slot] == E.epoch && ++E.idleRepeats > kRepeatBudget) {
    idleSleep();
    E.epoch++;  // a new pass begins: the loop's other queries do not sleep again in it
  }
  E.lastQuery[slot] = E.epoch;
}
}  // namespace

// While a polling loop idles, a window's event queue is asked at most this often: asking the
// window system costs more than the rest of a pass, and a key press waits at most this long.
constexpr double kIdlePumpInterval = 0.002;

void pumpInput() {
  Engine& E = engine();
  E.input.changed = false;
  if (E.platform) {
    const bool idling = E.idleRepeats > kRepeatBudget && !E.platform->headless();
    const double t = idling ? E.platform->seconds() : 0.0;
    if (!idling || t - E.lastIdlePump >= kIdlePumpInterval) {
      E.platform->pump(E.input);
      if (idling) E.lastIdlePump = t;
    }
  }
  if (deliverTestEvents(E.input)) E.input.changed = true;
  if (!E.inInput) {
    E.input.typed.clear();
  } else if (!E.scriptedText.empty()) {
    E.input.typed += E.scriptedText;
    E.scriptedText.clear();
  }
  if (E.input.changed) markActivity(E);
  runDueScheduled();
}

void resetInputState() {
  Engine& E = engine();
  E.input = Input{};
  E.events.clear();
  E.scriptedText.clear();
  std::memset(E.lastQuery, 0, sizeof E.lastQuery);
}

}  // namespace engine3d

using namespace engine3d;

int engKeyHit(int code) {
  if (!validKey(code)) return 0;
  InputCall call;
  query(kQueryKeyHit + code);
  Input& in = engine().input;
  const int n = in.hits[code];
  in.hits[code] = 0;
  call.finish();
  return n;
}

int engKeyHitPending(int code) {
  if (!validKey(code)) return 0;
  Input& in = engine().input;
  const int n = in.hits[code];
  in.hits[code] = 0;
  return n;
}

int engKeyDown(int code) {
  if (!validKey(code)) return 0;
  InputCall call;
  query(kQueryKeyDown + code);
  const int down = keyHeld(engine().input, code) ? 1 : 0;
  call.finish();
  return down;
}

void engFlushKeys() {
  Engine& E = engine();
  InputCall call;
  pumpInput();  // hits already waiting in the window's queue are dropped as well
  std::memset(E.input.hits, 0, sizeof E.input.hits);
  std::memset(E.input.mouseHits, 0, sizeof E.input.mouseHits);
  call.finish();
}

int engMouseX() {
  InputCall call;
  query(kQueryMouseX);
  const int x = engine().input.mouseX;
  call.finish();
  return x;
}

int engMouseY() {
  InputCall call;
  query(kQueryMouseY);
  const int y = engine().input.mouseY;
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
  Input& in = engine().input;
  const int n = in.mouseHits[button];
  in.mouseHits[button] = 0;
  // The pointer may have moved on since the press arrived in the same batch of window events.
  if (x) *x = n ? in.pressX[button] : in.mouseX;
  if (y) *y = n ? in.pressY[button] : in.mouseY;
  call.finish();
  return n;
}

void engLocate(int x, int y) {
  engine().cursorX = x;
  engine().cursorY = y;
}

// ---- the typed-line editor ---------------------------------------------------------------------

namespace {
constexpr std::size_t kMaxLine = 255;
constexpr int kEnterKey = 28, kPadEnterKey = 156;  // either ends the line

// Length of the UTF-8 sequence starting with byte c (1 for stray bytes).
std::size_t seqLen(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}

void dropLastChar(std::string& s) {
  if (s.empty()) return;
  std::size_t i = s.size() - 1;
  // step back over continuation bytes, at most three
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4) --i;
  s.erase(i);
}

// Characters in a line as the editor took them in: a lead byte with its continuation bytes, or
// a stray byte on its own.
std::size_t charsIn(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const std::size_t want = seqLen(static_cast<unsigned char>(s[i]));
    std::size_t k = 1;
    while (k < want && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
    i += k;
  }
  return n;
}

void drawInputLine(const std::string& prompt, const std::string& line) {
  Engine& E = engine();
  const Rgb colour = E.color;
  const std::string shown = prompt + line + "_";
  int w = 0, h = 0;
  auto font = E.font ? E.font : defaultFont();
  if (font) measureText(*font, sanitizeUtf8(prompt + line + "__"), w, h);
  if (h <= 0) h = 16;
  const int x = E.cursorX, y = E.cursorY;
  if (E.inputBackdrop) {
    // The screen under the line may set a font, a colour or the outline of its own: the line
    // keeps the ones it was begun with.
    const auto font0 = E.font;
    const bool shadow0 = E.textShadow;
    E.inputBackdrop(E.inputBackdropUser);
    E.font = font0;
    E.textShadow = shadow0;
  } else {
    engColor(0, 0, 0);
    engRect(x, y, E.canvasW - x, h, 1);
  }
  engColor(colour.r, colour.g, colour.b);
  engText(x, y, shown.c_str(), 0, 0);
}
}  // namespace

const char* engInput(const char* promptText) {
  Engine& E = engine();
  InputCall call;  // its flips do not end the program: the line comes back first
  const std::string prompt = promptText ? promptText : "";
  std::string line;
  const std::size_t limit = static_cast<std::size_t>(E.inputLimit);  // characters
  const std::size_t bytes = std::min(kMaxLine, static_cast<std::size_t>(E.inputBytes));
  bool done = false;
  struct Editing {  // also when a flip hook throws out of the loop
    Engine& e;
    int hitsBefore[256];
    explicit Editing(Engine& en) : e(en) {
      e.inInput = true;
      e.input.typed = std::move(e.scriptedText);  // stale window text is dropped
      e.scriptedText.clear();
      std::memcpy(hitsBefore, e.input.hits, sizeof hitsBefore);
    }
    ~Editing() {
      e.scriptedText.insert(0, e.input.typed);  // what followed Enter is for the next line
      e.input.typed.clear();
      e.inInput = false;
      // The keys typed into the line were text, not commands: a P or V in a name must not pause
      // or turn the view of what comes next. Only the Enter that ended the line stays a hit, as
      // the code the key map makes of it.
      static_assert(sizeof hitsBefore == sizeof e.input.hits);
      const int enter = keyActsAs(e.input, kEnterKey), padEnter = keyActsAs(e.input, kPadEnterKey);
      for (int code = 0; code < 256; ++code)
        if (code == 0 || (code != enter && code != padEnter)) e.input.hits[code] = hitsBefore[code];
    }
  } editing(E);
  E.inputLine.clear();
  while (!done) {
    drawInputLine(prompt, line);
    engFlip(1);  // pumps: typed text arrives in input.typed
    std::string& typed = E.input.typed;
    std::size_t used = 0;
    while (used < typed.size() && !done) {
      const char c = typed[used];
      if (c == '\n' || c == '\r') {
        done = true;
        ++used;
      } else if (c == '\b') {
        dropLastChar(line);
        ++used;
      } else {
        // a character is its lead byte and the continuation bytes that follow it
        const std::size_t want = seqLen(static_cast<unsigned char>(c));
        std::size_t n = 1;
        while (n < want && used + n < typed.size() && (static_cast<unsigned char>(typed[used + n]) & 0xC0) == 0x80) ++n;
        // whole characters only, within both the bytes kept and the characters allowed
        if (line.size() + n <= bytes && charsIn(line) < limit) line.append(typed, used, n);
        used += n;
      }
    }
    typed.erase(0, used);  // anything after Enter is left for the next line
    E.inputLine = line;    // for engInputSoFar(), should the program end while it is typed
    if (E.input.closed) break;  // the window went: the line as typed so far
    if (!done && used == 0) idleSleep();
  }
  E.inputLine = line;
  return E.inputLine.c_str();
}

void engInputLimit(int bytes) {
  engine().inputLimit = bytes >= 1 && bytes <= static_cast<int>(kMaxLine) ? bytes : static_cast<int>(kMaxLine);
}

void engInputBytes(int bytes) {
  engine().inputBytes = bytes >= 1 && bytes <= static_cast<int>(kMaxLine) ? bytes : static_cast<int>(kMaxLine);
}

void engInputBackdrop(void (*draw)(void* user), void* user) {
  engine().inputBackdrop = draw;
  engine().inputBackdropUser = draw ? user : nullptr;
}

const char* engInputSoFar() { return engine().inInput ? engine().inputLine.c_str() : ""; }

// ---- scripted input ----------------------------------------------------------------------------

namespace engine3d::testing {

namespace {
void push(TestEvent::Type t, int a = 0, int b = 0) { engine().events.push_back(TestEvent{t, a, b, {}}); }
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
void typeText(const std::string& text) { engine().events.push_back(TestEvent{TestEvent::Text, 0, 0, text}); }
void closeWindow() { push(TestEvent::Close); }

namespace {
void pushPad(TestEvent::Type t, int pad, int a = 0, int b = 0) { engine().events.push_back(TestEvent{t, a, b, {}, pad}); }
}  // namespace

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
