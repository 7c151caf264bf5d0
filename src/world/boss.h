// SPDX-License-Identifier: Zlib
// The boss: flies in to its hold, hovers there firing at the player, and flies off once beaten.
#pragma once

#include "world/player.h"

class Boss : public Ship {
 public:
  Boss(Master* m, PlShip* player);
  bool move() override;
  bool damage(int d) override;
  ~Boss() override;
  bool shoot();
  float zcoord();
  void drawstat(Master* m);

  Entity* cannon = nullptr;
  PlShip* ptrPl = nullptr;
  Font* bossfnt = nullptr;
  bool st1 = false;
  int rch = 25;
};

