// SPDX-License-Identifier: Zlib
// Space dust: small spinning sprites born far ahead that stream past the ship.
#include "world/dust.h"

#include "facade/random.h"
#include "world/limits.h"
#include "world/player.h"
#include "world/world.h"

const char* dustimgs[] = {
    "textures/spacedust1.bmp", "textures/spacedust2.bmp", "textures/spacedust3.bmp", "textures/spacedust4.bmp",
    "textures/spacedust5.bmp", "textures/spacedust6.bmp", "textures/spacedust7.bmp", "textures/spacedust8.bmp",
    "textures/spacedust9.bmp", "textures/spacedust10.bmp",
};

// The draws are spelt out one statement each: their order is part of a reproducible game.
Dust::Dust(Master* master, const char* fname) : Sprite(master, fname, 2, nullptr) {
  const float py = rnd(-20, 20);
  const float px = rnd(-30, 30);
  position(px, py, 80, 1);
  xv = rnd(-0.05f, 0.05f);
  yv = rnd(-0.05f, 0.05f);
  const float base = rnd(0.2f, 0.5f);
  const float perLevel = rnd(0.1f, 0.4f);
  // Read at birth: a later level change leaves grains already flying alone.
  zv = -base - perLevel * static_cast<float>(PlShip::level);
  tv = rnd(-1.5f, 1.5f);
  a = rnd(0, 360);
  const float h = rnd(0.8f, 1.4f);
  const float w = rnd(0.8f, 1.4f);
  scale2d(w, h);
}

bool Dust::move() {
  translate(xv, yv, zv, 1);
  tv += rnd(-0.01f, 0.01f);  // the spin wanders
  a += tv;
  rotate(a);
  return z() > -10;
}

void Space::movedust(Master* m) {
  for (int i = 0; i < kDustSlots; ++i) {
    if (dust[i] == nullptr) {
      if (rawRand() % 5 != 0) continue;
      dust[i] = new Dust(m, dustimgs[rawRand() % kDustImages]);
    }
    // A newborn grain moves in its first frame; a slot freed here waits for the next frame.
    if (!dust[i]->move()) {
      delete dust[i];
      dust[i] = nullptr;
    }
  }
}
