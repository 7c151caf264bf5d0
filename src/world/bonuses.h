// Bonuses: glowing spheres wrapped in glitter that change the player's ship when picked up, and the
// textures of their kinds, loaded with each world.
#pragma once

class Entity;
class FXEmitter;
class Master;
class PlShip;
class Texture;

extern Texture* bonustex[9];
extern const char* bonusparticle[8];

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
  Entity* label = nullptr;  // the kind's word, a child of the sphere; owned
};

