// SPDX-License-Identifier: Zlib
// Particles, emitters and explosions: life arithmetic, spawn order, bursts, streams, replays.
#include "common/fixture.h"
#include "common/matchers.h"
#include "engine3d_testing.h"
#include "particles/test_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

class ParticleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(dir.ok());
    img1 = dir.file("exp1.bmp");
    img2 = dir.file("exp2.bmp");
    ASSERT_TRUE(testfiles::writeBmp(img1, 4, 4, 255, 128, 0));
    ASSERT_TRUE(testfiles::writeBmp(img2, 4, 4, 255, 255, 255));
  }
  // What the scene holds of h: nothing once it is freed.
  std::optional<engine3d::testing::EntityState> node(EngEntity h) { return engine3d::testing::entityState(h); }
  testfiles::TempDir dir;
  std::string img1, img2;
};

// The handles of the particles an emitter holds, slot by slot (0 for an empty slot).
std::vector<EngEntity> slotHandles(const FXEmitter& e) {
  std::vector<EngEntity> v;
  for (int i = 0; i < e.slots(); ++i) v.push_back(e.particle(i) ? e.particle(i)->en() : 0);
  return v;
}

// ---- the particle on its own ---------------------------------------------------------------------

TEST_F(ParticleTest, SizeAlphaAndLifeFollowTheLifeBeforeEachDecay) {
  FXEmitter launcher(master, 1, nullptr);
  launcher.position(1, 2, 3, 1);
  // decay 0.1, alpha ratio 1, size ratio 0.5, scale 2, start angle 10, turn 5, speed 0
  FX p(img1.c_str(), 0, 0, 0, 0, 0, 0.1f, 10, 5, 1.0f, 0.5f, 2.0f, &launcher, 1);
  ASSERT_TRUE(node(p.en()));
  EXPECT_EQ(node(p.en())->kind, "sprite");
  EXPECT_FLOAT_EQ(node(p.en())->spriteSX, 2.0f);
  EXPECT_FLOAT_EQ(node(p.en())->spriteAngle, 10.0f);
  EXPECT_NEAR(engEntityX(p.en(), 1), 1, 1e-5);
  EXPECT_NEAR(engEntityZ(p.en(), 1), 3, 1e-5);
  float life = 1.0f;
  for (int n = 1; n <= 10; ++n) {
    const bool alive = p.update();
    const float size = (1.0f - (1.0f - life) * 0.5f) * 2.0f;
    const float alpha = 1.0f - (1.0f - life) * 1.0f;
    EXPECT_FLOAT_EQ(node(p.en())->spriteSX, size) << n;
    EXPECT_FLOAT_EQ(node(p.en())->spriteSY, size) << n;
    EXPECT_FLOAT_EQ(node(p.en())->alpha, alpha) << n;
    EXPECT_FLOAT_EQ(node(p.en())->spriteAngle, 10.0f + 5.0f * n) << n;
    life -= 0.1f;
    EXPECT_FLOAT_EQ(p.life, life) << n;
    EXPECT_EQ(alive, n < 10) << "decay 0.1 dies on the 10th update, not at " << n;
  }
  EXPECT_NEAR(engEntityY(p.en(), 1), 2, 1e-5);  // no speed, no gravity: it stayed put
}

TEST_F(ParticleTest, LifetimeTable) {
  struct Case {
    float decay;
    int diesOn;  // 0: never within the 200 updates tried
  };
  const Case cases[] = {{0.1f, 10}, {0.05f, 20}, {0.5f, 2}, {1.0f, 1}, {2.0f, 1}, {0.0f, 0}, {-0.1f, 0}};
  for (const Case& c : cases) {
    FX p(img1.c_str(), 0, 0, 0, 1, 0, c.decay, 0, 0, 1, 1, 1, nullptr, 1);
    int died = 0;
    for (int n = 1; n <= 200 && !died; ++n)
      if (!p.update()) died = n;
    EXPECT_EQ(died, c.diesOn) << "decay " << c.decay;
  }
}

