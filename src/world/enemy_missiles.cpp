// SPDX-License-Identifier: Zlib
// Missiles fired at the player: an enemy's straight shot and the boss's aimed shot.
#include "world/missiles.h"

#include "facade/entities.h"
#include "facade/particles.h"
#include "world/player.h"

EnemyMissile::EnemyMissile(Master* master1, [[maybe_unused]] PlShip* p, float x, float y, float z, int d) : Missile(master1) {
  m->addParticle("images/emissile.bmp");
  dir = 180;
  // Level read once: a shot keeps its speed when the level rises under it.
  vel = static_cast<float>(PlShip::level) * 0.333f + 1.0f;
  dmg1 = d;
  m->position(x, y, z, 1);
  m->rotate(0, dir, 0, 1);
}

EnemyMissile::EnemyMissile(Master* master1, PlShip* p) : Missile(master1) {
  m->decay(0.05f, 0.25f);
  m->setProbability(6);
  m->velocity(-0.08f, 0.04f);
  m->scale(0.25f, 1.0f);
  m->particleRotation(0, 360, -30, 10);
  m->startRotation(0, 360, 0, 360, 0, 0);
  m->addParticle("images/bmissile1.bmp");
  m->addParticle("images/bmissile2.bmp");
  m->addParticle("images/bmissile3.bmp");
  vel = 1.25f;
  dmg1 = 3;
  // Launched from the boss's hover point, aimed once at where the ship is now.
  m->position(0, 0, 30, 1);
  if (p != nullptr && p->model() != nullptr) m->point(p->model());
}

bool EnemyMissile::move() {
  m->update();
  m->move(0, 0, vel);
  return !(m->z() < -30);
}

int EnemyMissile::dmg() { return dmg1; }
