// SPDX-License-Identifier: Zlib
// The world: construction and teardown, the bonus textures, the dust, the explosions and the step.
#include "world_fixture.h"
#include "common/matchers.h"

#include <set>

namespace {

// Checks the world as a whole: what a new one contains, what its deletion leaves, and how dust,
// explosions and the full step behave over time. Tests call space->update() for a complete step,
// or movedust(), updateexplosions() and explode() to run one part alone. Objects are also placed
// straight into the world's slot arrays, which then own them; a null entry is a free slot. Where a
// test deletes the world it builds another one, because the fixture's teardown expects it.
class SpaceTest : public WorldTest {};

TEST_F(SpaceTest, ANewWorldHoldsOnlyTheShipSkyAndLight) {
  for (auto* p : space->enemies) EXPECT_EQ(p, nullptr);
  for (auto* p : space->emissiles) EXPECT_EQ(p, nullptr);
  for (auto* p : space->bonuses) EXPECT_EQ(p, nullptr);
  for (auto* p : space->expl) EXPECT_EQ(p, nullptr);
  for (auto* p : space->expllight) EXPECT_EQ(p, nullptr);
  for (auto* p : space->asteroids) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(grains(), 0);
  EXPECT_EQ(space->boss, nullptr);
  EXPECT_FALSE(space->dead());
  ASSERT_NE(space->mouse, nullptr);

  // A multiset keeps duplicates, so count() reveals a second camera or light. Dust grains are
  // sprites, hence the zero for that kind before the first step.
  std::multiset<std::string> kinds;
  for (const auto& e : engine3d::testing::entities()) kinds.insert(e.kind);
  EXPECT_EQ(kinds.count("cube"), 1u);
  EXPECT_EQ(kinds.count("light"), 1u);
  EXPECT_EQ(kinds.count("camera"), 1u);
  EXPECT_EQ(kinds.count("sphere"), 1u);
  EXPECT_EQ(kinds.count("mesh"), 1u);
  EXPECT_EQ(kinds.count("sprite"), 0u);

  const auto sky = info(space->skybox->en());
  EXPECT_FLOAT_EQ(sky.x, 0);
  EXPECT_FLOAT_EQ(sky.z, 0);
  EXPECT_NEAR(space->light->pitch(), 60, 1e-3);
  EXPECT_NEAR(space->light->yaw(), 40, 1e-3);
}

TEST_F(SpaceTest, BonusTexturesLiveWithTheWorld) {
  // The nine textures sit in a global array that the world fills on construction and sets back to
  // null on deletion.
  for (int i = 0; i < 9; ++i) {
    ASSERT_NE(bonustex[i], nullptr);
    EXPECT_NE(bonustex[i]->t(), 0u) << "bonus texture " << i;
  }
  delete space;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bonustex[i], nullptr);
  space = new Space(master);
  // The old ship went with the old world, so the fixture's pointer has to be renewed as well.
  player = space->player;
  for (int i = 0; i < 9; ++i) EXPECT_NE(bonustex[i], nullptr);
}

TEST_F(SpaceTest, TeardownLeavesNoEntityBehind) {
  engine3d::testing::pressKey(kKeySpace);
  for (int f = 0; f < 30; ++f) space->update(master);
  // The thirty steps may have put an enemy into this slot, so it is emptied first; deleting null
  // does nothing. The same goes for the enemy missile and the light below.
  delete space->enemies[3];
  space->enemies[3] = new Enemy(master, 7);
  delete space->emissiles[2];
  space->emissiles[2] = new EnemyMissile(master, player, 0, 0, 60, 5);
  ASSERT_EQ(space->boss, nullptr);
  space->boss = new Boss(master, player);
  const int k = space->explode(master, Blast::Kill, 0, 0, 20);
  ASSERT_GE(k, 0);
  delete space->expllight[k];
  space->expllight[k] = new Light(master, 2, nullptr);
  ASSERT_GE(space->explode(master, Blast::HitSpark, 1, 0, 20), 0);
  // One more step lets the new bursts emit, so that the teardown also has live particles to
  // remove.
  space->update(master);
  // These checks make sure the world is really full. Without them an empty world would pass the
  // test and prove nothing.
  ASSERT_GT(liveMissiles(), 0);
  ASSERT_GT(grains(), 800);
  ASSERT_GT(space->expl[k]->liveParticles(), 0);
  ASSERT_GT(engine3d::testing::entities().size(), 1000u);

  delete space;
  space = nullptr;
  const auto left = engine3d::testing::entities();
  // The message is built just when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(left.empty()) << left.size() << " entities left, the first a " << left.front().kind;
  space = new Space(master);  // for TearDown
}

