// SPDX-License-Identifier: Zlib
// The lit button of a menu screen, and how the screens with buttons (the title menu, the
// instructions) take the keys, the pointer and the clicks that choose and press one.
#pragma once

class Master;
template <class T>
class Mouse;

// One piece of state that every way of choosing drives: the pointer lights what it moves onto,
// the arrow keys (and a gamepad's stick) step between neighbours. Buttons are numbered in the
// screen's own order; -1 is none.
class ButtonFocus {
 public:
  enum Dir { Left, Right, Up, Down };
  // next[b][d]: the button reached from b in direction d, -1 to stay. A step with none lit
  // lights `first`. `litAtStart` is lit as the screen opens (-1: none), silently.
  ButtonFocus(const int (*next)[4], int count, int first, int litAtStart = -1);
  int lit() const { return cur; }
  // The pointer is at (x, y), over `over` (-1: none). It moves the light only when it has moved
  // since the last call; the first call only notes where it rests. A pointer left resting, also
  // where the screen opened under it, neither undoes the keys' choice nor lights a button.
  void pointer(int x, int y, int over);
  void step(Dir d);
  // The screen is shown again after one of its own: `lit` is lit as at the start, silently, and
  // the pointer's next place is where it rests, whatever it did on the other screen.
  void again(int lit);

 private:
  void light(int b);  // every change of the lit button comes through here
  const int (*next)[4];
  int count, first;
  int cur = -1;
  bool seen = false;
  int lastX = 0, lastY = 0;
};

// The arrow keys step the lit button; every hit is taken, so none is left over for a later pass.
// Returns how many there were.
int steer(Master* m, ButtonFocus& focus);
// The button pressed in this pass, or -1. A click acts on the button it was pressed on, wherever
// the pointer has gone since; Space, and Enter where it presses, act on the lit one.
// `touched`, when given, is set when any of them came (a click on no button presses nothing).
int pressed(Master* m, Mouse<int>* mouse, const ButtonFocus& focus, int (*buttonAt)(int, int), bool enterPresses,
            bool* touched = nullptr);
