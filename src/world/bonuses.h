// SPDX-License-Identifier: Zlib
// Bonuses: glowing spheres wrapped in glitter that change the player's ship when picked up, and the
// textures of their kinds, loaded with each world.
#pragma once

#include "world/limits.h"

#include <memory>

class Entity;
class FXEmitter;
class Master;
class PlShip;
class Texture;

extern Texture* bonustex[kBonusKinds];
extern const char* bonusparticle[kGunBonus];  // the glitter of each ordinary kind

class Bonus {
 public:
  Bonus(Master* m, int type);
  ~Bonus();
  Bonus(const Bonus&) = delete;
  Bonus& operator=(const Bonus&) = delete;
  bool move();
  void effect(PlShip* p);
  Entity* model();

  Entity* bonus = nullptr;
  FXEmitter* glitter = nullptr;
  int type = 0;
  float xv = 0, yv = 0, zv = 0;
  std::unique_ptr<Entity> label;  // the kind's word, a child of the sphere
};