// ---- dust ----------------------------------------------------------------------------------------

TEST_F(SpaceTest, DustBirthWindowAndFirstFrame) {
  space->movedust(master);
  // The number of births is random, so a range is checked instead of a fixed count.
  const int n = grains();
  EXPECT_GT(n, 180);
  EXPECT_LT(n, 280);
  for (auto* d : space->dust) {
    if (!d) continue;
    // Born at z 80 in the 60 x 40 window and already moved once, at level 1 by 0.3 to 0.9.
    EXPECT_THAT(d->z(), InRange(80 - 0.9f - 1e-4, 80 - 0.3f + 1e-4));
    // The extra 0.05 is the sideways drift of the one move already made. In the same way the limit
    // for tv is 1.5 plus the 0.01 by which a move may change it.
    EXPECT_LE(std::abs(d->x()), 30.05f);
    EXPECT_LE(std::abs(d->y()), 20.05f);
    EXPECT_LE(std::abs(d->xv), 0.05f);
    EXPECT_LE(std::abs(d->yv), 0.05f);
    EXPECT_LE(std::abs(d->tv), 1.51f);
  }
  const auto kinds = engine3d::testing::entities();
  std::set<std::string> files;
  for (const auto& e : kinds)
    if (e.kind == "sprite") files.insert(e.file);
  // The image is drawn at random, so with some two hundred grains one or two of the ten may be
  // missing; asking for all ten could fail by chance.
  EXPECT_GE(files.size(), 8u) << "ten dust images to choose from";
  // rfind with start position 0 can match at the beginning alone, which makes this a test for the
  // prefix.
  for (const auto& f : files) EXPECT_EQ(f.rfind("textures/spacedust", 0), 0u) << f;
}

TEST_F(SpaceTest, DustFieldFillsUpInAboutTwentyFrames) {
  for (int f = 0; f < 20; ++f) space->movedust(master);
  EXPECT_GT(grains(), 1100);
  // At level 1 a grain covers at most 0.9 a frame, 45 units in these fifty frames. From z 80 none
  // gets near -10, so the field is still filling up.
  for (int f = 0; f < 30; ++f) space->movedust(master);
  EXPECT_GT(grains(), 1140);
}

// A grain's approach speed is drawn from two ranges, the second scaled by the level; it keeps its image.
TEST_F(SpaceTest, DustGrainBornAtLevelThree) {
  // The constructor reads the level, so it has to be set before the grains are made.
  PlShip::level = 3;
  for (int i = 0; i < 50; ++i) {
    Dust d(master, dustimgs[i % 10]);
    EXPECT_FLOAT_EQ(d.z(), 80);
    EXPECT_LE(std::abs(d.x()), 30.0f + 1e-4f);
    EXPECT_LE(std::abs(d.y()), 20.0f + 1e-4f);
    EXPECT_LE(std::abs(d.xv), 0.05f + 1e-6f);
    EXPECT_LE(std::abs(d.yv), 0.05f + 1e-6f);
    // At level 3 the limits are 0.5 + 1.2 = 1.7 and 0.2 + 0.3 = 0.5, negative because grains come
    // towards the ship.
    EXPECT_THAT(d.zv, InRange(-(0.5f + 0.4f * 3) - 1e-5f, -(0.2f + 0.1f * 3) + 1e-5f));
    EXPECT_LE(std::abs(d.tv), 1.5f + 1e-5f);
    EXPECT_THAT(d.a, InRange(0, 360));
    EXPECT_EQ(info(d.en()).file, dustimgs[i % 10]);
  }
}

