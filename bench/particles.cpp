// SPDX-License-Identifier: Zlib
// The particle load of the game's worst moment, headless: the player's and the boss's flares
// (300 slots each), twenty enemy flares (75), twelve player and fourteen enemy missile trails
// (40), five bonus glitters (60) and all twenty-five explosion slots busy with kill and ram
// bursts that are replaced as soon as they finish. One iteration is one step: every emitter
// updated once, with the spawns, deaths and image-file checks that brings.
#include "3dclasses.h"
#include "engine3d_testing.h"
#include "particles/test_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Particle images in a folder beside the run folder's own, named relative to the working folder
// as the game names its images, so that each file check walks a path of the same shape.
struct Images {
  std::string folder = "bench_particles_images";
  std::vector<std::string> files;
  Images() {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 8; ++i) {
      files.push_back(folder + "/p" + std::to_string(i) + ".bmp");
      testfiles::writeBmp(files.back(), 16, 16, 255, static_cast<std::uint8_t>(30 * i), 0);
    }
  }
  ~Images() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  const char* at(int i) const { return files[static_cast<std::size_t>(i) % files.size()].c_str(); }
};

FXEmitter* flare(Master* m, int slots, int pr, const Images& img, float z) {
  auto* e = new FXEmitter(m, slots, nullptr);
  for (int i = 0; i < 3; ++i) e->addParticle(img.at(i));
  e->setProbability(pr);
  e->position(0, 0, z, 1);
  e->velocity(0.3f, 0.7f);
  e->decay(0.02f, 0.12f);
  e->startRotation(-11, 11, 175, 185, 0, 0);
  e->particleRotation(0, 360, -7, 7);
  e->scale(0.2f, 0.48f);
  return e;
}

FXEmitter* trail(Master* m, const Images& img, float x) {
  auto* e = new FXEmitter(m, 40, nullptr);
  e->decay(0.05f, 0.25f);
  e->setProbability(8);
  e->velocity(-0.1f, 0.05f);
  e->scale(0.4f, 0.8f);
  e->particleRotation(0, 360, -1, 1);
  e->startRotation(-20, 20, -30, 30, 0, 0);
  e->addParticle(img.at(3));
  e->position(x, 0, 20, 1);
  return e;
}

Explosion* blast(Master* m, const Images& img, int k) {
  const bool kill = k % 2 == 0;
  auto* x = new Explosion(m, kill ? 100 : 70, 0, 0, nullptr);
  x->position(static_cast<float>(k) - 12, 1, 40, 1);
  for (int i = 0; i < (kill ? 4 : 2); ++i) x->addParticle(img.at(4 + i));
  x->startRotation(0, 360, 0, 360, 0, 0);
  x->particleRotation(0, 360, kill ? -3 : -9, kill ? 3 : 20);
  x->velocity(kill ? 0.2f : 0.1f, kill ? 0.75f : 0.25f);
  x->scale(0.3f, 1.5f);
  x->decay(0.05f, kill ? 0.3f : 0.1f);
  x->setSizeToDecayRatio(kill ? 0.5f : 0.75f);
  x->setProbability(kill ? 5 : 6);
  x->start();
  return x;
}

void BM_ParticleStepWorstCase(benchmark::State& state) {
  engine3d::testing::reset();
  engine3d::testing::useHeadless();
  auto* m = new Master(800, 600, 32, 1, true);
  setRandSeed(2718u);
  Images img;
  // copies 1 is the game's full set of emitters; 3 sets give about 7,000 live particles.
  const int copies = static_cast<int>(state.range(0));
  std::vector<FXEmitter*> emitters;
  std::vector<Explosion*> expl;
  for (int c = 0; c < copies; ++c) {
  emitters.push_back(flare(m, 300, 5, img, 0));   // player
  emitters.push_back(flare(m, 300, 5, img, 30));  // boss
  for (int i = 0; i < 20; ++i) emitters.push_back(flare(m, 75, 20, img, 60 + i));
  for (int i = 0; i < 26; ++i) emitters.push_back(trail(m, img, static_cast<float>(i) - 13));
  for (int i = 0; i < 5; ++i) {
    auto* g = new FXEmitter(m, 60, nullptr);
    g->addParticle(img.at(7));
    g->setProbability(15);
    g->velocity(0.2f, 0.3f);
    g->decay(0.1f, 0.2f);
    g->startRotation(0, 360, 0, 360, 0, 360);
    g->particleRotation(0, 360, -10, 10);
    g->scale(0.1f, 0.24f);
    emitters.push_back(g);
  }
  for (int k = 0; k < 25; ++k) expl.push_back(blast(m, img, k));
  }
  const int nexpl = static_cast<int>(expl.size());

  auto step = [&] {
    for (FXEmitter* e : emitters) e->update();
    for (int k = 0; k < nexpl; ++k) {
      if (expl[k]->update()) continue;
      delete expl[k];
      expl[k] = blast(m, img, k);  // the world refills a free slot with the next kill
    }
  };
  // Let the flares and trails reach their steady occupancy, and stagger the bursts.
  for (int i = 0; i < 120; ++i) {
    step();
    if (i % 5 == 0) {
      const int k = (i / 5) % nexpl;
      delete expl[k];
      expl[k] = blast(m, img, k);
    }
  }
  long live = 0, steps = 0, spawns = 0;
  // Particle handles slot by slot, to count the births of a step outside the timing.
  std::vector<EngEntity> before;
  auto snapshot = [&](std::vector<EngEntity>& out) {
    out.clear();
    for (FXEmitter* e : emitters)
      for (int i = 0; i < e->slots(); ++i) out.push_back(e->particle(i) ? e->particle(i)->en() : 0);
  };
  std::vector<EngEntity> after;
  auto liveNow = [&] {
    long n = 0;
    for (FXEmitter* e : emitters) n += e->liveParticles();
    for (Explosion* x : expl) n += x->liveParticles();
    return n;
  };
  snapshot(before);
  for (auto _ : state) {
    step();
    state.PauseTiming();
    live += liveNow();
    snapshot(after);
    for (std::size_t i = 0; i < after.size(); ++i) spawns += after[i] != 0 && after[i] != before[i];
    before.swap(after);
    ++steps;
    state.ResumeTiming();
  }
  // Births in the long-lived emitters only (bursts are replaced whole, so not counted).
  state.counters["emitter_spawns_per_step"] = steps ? static_cast<double>(spawns) / static_cast<double>(steps) : 0.0;
  state.counters["live_particles"] = steps ? static_cast<double>(live) / static_cast<double>(steps) : 0.0;
  for (Explosion* x : expl) delete x;
  for (FXEmitter* e : emitters) delete e;
  delete m;
  engine3d::testing::reset();
}
BENCHMARK(BM_ParticleStepWorstCase)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
