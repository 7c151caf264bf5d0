// SPDX-License-Identifier: Zlib
// What the input module offers: the key, mouse and pad state that a platform's events and the
// testing hooks' scripted events feed, the typed line behind engInput, the idle rule's count, and
// the key and pad-control names. The pump that fills it from the window is the core's.
#pragma once

#include "engine3d.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace engine3d {

// One pad's controls as held now; `id` is the platform's own number for it.
struct PadState {
  int id = 0;
  bool held[EngPadControls] = {};
};
struct Input {
  bool down[256] = {};
  int hits[256] = {};
  int mouseX = 0, mouseY = 0;
  bool mouseDown[4] = {};
  int mouseHits[4] = {};
  int pressX[4] = {}, pressY[4] = {};  // where each button was last pressed, canvas pixels
  std::string typed;  // text typed since the last read by engInput ('\n' = Enter, '\b' = Backspace)
  bool changed = false;  // something arrived at the last pump
  bool closed = false;   // the window was closed or destroyed: the program is ending (engine3d.h)
  // game controllers (input/pad.cpp)
  int padMap[EngPadControls] = {};  // the key each control acts as, 0 for none
  int padHeld[256] = {};            // how many held pad controls act as each key now
  std::vector<PadState> pads;       // plugged in, in the order they came
  // the key map (input/keymap.cpp): `down` holds the keys as pressed, hits count the codes they act as
  std::int16_t keyMap[256] = {};  // what each key acts as: 0 itself, -1 nothing, else that code
};

// The pad side of the input state, fed by a platform's controller events (or scripted ones).
// Axes are numbered as SDL's game controller numbers them (left x, left y, right x, right y, left
// trigger, right trigger) with SDL's values (sticks -32768..32767 with y down, triggers 0..32767).
enum PadAxis { kPadLeftX, kPadLeftY, kPadRightX, kPadRightY, kPadLeftTrigger, kPadRightTrigger, kPadAxes };
void padPlugged(Input& in, int id);
void padUnplugged(Input& in, int id);  // lets go of what it held
void padButton(Input& in, int id, int control, bool held);  // a pad not yet seen is plugged in
void padAxis(Input& in, int id, int axis, int value);
void padRemap(Input& in, int control, int code);
// Keys as the window reports them (a platform's or scripted events): presses go through the key map.
void keyPressed(Input& in, int key);  // a press of a key not yet held is a hit of what it acts as
void keyReleased(Input& in, int key);
int keyActsAs(const Input& in, int key);  // the code the program reads for the key, 0 for none
bool keyHeld(const Input& in, int code);  // a key acting as it, or a pad control mapped onto it
inline bool validKey(int code) { return code >= 0 && code < 256; }
// The fixed key names (SDL's for the US layout): what every platform without a layout of its own
// names keys by, and what a name the layout does not know is looked up in.
const char* fixedKeyName(int code);  // "" for a code with none
int fixedKeyFromName(const std::string& name);  // any case; 0 for none
const char* padControlName(int control);        // "" for none
int padControlFromName(const std::string& name);  // any case; -1 for none

// Scripted input from the testing hooks; a Barrier ends what one pump delivers.
struct TestEvent {
  enum Type { Press, Release, Move, MouseDown, MouseUp, Text, Close, Barrier, PadPlug, PadUnplug, PadButton, PadAxis } type;
  int a = 0, b = 0;
  std::string text;
  int pad = 0;  // for the pad events
};

// Query slots for the idle rule: keyhit 0..255, keydown 256..511, mouse hits, mouse x / y.
constexpr int kQueryKeyHit = 0, kQueryKeyDown = 256, kQueryMouseHit = 512, kQueryMouseX = 516, kQueryMouseY = 517,
              kQuerySlots = 518;

// The idle rule's count. Every query takes in new input. A query repeated with nothing new since
// its last call and no flip or timer wait in between looks like a polling loop. A frame may repeat
// a few (a menu asks for the mouse position once per button), so only past a small budget of such
// repeats does each pass of the loop sleep (the core's idleSleep): the pause screen then does not
// spin a core.
struct IdleRule {
  static constexpr int kRepeatBudget = 64;
  std::uint64_t epoch = 1;  // advances at every flip, timer wait and pump that brought something new
  std::uint64_t lastQuery[kQuerySlots] = {};
  int repeats = 0;      // repeated queries that found nothing new since the last activity
  double lastPump = 0;  // when an idling loop last asked the window for events
  // A flip, a timer wait or new input: whatever polls after it is not idle (yet).
  void activity() {
    epoch++;
    repeats = 0;
  }
  bool idling() const { return repeats > kRepeatBudget; }
  // Query `slot` is asked: true when it is a repeat past the budget, and the caller is to sleep
  // and then begin a new pass (newPass), so that the loop's other queries do not sleep again in it.
  bool repeatPastBudget(int slot) { return lastQuery[slot] == epoch && ++repeats > kRepeatBudget; }
  void newPass() { epoch++; }
  void asked(int slot) { lastQuery[slot] = epoch; }
};

// The typed line behind engInput.
struct TypedLine {
  static constexpr std::size_t kMaxBytes = 255;
  std::string line;                        // as typed so far; engine-owned until the next engInput
  int cursorX = 0, cursorY = 0;            // where engInput draws its line (engLocate)
  int limit = 255;                         // engInputLimit: the longest line engInput takes, in characters
  int bytes = 255;                         // engInputBytes: the most bytes that line may hold
  void (*backdrop)(void* user) = nullptr;  // engInputBackdrop: draws the screen under the line
  void* backdropUser = nullptr;
  // Scripted text waits here for engInput; what the window types outside engInput (letters
  // pressed during play) is dropped so that it neither piles up nor prefixes the next line.
  std::string scripted;
  bool active = false;  // engInput is running
};

// The input module's state.
struct InputState {
  Input input;
  std::deque<TestEvent> events;  // scripted, waiting for their pump
  TypedLine typing;
  IdleRule idle;
  std::string keyName;  // engKeyName's answer, engine-owned until the next call
};
InputState& inputState();

// What follows the platform's pump: the scripted events up to the next barrier delivered, typed
// text kept only while engInput runs, and new input counted as activity.
void afterPump(InputState& s);
void resetInputState();  // the devices' state, the scripted events and the queries' marks

// While engInput runs: window text goes into the line instead of being dropped. When it ends, what
// followed Enter waits for the next line, and the keys typed into the line were text, not commands
// (a P or V in a name must not pause or turn the view of what comes next): only the Enter that
// ended it stays a hit, as the code the key map makes of it.
class LineEditing {
 public:
  explicit LineEditing(InputState& s);
  ~LineEditing();
  LineEditing(const LineEditing&) = delete;
  LineEditing& operator=(const LineEditing&) = delete;

 private:
  InputState& s_;
  int hitsBefore_[256];
};
// Takes what was typed (`typed`: '\n' or '\r' Enter, '\b' Backspace) into `line`, whole UTF-8
// characters only, within `bytes` (at most kMaxBytes) and `limit` characters; stops after Enter,
// leaving the rest in `typed`. True when Enter ended the line; `took` whether anything was taken.
bool takeTyped(std::string& line, std::string& typed, std::size_t bytes, std::size_t limit, bool& took);

}  // namespace engine3d
