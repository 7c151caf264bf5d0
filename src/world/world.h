// The world: one game's state in fixed slot arrays, its construction and teardown, and its step,
// section by section.
#pragma once

#include "world/banner.h"

#include <cstdint>
#include <string>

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
struct Replay;
namespace desktop {
class Startup;
}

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
  // The title menu: -1 quit, 1 play, 2 watch the replay in watchFile (an entry's, or the demo).
  int drstart(Master* master);
  bool drawinstr(Master* master);
  // The options screen and the controls screen opened from it (src/options.cpp).
  bool options(Master* master);
  bool controls(Master* master);
  int sendhighscore(Master* m);
  void disphighscores(Master* m);
  // After the ship is lost: the last frame stays, with "GAME OVER" and the score over it, for two
  // seconds or until Enter or Esc.
  void gameover(Master* m);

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
  Enemy* enemies[20] = {};
  Bonus* bonuses[5] = {};
  EnemyMissile* emissiles[14] = {};
  Explosion* expl[25] = {};
  Light* expllight[25] = {};
  AsteroidMover* asteroids[30] = {};
  Dust* dust[1150] = {};
  PlShip* player = nullptr;
  Boss* boss = nullptr;
  EventBanner banner;  // shown by drawimages, told by update: no part of the world's state
  // The installed game's start-up and settings, which the screens tell what the player changed;
  // null for a plain run (and the tests' screens). Set by the main program; no part of the world.
  desktop::Startup* desk = nullptr;
  bool watched = false;  // a replay being watched: nothing of it reaches the score table
  // A replay the screens chose to show (the table's entry, the title menu's demo): the main program
  // shows it once this world is gone.
  std::string watchFile;
  bool watchDemo = false;
  // The record of the game played in this world (the main program's), kept behind its entry.
  const Replay* played = nullptr;
  // What the score table shows marked: the entry this world's game made (its rank as entered and
  // its score, to find it by should another game's entry have moved it down; -1 for none), and the
  // entry lit by the arrows (-1 for none), kept when a game watched from the table brings it back.
  int entered = -1;
  std::uint32_t enteredScore = 0;
  int tableLit = -1;
};

