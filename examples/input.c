/* SPDX-License-Identifier: Zlib */
/* Keyboard, mouse and game controller: the arrow keys move a square, a click drops a dot where it
 * was pressed, and a game controller's d-pad and left stick act as the arrows and its A button as
 * Space (engPadMap maps controls onto keys, so one set of key queries reads both). The last key
 * pressed is named as the keyboard's layout names it.
 * Usage: input [--frames N] */
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <stdio.h>

#define DOTS 64

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  engAppTitle("engine3d: keyboard, mouse and game controller");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    fprintf(stderr, "input: %s\n", engLastError());
    return 1;
  }
  const int arrows[4][3] = {{ENG_PAD_UP, ENG_PAD_LEFT_STICK_UP, ENG_KEY_UP},
                            {ENG_PAD_DOWN, ENG_PAD_LEFT_STICK_DOWN, ENG_KEY_DOWN},
                            {ENG_PAD_LEFT, ENG_PAD_LEFT_STICK_LEFT, ENG_KEY_LEFT},
                            {ENG_PAD_RIGHT, ENG_PAD_LEFT_STICK_RIGHT, ENG_KEY_RIGHT}};
  for (int i = 0; i < 4; ++i) {
    engPadMap(arrows[i][0], arrows[i][2]);
    engPadMap(arrows[i][1], arrows[i][2]);
  }
  engPadMap(ENG_PAD_A, ENG_KEY_SPACE);

  int x = 320, y = 240, dots[DOTS][2], ndots = 0, clicks = 0, big = 0, lastKey = 0;
  const EngTimer timer = engCreateTimer(60);
  long frame = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    x += 4 * (engKeyDown(ENG_KEY_RIGHT) - engKeyDown(ENG_KEY_LEFT));
    y += 4 * (engKeyDown(ENG_KEY_DOWN) - engKeyDown(ENG_KEY_UP));
    x = x < 0 ? 0 : x > 640 ? 640 : x;
    y = y < 0 ? 0 : y > 480 ? 480 : y;
    if (engKeyHit(ENG_KEY_SPACE)) big = !big;
    for (int code = 1; code < 256; ++code)
      if (engKeyHitPending(code)) lastKey = code; /* hits already taken in: no new input asked for */
    int mx = 0, my = 0;
    for (int n = engMouseHitAt(ENG_MOUSE_LEFT, &mx, &my); n > 0; --n, ++clicks) {
      dots[ndots % DOTS][0] = mx, dots[ndots % DOTS][1] = my;
      ++ndots;
    }
    engCls();
    engColor(90, 200, 255);
    const int half = big ? 24 : 12;
    engRect(x - half, y - half, 2 * half, 2 * half, 1);
    engColor(255, 200, 80);
    for (int i = 0; i < (ndots < DOTS ? ndots : DOTS); ++i) engOval(dots[i][0] - 4, dots[i][1] - 4, 8, 8, 1);
    engColor(255, 255, 255);
    engPlot(engMouseX(), engMouseY());
    char line[128];
    snprintf(line, sizeof line, "arrows or a pad: move   Space or A: size   click: a dot   last key: %s   pads: %d",
             lastKey ? engKeyName(lastKey) : "none", engPadCount());
    engText(10, 10, line, 0, 0);
    engFlip(1);
  }
  printf("input: the square at %d, %d after %d clicks, %d pads\n", x, y, clicks, engPadCount());
  engEnd();
  return 0;
}
