// SPDX-License-Identifier: Zlib
// A world with the player's ship for the enemy, missile and boss tests, and small helpers that
// place objects where a test needs them.
#pragma once

#include "common/fixture.h"
#include "engine3d_testing.h"

#include <optional>
#include <string>

class EnemyWorld : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    player->shield = 0;  // most cases want damage to land
  }

  // An enemy of `kind` parked in `slot` at (x, y, z); with zvel 0 it stays where it is put.
  Enemy* place(int slot, int kind, float x, float y, float z, float zvel = 0) {
    delete space->enemies[slot];
    Enemy* e = new Enemy(master, kind);
    e->x = x;
    e->y = y;
    e->z = z;
    e->zvel = zvel;
    e->model()->position(x, y, z, 1);
    space->enemies[slot] = e;
    return e;
  }
  // Every free enemy slot taken by a harmless parked enemy, so that no spawn happens.
  void fillEnemySlots(float z = 140) {
    for (int i = 0; i < 20; ++i)
      if (space->enemies[i] == nullptr) place(i, 0, -9.0f + static_cast<float>(i % 5), 4, z);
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
  int enemyMissiles() {
    int n = 0;
    for (auto* em : space->emissiles) n += em != nullptr;
    return n;
  }
  void clearEnemyMissiles() {
    for (auto*& em : space->emissiles) {
      delete em;
      em = nullptr;
    }
  }
  int explosions() {
    int n = 0;
    for (auto* e : space->expl) n += e != nullptr;
    return n;
  }
  int lights() {
    int n = 0;
    for (auto* l : space->expllight) n += l != nullptr;
    return n;
  }
  // What the scene holds of e: nothing once it is freed.
  static std::optional<engine3d::testing::EntityState> node(Entity* e) {
    return engine3d::testing::entityState(e->en());
  }
};
