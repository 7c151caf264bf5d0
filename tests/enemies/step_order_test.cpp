// SPDX-License-Identifier: Zlib
// The order of the sections in a world step, seen through what one section leaves for the next.
#include "enemy_world.h"

#include <string>

namespace {

class StepOrder : public EnemyWorld {
 protected:
  void clearWorld() {
    for (auto*& e : space->enemies) delete e, e = nullptr;
    for (auto*& g : space->asteroids) delete g, g = nullptr;
    for (auto*& b : space->bonuses) delete b, b = nullptr;
    clearEnemyMissiles();
    for (int k = 0; k < 25; ++k) {
      delete space->expl[k];
      space->expl[k] = nullptr;
      delete space->expllight[k];
      space->expllight[k] = nullptr;
    }
    for (int j = 0; j < 12; ++j) player->delMissile(j);
    delete space->boss;
    space->boss = nullptr;
  }
  Enemy* silent(int slot, int kind, float x, float y, float z) {
    Enemy* e = place(slot, kind, x, y, z);
    while (e->flare->images() > 0) e->flare->rmvParticle(0);
    return e;
  }
  // An asteroid group whose large rock is parked at (x, y, z).
  AsteroidMover* rockAt(int slot, float x, float y, float z) {
    AsteroidMover* g = new AsteroidMover(2, master);
    delete g->a[0];
    g->a[0] = new Asteroid(master, 2, x, y, z, 0, 0, 0, 0, 0, 0);
    space->asteroids[slot] = g;
    return g;
  }
  void arrivedBoss() {
    space->boss = new Boss(master, player);
    while (!space->boss->st1) space->boss->move();
  }
};

}  // namespace

// A boss summoned by a kill in the enemy section already blocks the spawns of the later enemy slots,
// of the asteroid section and of the bonus section in the same step. The same steps without the
// summoning kill spawn plenty.
TEST_F(StepOrder, BossSummonedByAKillBlocksTheSpawnsAfterItInTheSameStep) {
  PlShip::level = 5;
  long unblocked = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (bool summons : {true, false}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (summons ? ", summoning kill" : ", plain kill"));
      clearWorld();
      silent(0, 0, 0, 4, 30);
      missileAt(0, 0, 4, 29.5f);  // still within reach after the player section moves it
      player->enemiesdest = summons ? 164 : 100;
      setRandSeed(seed);
      space->update(master);
      ASSERT_EQ(player->getkills(), summons ? 165 : 101);
      int spawns = 0;
      for (int i = 1; i < 20; ++i) spawns += space->enemies[i] != nullptr;
      for (auto* g : space->asteroids) spawns += g != nullptr;
      for (auto* b : space->bonuses) spawns += b != nullptr;
      if (summons) {
        EXPECT_NE(space->boss, nullptr);
        EXPECT_EQ(spawns, 0);
      } else {
        EXPECT_EQ(space->boss, nullptr);
        unblocked += spawns;
      }
    }
  }
  EXPECT_GT(unblocked, 10);
}

// Player missiles meet the asteroid groups before the boss: a missile used up on a rock is gone
// when the boss section looks for strikes.
TEST_F(StepOrder, MissileUsedUpOnAnAsteroidIsGoneForTheBoss) {
  for (bool rock : {true, false}) {
    SCOPED_TRACE(rock ? "rock in the way" : "open space");
    clearWorld();
    player->score = 0;
    arrivedBoss();
    const float z = space->boss->zcoord();
    if (rock) rockAt(0, 0, 0, z);
    missileAt(0, 0, 0, z - 0.5f);
    space->update(master);
    EXPECT_EQ(player->missile(0), nullptr);
    EXPECT_EQ(player->points(), rock ? 50u : 100u);
    EXPECT_EQ(space->boss->hull, rock ? 100 : 99);
  }
}

// The enemy missile section comes after the enemy section: a shot fired by an enemy is moved once
// in the step it is fired in.
TEST_F(StepOrder, EnemyShotsMoveInTheStepTheyAreFired) {
  PlShip::level = 5;
  player->shield = 100000;
  for (int i = 0; i < 20; ++i) silent(i, 13, -9.5f + i, 4, 40);  // kind 13 fires from 2 ahead
  const float speed = 5 * 0.333f + 1.0f;
  int shots = 0;
  for (int step = 0; step < 400; ++step) {
    space->update(master);
    for (EnemyMissile* em : space->emissiles)
      if (em) {
        ++shots;
        EXPECT_NEAR(em->model()->z(), 38 - speed, 1e-3) << "step " << step;
      }
    clearEnemyMissiles();
  }
  EXPECT_GT(shots, 3);
}
