// SPDX-License-Identifier: Zlib
// A whole game frame at full load through the real renderer: the world step, the engine's update and
// render, the 2D overlay and the flip (without vsync). Run under a display (bench/run uses Xvfb).
#include "classes.h"
#include "engine3d_testing.h"
#include "full_load.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void BM_GameFrameFullLoad(benchmark::State& state) {
  engine3d::testing::reset();
  engine3d::testing::setUnpacedFlips(true);
  auto* m = new Master(800, 600, 32, 1, true);
  m->ambientLight(128, 128, 128);
  setRandSeed(99u);
  auto* s = fullload::makeWorld(m);
  engine3d::testing::pressKey(kKeySpace);
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    s->update(m);
    m->update(1.0f);
    m->render(1.0f);
    s->drawimages(m);
    m->flip(1);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    fullload::topUp(m, s);
    state.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["frame_median_ms"] = ms[ms.size() / 2];
    state.counters["frame_max_ms"] = ms.back();
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["live_entities"] = static_cast<double>(engine3d::testing::entities().size());
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  delete s;
  delete m;
  engine3d::testing::setUnpacedFlips(false);
}
BENCHMARK(BM_GameFrameFullLoad)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
