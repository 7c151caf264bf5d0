// SPDX-License-Identifier: Zlib
// What drawing between steps costs the renderer at full load (bench/full_load.h): every entity
// blended between the last two steps (tween 0.5) against the scene drawn as it is (tween 1), beside
// the whole frame of the classic loop. (The capture at each step is in world_step.cpp.) Needs a
// display (bench/run uses Xvfb); glFinish runs before each clock read.
#include "classes.h"
#include "engine3d_testing.h"
#include "full_load.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace T = engine3d::testing;

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The same step's scene drawn at tween 1 and at 0.5 in turn, and the whole frame of the classic
// loop (step, capture, render, overlay, flip) for scale.
void BM_TweenRenderFullLoad(benchmark::State& state) {
  T::reset();
  T::setUnpacedFlips(true);
  auto* m = new Master(800, 600, 32, 1, true);
  m->ambientLight(128, 128, 128);
  setRandSeed(99u);
  auto* s = fullload::makeWorld(m);
  T::pressKey(kKeySpace);
  std::vector<double> whole, asIs, blended;
  for (auto _ : state) {
    auto t0 = Clock::now();
    s->update(m);
    m->update(1.0f);
    m->render(1.0f);
    s->drawimages(m);
    m->flip(1);
    glFinish();
    whole.push_back(msSince(t0));

    t0 = Clock::now();
    m->render(1.0f);
    glFinish();
    asIs.push_back(msSince(t0));
    t0 = Clock::now();
    m->render(0.5f);
    glFinish();
    blended.push_back(msSince(t0));
    m->flip(1);

    state.PauseTiming();
    fullload::topUp(m, s);
    state.ResumeTiming();
  }
  const double w = median(whole), a = median(asIs), b = median(blended);
  state.counters["frame_ms"] = w;
  state.counters["render_tween1_ms"] = a;
  state.counters["render_tween05_ms"] = b;
  state.counters["extra_of_frame"] = w > 0 ? (b - a) / w : 0;
  state.counters["live_entities"] = static_cast<double>(T::entities().size());
  delete s;
  delete m;
  T::setUnpacedFlips(false);
}
BENCHMARK(BM_TweenRenderFullLoad)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