TEST_F(ParticleTest, GravityFallsByAGrowingStepAlongWorldY) {
  FXEmitter launcher(master, 1, nullptr);
  launcher.rotate(0, 90, 0, 1);  // the particle's forward is tilted; gravity still acts on world y
  FX p(img1.c_str(), 0, 0, 0, 0, 0.5f, 0.01f, 0, 0, 1, 1, 1, &launcher, 1);
  const float expected[] = {0.0f, -0.5f, -1.5f, -3.0f, -5.0f};
  for (float y : expected) {
    p.update();
    EXPECT_NEAR(engEntityY(p.en(), 1), y, 1e-5);
    EXPECT_NEAR(engEntityX(p.en(), 1), 0, 1e-5);
  }
  // Negative acceleration rises ever faster.
  FX up(img1.c_str(), 0, 0, 0, 0, -1.0f, 0.01f, 0, 0, 1, 1, 1, nullptr, 1);
  for (int i = 0; i < 4; ++i) up.update();
  EXPECT_NEAR(engEntityY(up.en(), 1), 0 + 1 + 2 + 3, 1e-5);
}

TEST_F(ParticleTest, FliesAlongTheEmittersOrientationPlusItsOffsetsAndStaysInWorldSpace) {
  FXEmitter launcher(master, 1, nullptr);
  launcher.position(0, 0, 10, 1);
  launcher.rotate(0, 45, 0, 1);
  FX p(img1.c_str(), 0, 45, 0, 2, 0, 0.01f, 0, 0, 1, 1, 1, &launcher, 1);  // yaw 45 + 45
  launcher.position(50, 50, 50, 1);  // moving the emitter afterwards does not drag the particle
  p.update();
  p.update();
  // yaw 90 sends +z onto -x in this engine's convention
  EXPECT_NEAR(engEntityX(p.en(), 1), -4, 1e-4);
  EXPECT_NEAR(engEntityY(p.en(), 1), 0, 1e-4);
  EXPECT_NEAR(engEntityZ(p.en(), 1), 10, 1e-4);
}

TEST_F(ParticleTest, MissingImageIsFatalWithItsNameAtTheFirstSpawn) {
  const std::size_t before = engine3d::testing::entities().size();
  EXPECT_THROW(FX("images/gone.bmp", 0, 0, 0, 1, 0, 0.1f, 0, 0, 1, 1, 1, nullptr, 1), RuntimeErrorThrown);
  EXPECT_EQ(engine3d::testing::entities().size(), before);

  FXEmitter e(master, 3, nullptr);
  e.addParticle("images/gone.bmp");  // adding is not checked
  e.setProbability(1);
  try {
    e.update();
    FAIL() << "no error";
  } catch (const RuntimeErrorThrown& err) {
    EXPECT_STREQ(err.what(), "images/gone.bmp");
  }
  EXPECT_EQ(e.liveParticles(), 0);
}

