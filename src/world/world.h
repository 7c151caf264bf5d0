// SPDX-License-Identifier: Zlib
// The world: one game's state in fixed slot arrays, its construction and teardown, and its step,
// section by section.
#pragma once

#include "world/banner.h"
#include "world/limits.h"

class AsteroidMover;
class Bonus;
class Boss;
class Cube;
class Enemy;
class EnemyMissile;
class Explosion;
class Dust;
class Light;
class Master;
class PlShip;
class Texture;
template <class T>
class Mouse;

void loadtextures();
void deltextures();

// The explosion recipes of the world's step.
enum class Blast { Kill, HitSpark, AsteroidSpark, Ram };

class Space {
 public:
  explicit Space(Master* m);
  ~Space();
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  bool dead();
  void drawimages(Master* m);
  void update(Master* m);
  void movedust(Master* m);
  // The screens around play, each handing over to its own in src/screens/ (they are defined with
  // the main program's cycle, src/program/cycle.cpp: the world itself sees no screen and no file).
  // The title menu: -1 quit, 1 play, 2 watch the replay its cycle was given (an entry's, the demo).
  int drstart(Master* master);
  bool drawinstr(Master* master);  // false: quit
  // The name entry for a score that earns a place, into scores.dat: the score, or -1 when none.
  int sendhighscore(Master* m);
  void disphighscores(Master* m);

  // Sections of update(), in the order it runs them.
  void updateplayer(Master* m);
  void updateenemies(Master* m);
  void updateasteroids(Master* m);
  void updateexplosions();
  void updateemissiles(Master* m);
  void updatebonuses(Master* m);
  void updateboss(Master* m);

  // Makes the recipe's explosion at (x, y, z) in the first free explosion slot and starts it;
  // returns the slot, or -1 when every slot is busy.
  int explode(Master* m, Blast recipe, float x, float y, float z);
  // The kill rule for enemies[i], destroyed by a player missile.
  void killenemy(Master* m, int i);

  Mouse<int>* mouse = nullptr;
  Texture* stars = nullptr;
  Cube* skybox = nullptr;
  Light* light = nullptr;
  Enemy* enemies[kEnemySlots] = {};
  Bonus* bonuses[kBonusSlots] = {};
  EnemyMissile* emissiles[kEnemyMissileSlots] = {};
  Explosion* expl[kExplosionSlots] = {};
  Light* expllight[kExplosionSlots] = {};
  AsteroidMover* asteroids[kRockGroupSlots] = {};
  Dust* dust[kDustSlots] = {};
  PlShip* player = nullptr;
  Boss* boss = nullptr;
  EventBanner banner;  // shown by drawimages, told by update: no part of the world's state
};

