// SPDX-License-Identifier: Zlib
// One world step at full load, headless: level 5, every enemy, missile, explosion, rock, bonus and
// dust slot busy and the boss present. Slots that empty during a step are refilled outside the
// timing. Beside it, the engine's capture of every entity's state after each step (engUpdateWorld),
// which the frames drawn between steps blend from.
#include "classes.h"
#include "full_load.h"
#include "engine3d_testing.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

namespace {

void BM_WorldStepFullLoad(benchmark::State& state) {
  engine3d::testing::reset();
  engine3d::testing::useHeadless();
  auto* m = new Master(800, 600, 32, 1, true);
  setRandSeed(99u);
  auto* s = fullload::makeWorld(m);
  engine3d::testing::pressKey(kKeySpace);  // fire all the time
  for (auto _ : state) {
    s->update(m);
    state.PauseTiming();
    fullload::topUp(m, s);
    state.ResumeTiming();
  }
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["live_entities"] = static_cast<double>(engine3d::testing::entities().size());
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  delete s;
  delete m;
  engine3d::testing::reset();
}
BENCHMARK(BM_WorldStepFullLoad)->Unit(benchmark::kMillisecond)->Iterations(500);

// The capture alone, once a step, headless: the world step and the refill are outside the timing.
void BM_StepCaptureFullLoad(benchmark::State& state) {
  engine3d::testing::reset();
  engine3d::testing::useHeadless();
  auto* m = new Master(800, 600, 32, 1, true);
  setRandSeed(99u);
  auto* s = fullload::makeWorld(m);
  engine3d::testing::pressKey(kKeySpace);
  for (auto _ : state) {
    state.PauseTiming();
    s->update(m);
    fullload::topUp(m, s);
    state.ResumeTiming();
    m->update(1.0f);
  }
  state.counters["live_entities"] = static_cast<double>(engine3d::testing::entities().size());
  delete s;
  delete m;
  engine3d::testing::reset();
}
BENCHMARK(BM_StepCaptureFullLoad)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
