// SPDX-License-Identifier: Zlib
// Bonuses on their own: construction and draws, glitter, flight, and each kind's effect.
#include "rock_world.h"
#include "common/matchers.h"

#include <algorithm>
#include <cmath>
#include <string>

using BonusTest = RockWorld;

// Level 1: a bonus starts far ahead near the middle and flies straight at its approach speed.
TEST_F(BonusTest, LevelOneBonusFliesStraight) {
  for (int i = 0; i < 20; ++i) {
    Bonus b(master, 3);
    const float x = b.model()->x(), y = b.model()->y();
    EXPECT_THAT(x, InRange(-6, 6));
    EXPECT_THAT(y, InRange(-1, 1));
    EXPECT_FLOAT_EQ(b.model()->z(), 150);
    EXPECT_EQ(b.xv, 0.0f);
    EXPECT_EQ(b.yv, 0.0f);
    EXPECT_THAT(b.zv, InRange(0.25f, 0.4f));
    EXPECT_EQ(b.type, 3);
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(b.move());
    EXPECT_FLOAT_EQ(b.model()->x(), x);
    EXPECT_FLOAT_EQ(b.model()->y(), y);
    EXPECT_NEAR(b.model()->z(), 150 - 10 * b.zv, 1e-3);
  }
}

// From level 2 on a bonus drifts sideways and approaches faster, both scaled by the level.
TEST_F(BonusTest, HigherLevelsDriftSideways) {
  for (int level = 2; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    PlShip::level = level;
    const float lv = static_cast<float>(level), eps = 1e-5f;
    int drifting = 0;
    for (int i = 0; i < 20; ++i) {
      Bonus b(master, 0);
      EXPECT_LE(std::abs(b.model()->x()), 6 + eps);
      EXPECT_LE(std::abs(b.model()->y()), 1 + eps);
      EXPECT_LE(std::abs(b.xv), 0.01f * lv + eps);
      EXPECT_LE(std::abs(b.yv), 0.005f * lv + eps);
      EXPECT_THAT(b.zv, InRange(0.25f * lv - eps, 0.4f * lv + eps));
      drifting += b.xv != 0 && b.yv != 0;
    }
    EXPECT_GT(drifting, 15);
  }
}

// The sphere: textured with its kind's texture, three quarters size, unlit and both-sided, added.
TEST_F(BonusTest, SphereLooks) {
  for (int kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    Bonus b(master, kind);
    const auto n = node(b.model());
    ASSERT_TRUE(n);
    EXPECT_EQ(n->kind, "sphere");
    EXPECT_FLOAT_EQ(n->scale.x, 0.75f);
    EXPECT_FLOAT_EQ(n->scale.y, 0.75f);
    EXPECT_FLOAT_EQ(n->scale.z, 0.75f);
    EXPECT_EQ(n->fx, 17);
    EXPECT_EQ(n->blend, 3);
    const auto worn = n->texture;
    EXPECT_NE(worn, nullptr);
    // Each kind wears its own texture.
    Sphere probe(master, 8, nullptr);
    probe.texture(bonustex[kind]);
    EXPECT_EQ(node(&probe)->texture, worn);
  }
}

// A gun bonus glitters with six images, every other kind with its one.
TEST_F(BonusTest, GlitterImages) {
  const char* single[8] = {"images/bonusglitter1.bmp", "images/bonusglitter1.bmp", "images/bonusglitter2.bmp",
                           "images/bonusglitter3.bmp", "images/bonusglitter4.bmp", "images/bonusglitter5.bmp",
                           "images/bonusglitter7.bmp", "images/bonusglitter7.bmp"};
  for (int kind = 0; kind < 8; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    Bonus b(master, kind);
    ASSERT_EQ(b.glitter->images(), 1);
    EXPECT_STREQ(b.glitter->image(0), single[kind]);
    EXPECT_STREQ(bonusparticle[kind], single[kind]);
    EXPECT_EQ(b.glitter->slots(), 60);
  }
  Bonus gun(master, 8);
  ASSERT_EQ(gun.glitter->images(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::string(gun.glitter->image(i)), "images/bonusglitter" + std::to_string(i + 1) + ".bmp");
}

// The glitter rides on the sphere and sparkles as the bonus flies.
TEST_F(BonusTest, GlitterFollowsTheSphere) {
  Bonus b(master, 8);
  b.zv = 0.5f;
  int most = 0;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(b.move());
    EXPECT_FLOAT_EQ(b.glitter->z(), b.model()->z());
    most = std::max(most, b.glitter->liveParticles());
  }
  EXPECT_GT(most, 0);
}

