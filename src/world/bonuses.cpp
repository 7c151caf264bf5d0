// SPDX-License-Identifier: Zlib
// Bonuses: glowing spheres wrapped in glitter that change the player's ship when picked up.
#include "world/bonuses.h"

#include "facade/entities.h"
#include "facade/particles.h"
#include "facade/random.h"
#include "world/player.h"

// The glitter image of the ordinary kinds; the gun bonus glitters with six images of its own.
const char* bonusparticle[] = {
    "images/bonusglitter1.bmp", "images/bonusglitter1.bmp", "images/bonusglitter2.bmp",
    "images/bonusglitter3.bmp", "images/bonusglitter4.bmp", "images/bonusglitter5.bmp",
    "images/bonusglitter7.bmp", "images/bonusglitter7.bmp",
};

namespace {
const char* const gunglitter[6] = {
    "images/bonusglitter1.bmp", "images/bonusglitter2.bmp", "images/bonusglitter3.bmp",
    "images/bonusglitter4.bmp", "images/bonusglitter5.bmp", "images/bonusglitter6.bmp",
};

// The word of each kind, on a sphere of its own that shows only its near side.
const char* const bonuslabels[] = {
    "textures/bonuslabel500.bmp",  "textures/bonuslabel1000.bmp",      "textures/bonuslabelslow.bmp",
    "textures/bonuslabelfast.bmp", "textures/bonuslabelrapidfire.bmp", "textures/bonuslabelshield.bmp",
    "textures/bonuslabelhull.bmp", "textures/bonuslabelreset.bmp",     "textures/bonuslabelgun.bmp",
};
static_assert(sizeof bonuslabels / sizeof bonuslabels[0] == kBonusKinds, "one word a kind");
}  // namespace

Bonus::Bonus(Master* m, int type1) {
  const bool known = type1 >= 0 && type1 < kBonusKinds;

  bonus = new Sphere(m, 24, nullptr);
  // An unknown kind gets no texture rather than reading past the table.
  bonus->texture(known ? bonustex[type1] : nullptr);
  bonus->scale(0.75f, 0.75f, 0.75f, 1);
  bonus->fx(17);
  bonus->blend(3);
  // Separate statements: the draws must happen in exactly this order.
  const float y = rnd(-1, 1);
  const float x = rnd(-6, 6);
  bonus->position(x, y, 150, 1);

  glitter = new FXEmitter(m, 60, bonus);
  if (type1 == kGunBonus) {
    for (const char* f : gunglitter) glitter->addParticle(f);
  } else if (known) {
    glitter->addParticle(bonusparticle[type1]);
  }
  glitter->setProbability(15);
  glitter->position(0, 0, 0, 0);
  glitter->velocity(0.2f, 0.3f);
  glitter->decay(0.1f, 0.2f);
  glitter->startRotation(0, 360, 0, 360, 0, 360);
  glitter->particleRotation(0, 360, -10, 10);
  glitter->scale(0.1f, 0.24f);

  // Level 1 bonuses fly straight at the player and take no draws for sideways drift.
  const int level = PlShip::level;
  const float lv = static_cast<float>(level);
  if (level == 1) {
    xv = 0;
    yv = 0;
  } else {
    xv = rnd(-0.01f, 0.01f) * lv;
    yv = rnd(-0.005f, 0.005f) * lv;
  }
  zv = rnd(0.25f, 0.4f) * lv;
  type = type1;

  // Seen through the glowing sphere, a word on it would read mirrored from behind: the word rides
  // on a second sphere of the same size that draws only the faces turned to the player.
  label = std::make_unique<Sphere>(m, 24, bonus);
  if (known) {
    Texture word(bonuslabels[type1]);  // the engine keeps each texture once, however often asked
    label->texture(&word);
  }
  label->fx(1);
  label->blend(3);
}

Bonus::~Bonus() {
  // The emitter and the word hang on the sphere, so they go first.
  delete glitter;
  label.reset();
  delete bonus;
}

bool Bonus::move() {
  glitter->update();
  bonus->translate(xv, yv, -zv, 1);
  bonus->turn(0, 4, 0, 1);
  return bonus->z() > -20;
}

void Bonus::effect(PlShip* p) {
  if (p == nullptr) return;
  switch (type) {
    case 0: p->getpoints(500); break;
    case 1: p->getpoints(1000); break;
    case 2: p->chgunspd(-0.1f); break;
    case 3: p->chgunspd(0.1f); break;
    case 4: p->enablerapidrecharge(); break;
    case 5: p->activateshieldsystem(); break;
    case 6: p->heal(15); break;
    case 7: p->reset(); break;
    case 8: p->upgradegun(); break;
    default: break;
  }
}

Entity* Bonus::model() { return bonus; }
