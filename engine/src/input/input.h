// What the input module offers: the key, mouse and pad state that a platform's events and the
// testing hooks' scripted events feed, and the pump that takes them in.
#pragma once

#include "engine3d.h"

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
inline bool keyHeld(const Input& in, int code) { return in.down[code] || in.padHeld[code] > 0; }

// Scripted input from the testing hooks; a Barrier ends what one pump delivers.
struct TestEvent {
  enum Type { Press, Release, Move, MouseDown, MouseUp, Text, Close, Barrier, PadPlug, PadUnplug, PadButton, PadAxis } type;
  int a = 0, b = 0;
  std::string text;
  int pad = 0;  // for the pad events
};

void pumpInput();  // the platform's events and the scripted ones due, into the engine's input state
void resetInputState();

}  // namespace engine3d
