// SPDX-License-Identifier: Zlib
// Ships: the base every ship shares (its mesh, flare, position, velocity and hull) and the player's
// ship with its gun, missiles, shield, camera views, score, kills and the game's level.
#pragma once

#include "world/limits.h"

#include <cstdint>

class Camera;
class Entity;
class FXEmitter;
class Font;
class Image;
class Master;
class PlMissile;
class Sphere;

class Ship {
 public:
  Ship(Master* master, const char* model);
  virtual bool move() = 0;
  virtual bool damage(int num);
  virtual ~Ship();
  Ship(const Ship&) = delete;
  Ship& operator=(const Ship&) = delete;
  float r();
  Entity* model();

  Entity* ship = nullptr;
  float radius = 0;
  FXEmitter* flare = nullptr;
  float x = 0, y = 0, z = 0;
  float xvel = 0, yvel = 0, zvel = 0;
  int hull = 0;
};


class PlShip : public Ship {
 public:
  explicit PlShip(Master* m);
  bool move() override;
  bool damage(int num) override;
  ~PlShip() override;

  bool fire(Master* m1);
  bool moveMissiles();
  PlMissile* missile(int num);
  void delMissile(int num);
  int mdmg();
  void heal(int num);
  bool dead();
  void getpoints(unsigned long amt);
  unsigned long points();
  void addkill();
  int getkills();
  bool inclevel();
  void upgradegun();
  void chgunspd(float amt);
  void reset();
  void enablerapidrecharge();
  void activateshieldsystem();
  void drawstat(Master* m1, bool droplevel);
  // Shows `view` (0 chase, 1 cockpit) as the V key would switch to it; nothing when it shows already.
  void setview(int view);

  static int level;

  Image* aimer = nullptr;
  Camera* camera = nullptr;
  Sphere* shield1 = nullptr;
  int view = 0;
  int enemiesdest = 0;
  std::uint32_t score = 0;  // 32-bit, as the score table stores it
  int dmg = 1;
  float gunspd = 0.9f;
  int shield = 200;
  bool rapid1 = false;
  int rch = 0;
  PlMissile* missiles[kMissileSlots] = {};
  char* hullpr = nullptr;
  char* levelpr = nullptr;
  char* scorepr = nullptr;
  Font* statfont = nullptr;
};

