// SPDX-License-Identifier: Zlib
// Asteroid groups: one large rock that bursts into small rocks when a player missile strikes it.
#include "world/asteroids.h"

#include "facade/entities.h"
#include "facade/particles.h"
#include "facade/random.h"
#include "world/missiles.h"
#include "world/player.h"

// ---- Asteroid --------------------------------------------------------------------------------------

Asteroid::Asteroid(Master* m, int s1) {
  makemodel(s1, m);
  // Separate statements: the draws must happen in exactly this order.
  const float y = rnd(-3, 6);
  const float x = rnd(-11, 11);
  e1->position(x, y, 150, 1);

  const int level = PlShip::level;
  const float v = 0.02f * static_cast<float>(level);
  xv = rnd(-v, v);
  yv = rnd(-v, v);
  zv = rnd(-v, v) + 0.125f * static_cast<float>(level) + 0.18f;

  xr = rnd(-2, 2);
  yr = rnd(-2, 2);
  zr = rnd(-2, 2);
}

Asteroid::Asteroid(Master* m, int s1, float x, float y, float z, float xv1, float yv1, float zv1, float xr1,
                   float yr1, float zr1) {
  makemodel(s1, m);
  e1->position(x, y, z, 1);
  xv = xv1;
  yv = yv1;
  zv = zv1;
  // A zr of 360 asks for a tumble of its own, drawn as for a new rock.
  if (zr1 == 360) {
    xr = rnd(-2, 2);
    yr = rnd(-2, 2);
    zr = rnd(-2, 2);
  } else {
    xr = xr1;
    yr = yr1;
    zr = zr1;
  }
}

Asteroid::~Asteroid() { delete e1; }

void Asteroid::makemodel(int s1, Master* m) {
  // Only two sizes exist; anything but a small rock is built as a large one.
  const bool small = s1 == 1;
  delete e1;
  e1 = nullptr;
  e1 = new Mesh(m, small ? "ships/asteroidsm.x" : "ships/asteroid.x", nullptr);
  r = small ? 0.5f : 1.0f;
  // Each rock is stretched a little differently; the draws go z, y, x.
  const float sz = small ? rnd(0.9f, 1.08f) : rnd(0.9f, 1.1f);
  const float sy = rnd(0.9f, 1.1f);
  const float sx = rnd(0.9f, 1.2f);
  e1->scale(sx, sy, sz, 1);
  s = small ? 1 : 2;
}

float Asteroid::move() {
  e1->translate(xv, yv, -zv, 1);
  e1->turn(xr, yr, zr, 1);
  return e1->z();
}

bool Asteroid::incirc(Entity* e, float rr) { return e != nullptr && e1->distance(e) < r + rr; }

float Asteroid::x() { return e1->x(); }
float Asteroid::y() { return e1->y(); }
float Asteroid::z() { return e1->z(); }
float Asteroid::xvel() { return xv; }
float Asteroid::yvel() { return yv; }
float Asteroid::zvel() { return zv; }
int Asteroid::size() { return s; }

// ---- AsteroidMover ---------------------------------------------------------------------------------

AsteroidMover::AsteroidMover(int n, Master* m) {
  m1 = m;
  // Slot 0 always holds the large rock, so a group has at least one slot.
  maxast = n > 0 ? n : 1;
  a = new Asteroid*[maxast]();
  a[0] = new Asteroid(m, 2);
}

AsteroidMover::~AsteroidMover() {
  for (int i = 0; i < maxast; ++i) delete a[i];
  delete[] a;
}

bool AsteroidMover::move() {
  bool remaining = false;
  for (int i = 0; i < maxast; ++i) {
    if (a[i] == nullptr) continue;
    if (a[i]->move() < -20) {
      delete a[i];
      a[i] = nullptr;
    } else {
      remaining = true;
    }
  }
  return remaining;
}

int AsteroidMover::hit(PlShip* p) {
  if (p == nullptr) return 0;
  int damage = 0;
  for (int i = 0; i < maxast; ++i) {
    if (a[i] == nullptr) continue;
    if (!a[i]->incirc(p->model(), p->r())) continue;
    damage += a[i]->size() == 2 ? 4 : 1;
    delete a[i];
    a[i] = nullptr;
  }
  return damage;
}

bool AsteroidMover::hit(Missile* mis) {
  if (mis == nullptr) return false;
  bool struck = false;
  bool split = false;
  float x = 0, y = 0, z = 0, xv = 0, yv = 0, zv = 0;
  for (int i = 0; i < maxast; ++i) {
    if (a[i] == nullptr) continue;
    if (!a[i]->incirc(mis->model(), 1)) continue;
    explx = a[i]->x();
    exply = a[i]->y();
    explz = a[i]->z();
    const bool large = a[i]->size() == 2;
    if (large) {
      x = explx;
      y = exply;
      z = explz;
      xv = a[i]->xvel();
      yv = a[i]->yvel();
      zv = a[i]->zvel();
    }
    delete a[i];
    a[i] = nullptr;
    struck = true;
    split = large;
    // The large rock takes the whole missile; small rocks let it strike on.
    if (large) break;
  }
  if (split) {
    for (int j = 0; j < maxast; ++j) {
      if (a[j] != nullptr) continue;
      // Separate statements: the three deviations are drawn in this order, per rock.
      const float dx = rnd(-0.05f, 0.05f);
      const float dy = rnd(-0.05f, 0.05f);
      const float dz = rnd(0, 0.01f);
      a[j] = new Asteroid(m1, 1, x, y, z, xv + dx, yv + dy, zv + dz, 0, 0, 360);
    }
  }
  return struck;
}

float AsteroidMover::expx() { return explx; }
float AsteroidMover::expy() { return exply; }
float AsteroidMover::expz() { return explz; }
