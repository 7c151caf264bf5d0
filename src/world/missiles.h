// SPDX-License-Identifier: Zlib
// Missiles: the common trail, the player's missile flying along +z, and the shots fired at the
// player by enemies and the boss.
#pragma once

class FXEmitter;
class Master;
class PlShip;

class Missile {
 public:
  explicit Missile(Master* master);
  virtual bool move() = 0;
  virtual ~Missile();
  Missile(const Missile&) = delete;
  Missile& operator=(const Missile&) = delete;
  FXEmitter* model();

  FXEmitter* m = nullptr;
  float vel = 0;
  float dir = 0;
};

class PlMissile : public Missile {
 public:
  PlMissile(Master* master1, const char* f, float x, float y, float z, float vel1);
  bool move() override;

  float z1 = 0;
};

class EnemyMissile : public Missile {
 public:
  EnemyMissile(Master* master1, PlShip* p, float x, float y, float z, int d);  // an enemy's shot
  EnemyMissile(Master* master1, PlShip* p);                                    // the boss's shot
  bool move() override;
  int dmg();

  int dmg1 = 0;
};

