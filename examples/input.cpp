// SPDX-License-Identifier: Zlib
// Keyboard, mouse and game controller, in C++: the arrow keys (or W, A, S, D, mapped onto them
// with engKeyMap) move a square, a click drops a dot where it was pressed, and a game controller's
// d-pad and left stick act as the arrows (engPadMap), so one set of key queries reads all three.
// The keys held are named as the keyboard's layout names them.
// Usage: input_cpp [--frames N]
#include <engine3d/engine3d.h>

#include "example_files.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const long frames = exFrames(argc, argv);
  engAppTitle("engine3d: keyboard, mouse and game controller");
  engBegin();
  if (!engGraphics3D(640, 480, 32, ENG_WINDOW_RESIZABLE)) {
    std::fprintf(stderr, "input_cpp: %s\n", engLastError());
    return 1;
  }
  struct Way {
    int key, alias, dpad, stick, dx, dy;
  };
  const Way ways[] = {{ENG_KEY_UP, ENG_KEY_W, ENG_PAD_UP, ENG_PAD_LEFT_STICK_UP, 0, -1},
                      {ENG_KEY_DOWN, ENG_KEY_S, ENG_PAD_DOWN, ENG_PAD_LEFT_STICK_DOWN, 0, 1},
                      {ENG_KEY_LEFT, ENG_KEY_A, ENG_PAD_LEFT, ENG_PAD_LEFT_STICK_LEFT, -1, 0},
                      {ENG_KEY_RIGHT, ENG_KEY_D, ENG_PAD_RIGHT, ENG_PAD_LEFT_STICK_RIGHT, 1, 0}};
  for (const Way& w : ways) {
    engKeyMap(w.alias, w.key);
    engPadMap(w.dpad, w.key);
    engPadMap(w.stick, w.key);
  }

  int x = 320, y = 240, clicks = 0;
  std::vector<std::pair<int, int>> dots;
  const EngTimer timer = engCreateTimer(60);
  long frame = 0;
  for (; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    std::string held;
    for (const Way& w : ways) {
      if (!engKeyDown(w.key)) continue;
      x = std::clamp(x + 4 * w.dx, 0, 640), y = std::clamp(y + 4 * w.dy, 0, 480);
      held += std::string(held.empty() ? "" : ", ") + engKeyName(w.key);
    }
    int mx = 0, my = 0;
    for (int n = engMouseHitAt(ENG_MOUSE_LEFT, &mx, &my); n > 0; --n, ++clicks) dots.emplace_back(mx, my);
    engCls();
    engColor(90, 255, 160);
    engRect(x - 12, y - 12, 24, 24, 1);
    engColor(255, 200, 80);
    for (auto [dx, dy] : dots) engOval(dx - 4, dy - 4, 8, 8, 1);
    engColor(220, 220, 230);
    const std::string line = "held: " + (held.empty() ? std::string("nothing") : held) +
                             "   pads: " + std::to_string(engPadCount()) + "   click for a dot";
    engText(10, 10, line.c_str(), 0, 0);
    engFlip(1);
  }
  std::printf("input_cpp: the square at %d, %d after %d clicks, %d pads\n", x, y, clicks, engPadCount());
  engEnd();
  return 0;
}
