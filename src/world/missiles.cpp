// SPDX-License-Identifier: Zlib
// Missiles: the common trail settings and the player's missile, which flies straight along +z.
#include "world/missiles.h"

#include "facade/particles.h"

// ---- Missile -------------------------------------------------------------------------------------
Missile::Missile(Master* master) {
  m = new FXEmitter(master, 40, nullptr);
  m->decay(0.05f, 0.25f);
  m->setProbability(8);
  m->velocity(-0.1f, 0.05f);
  m->scale(0.4f, 0.8f);
  m->particleRotation(0, 360, -1, 1);
  m->startRotation(-20, 20, -30, 30, 0, 0);
}

// The trail goes with the missile: its live particles are freed by the emitter.
Missile::~Missile() { delete m; }

FXEmitter* Missile::model() { return m; }

// ---- PlMissile -----------------------------------------------------------------------------------
// `f` is stored by the emitter, not copied: callers pass the program's constant file names.
PlMissile::PlMissile(Master* master1, const char* f, float x, float y, float z, float vel1) : Missile(master1) {
  m->addParticle(f);
  dir = 0;
  vel = vel1;
  z1 = z;
  m->position(x, y, z, 1);
}

bool PlMissile::move() {
  m->update();
  m->translate(0, 0, vel, 1);
  // The end of flight is judged on last frame's z, so the emitter has already moved once more.
  if (z1 > 40) return false;
  z1 += vel;
  // The trail thins out with distance from the ship: smaller, sparser, shorter-lived particles.
  const float t = z1 / 40;
  m->scale(0.4f - 0.4f * t, 0.8f - 0.6f * t);
  m->setProbability(8 + static_cast<int>(t * 10));
  m->decay(0.1f, 0.5f - 0.25f * t);
  return true;
}
