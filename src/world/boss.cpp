// SPDX-License-Identifier: Zlib
// The boss: flies in to z 30, hovers there firing at the player, and flies off once beaten.
#include "world/boss.h"

#include "facade/entities.h"
#include "facade/facade.h"
#include "facade/particles.h"
#include "facade/random.h"
#include "facade/sound.h"

Boss::Boss(Master* m, PlShip* player) : Ship(m, "ships/boss.x") {
  ptrPl = player;
  Mesh* barrel = new Mesh(m, "ships/bcannon.x", ship);
  cannon = barrel;
  // The barrel points along -z in the file; turn the geometry so that pointing the entity aims it.
  barrel->rotatemesh(0, 180, 0);
  cannon->position(0, 0, 0, 0);
  ship->position(0, 0, 150, 1);

  flare = new FXEmitter(m, 300, ship);
  flare->addParticle("images/bflare1.bmp");
  flare->addParticle("images/bflare2.bmp");
  flare->addParticle("images/bflare3.bmp");
  flare->addParticle("images/bflare4.bmp");
  flare->addParticle("images/bflare5.bmp");
  flare->addParticle("images/bflare6.bmp");
  flare->setProbability(5);
  flare->position(0, -4, 8, 0);
  flare->velocity(0.3f, 0.7f);
  flare->decay(0.02f, 0.12f);
  flare->startRotation(-5, 5, 175, 185, 0, 0);
  flare->particleRotation(0, 360, -7, 7);
  flare->scale(0.2f, 0.48f);
  flare->hide();

  z = 150;
  hull = 100;
  st1 = false;
  rch = 25;

  bossfnt = new Font("Georgia", 10, 1, 0, 0);
}

Boss::~Boss() {
  delete cannon;
  cannon = nullptr;
  delete bossfnt;
  bossfnt = nullptr;
}

bool Boss::move() {
  if (z > 30 && hull > 0) {
    // Approach: untouchable and silent, the flare still off.
    z -= 0.3f;
    ship->position(0, 0, z, 1);
    if (ptrPl != nullptr) cannon->point(ptrPl->model());
    if (z <= 30) {
      flare->show();
      st1 = true;
    }
    return true;
  }
  if (hull <= 0) {
    // Retreat: back out past the spawn depth, then the world takes it away.
    z += 1.25f;
    ship->position(0, 0, z, 1);
    flare->update();
    return !(z > 150);
  }
  // Hover: only the mesh trembles; z stays put so hit tests use a steady point.
  flare->update();
  ship->position(0, 0, z + rnd(-0.075f, 0.075f), 1);
  if (ptrPl != nullptr) cannon->point(ptrPl->model());
  return true;
}

bool Boss::damage(int d) {
  if (st1) {
    const bool standing = hull > 0;
    hull -= d;
    if (standing && hull <= 0) sound(Sfx::BossDown, 0);  // beaten: it turns to flee
  }
  return hull > 0;
}

bool Boss::shoot() {
  if (hull <= 0 || !st1) return false;
  if (rch <= 0) {
    rch = rand(18, 44);
    return true;
  }
  rch -= 1;
  return false;
}

float Boss::zcoord() { return z; }

void Boss::drawstat(Master* m) {
  if (!st1 || hull <= 0) return;
  int r = 255, g = 0, b = 0;
  if (hull > 60) {
    r = 0, g = 200, b = 0;
  } else if (hull > 40) {
    r = 0, g = 0, b = 200;
  } else if (hull > 20) {
    r = 200, g = 200, b = 0;
  } else if (hull > 10) {
    r = 255, g = 160, b = 0;
  }
  m->rect(100, 2, 6 * hull, 12, 1, r, g, b);
  m->text(400, 8, "Boss Hull", bossfnt, 1, 1, 255, 255, 255);
}
