// SPDX-License-Identifier: Zlib
// Keyboard and mouse state fed by scripted test input, the idle rule's count, and the typed-line
// editor behind engInput.
#include "input/input.h"

#include <algorithm>
#include <cstring>

namespace engine3d {

namespace {
bool validButton(int b) { return b >= 1 && b <= 3; }

// Delivers scripted events up to the next barrier: what one pump of a real window would see.
bool deliverTestEvents(InputState& s) {
  Input& in = s.input;
  auto& q = s.events;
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
      case TestEvent::Text: s.typing.scripted += ev.text; break;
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
}  // namespace

namespace {
// Never destroyed, as the rest of the engine's state: a process may exit without engEnd.
InputState& g_input = *new InputState;
}  // namespace

InputState& inputState() { return g_input; }

void afterPump(InputState& s) {
  if (deliverTestEvents(s)) s.input.changed = true;
  if (!s.typing.active) {
    s.input.typed.clear();
  } else if (!s.typing.scripted.empty()) {
    s.input.typed += s.typing.scripted;
    s.typing.scripted.clear();
  }
  if (s.input.changed) s.idle.activity();
}

void resetInputState() {
  InputState& s = inputState();
  s.input = Input{};
  s.events.clear();
  s.typing.scripted.clear();
  std::memset(s.idle.lastQuery, 0, sizeof s.idle.lastQuery);
}

// ---- the typed-line editor ---------------------------------------------------------------------

namespace {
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
}  // namespace

LineEditing::LineEditing(InputState& s) : s_(s) {
  s_.typing.active = true;
  s_.input.typed = std::move(s_.typing.scripted);  // stale window text is dropped
  s_.typing.scripted.clear();
  std::memcpy(hitsBefore_, s_.input.hits, sizeof hitsBefore_);
}

LineEditing::~LineEditing() {
  Input& in = s_.input;
  s_.typing.scripted.insert(0, in.typed);  // what followed Enter is for the next line
  in.typed.clear();
  s_.typing.active = false;
  static_assert(sizeof hitsBefore_ == sizeof in.hits);
  const int enter = keyActsAs(in, kEnterKey), padEnter = keyActsAs(in, kPadEnterKey);
  for (int code = 0; code < 256; ++code)
    if (code == 0 || (code != enter && code != padEnter)) in.hits[code] = hitsBefore_[code];
}

bool takeTyped(std::string& line, std::string& typed, std::size_t bytes, std::size_t limit, bool& took) {
  bytes = std::min(bytes, TypedLine::kMaxBytes);
  bool done = false;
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
  took = used > 0;
  return done;
}

}  // namespace engine3d
