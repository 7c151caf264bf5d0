// SPDX-License-Identifier: Zlib
// Choosing a button on the menu screens.
#include "screens/buttons.h"

#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/sound.h"

// Holds which button is lit and turns key hits, pointer moves and clicks into changes of it or a
// press. Pointer and arrow keys both go through light, which alone plays the hover sound; opening
// or reopening a screen sets the button directly and stays silent. pressed reads the lit button,
// so a pass should call pointer and steer before it.
ButtonFocus::ButtonFocus(const int (*next1)[4], int count1, int first1, int litAtStart)
    : next(next1), count(count1), first(first1), cur(litAtStart >= 0 && litAtStart < count1 ? litAtStart : -1) {}

void ButtonFocus::pointer(int x, int y, int over) {
  const bool moved = seen && (x != lastX || y != lastY);
  seen = true;
  lastX = x;
  lastY = y;
  if (moved) light(over);
}

// From an unlit state the first step only lights the starting button, whatever the direction.
void ButtonFocus::step(Dir d) {
  if (cur < 0) {
    light(first);
    return;
  }
  const int to = next[cur][d];
  if (to >= 0) light(to);
}

void ButtonFocus::again(int lit) {
  cur = lit >= 0 && lit < count ? lit : -1;
  seen = false;
}

void ButtonFocus::light(int b) {
  const int to = b >= 0 && b < count ? b : -1;
  if (to == cur) return;  // a pointer moving within its button changes nothing
  cur = to;
  if (cur >= 0) sound(Sfx::Hover, 0);
}

int steer(Master* m, ButtonFocus& focus) {
  const int left = m->keyhit(kKeyLeft), right = m->keyhit(kKeyRight), up = m->keyhit(kKeyUp), down = m->keyhit(kKeyDown);
  for (int i = 0; i < left; ++i) focus.step(ButtonFocus::Left);
  for (int i = 0; i < right; ++i) focus.step(ButtonFocus::Right);
  for (int i = 0; i < up; ++i) focus.step(ButtonFocus::Up);
  for (int i = 0; i < down; ++i) focus.step(ButtonFocus::Down);
  return left + right + up + down;
}

int pressed(Master* m, Mouse<int>* mouse, const ButtonFocus& focus, int (*buttonAt)(int, int), bool enterPresses,
            bool* touched) {
  int cx = 0, cy = 0;
  const bool click = mouse->hitat(1, cx, cy) != 0;
  const bool space = m->keyhit(kKeySpace) != 0;
  // When Enter does not press, it is not asked for, so its hit stays for the caller.
  const bool enter = enterPresses && m->keyhit(kKeyEnter) != 0;
  if (touched && (click || space || enter)) *touched = true;
  // A click wins over the keys, even one that lands on no button.
  const int b = click ? buttonAt(cx, cy) : (space || enter) ? focus.lit() : -1;
  if (b >= 0) sound(Sfx::Click, 0);
  return b;
}