// A bonus whose step ends at z -20 exactly is finished; one step short of it is not.
TEST_F(BonusTest, FinishedAtMinusTwenty) {
  Bonus b(master, 0);
  b.zv = 0.25f;
  b.model()->position(0, 0, -19.5f, 1);
  EXPECT_TRUE(b.move());
  EXPECT_FLOAT_EQ(b.model()->z(), -19.75f);
  EXPECT_FALSE(b.move());
  EXPECT_FLOAT_EQ(b.model()->z(), -20);
}

// The sphere spins by 4 degrees of yaw a step.
TEST_F(BonusTest, SpinsAsItFlies) {
  Bonus b(master, 1);
  b.move();
  b.move();
  EXPECT_NEAR(b.model()->yaw(), 8, 1e-3);
}

// Each kind's effect on the ship, including the limits of the ship's values.
TEST_F(BonusTest, EffectsByKind) {
  struct Case {
    const char* what;
    int kind;
    void (*setup)(PlShip*);
    bool (*check)(PlShip*);
  } cases[] = {
      {"500 points", 0, [](PlShip* p) { p->score = 20; }, [](PlShip* p) { return p->points() == 520u; }},
      {"1000 points", 1, [](PlShip* p) { p->score = 20; }, [](PlShip* p) { return p->points() == 1020u; }},
      {"slower gun", 2, [](PlShip*) {}, [](PlShip* p) { return std::fabs(p->gunspd - 0.8f) < 1e-5f; }},
      {"slower gun at the bound", 2, [](PlShip* p) { p->gunspd = 0.4f; },
       [](PlShip* p) { return std::fabs(p->gunspd - 0.4f) < 1e-5f; }},
      {"faster gun", 3, [](PlShip*) {}, [](PlShip* p) { return std::fabs(p->gunspd - 1.0f) < 1e-5f; }},
      {"faster gun at the bound", 3, [](PlShip* p) { p->gunspd = 1.4f; },
       [](PlShip* p) { return std::fabs(p->gunspd - 1.4f) < 1e-5f; }},
      {"rapid fire", 4, [](PlShip*) {}, [](PlShip* p) { return p->rapid1; }},
      {"shield from down", 5, [](PlShip* p) { p->shield = 0; }, [](PlShip* p) { return p->shield == 300; }},
      {"shield extended", 5, [](PlShip* p) { p->shield = 50; }, [](PlShip* p) { return p->shield == 350; }},
      {"hull repair", 6, [](PlShip* p) { p->hull = 40; }, [](PlShip* p) { return p->hull == 55; }},
      {"hull repair at the top", 6, [](PlShip* p) { p->hull = 95; }, [](PlShip* p) { return p->hull == 100; }},
      {"gun speed reset", 7, [](PlShip* p) { p->gunspd = 1.3f; },
       [](PlShip* p) { return std::fabs(p->gunspd - 0.9f) < 1e-5f; }},
      {"gun upgrade", 8, [](PlShip*) {}, [](PlShip* p) { return p->mdmg() == 2; }},
      {"gun upgrade at the top", 8, [](PlShip* p) { p->dmg = 3; }, [](PlShip* p) { return p->mdmg() == 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delete space;
    space = new Space(master);
    player = space->player;
    player->shield = 0;
    c.setup(player);
    Bonus b(master, c.kind);
    b.effect(player);
    EXPECT_TRUE(c.check(player));
  }
}

// An effect touches only what its kind changes.
TEST_F(BonusTest, EffectsLeaveTheRestAlone) {
  for (int kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    delete space;
    space = new Space(master);
    player = space->player;
    player->shield = 0;
    player->hull = 50;
    Bonus b(master, kind);
    b.effect(player);
    EXPECT_EQ(player->points(), kind == 0 ? 500u : kind == 1 ? 1000u : 0u);
    EXPECT_EQ(std::fabs(player->gunspd - 0.9f) > 1e-5f, kind == 2 || kind == 3);
    EXPECT_EQ(player->rapid1, kind == 4);
    EXPECT_EQ(player->shield, kind == 5 ? 300 : 0);
    EXPECT_EQ(player->hull, kind == 6 ? 65 : 50);
    EXPECT_EQ(player->mdmg(), kind == 8 ? 2 : 1);
  }
}

// Deleting a bonus frees its sphere, its emitter and every glitter particle.
TEST_F(BonusTest, DeletingFreesEverything) {
  const size_t before = engine3d::testing::entities().size();
  Bonus* b = new Bonus(master, 8);
  for (int i = 0; i < 40; ++i) b->move();
  ASSERT_GT(b->glitter->liveParticles(), 0);
  delete b;
  EXPECT_EQ(engine3d::testing::entities().size(), before);
}
