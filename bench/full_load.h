// SPDX-License-Identifier: Zlib
// The game at full load, for the benchmarks: level 5, every enemy, missile, explosion, rock, bonus and
// dust slot busy and the boss present. Slots that empty during a step are refilled by topUp.
#pragma once

#include "classes.h"

namespace fullload {

inline void topUp(Master* m, Space* s) {
  PlShip::level = 5;
  s->player->rapid1 = true;
  s->player->shield = 1000000;  // keep the ship alive
  if (!s->boss) s->boss = new Boss(m, s->player);
  for (int i = 0; i < 20; ++i)
    if (!s->enemies[i]) s->enemies[i] = new Enemy(m, i % 15);
  for (int i = 0; i < 14; ++i)
    if (!s->emissiles[i]) s->emissiles[i] = new EnemyMissile(m, s->player, rnd(-10, 10), rnd(-2, 5), 80, 5);
  for (int i = 0; i < 25; ++i)
    if (!s->expl[i]) s->explode(m, i % 2 ? Blast::Kill : Blast::Ram, rnd(-10, 10), rnd(-2, 5), rnd(10, 60));
  for (int i = 0; i < 30; ++i) {
    if (s->asteroids[i]) continue;
    auto* g = new AsteroidMover(7, m);
    // Split the big rock so the group carries its seven small ones.
    Asteroid* big = g->a[0];
    PlMissile probe(m, "images/missile1.bmp", big->x(), big->y(), big->z(), 0.5f);
    g->hit(&probe);
    s->asteroids[i] = g;
  }
  for (int i = 0; i < 5; ++i)
    if (!s->bonuses[i]) s->bonuses[i] = new Bonus(m, i % 9);
}

// A new world brought to full load: the dust field filled, the gun held.
inline Space* makeWorld(Master* m) {
  auto* s = new Space(m);
  for (int i = 0; i < 40; ++i) s->movedust(m);
  topUp(m, s);
  return s;
}

}  // namespace fullload
