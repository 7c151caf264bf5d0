// SPDX-License-Identifier: Zlib
// What the screens made of lines (the options and the controls) share: the page the lines stand on,
// the lit one boxed and in amber, a hint under them, and the lit line as the arrows and the pointer
// move it.
#pragma once

#include "facade/facade.h"

#include <string>

// Lines are kLineH apart, the first centred at kTop, the text from kLeft to kRight.
inline constexpr int kLineH = 34;
inline constexpr int kTop = 162;
inline constexpr int kLeft = 150, kRight = 650;

// The line at height y of a screen of `lines` lines, -1 for none.
int lineAt(int y, int lines);

struct Page {
  Master* m;
  Image* title;
  Font* font;
  Font* small;
  Image sky{"images/backdrop.bmp", false};

  // Clears the screen to the menus' sky and the title.
  void begin();
  // Line i: its label and value (with a third column for the controls' pad control).
  void line(int i, bool lit, const std::string& label, const std::string& value, const std::string& third = "");
  void hint(const std::string& text, int y = 560);
};

// The lit line as the arrows and the pointer move it.
struct LineFocus {
  int lines, cur = 0, lastX = -1, lastY = -1;
  bool seen = false;
  // Lights the line under a pointer that has moved since the last call.
  void pointer(int x, int y);
  void step(int by);
};
