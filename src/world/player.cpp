// SPDX-License-Identifier: Zlib
// The ship base and the player's ship: steering with inertia, gun, shield, camera views and the display.
#include "world/player.h"

#include "facade/entities.h"
#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/particles.h"
#include "facade/sound.h"
#include "world/missiles.h"
#include "world/step_keys.h"

#include <climits>
#include <cstdio>

// ---- Ship ----------------------------------------------------------------------------------------
Ship::Ship(Master* master, const char* model) { ship = new Mesh(master, model, nullptr); }

bool Ship::damage(int num) {
  hull -= num;
  return hull > 0;
}

// The flare may be a child of the mesh: it goes first.
Ship::~Ship() {
  delete flare;
  flare = nullptr;
  delete ship;
  ship = nullptr;
}

float Ship::r() { return radius; }
Entity* Ship::model() { return ship; }

// ---- PlShip --------------------------------------------------------------------------------------
int PlShip::level = 1;

namespace {
// Room for any value the formats can give: "Hull: -2147483648%", "Level -2147483648", "4294967295".
constexpr std::size_t kTextSize = 32;

// Hull arithmetic saturates instead of overflowing an int.
int addClamped(int a, long long b) {
  const long long s = static_cast<long long>(a) + b;
  if (s > INT_MAX) return INT_MAX;
  if (s < INT_MIN) return INT_MIN;
  return static_cast<int>(s);
}

// One steering axis: `minus` and `plus` pull the velocity by 0.1 a frame, a released key brakes by 0.2
// without carrying the velocity past 0, and the speed is held to 1 unit a frame.
void steer(float& vel, bool minus, bool plus) {
  if (minus) {
    vel -= 0.1;
  } else if (vel < 0) {
    vel += 0.2;
    if (vel > 0) vel = 0;
  }
  if (vel < -1) vel = -1;
  if (plus) {
    vel += 0.1;
  } else if (vel > 0) {
    vel -= 0.2;
    if (vel < 0) vel = 0;
  }
  if (vel > 1) vel = 1;
}

float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

PlShip::PlShip(Master* m) : Ship(m, "ships/shippl.x") {
  level = 1;
  x = y = z = 0;
  xvel = yvel = 0;
  enemiesdest = 0;
  score = 0;
  radius = 1.5f;
  hull = 100;
  dmg = 1;
  view = 0;
  reset();
  rapid1 = false;
  shield = 200;
  rch = 0;
  for (auto*& p : missiles) p = nullptr;

  hullpr = new char[kTextSize];
  levelpr = new char[kTextSize];
  scorepr = new char[kTextSize];
  std::snprintf(hullpr, kTextSize, "Hull: %d%%", hull);
  std::snprintf(levelpr, kTextSize, "Level %d", level);
  std::snprintf(scorepr, kTextSize, "%u", static_cast<unsigned>(score));
  statfont = new Font("Times", 30, 1, 0, 0);

  aimer = new Image("images/aim.bmp", false);
  aimer->centre();

  // The engine flare streams backwards from behind the tail and follows the mesh.
  flare = new FXEmitter(m, 300, ship);
  flare->addParticle("images/flare1.bmp");
  flare->addParticle("images/flare2.bmp");
  flare->addParticle("images/flare3.bmp");
  flare->setProbability(5);
  flare->position(0, 0.25f, -2, 0);
  flare->velocity(0.3f, 0.7f);
  flare->decay(0.02f, 0.12f);
  flare->startRotation(-11, 11, 175, 185, 0, 0);
  flare->particleRotation(0, 360, -7, 7);
  flare->scale(0.2f, 0.48f);

  shield1 = new Sphere(m, 32, nullptr);
  shield1->alpha(1.0f);
  shield1->fx(17);
  shield1->scale(3.5f, 3.5f, 3.5f, 1);
  // The engine keeps textures cached until its world is cleared; the wrapper need not outlive this.
  Texture shieldtex("textures/shield.bmp");
  shield1->texture(&shieldtex);
  shield1->blend(3);

  camera = new Camera(m, nullptr);
  camera->fog(0, 0, 0, 100, 148);
  camera->clsColour(0, 0, 0);
  camera->range(0.2f, 200);
  camera->position(0, 3, -10, 1);
  camera->rotate(15, 0, 0, 1);
}

PlShip::~PlShip() {
  delete shield1;
  delete aimer;
  delete camera;
  delete[] hullpr;
  delete[] levelpr;
  delete[] scorepr;
  delete statfont;
  for (auto*& p : missiles) {
    delete p;
    p = nullptr;
  }
}

bool PlShip::move() {
  flare->update();  // spawns from last frame's position
  if (rch > 0) --rch;

  if (shield > 0) {
    shield1->turn(12, -6, 0, 1);
    if (shield < 20) shield1->alpha(static_cast<float>(shield) / 20.0f);  // fades over its last frames
    --shield;
    if (shield <= 0) shield1->hide();
  }

  steer(xvel, stepKeyDown(kKeyLeft) != 0, stepKeyDown(kKeyRight) != 0);
  x = clampTo(x + xvel, -10, 10);
  steer(yvel, stepKeyDown(kKeyDown) != 0, stepKeyDown(kKeyUp) != 0);
  y = clampTo(y + yvel, -2, 5);

  moveMissiles();
  ship->position(x, y, 0, 1);
  soundlistener(x);

  if (stepKeyHit(kKeyV)) {
    view = 1 - view;
    if (view == 0) {
      camera->position(0, 3, -10, 1);
      camera->rotate(15, 0, 0, 1);
      ship->show();
    } else {
      camera->position(0, 0, 0, 1);
      camera->rotate(0, 0, 0, 1);
      ship->hide();
    }
  }
  if (view == 1) camera->position(ship->x(), ship->y(), ship->z(), 1);  // the cockpit rides with the ship
  if (shield > 0) shield1->position(ship->x(), ship->y(), ship->z(), 1);
  return !dead();
}

bool PlShip::fire(Master* m1) {
  if (rch > 0) return false;
  int slot = -1;
  for (int i = 0; i < kMissileSlots; ++i)
    if (missiles[i] == nullptr) {
      slot = i;
      break;
    }
  if (slot < 0) return false;
  const char* image = dmg == 2 ? "images/missile2.bmp" : dmg == 3 ? "images/missile3.bmp" : "images/missile1.bmp";
  missiles[slot] = new PlMissile(m1, image, x, y, z + 2.0f, gunspd);
  sound(Sfx::Shot, x);
  rch = rapid1 ? 5 : 12;
  return true;
}

bool PlShip::moveMissiles() {
  bool any = false;
  for (auto*& p : missiles) {
    if (p == nullptr) continue;
    if (!p->move()) {
      delete p;
      p = nullptr;
    } else {
      any = true;
    }
  }
  return any;
}

PlMissile* PlShip::missile(int num) { return num >= 0 && num < kMissileSlots ? missiles[num] : nullptr; }

void PlShip::delMissile(int num) {
  if (num < 0 || num >= kMissileSlots) return;
  delete missiles[num];
  missiles[num] = nullptr;
}

int PlShip::mdmg() { return dmg; }

bool PlShip::damage(int num) {
  if (shield > 0 && hull > 0) return true;
  const bool alive = hull > 0;
  hull = addClamped(hull, -static_cast<long long>(num));
  std::snprintf(hullpr, kTextSize, "Hull: %d%%", hull);
  if (alive && hull <= 0) sound(Sfx::GameOver, x);
  return hull > 0;
}

void PlShip::heal(int num) {
  hull = addClamped(hull, num);
  if (hull > 100) hull = 100;
  std::snprintf(hullpr, kTextSize, "Hull: %d%%", hull);
}

bool PlShip::dead() { return hull <= 0; }

void PlShip::getpoints(unsigned long amt) {
  score = static_cast<std::uint32_t>(score + amt);  // wraps at 2^32, as the score table stores it
  std::snprintf(scorepr, kTextSize, "%u", static_cast<unsigned>(score));
}

unsigned long PlShip::points() { return score; }
void PlShip::addkill() { ++enemiesdest; }
int PlShip::getkills() { return enemiesdest; }

bool PlShip::inclevel() {
  if (level >= kLevels) return false;
  // The kills past which each level is left for the next.
  static const int threshold[kLevels] = {0, 39, 89, 179, 399};
  if (level < 1 || enemiesdest <= threshold[level]) return false;
  ++level;
  std::snprintf(levelpr, kTextSize, "Level %d", level);
  return true;
}

void PlShip::upgradegun() {
  if (dmg <= 2) ++dmg;
}

void PlShip::chgunspd(float amt) {
  gunspd += amt;
  gunspd = clampTo(gunspd, 0.4f, 1.4f);
}

void PlShip::reset() { gunspd = 0.9f; }
void PlShip::enablerapidrecharge() { rapid1 = true; }

void PlShip::activateshieldsystem() {
  if (shield <= 0) {
    shield1->show();
    shield = 0;
  }
  shield1->alpha(1.0f);
  shield += 300;
}

void PlShip::drawstat(Master* m1, bool droplevel) {
  if (view == 1) aimer->draw(400, 300);
  m1->text(0, 0, hullpr, statfont, 0, 0, 255, 255, 255);
  m1->text(400, droplevel ? 15 : 0, levelpr, statfont, 1, 0, 255, 255, 255);
  m1->text(700, 0, "Score", statfont, 1, 0, 255, 255, 255);
  m1->text(700, 30, scorepr, statfont, 1, 0, 255, 255, 255);
}

void PlShip::setview(int view1) {
  if (view1 == view) return;
  // As the V key switches it (move); the cockpit camera follows the ship from the next step.
  view = view1;
  if (view == 0) {
    camera->position(0, 3, -10, 1);
    camera->rotate(15, 0, 0, 1);
    ship->show();
  } else {
    camera->position(ship->x(), ship->y(), ship->z(), 1);
    camera->rotate(0, 0, 0, 1);
    ship->hide();
  }
}
