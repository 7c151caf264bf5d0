// SPDX-License-Identifier: Zlib
// A world with the player's ship for the asteroid and bonus tests, and helpers that place rocks,
// bonuses and missiles exactly where a case needs them.
#pragma once

#include "common/fixture.h"
#include "engine3d_testing.h"

#include <optional>
#include <vector>

class RockWorld : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    player->shield = 0;  // most cases want damage to land
  }

  // A group of n slots in asteroids[slot]; its large rock is replaced by one parked at (x, y, z).
  AsteroidMover* group(int slot, int n, float x, float y, float z, float zv = 0) {
    delete space->asteroids[slot];
    AsteroidMover* g = new AsteroidMover(n, master);
    space->asteroids[slot] = g;
    rock(g, 0, 2, x, y, z, 0, 0, zv);
    return g;
  }
  // A rock of `size` in slot i of g, with a given velocity and no tumble.
  Asteroid* rock(AsteroidMover* g, int i, int size, float x, float y, float z, float xv = 0, float yv = 0,
                 float zv = 0) {
    delete g->a[i];
    g->a[i] = new Asteroid(master, size, x, y, z, xv, yv, zv, 0, 0, 0);
    return g->a[i];
  }
  static int rocks(AsteroidMover* g, int size = 0) {
    int n = 0;
    for (int i = 0; i < g->maxast; ++i)
      if (g->a[i] != nullptr && (size == 0 || g->a[i]->size() == size)) ++n;
    return n;
  }
  PlMissile* missileAt(int slot, float x, float y, float z) {
    delete player->missiles[slot];
    player->missiles[slot] = new PlMissile(master, "images/missile1.bmp", x, y, z, 0.9f);
    return player->missiles[slot];
  }
  int liveMissiles() {
    int n = 0;
    for (int j = 0; j < 12; ++j) n += player->missile(j) != nullptr;
    return n;
  }
  // A bonus of `kind` in bonuses[slot], parked at (x, y, z) unless given a speed.
  Bonus* bonusAt(int slot, int kind, float x, float y, float z, float zv = 0) {
    delete space->bonuses[slot];
    Bonus* b = new Bonus(master, kind);
    b->xv = 0;
    b->yv = 0;
    b->zv = zv;
    b->model()->position(x, y, z, 1);
    space->bonuses[slot] = b;
    return b;
  }
  int explosions() {
    int n = 0;
    for (auto* e : space->expl) n += e != nullptr;
    return n;
  }
  void clearExplosions() {
    for (int k = 0; k < 25; ++k) {
      delete space->expl[k];
      space->expl[k] = nullptr;
      delete space->expllight[k];
      space->expllight[k] = nullptr;
    }
  }
  void clearAsteroids() {
    for (auto*& g : space->asteroids) {
      delete g;
      g = nullptr;
    }
  }
  void clearBonuses() {
    for (auto*& b : space->bonuses) {
      delete b;
      b = nullptr;
    }
  }
  // The raw values the source yields from `seed` on.
  static std::vector<int> rawFrom(unsigned seed, int n) {
    setRandSeed(seed);
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(rawRand());
    setRandSeed(seed);
    return v;
  }
  // What the scene holds of e: nothing once it is freed.
  static std::optional<engine3d::testing::EntityState> node(Entity* e) {
    return engine3d::testing::entityState(e->en());
  }
};
