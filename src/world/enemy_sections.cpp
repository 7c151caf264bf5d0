// SPDX-License-Identifier: Zlib
// The enemy, enemy missile and boss sections of the world's step, and the kill rule.
#include "world/world.h"

#include "facade/entities.h"
#include "facade/particles.h"
#include "facade/random.h"
#include "facade/sound.h"
#include "world/boss.h"
#include "world/enemies.h"
#include "world/limits.h"
#include "world/missiles.h"
#include "world/player.h"

namespace {

template <class T, int N>
int firstFree(T* (&slots)[N]) {
  for (int i = 0; i < N; ++i)
    if (slots[i] == nullptr) return i;
  return -1;
}

}  // namespace

void Space::updateenemies(Master* m) {
  // The level is read at each draw: a kill in one slot can raise it for the slots after it.
  for (int i = 0; i < kEnemySlots; ++i) {
    // Spawn: the chance draw is taken even while a boss blocks spawning.
    if (enemies[i] == nullptr) {
      if (rand(0, 200 - 30 * PlShip::level) != 0) continue;
      if (boss != nullptr) continue;
      const int kind = rand(0, enemyKindsAt(PlShip::level) - 1);
      enemies[i] = new Enemy(m, kind);
    }
    Enemy* e = enemies[i];

    if (!e->move()) {
      delete e;
      enemies[i] = nullptr;
      continue;
    }

    // Player missiles: each hit uses up its missile; a later one in the same step may finish it.
    bool destroyed = false;
    for (int j = 0; j < kMissileSlots; ++j) {
      PlMissile* pm = player->missile(j);
      if (pm == nullptr) continue;
      if (!(pm->model()->distance(e->model()) < e->r() + 1)) continue;
      player->delMissile(j);
      if (!e->damage(player->mdmg())) {
        killenemy(m, i);
        destroyed = true;
        break;
      }
      explode(m, Blast::HitSpark, e->model()->x(), e->model()->y(), e->model()->z());
      sound(Sfx::Hit, e->model()->x());
    }
    if (destroyed) continue;

    // Ram: costs the player hull, scores nothing and is not a kill.
    if (player->model()->distance(e->model()) < player->r() + e->r()) {
      player->damage(e->dmg());
      explode(m, Blast::Ram, e->model()->x(), e->model()->y(), e->model()->z());
      sound(Sfx::Ram, e->model()->x());
      delete e;
      enemies[i] = nullptr;
      continue;
    }

    // Fire: only inside the window 12 < z < 80; the draw is taken whether or not the kind has a gun.
    const float ez = e->model()->z();
    if (ez < 80 && ez > 12 && rand(0, 500 - 20 * PlShip::level) == 0 && e->shoot()) {
      const int s = firstFree(emissiles);
      if (s >= 0) {
        emissiles[s] = new EnemyMissile(m, player, e->missilex(), e->missiley(), e->missilez(), e->mdmg());
        sound(Sfx::EnemyShot, e->missilex());
      }
    }
  }
}

void Space::killenemy(Master* m, int i) {
  if (i < 0 || i >= kEnemySlots || enemies[i] == nullptr) return;
  Enemy* e = enemies[i];

  const float x = e->model()->x(), y = e->model()->y(), z = e->model()->z();
  sound(Sfx::Explode, x);
  const int k = explode(m, Blast::Kill, x, y, z);
  if (k >= 0) {
    // The kill burst's orange flash; it is deleted with the burst in the same slot.
    delete expllight[k];
    Light* flash = new Light(m, 2, nullptr);
    expllight[k] = flash;
    flash->range(rnd(3, 4));
    const int green = rand(80, 130);
    const int red = rand(220, 255);
    flash->colour(static_cast<float>(red), static_cast<float>(green), 0);
    flash->position(x, y, z, 1);
  }

  // A kill scores and counts even when no explosion slot was free.
  player->getpoints(e->pts());
  delete e;
  enemies[i] = nullptr;
  player->addkill();
  if (player->inclevel()) sound(Sfx::LevelUp, 0);
  if (player->getkills() % 165 == 0 && boss == nullptr) {
    boss = new Boss(m, player);
    sound(Sfx::BossAlarm, 0);
  }
}

void Space::updateemissiles([[maybe_unused]] Master* m) {
  for (int j = 0; j < kEnemyMissileSlots; ++j) {
    EnemyMissile* em = emissiles[j];
    if (em == nullptr) continue;
    if (em->model()->distance(player->model()) < player->r() + 0.5f) {
      sound(Sfx::ShieldHit, em->model()->x());
      player->damage(em->dmg());
      delete em;
      emissiles[j] = nullptr;
      continue;
    }
    if (!em->move()) {
      delete em;
      emissiles[j] = nullptr;
    }
  }
}

void Space::updateboss(Master* m) {
  if (boss == nullptr) return;

  if (!boss->move()) {
    // The reward comes once the beaten boss has flown off, not at the final strike.
    player->getpoints(10000);
    delete boss;
    boss = nullptr;
    return;
  }

  // Strikes are tested against the boss's steady point on the z axis, never its trembling mesh.
  for (int j = 0; j < kMissileSlots; ++j) {
    PlMissile* pm = player->missile(j);
    if (pm == nullptr) continue;
    FXEmitter* e = pm->model();
    if (dist<float>(e->x(), e->y(), e->z(), 0, 0, boss->zcoord()) < 3) {
      boss->damage(player->mdmg());
      player->getpoints(100);
      player->delMissile(j);
    }
  }

  if (boss->shoot()) {
    const int s = firstFree(emissiles);
    if (s >= 0) {
      emissiles[s] = new EnemyMissile(m, player);
      sound(Sfx::BossShot, 0);
    }
  }
}
