// SPDX-License-Identifier: Zlib
// Ordinary enemy ships: kEnemyKinds kinds that fly straight down the corridor towards the player.
#include "world/enemies.h"

#include "facade/entities.h"
#include "facade/particles.h"
#include "facade/random.h"

// Model file of each kind, in kind order (the number in a file name is not the kind).
const char* shipmodels[] = {
    "ships/enemy1.x",  "ships/enemy14.x", "ships/enemy4.x",  "ships/enemy13.x", "ships/enemy2.x",
    "ships/enemy5.x",  "ships/enemy3.x",  "ships/enemy11.x", "ships/enemy15.x", "ships/enemy9.x",
    "ships/enemy8.x",  "ships/enemy6.x",  "ships/enemy12.x", "ships/enemy10.x", "ships/enemy7.x",
};

namespace {

struct KindInfo {
  int hull;
  int ram;
  bool gun;
  int missiledmg;
  float radius;
  float mx, my, mz;  // muzzle offset from the ship's world position
  float fx, fy, fz;  // flare position on the ship, in its own coordinates
  unsigned long points;
};

constexpr KindInfo kinds[] = {
    {1, 5, false, 0, 1.0f, 0, 0, 0, 0, 0.75f, 1.625f, 100},
    {1, 5, false, 0, 1.0f, 0, 0, 0, 0, 0, 2, 100},
    {1, 4, false, 0, 1.1f, 0, 0, 0, 0, -0.375f, 1.625f, 140},
    {1, 4, false, 0, 1.1f, 0, 0, 0, 0, 0, 2, 100},
    {2, 5, false, 0, 2.0f, 0, 0, 0, 0, 0.75f, 1.5f, 75},
    {3, 8, false, 0, 1.8f, 0, 0, 0, 0, 0, 3, 200},
    {1, 5, false, 0, 1.4f, 0, 0, 0, 0, 0.25f, 1.125f, 100},
    {1, 5, true, 5, 1.8f, 0, 0, 1, 0, 1, 2, 125},
    {1, 6, true, 5, 1.0f, 0, 0.0625f, -2.5f, 0, 0, 2, 190},
    {2, 5, true, 5, 1.5f, 0, 0.5f, -2, 0, 0.5f, 2.125f, 220},
    {2, 4, true, 7, 1.25f, 0, -0.5f, -2.8f, 0, -0.5f, 0.75f, 250},
    {3, 5, true, 6, 1.38f, 0, 0.125f, -2, 0, 0, 2, 250},
    {5, 10, true, 8, 4.0f, 0, -1, 0, 0, -2, 1.5f, 1250},
    {3, 7, true, 6, 2.05f, 0, -2, -2, 0, -2, 2, 320},
    {3, 8, true, 4, 2.0f, 0, 0, -0.75f, 0, 0, 2, 400},
};

static_assert(sizeof kinds / sizeof kinds[0] == kEnemyKinds, "one row a kind");

// The world only builds the kinds there are; anything else would index past both tables.
int checkedKind(int kind) { return kind < 0 ? 0 : (kind > kEnemyKinds - 1 ? kEnemyKinds - 1 : kind); }

}  // namespace

Enemy::Enemy(Master* m, int kind) : Ship(m, shipmodels[checkedKind(kind)]) {
  const KindInfo& k = kinds[checkedKind(kind)];
  const int level = PlShip::level;

  flare = new FXEmitter(m, 75, ship);
  flare->addParticle("images/flare1.bmp");
  flare->addParticle("images/flare2.bmp");
  flare->addParticle("images/flare3.bmp");
  flare->setProbability(20);
  // The flare streams back faster on higher levels, matching the faster ships.
  flare->velocity(-0.01f - 0.15f * level, 0.2f - 0.15f * level);
  flare->decay(0.01f, 0.05f);
  flare->startRotation(-6, 6, -15, 15, 0, 0);
  flare->particleRotation(0, 360, -4, 4);
  flare->scale(0.2f, 0.75f);

  hull = 1;
  shoots = false;
  dmg1 = 5;
  points = 100;

  hull = k.hull;
  shoots = k.gun;
  dmg1 = k.ram;
  radius = k.radius;
  if (k.gun) {
    missiledmg = k.missiledmg;
    mx = k.mx;
    my = k.my;
    mz = k.mz;
  }
  points = k.points;
  flare->position(k.fx, k.fy, k.fz, 0);

  x = rnd(-10, 10);
  y = rnd(-2, 5);
  z = 150;
  ship->position(x, y, z, 1);

  xvel = 0;
  yvel = 0;
  zvel = rnd(0.25f + 0.125f * level, 0.75f + 0.128f * level);
}

bool Enemy::move() {
  flare->update();
  x += xvel;
  y += yvel;
  z -= zvel;
  ship->position(x, y, z, 1);
  return !(z < -30);
}

int Enemy::dmg() { return dmg1; }
unsigned long Enemy::pts() { return points; }
bool Enemy::shoot() { return shoots; }
int Enemy::mdmg() { return missiledmg; }
float Enemy::missilex() { return ship->x() + mx; }
float Enemy::missiley() { return ship->y() + my; }
float Enemy::missilez() { return ship->z() + mz; }
