// SPDX-License-Identifier: Zlib
// The moment after the ship is lost: the last frame stays on screen, frozen, with "GAME OVER" and
// the score over it, for two seconds or until Enter or Esc.
#include "screens/gameover.h"

#include "facade/facade.h"
#include "facade/keys.h"
#include "screens/screen_frame.h"

#include <cstdio>

namespace {

constexpr int kTicks = 50;  // two seconds at 25 a second

}  // namespace

void showgameover(Master* m, std::uint32_t sc, bool best) {
  char shown[40];
  std::snprintf(shown, sizeof shown, "Your score: %u", static_cast<unsigned>(sc));

  ScreenFrame frame(m, {.soundKeys = false});  // keys of the last moments of play do not cut it short
  Font big("Arial", 72, 1, 0, 0);
  Font small("Arial", 28, 1, 0, 0);
  // Drawn over the frame in which the hull ran out, which the canvas still holds.
  m->textshadow(true);
  m->text(400, 260, "GAME OVER", &big, 1, 1, 255, 255, 255);
  m->text(400, 330, shown, &small, 1, 1, 255, 255, 255);
  if (best) m->text(400, 370, "New high score!", &small, 1, 1, 255, 220, 60);
  m->textshadow(false);
  frame.flip();

  Timer t(25);
  for (int i = 0; i < kTicks; ++i) {
    t.wait();
    // Both asked each time, so that neither is left over for the name entry.
    const bool enter = m->keyhit(kKeyEnter) != 0;
    const bool esc = m->keyhit(kKeyEsc) != 0;
    if (enter || esc) break;
  }
}
