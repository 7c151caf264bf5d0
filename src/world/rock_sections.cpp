// SPDX-License-Identifier: Zlib
// The asteroid and bonus sections of the world's step.
#include "world/world.h"

#include "facade/entities.h"
#include "facade/particles.h"
#include "facade/random.h"
#include "facade/sound.h"
#include "world/asteroids.h"
#include "world/bonuses.h"
#include "world/limits.h"
#include "world/missiles.h"
#include "world/player.h"

void Space::updateasteroids(Master* m) {
  const int level = PlShip::level;
  // Six slots per level; the bound keeps a stray level inside the array.
  int used = 6 * level;
  if (used > kRockGroupSlots) used = kRockGroupSlots;
  for (int j = 0; j < used; ++j) {
    // Spawn: the chance draw is taken even while a boss blocks spawning.
    if (asteroids[j] == nullptr) {
      if (rand(0, 50) > 0) continue;
      if (boss != nullptr) continue;
      const int n = rand(0, level) + 2;
      asteroids[j] = new AsteroidMover(n, m);
    }
    AsteroidMover* g = asteroids[j];

    // Player missiles: 50 points per missile that strikes, however many rocks it took.
    for (int k = 0; k < kMissileSlots; ++k) {
      PlMissile* pm = player->missile(k);
      if (pm == nullptr) continue;
      if (!g->hit(pm)) continue;
      player->delMissile(k);
      player->getpoints(50);
      explode(m, Blast::AsteroidSpark, g->expx(), g->expy(), g->expz());
      sound(Sfx::Rock, g->expx());
    }

    if (!g->move()) {
      delete g;
      asteroids[j] = nullptr;
      continue;
    }

    // Ram: every rock touching the ship is gone and costs hull; no points, no explosion.
    const int d = g->hit(player);
    if (d > 0) {
      sound(Sfx::ShieldHit, player->model()->x());
      player->damage(d);
    }
  }
}

void Space::updatebonuses(Master* m) {
  const int level = PlShip::level;
  for (int j = 0; j < kBonusSlots; ++j) {
    if (bonuses[j] == nullptr) {
      // While a boss is present nothing is drawn at all.
      if (boss != nullptr) continue;
      const int gun = rawRand();
      if (gun % 2400 == 0 && level >= 2 && player->mdmg() <= 2) {
        bonuses[j] = new Bonus(m, kGunBonus);
      } else {
        if (rawRand() % (12 * level + 200) != 0) continue;
        const int kind = rand(0, kGunBonus - 1);
        bonuses[j] = new Bonus(m, kind);
      }
    }
    Bonus* b = bonuses[j];

    // A bonus that is picked up takes effect once and is not moved in that step.
    if (b->model()->distance(player->model()) < player->r() + 0.75f) {
      sound(Sfx::Bonus, b->model()->x());
      b->effect(player);
      delete b;
      bonuses[j] = nullptr;
      continue;
    }
    if (!b->move()) {
      delete b;
      bonuses[j] = nullptr;
    }
  }
}