TEST_F(SpaceTest, DustSpeedIsFixedAtBirthByTheLevel) {
  // Made at level 1, before the level is raised. It must keep a speed from 0.3 to 0.9, while those
  // born at level 5 lie between 0.7 and 2.5.
  Dust slow(master, dustimgs[0]);
  PlShip::level = 5;
  for (int i = 0; i < 200; ++i) {
    Dust fast(master, dustimgs[i % 10]);
    ASSERT_THAT(fast.zv, InRange(-2.5f - 1e-5, -0.7f + 1e-5));
  }
  EXPECT_THAT(slow.zv, InRange(-0.9f - 1e-5, -0.3f + 1e-5));
  const float before = slow.z();
  EXPECT_TRUE(slow.move());
  EXPECT_FLOAT_EQ(slow.z(), before + slow.zv);
}

TEST_F(SpaceTest, GrainIsRemovedAtMinusTenAndItsSlotWaitsAFrame) {
  for (float z : {-10.0f, -9.99f}) {
    auto* d = new Dust(master, dustimgs[0]);
    // With no speed left, the grain is still at exactly the z set below when movedust() compares
    // it with the limit.
    d->xv = d->yv = d->zv = 0;
    d->position(0, 0, z, 1);
    space->dust[0] = d;
    space->movedust(master);
    if (z == -10.0f) {
      EXPECT_EQ(space->dust[0], nullptr) << "removed at exactly -10 and not refilled in the same frame";
    } else {
      EXPECT_EQ(space->dust[0], d) << "kept at -9.99";
      // The world would delete a grain left in its slot, so the entry is cleared together with the
      // object.
      delete d;
      space->dust[0] = nullptr;
    }
  }
}

TEST_F(SpaceTest, GrainSpinsAndItsSpinWanders) {
  Dust d(master, dustimgs[2]);
  const float a0 = d.a, tv0 = d.tv;
  d.move();
  // A move first changes tv by at most 0.01 and then adds the new value to a, so the second check
  // uses tv as it is after the move.
  EXPECT_NEAR(d.tv, tv0, 0.0100001f);
  EXPECT_FLOAT_EQ(d.a, a0 + d.tv);
}

// ---- explosions ----------------------------------------------------------------------------------

struct RecipeRow {
  Blast b;
  // The slots are the emitter's particle capacity. Kind and duration belong together here: the
  // sparks have kind 1 and a duration of 5, the other two bursts have 0 for both.
  int slots, kind, duration;
  std::vector<std::string> images;
  float vel1, vel2, dsize;
  int pr;
};

