// SPDX-License-Identifier: Zlib
// The world: its construction and teardown, the bonus textures, the step's order, the player section,
// the explosion recipes and the explosion housekeeping.
#include "world/world.h"

#include "facade/entities.h"
#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/particles.h"
#include "facade/sound.h"
#include "world/asteroids.h"
#include "world/bonuses.h"
#include "world/boss.h"
#include "world/dust.h"
#include "world/enemies.h"
#include "world/missiles.h"
#include "world/player.h"
#include "world/step_keys.h"

Texture* bonustex[kBonusKinds] = {};

namespace {
const char* const kBonusTextures[] = {
    "textures/bonus500.bmp",      "textures/bonus1000.bmp",   "textures/bonusslow.bmp",
    "textures/bonusfast.bmp",     "textures/bonusrapidfire.bmp", "textures/bonusshield.bmp",
    "textures/bonushull.bmp",     "textures/bonusreset.bmp",  "textures/bonusgun.bmp",
};
static_assert(sizeof kBonusTextures / sizeof kBonusTextures[0] == kBonusKinds, "one texture a kind");

// One explosion recipe of the step: every value handed to the emitter, in the order it is set.
struct Recipe {
  int capacity, kind, duration;
  const char* images[4];
  int numImages;
  float sr[6];  // startRotation
  float pr[4];  // particleRotation
  float vel[2], scale[2], decay[2];
  float sizeRatio;  // negative: left at the emitter's default
  int probability;
};

const Recipe& recipeOf(Blast b) {
  static const Recipe kill = {100, 0, 0,
                              {"images/exp1.bmp", "images/exp2.bmp", "images/exp3.bmp", "images/exp4.bmp"}, 4,
                              {0, 360, 0, 360, 0, 0}, {0, 360, -3, 3}, {0.2f, 0.75f}, {0.3f, 1.5f},
                              {0.05f, 0.3f}, 0.5f, 5};
  static const Recipe hit = {100, 1, 5, {"images/missileexp.bmp"}, 1,
                             {0, 360, 0, 360, 0, 0}, {0, 0, -15, 15}, {0.2f, 0.4f}, {0.3f, 0.6f},
                             {0.1f, 0.3f}, -1, 3};
  static const Recipe rock = {40, 1, 5, {"images/missileexp.bmp"}, 1,
                              {0, 360, 0, 360, 0, 0}, {0, 0, -15, 15}, {0.2f, 0.4f}, {0.3f, 0.6f},
                              {0.1f, 0.3f}, -1, 3};
  static const Recipe ram = {70, 0, 0, {"images/hitexp1.bmp", "images/hitexp2.bmp"}, 2,
                             {0, 360, 0, 360, 0, 0}, {0, 360, -9, 20}, {0.1f, 0.25f}, {0.3f, 1.5f},
                             {0.05f, 0.1f}, 0.75f, 6};
  switch (b) {
    case Blast::Kill: return kill;
    case Blast::HitSpark: return hit;
    case Blast::AsteroidSpark: return rock;
    case Blast::Ram: break;
  }
  return ram;
}
}  // namespace

void loadtextures() {
  for (int i = 0; i < kBonusKinds; ++i) bonustex[i] = new Texture(kBonusTextures[i]);
}

// Emptied as well as deleted: a bonus made between worlds then gets no texture rather than a freed one.
void deltextures() {
  for (int i = 0; i < kBonusKinds; ++i) {
    delete bonustex[i];
    bonustex[i] = nullptr;
  }
}

Space::Space(Master* m) {
  loadtextures();
  loadsounds();
  skybox = new Cube(m, nullptr);
  player = new PlShip(m);
  for (auto*& p : enemies) p = nullptr;
  for (auto*& p : emissiles) p = nullptr;
  for (auto*& p : bonuses) p = nullptr;
  for (auto*& p : expl) p = nullptr;
  for (auto*& p : expllight) p = nullptr;
  for (auto*& p : asteroids) p = nullptr;
  for (auto*& p : dust) p = nullptr;
  boss = nullptr;

  skybox->fx(9);
  skybox->scale(150, 150, 150, 1);
  skybox->position(0, 0, 0, 1);
  stars = new Texture("textures/starbg.bmp");
  skybox->texture(stars);
  skybox->flip();  // seen from inside

  light = new Light(m, 1, nullptr);
  light->rotate(60, 40, 0, 1);
  light->colour(200, 200, 200);

  mouse = new Mouse<int>;
}

namespace {
template <class T, int N>
void deleteAll(T* (&slots)[N]) {
  for (auto*& p : slots) {
    delete p;
    p = nullptr;
  }
}
}  // namespace

Space::~Space() {
  deleteAll(enemies);
  deleteAll(emissiles);
  deleteAll(bonuses);
  deleteAll(expl);
  deleteAll(expllight);
  deleteAll(asteroids);
  deleteAll(dust);
  delete boss;
  boss = nullptr;
  deltextures();
  delsounds();
  delete skybox;
  delete light;
  delete stars;
  delete mouse;
  delete player;
}

bool Space::dead() { return player->dead(); }

void Space::drawimages(Master* m) {
  // White over bright explosions and trails: a dark outline keeps the status texts readable.
  m->textshadow(true);
  banner.draw(m, boss);  // under the status texts
  player->drawstat(m, boss != nullptr);
  if (boss != nullptr) boss->drawstat(m);
  m->textshadow(false);
}

void Space::update(Master* m) {
  updateplayer(m);
  updateenemies(m);
  updateasteroids(m);
  updateexplosions();
  updateemissiles(m);
  updatebonuses(m);
  updateboss(m);
  movedust(m);
  banner.step(PlShip::level);
}

void Space::updateplayer(Master* m) {
  player->move();
  // Held, not hit: the gun fires whenever it has recharged while the bar is down.
  if (stepKeyDown(kKeySpace)) player->fire(m);
}

void Space::updateexplosions() {
  for (int k = 0; k < kExplosionSlots; ++k) {
    if (expl[k] == nullptr || expl[k]->update()) continue;
    delete expl[k];
    expl[k] = nullptr;
    // The flash lasts exactly as long as its burst.
    delete expllight[k];
    expllight[k] = nullptr;
  }
}

int Space::explode(Master* m, Blast recipe, float x, float y, float z) {
  int k = -1;
  for (int i = 0; i < kExplosionSlots; ++i)
    if (expl[i] == nullptr) {
      k = i;
      break;
    }
  if (k < 0) return -1;

  const Recipe& r = recipeOf(recipe);
  Explosion* e = new Explosion(m, r.capacity, r.kind, r.duration, nullptr);
  expl[k] = e;
  e->position(x, y, z, 1);
  for (int i = 0; i < r.numImages; ++i) e->addParticle(r.images[i]);
  e->startRotation(r.sr[0], r.sr[1], r.sr[2], r.sr[3], r.sr[4], r.sr[5]);
  e->particleRotation(r.pr[0], r.pr[1], r.pr[2], r.pr[3]);
  e->velocity(r.vel[0], r.vel[1]);
  e->scale(r.scale[0], r.scale[1]);
  e->decay(r.decay[0], r.decay[1]);
  if (r.sizeRatio >= 0) e->setSizeToDecayRatio(r.sizeRatio);
  e->setProbability(r.probability);
  e->start();
  return k;
}
