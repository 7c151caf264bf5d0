// SPDX-License-Identifier: Zlib
// Space dust: small spinning sprites born far ahead that stream past the ship.
#pragma once

#include "facade/entities.h"
#include "world/limits.h"

extern const char* dustimgs[kDustImages];

class Dust : public Sprite {
 public:
  Dust(Master* master, const char* fname);
  bool move();

  float xv = 0, yv = 0, zv = 0;
  float tv = 0;
  float a = 0;
};