TEST_F(SpaceTest, ExplosionRecipes) {
  const RecipeRow rows[] = {
      {Blast::Kill, 100, 0, 0, {"images/exp1.bmp", "images/exp2.bmp", "images/exp3.bmp", "images/exp4.bmp"}, 0.2f,
       0.75f, 0.5f, 5},
      {Blast::HitSpark, 100, 1, 5, {"images/missileexp.bmp"}, 0.2f, 0.4f, 1.0f, 3},
      {Blast::AsteroidSpark, 40, 1, 5, {"images/missileexp.bmp"}, 0.2f, 0.4f, 1.0f, 3},
      {Blast::Ram, 70, 0, 0, {"images/hitexp1.bmp", "images/hitexp2.bmp"}, 0.1f, 0.25f, 0.75f, 6},
  };
  int slot = 0;
  for (const auto& r : rows) {
    const int k = space->explode(master, r.b, 1, 2, 30);
    // Nothing is updated between the calls, so the bursts fill slots 0 to 3 in the order of the
    // rows. The pointers after the loop rely on that order: 0 is the kill, 1 the hit spark, 3 the
    // ram.
    ASSERT_EQ(k, slot++);
    Explosion* e = space->expl[k];
    EXPECT_EQ(e->slots(), r.slots);
    EXPECT_EQ(e->kind(), r.kind);
    EXPECT_EQ(e->duration(), r.duration);
    EXPECT_TRUE(e->running());
    ASSERT_EQ(e->images(), static_cast<int>(r.images.size()));
    for (int i = 0; i < e->images(); ++i) EXPECT_EQ(e->image(i), r.images[i]);
    EXPECT_FLOAT_EQ(EmitterPeek::vel1Of(*e), r.vel1);
    EXPECT_FLOAT_EQ(EmitterPeek::vel2Of(*e), r.vel2);
    EXPECT_FLOAT_EQ(EmitterPeek::d_sizeOf(*e), r.dsize);
    EXPECT_EQ(EmitterPeek::prOf(*e), r.pr);
    EXPECT_FLOAT_EQ(EmitterPeek::y2Of(*e), 360);
    EXPECT_FLOAT_EQ(e->x(), 1);
    EXPECT_FLOAT_EQ(e->y(), 2);
    EXPECT_FLOAT_EQ(e->z(), 30);
    // explode() adds no light of its own; a flash is placed beside the burst separately, under the
    // same index.
    EXPECT_EQ(space->expllight[k], nullptr);
  }
  const Explosion* kill = space->expl[0];
  EXPECT_FLOAT_EQ(EmitterPeek::turnsp1Of(*kill), -3);
  EXPECT_FLOAT_EQ(EmitterPeek::startangle2Of(*kill), 360);
  EXPECT_FLOAT_EQ(EmitterPeek::scale2Of(*kill), 1.5f);
  EXPECT_FLOAT_EQ(EmitterPeek::decay2Of(*kill), 0.3f);
  const Explosion* ram = space->expl[3];
  EXPECT_FLOAT_EQ(EmitterPeek::turnsp2Of(*ram), 20);
  EXPECT_FLOAT_EQ(EmitterPeek::decay2Of(*ram), 0.1f);
  const Explosion* spark = space->expl[1];
  EXPECT_FLOAT_EQ(EmitterPeek::startangle2Of(*spark), 0);
  EXPECT_FLOAT_EQ(EmitterPeek::turnsp1Of(*spark), -15);
  EXPECT_FLOAT_EQ(EmitterPeek::scale2Of(*spark), 0.6f);
}

TEST_F(SpaceTest, ExplosionGoesInTheFirstFreeSlotOrNowhere) {
  // There are 25 slots, 0 to 24. With all of them taken the next call returns -1 and makes
  // nothing.
  for (int i = 0; i < 25; ++i) ASSERT_EQ(space->explode(master, Blast::HitSpark, 0, 0, 10), i);
  EXPECT_EQ(space->explode(master, Blast::Kill, 0, 0, 10), -1);
  delete space->expl[11];
  // A slot counts as free when it is null, so deleting the burst alone would not release it.
  space->expl[11] = nullptr;
  EXPECT_EQ(space->explode(master, Blast::Ram, 0, 0, 10), 11);
  EXPECT_EQ(space->expl[11]->slots(), 70);
}

TEST_F(SpaceTest, FinishedExplosionGoesWithItsFlash) {
  const int k = space->explode(master, Blast::HitSpark, 0, 0, 10);
  space->expllight[k] = new Light(master, 2, nullptr);
  // The handle is kept because the light object is gone by the time it is looked up.
  const EngEntity flash = space->expllight[k]->en();
  int steps = 0;
  while (space->expl[k] != nullptr) {
    // Checked before each update: the flash has to last as long as its burst and vanish in the
    // same update.
    ASSERT_NE(space->expllight[k], nullptr) << "flash gone before its burst";
    space->updateexplosions();
    // Keeps a burst that does not finish from hanging the test.
    ASSERT_LT(++steps, 200);
  }
  EXPECT_EQ(space->expllight[k], nullptr);
  EXPECT_FALSE(alive(flash));
  EXPECT_GE(steps, 5);
}

