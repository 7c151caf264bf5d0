// SPDX-License-Identifier: Zlib
// Ordinary enemy ships of fifteen kinds, flying straight down the corridor towards the player.
#pragma once

#include "world/limits.h"
#include "world/player.h"

extern const char* shipmodels[kEnemyKinds];

class Enemy : public Ship {
 public:
  Enemy(Master* m, int kind);
  bool move() override;
  int dmg();
  unsigned long pts();
  bool shoot();
  int mdmg();
  float missilex();
  float missiley();
  float missilez();

  bool shoots = false;
  float mx = 0, my = 0, mz = 0;
  int missiledmg = 0;
  int dmg1 = 5;
  unsigned long points = 100;
};

