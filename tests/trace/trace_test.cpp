// One game, step by step, against a reviewed record of every step (tests/trace/golden.txt).
//
// The run: a seeded headless world, stepped as the main program steps it, whose player holds the
// fire button and steers at the rocks and enemies ahead, and switches the view twice. The kill counter starts at 88, so that the run's first kill raises the level to 2 and its
// second to 3, where armed enemies come and fire. After every step the digest holds
// where the raw random source stands, the score, kills, level and the ship's state, and every
// object in every slot: its kind, position, hull and how many particles its emitter shows.
//
// Any change to the order or number of random draws, to a constant or to the order of the step's
// sections shows as the first step that differs, with the lines that differ.
//
// To record a new trace on purpose, after a change that is meant to alter play:
//   cd build-test/run && SC_TRACE_WRITE=1 ../test_trace
// which rewrites tests/trace/golden.txt in the source tree; review it with git diff before committing.
#include "common/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace T = engine3d::testing;

constexpr unsigned kSeed = 20261218u;
constexpr int kSteps = 500;
constexpr int kKillsAtStart = 88;
const char* const kGolden = SC_SOURCE_DIR "/tests/trace/golden.txt";

std::string format(const char* f, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

using Step = std::vector<std::string>;  // the digest of one step, its first line naming it

class Trace : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::useHeadless();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    master = new Master(800, 600, 32, 1, true);
    master->ambientLight(128, 128, 128);
    setRandSeed(kSeed);
    space = new Space(master);
    space->player->enemiesdest = kKillsAtStart;
  }
  void TearDown() override {
    delete space;
    delete master;
    PlShip::level = 1;
    T::reset();
  }

  // The scripted player: the gun held from the first step, the arrows towards the nearest rock
  // within 40 that the ship can line up with, else the nearest enemy within 60, else back to the
  // middle; V on two steps.
  void play(int step) {
    PlShip* p = space->player;
    if (step == 1) T::pressKey(kKeySpace);
    if (step == 150 || step == 170) T::tapKey(kKeyV);
    float tx = 0, ty = 1, best = 40;
    for (AsteroidMover* g : space->asteroids)
      for (int i = 0; g && i < g->maxast; ++i)
        if (Asteroid* r = g->a[i]; r && r->z() > 4 && r->z() < best && std::abs(r->x()) < 10 && r->y() > -2 && r->y() < 5)
          best = r->z(), tx = r->x(), ty = r->y();
    if (best == 40) {
      best = 60;
      for (Enemy* e : space->enemies)
        if (e && e->z > 2 && e->z < best) best = e->z, tx = e->x, ty = e->y;
    }
    steer(kKeyLeft, kKeyRight, tx - p->x, heldX);
    steer(kKeyDown, kKeyUp, ty - p->y, heldY);
  }
  void steer(int neg, int pos, float d, int& held) {
    const int want = d < -0.3f ? neg : d > 0.3f ? pos : 0;
    if (want == held) return;
    if (held) T::releaseKey(held);
    if (want) T::pressKey(want);
    held = want;
  }

  // One pass of the main program's frame loop, without the timer.
  void frame() {
    space->update(master);
    master->update(1.0f);
    master->render(1.0f);
    space->drawimages(master);
    master->flip(1);
  }

  Step digest(int step) {
    std::map<EngEntity, std::string> files;
    for (const auto& info : T::entities()) files[info.handle] = info.file;
    auto kindOf = [&](Enemy* e) {
      for (int k = 0; k < 15; ++k)
        if (files[e->model()->en()] == shipmodels[k]) return k;
      return -1;
    };
    auto at = [](Entity* e) { return format("%.3f %.3f %.3f", e->x(), e->y(), e->z()); };
    PlShip* p = space->player;
    Step s;
    s.push_back(format("step %d rand %08x score %u kills %d level %d hull %d shield %d gun %d speed %.2f rapid %d view %d",
                       step, rawRandState(), p->score, p->enemiesdest, PlShip::level, p->hull, p->shield, p->dmg,
                       p->gunspd, p->rapid1 ? 1 : 0, p->view));
    s.push_back(format(" ship %.3f %.3f v %.3f %.3f flare %d", p->x, p->y, p->xvel, p->yvel, p->flare->liveParticles()));
    for (int j = 0; j < 12; ++j)
      if (PlMissile* m = p->missile(j))
        s.push_back(format(" missile %d %s trail %d", j, at(m->model()).c_str(), m->model()->liveParticles()));
    for (int i = 0; i < 20; ++i)
      if (Enemy* e = space->enemies[i])
        s.push_back(format(" enemy %d kind %d %s hull %d flare %d", i, kindOf(e), at(e->model()).c_str(), e->hull,
                           e->flare->liveParticles()));
    for (int j = 0; j < 14; ++j)
      if (EnemyMissile* m = space->emissiles[j])
        s.push_back(format(" shot %d %s dmg %d trail %d", j, at(m->model()).c_str(), m->dmg(), m->model()->liveParticles()));
    for (int j = 0; j < 30; ++j)
      if (AsteroidMover* g = space->asteroids[j])
        for (int i = 0; i < g->maxast; ++i)
          if (Asteroid* r = g->a[i])
            s.push_back(format(" rock %d.%d size %d %.3f %.3f %.3f", j, i, r->size(), r->x(), r->y(), r->z()));
    for (int j = 0; j < 5; ++j)
      if (Bonus* b = space->bonuses[j])
        s.push_back(format(" bonus %d type %d %s glitter %d", j, b->type, at(b->model()).c_str(), b->glitter->liveParticles()));
    for (int k = 0; k < 25; ++k) {
      if (Explosion* x = space->expl[k])
        s.push_back(format(" expl %d kind %d live %d %s", k, x->kind(), x->liveParticles(), at(x).c_str()));
      if (Light* l = space->expllight[k]) {
        const auto n = T::entityState(l->en());
        s.push_back(format(" flash %d rgb %.0f %.0f %.0f range %.3f", k, n->lightR, n->lightG, n->lightB, n->lightRange));
      }
    }
    if (Boss* b = space->boss)
      s.push_back(format(" boss z %.3f hull %d reload %d flare %d", b->zcoord(), b->hull, b->rch, b->flare->liveParticles()));
    int grains = 0;
    double sx = 0, sy = 0, sz = 0;
    for (Dust* d : space->dust)
      if (d) ++grains, sx += d->x(), sy += d->y(), sz += d->z();
    s.push_back(format(" dust %d sum %.3f %.3f %.3f", grains, sx, sy, sz));
    return s;
  }

  std::vector<Step> run() {
    std::vector<Step> steps;
    for (int step = 1; step <= kSteps && !space->dead(); ++step) {
      play(step);
      frame();
      steps.push_back(digest(step));
    }
    return steps;
  }

  Master* master = nullptr;
  Space* space = nullptr;
  int heldX = 0, heldY = 0;
};

