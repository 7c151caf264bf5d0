// SPDX-License-Identifier: Zlib
// The moment after the ship is lost.
#pragma once

#include <cstdint>

class Master;

// The last frame stays on screen, frozen, with "GAME OVER" and the score over it, and "New high
// score!" when `best` (the score earns a place in the table), for two seconds or until Enter or Esc.
void showgameover(Master* m, std::uint32_t score, bool best);