// A picture that opens but cannot be decoded is no error of the game's: the particles fly without
// a sprite. The engine says so once for the file, not at every spawn, until the file changes.
TEST_F(ParticleTest, ADamagedImageIsSaidOnceNotAtEverySpawnUntilItIsMended) {
  const std::string damaged = dir.file("flare1.bmp");
  ASSERT_TRUE(testfiles::writeBmp(damaged, 8, 8, 255, 200, 100));
  std::string whole;
  {
    std::ifstream in(damaged, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::ofstream(damaged, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);

  FXEmitter e(master, 20, nullptr);
  e.addParticle(damaged.c_str());
  e.setProbability(1);
  e.decay(0.5f, 0.5f);  // each lives two updates: a slot spawns again every other update
  ::testing::internal::CaptureStderr();
  int spawned = 0;
  for (int i = 0; i < 40; ++i) {
    e.update();
    for (int k = 0; k < e.slots(); ++k) spawned += e.particle(k) && e.particle(k)->life == 1.0f;
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_GE(spawned, 200);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err.substr(0, 2000);
  EXPECT_NE(err.find(damaged), std::string::npos) << err;
  for (int k = 0; k < e.slots(); ++k)
    if (e.particle(k)) {
      EXPECT_FALSE(node(e.particle(k)->en())) << "drawn without a sprite";
    }

  // Mended, it is read again at the next spawn.
  std::ofstream(damaged, std::ios::binary | std::ios::trunc) << whole;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i) e.update();
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  int drawn = 0;
  for (int k = 0; k < e.slots(); ++k) drawn += e.particle(k) && node(e.particle(k)->en());
  EXPECT_GT(drawn, 0);
}

// ---- the emitter ---------------------------------------------------------------------------------

TEST_F(ParticleTest, EmitterWithoutImagesOrSlotsSpawnsNothingAndDrawsNothing) {
  FXEmitter noImages(master, 5, nullptr);
  noImages.setProbability(1);
  FXEmitter noSlots(master, 0, nullptr);
  noSlots.addParticle(img1.c_str());
  noSlots.setProbability(1);
  FXEmitter negative(master, -4, nullptr);
  negative.addParticle(img1.c_str());
  setRandSeed(8u);
  const int next = rawRand();
  setRandSeed(8u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(noImages.update());
    EXPECT_FALSE(noSlots.update());
    EXPECT_FALSE(negative.update());
  }
  EXPECT_EQ(noImages.liveParticles(), 0);
  EXPECT_EQ(negative.slots(), 0);
  EXPECT_EQ(rawRand(), next);  // no slot was examined with a draw
}

// Every particle's launch values come from the emitter's ranges (a range given high end first as
// well), its image from the emitter's list; and about one empty slot in `pr` spawns per update.
TEST_F(ParticleTest, SpawnedParticlesTakeTheirValuesFromTheRanges) {
  FXEmitter e(master, 300, nullptr);
  e.addParticle(img1.c_str());
  e.addParticle(img2.c_str());
  e.setProbability(3);
  e.startRotation(10, 20, 30, 40, 5, 15);
  e.velocity(2, 1);  // high end first
  e.decay(0.01f, 0.02f);
  e.particleRotation(0, 360, -3, 3);
  e.scale(0.5f, 1.5f);
  e.setSizeToDecayRatio(0.25f);
  EXPECT_TRUE(e.update());
  EXPECT_GT(e.liveParticles(), 60);
  EXPECT_LT(e.liveParticles(), 140);
  std::map<EngEntity, std::string> files;
  for (const auto& info : engine3d::testing::entities()) files[info.handle] = info.file;
  std::set<std::string> used;
  const float eps = 2e-3f;
  for (int i = 0; i < e.slots(); ++i) {
    const FX* p = e.particle(i);
    if (!p) continue;
    SCOPED_TRACE("slot " + std::to_string(i));
    EXPECT_THAT(p->vel, InRange(1, 2));
    EXPECT_THAT(p->decay, InRange(0.01f, 0.02f));
    EXPECT_THAT(p->a, InRange(0, 360));
    EXPECT_THAT(p->turnspd, InRange(-3, 3));
    EXPECT_THAT(p->scale, InRange(0.5f, 1.5f));
    EXPECT_EQ(p->grav_accel, 0.0f);
    EXPECT_EQ(p->size_ratio, 0.25f);
    EXPECT_EQ(p->alpha_ratio, 1.0f);
    EXPECT_THAT(engEntityPitch(p->en(), 1), InRange(10 - eps, 20 + eps));
    EXPECT_THAT(engEntityYaw(p->en(), 1), InRange(30 - eps, 40 + eps));
    EXPECT_THAT(engEntityRoll(p->en(), 1), InRange(5 - eps, 15 + eps));
    used.insert(files[p->en()]);
  }
  EXPECT_EQ(used, (std::set<std::string>{img1, img2}));
}

// An emitter left at its defaults launches particles at speed 1.0 along its own orientation with
// decay 0.1, so each dies on its 10th update, at scale 1.0 and fading and shrinking in full step with
// its life (both ratios 1.0), with no spin and no gravity.
TEST_F(ParticleTest, DefaultEmitterParticles) {
  FXEmitter e(master, 1, nullptr);
  e.addParticle(img1.c_str());
  e.setProbability(1);
  e.position(0, 0, 5, 1);
  e.update();  // the particle is born
  const FX* p = e.particle(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->vel, 1.0f);
  EXPECT_EQ(p->decay, 0.1f);
  EXPECT_EQ(p->scale, 1.0f);
  EXPECT_EQ(p->size_ratio, 1.0f);
  EXPECT_EQ(p->alpha_ratio, 1.0f);
  EXPECT_EQ(p->grav_accel, 0.0f);
  EXPECT_EQ(p->turnspd, 0.0f);
  EXPECT_EQ(p->a, 0.0f);
  const EngEntity first = p->en();
  for (int n = 1; n <= 9; ++n) {
    e.update();
    ASSERT_NE(e.particle(0), nullptr);
    ASSERT_EQ(e.particle(0)->en(), first) << "died on update " << n;
  }
  EXPECT_NEAR(engEntityZ(first, 1), 5 + 9, 1e-4);
  EXPECT_NEAR(node(first)->spriteSX, 0.2f, 1e-5);  // drawn with the life it had before its 9th update
  EXPECT_NEAR(node(first)->alpha, 0.2f, 1e-5);
  e.update();  // its 10th: it dies, and a fresh particle takes the slot at once
  EXPECT_FALSE(node(first));
  ASSERT_NE(e.particle(0), nullptr);
  EXPECT_NE(e.particle(0)->en(), first);
}

TEST_F(ParticleTest, ADyingParticleFreesItsSlotForTheSameUpdate) {
  FXEmitter e(master, 4, nullptr);
  e.addParticle(img1.c_str());
  e.setProbability(1);
  e.decay(1, 1);  // dies on its first update
  e.update();
  const auto first = slotHandles(e);
  for (EngEntity h : first) EXPECT_NE(h, 0u);
  e.update();
  const auto second = slotHandles(e);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(second[i], 0u);
    EXPECT_NE(second[i], first[i]);  // a fresh particle in the freed slot
    EXPECT_FALSE(node(first[i]));  // and the dead one's sprite is gone
  }
}

TEST_F(ParticleTest, DefaultProbabilityIsAboutOneInAHundred) {
  FXEmitter e(master, 1000, nullptr);
  e.addParticle(img1.c_str());
  e.decay(0, 0);  // nothing dies, so each update only fills empty slots
  e.update();
  EXPECT_GT(e.liveParticles(), 0);
  EXPECT_LT(e.liveParticles(), 40);
}

TEST_F(ParticleTest, ImageListEdits) {
  FXEmitter e(master, 1, nullptr);
  const char* a = img1.c_str();
  const char* b = img2.c_str();
  const std::string sameText = img1;  // equal text, different pointer
  e.addParticle(a);
  e.addParticle(a);
  e.addParticle(b);
  e.addParticle(sameText.c_str());
  e.addParticle(a);
  e.rmvParticle(a);  // pointer identity; adjacent duplicates all go
  ASSERT_EQ(e.images(), 2);
  EXPECT_EQ(e.image(0), b);
  EXPECT_EQ(e.image(1), sameText.c_str());
  e.rmvParticle(5);   // out of range: ignored
  e.rmvParticle(-1);  // likewise
  EXPECT_EQ(e.images(), 2);
  e.rmvParticle(0);
  ASSERT_EQ(e.images(), 1);
  EXPECT_EQ(e.image(0), sameText.c_str());
  e.rmvParticle(sameText.c_str());
  EXPECT_EQ(e.images(), 0);
  for (int i = 0; i < 12; ++i) e.addParticle(i < 10 ? a : b);  // the 11th and 12th are ignored
  EXPECT_EQ(e.images(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e.image(i), a);
  e.addParticle(nullptr);
  EXPECT_EQ(e.images(), 10);
}

TEST_F(ParticleTest, ProbabilityBelowOneMeansEverySlotEveryUpdate) {
  for (int p : {1, 0, -5}) {
    FXEmitter e(master, 20, nullptr);
    e.addParticle(img1.c_str());
    e.setProbability(p);
    EXPECT_TRUE(e.update());
    EXPECT_EQ(e.liveParticles(), 20) << p;
  }
}

TEST_F(ParticleTest, DeletingTheEmitterRemovesItsParticlesAndPivot) {
  const std::size_t before = engine3d::testing::entities().size();
  auto* e = new FXEmitter(master, 30, nullptr);
  e->addParticle(img1.c_str());
  e->setProbability(1);
  e->update();
  EXPECT_EQ(engine3d::testing::entities().size(), before + 31);
  delete e;
  EXPECT_EQ(engine3d::testing::entities().size(), before);
}

// ---- explosions ----------------------------------------------------------------------------------

// Runs an explosion until it finishes (or `limit` updates), recording each slot's particles.
struct RunLog {
  int finishedOn = 0;             // the update that returned false
  int lastDeathOn = 0;            // the last update in which a live particle disappeared
  std::map<int, int> births;      // slot -> number of particles it held over the run
  std::vector<int> spawnsPerUpdate;
};

RunLog runExplosion(Explosion& x, int limit) {
  RunLog run;
  std::vector<EngEntity> prev = slotHandles(x);
  for (int n = 1; n <= limit; ++n) {
    const bool more = x.update();
    const auto now = slotHandles(x);
    int spawns = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (prev[i] != 0 && now[i] != prev[i]) run.lastDeathOn = n;
      if (now[i] != 0 && now[i] != prev[i]) {
        ++run.births[static_cast<int>(i)];
        ++spawns;
      }
    }
    run.spawnsPerUpdate.push_back(spawns);
    prev = now;
    if (!more) {
      run.finishedOn = n;
      break;
    }
  }
  return run;
}

TEST_F(ParticleTest, BurstShowsEachSlotOnceAndFinishesTheUpdateAfterItsLastParticleDies) {
  for (int pr : {1, 4}) {
    Explosion x(master, 25, 0, 0, nullptr);
    x.addParticle(img1.c_str());
    x.addParticle(img2.c_str());
    x.setProbability(pr);
    x.decay(0.2f, 0.5f);
    x.start();
    const RunLog run = runExplosion(x, 500);
    ASSERT_GT(run.finishedOn, 0) << "burst never finished, pr " << pr;
    EXPECT_EQ(run.finishedOn, run.lastDeathOn + 1) << pr;
    EXPECT_EQ(run.births.size(), 25u) << pr;
    for (const auto& [slot, n] : run.births) EXPECT_EQ(n, 1) << "slot " << slot << " pr " << pr;
    EXPECT_EQ(x.liveParticles(), 0);
  }
}

TEST_F(ParticleTest, StreamOfDurationFiveSpawnsOnUpdatesOneToFiveOnly) {
  Explosion x(master, 10, 1, 5, nullptr);
  x.addParticle(img1.c_str());
  x.setProbability(1);
  x.decay(1, 1);  // each particle dies on its first update, so every update can refill
  x.start();
  const RunLog run = runExplosion(x, 50);
  // Update 5 still refills, but once emission has stopped only particles that survived an
  // update keep the stream going, and those born in it do not count: it reports finished.
  EXPECT_EQ(run.spawnsPerUpdate, (std::vector<int>{10, 10, 10, 10, 10}));
  EXPECT_EQ(run.finishedOn, 5);
  EXPECT_FALSE(x.emitting());
  EXPECT_EQ(x.liveParticles(), 10);
  EXPECT_FALSE(x.update());  // and nothing spawns after the fifth update
  EXPECT_EQ(x.liveParticles(), 0);

  // Longer-lived particles keep a stopped stream going until the update in which the last dies.
  Explosion y(master, 10, 1, 2, nullptr);
  y.addParticle(img1.c_str());
  y.setProbability(1);
  y.decay(0.25f, 0.25f);  // four updates of life
  y.start();
  const RunLog r2 = runExplosion(y, 50);
  EXPECT_EQ(r2.spawnsPerUpdate, (std::vector<int>{10, 0, 0, 0, 0}));
  EXPECT_EQ(r2.finishedOn, 5);
  EXPECT_EQ(r2.lastDeathOn, 5);
}

// A burst's duration is never counted down: every slot fires however long the burst takes.
TEST_F(ParticleTest, BurstNeverCountsItsDurationDown) {
  Explosion x(master, 25, 0, 3, nullptr);
  x.addParticle(img1.c_str());
  x.setProbability(4);
  x.decay(0.2f, 0.5f);
  x.start();
  int updates = 0;
  std::set<int> fired;
  while (x.update() && updates < 500) {
    ++updates;
    ASSERT_EQ(x.duration(), 3) << "update " << updates;
    ASSERT_TRUE(x.emitting()) << "update " << updates;
    for (int i = 0; i < 25; ++i)
      if (x.particle(i)) fired.insert(i);
  }
  EXPECT_GT(updates, 3);
  EXPECT_EQ(fired.size(), 25u);
}

// A kind other than 0 (burst) or 1 (timed stream) streams for ever: it never stops emitting, never
// counts down and never reports that it has finished.
TEST_F(ParticleTest, OtherKindsStreamForEver) {
  for (int kind : {2, 7, -1}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    Explosion x(master, 6, kind, 2, nullptr);
    x.addParticle(img1.c_str());
    x.setProbability(1);
    x.decay(1, 1);  // each particle lives one update, so only new spawns keep it going
    x.start();
    for (int n = 1; n <= 60; ++n) {
      ASSERT_TRUE(x.update()) << "update " << n;
      ASSERT_EQ(x.liveParticles(), 6) << "update " << n;
    }
    EXPECT_EQ(x.duration(), 2);
    EXPECT_TRUE(x.emitting());
  }
}

TEST_F(ParticleTest, WaitingExplosionSpawnsNothingAndZeroSlotsFinishAtOnce) {
  Explosion waiting(master, 5, 1, 3, nullptr);
  waiting.addParticle(img1.c_str());
  waiting.setProbability(1);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(waiting.update());
  EXPECT_EQ(waiting.liveParticles(), 0);
  EXPECT_EQ(waiting.duration(), 3);  // no countdown before start
  EXPECT_FALSE(waiting.running());

  for (int type : {0, 1, 7}) {
    Explosion none(master, 0, type, 5, nullptr);
    none.addParticle(img1.c_str());
    EXPECT_FALSE(none.update()) << type;
    none.start();
    EXPECT_FALSE(none.update()) << type;
    none.replay(-1, -1);
    EXPECT_FALSE(none.update()) << type;
  }
}

TEST_F(ParticleTest, ReplayRestartsBothKinds) {
  Explosion burst(master, 8, 0, 0, nullptr);
  burst.addParticle(img1.c_str());
  burst.setProbability(1);
  burst.decay(0.5f, 0.5f);
  burst.start();
  ASSERT_EQ(runExplosion(burst, 100).finishedOn, 4);
  burst.replay(-1, -1);  // every spent flag cleared
  EXPECT_EQ(burst.kind(), 0);
  const RunLog again = runExplosion(burst, 100);
  EXPECT_EQ(again.finishedOn, 4);
  EXPECT_EQ(again.births.size(), 8u);

  Explosion stream(master, 4, 1, 3, nullptr);
  stream.addParticle(img1.c_str());
  stream.setProbability(1);
  stream.decay(1, 1);
  stream.start();
  ASSERT_EQ(runExplosion(stream, 100).spawnsPerUpdate, (std::vector<int>{4, 4, 4}));
  stream.replay(-1, -1);  // last duration, same kind
  EXPECT_EQ(stream.kind(), 1);
  EXPECT_EQ(stream.duration(), 3);
  EXPECT_EQ(runExplosion(stream, 100).spawnsPerUpdate, (std::vector<int>{4, 4, 4}));
  stream.replay(-1, 2);  // a new duration is kept for later replays
  EXPECT_EQ(runExplosion(stream, 100).spawnsPerUpdate, (std::vector<int>{4, 4}));
  stream.replay(-1, -1);
  EXPECT_EQ(runExplosion(stream, 100).spawnsPerUpdate, (std::vector<int>{4, 4}));

  // A stream turned into a burst: each slot fires once, the spent flags now exist.
  stream.update();  // let the last stream particles die first: a burst never refills a slot
  ASSERT_EQ(stream.liveParticles(), 0);
  stream.replay(0, 10);
  EXPECT_EQ(stream.kind(), 0);
  const RunLog asBurst = runExplosion(stream, 100);
  EXPECT_EQ(asBurst.spawnsPerUpdate, (std::vector<int>{4, 0, 0}));
  EXPECT_EQ(asBurst.finishedOn, 3);
}

}  // namespace