std::vector<Step> readTrace(const char* path) {
  std::vector<Step> steps;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("step ", 0) == 0) steps.emplace_back();
    if (!steps.empty()) steps.back().push_back(line);
  }
  return steps;
}

// The lines of one step that only one side has, in order.
std::string difference(const Step& want, const Step& got) {
  std::ostringstream o;
  for (const auto& l : want)
    if (std::find(got.begin(), got.end(), l) == got.end()) o << "  recorded: " << l << "\n";
  for (const auto& l : got)
    if (std::find(want.begin(), want.end(), l) == want.end()) o << "  now:      " << l << "\n";
  return o.str();
}

}  // namespace

TEST_F(Trace, WholeGameStepByStepAsRecorded) {
  const std::vector<Step> got = run();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kSteps)) << "the ship died in step " << got.size();
  EXPECT_GE(PlShip::level, 3) << "the run is meant to climb to level 3";

  if (const char* w = std::getenv("SC_TRACE_WRITE"); w && *w) {
    std::ofstream out(kGolden, std::ios::trunc);
    for (const Step& s : got)
      for (const auto& l : s) out << l << "\n";
    ASSERT_TRUE(out.good()) << "could not write " << kGolden;
    GTEST_SKIP() << "recorded " << got.size() << " steps in " << kGolden << "; review them with git diff";
  }

  const std::vector<Step> want = readTrace(kGolden);
  ASSERT_FALSE(want.empty()) << kGolden << " is missing or empty";
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    if (want[i] == got[i]) continue;
    FAIL() << "step " << i + 1 << " differs from the record (" << kGolden << "):\n" << difference(want[i], got[i])
           << "If the change is meant, record the trace again (see the top of trace_test.cpp).";
  }
  EXPECT_EQ(want.size(), got.size()) << "the record holds a different number of steps";
}