TEST_F(SpaceTest, ExplosionMadeInAStepIsUpdatedInThatStep) {
  // An enemy that survives a missile hit makes a hit spark in the enemy section.
  Enemy* e = new Enemy(master, 12);
  // Far more than one missile takes away, so the enemy survives and a hit spark appears instead of
  // a kill burst.
  e->hull = 50;
  // Standing still, the enemy stays in the path of the missile, which starts one unit in front of
  // it. The position is then set in the enemy and in its model, since each holds its own.
  e->xvel = e->yvel = e->zvel = 0;
  e->x = 0;
  e->y = 0;
  e->z = 20;
  e->model()->position(0, 0, 20, 1);
  space->enemies[0] = e;
  player->missiles[0] = new PlMissile(master, "images/missile1.bmp", 0, 0, 19, 0.5f);
  space->update(master);
  ASSERT_EQ(space->enemies[0], e);
  int sparks = 0;
  for (auto* x : space->expl) {
    if (!x) continue;
    ++sparks;
    EXPECT_EQ(x->kind(), 1);
    EXPECT_EQ(x->duration(), 4) << "one update in the step that made it";
  }
  EXPECT_EQ(sparks, 1);
  space->update(master);
  // A second hit would leave a fresh spark with a duration of 4 here, so this also shows that the
  // enemy was hit once.
  for (auto* x : space->expl)
    if (x) {
      EXPECT_EQ(x->duration(), 3) << "and exactly one in the next";
    }
}

// ---- a scripted flight ---------------------------------------------------------------------------

TEST_F(SpaceTest, ScriptedFlightMovesFiresAndFillsTheDust) {
  using engine3d::testing::pressKey;
  using engine3d::testing::releaseKey;
  player->shield = 100000;  // this flight is about the ship, not about surviving it
  pressKey(kKeySpace);
  int launched = 0, maxX = 0, minX = 0;
  float highest = 0;
  for (int f = 1; f <= 300; ++f) {
    if (f == 1) pressKey(kKeyRight);
    // The ship has been at the right edge for a while. The next 90 frames suffice to turn, cross
    // the twenty units to the left edge and climb to the top.
    if (f == 60) {
      releaseKey(kKeyRight);
      pressKey(kKeyLeft);
      pressKey(kKeyUp);
    }
    if (f == 150) {
      releaseKey(kKeyLeft);
      releaseKey(kKeyUp);
    }
    const int before = player->rch;
    space->update(master);
    if (player->rch > before) ++launched;
    // The cast cuts off the fraction, so a result of 10 means the edge itself was reached; 9.99
    // would count as 9.
    maxX = std::max(maxX, static_cast<int>(player->x));
    minX = std::min(minX, static_cast<int>(player->x));
    highest = std::max(highest, player->y);
    // The player's display is drawn over every frame.
    master->render(1);
    space->drawimages(master);
    master->flip(1);
  }
  EXPECT_EQ(maxX, 10);
  EXPECT_EQ(minX, -10);
  EXPECT_FLOAT_EQ(highest, 5);
  // Both keys were released in frame 150, which leaves the brake plenty of time.
  EXPECT_EQ(player->xvel, 0);
  // The first shot leaves in frame 1 and the last in frame 289: 288 / 12 + 1 = 25.
  EXPECT_EQ(launched, 25);  // one every 12 frames
  // Grains that have flown past wait a few frames for a new birth, so a full field is a little short.
  EXPECT_GT(grains(), 1080);
  EXPECT_FALSE(space->dead());
}

}  // namespace
