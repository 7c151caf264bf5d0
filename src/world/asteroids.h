// SPDX-License-Identifier: Zlib
// Asteroid groups: one large rock that bursts into small rocks when a player missile strikes it.
#pragma once

// AsteroidMover owns an array of rock slots, where null means free, and moves, hit-tests and
// deletes the rocks in it; each Asteroid owns its mesh.
class Entity;
class Master;
class Missile;
class PlShip;

class Asteroid {
 public:
  Asteroid(Master* m, int s);
  Asteroid(Master* m, int s, float x, float y, float z, float xv, float yv, float zv, float xr, float yr,
           float zr);
  ~Asteroid();
  Asteroid(const Asteroid&) = delete;
  Asteroid& operator=(const Asteroid&) = delete;
  void makemodel(int s, Master* m);
  float move();
  bool incirc(Entity* e, float rr);
  float x();
  float y();
  float z();
  float xvel();
  float yvel();
  float zvel();
  int size();

  Entity* e1 = nullptr;
  float r = 0;
  // A positive zv lowers z, because move() translates by -zv.
  float xv = 0, yv = 0, zv = 0;
  float xr = 0, yr = 0, zr = 0;
  int s = 0;
};

class AsteroidMover {
 public:
  AsteroidMover(int n, Master* m);
  ~AsteroidMover();
  AsteroidMover(const AsteroidMover&) = delete;
  AsteroidMover& operator=(const AsteroidMover&) = delete;
  bool move();
  int hit(PlShip* p);
  // A struck large rock ends the scan, then small rocks fill every free slot: a fresh group with
  // maxast 6 yields six.
  bool hit(Missile* m);
  float expx();
  float expy();
  float expz();

  Master* m1 = nullptr;
  Asteroid** a = nullptr;
  // Position of the last rock a missile struck, meaningful only once hit(Missile*) has returned
  // true.
  float explx = 0, exply = 0, explz = 0;
  int maxast = 0;
};

