// SPDX-License-Identifier: Zlib
// Replays: what recording costs a step, beside the step itself, and how fast a kept game plays
// back headless (the check before a replay is shown, and what a doubled speed can draw on). The
// game is tests/replay/golden_game.replay: five minutes from a boss fight to level 5 and death.
#include "classes.h"
#include "engine3d_testing.h"
#include "world/replay.h"
#include "world/step_keys.h"
#include "store/replay_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

namespace T = engine3d::testing;

const Replay& golden() {
  static Replay r = [] {
    const std::string here = __FILE__;
    const std::string path = here.substr(0, here.rfind('/')) + "/../tests/replay/golden_game.replay";
    Replay got;
    std::string error;
    if (!readReplay(path, got, error)) std::fprintf(stderr, "%s\n", error.c_str());
    return got;
  }();
  return r;
}

struct Game {
  Master* m = nullptr;
  Space* s = nullptr;
  Game() {
    T::reset();
    T::useHeadless();
    m = new Master(800, 600, 32, 1, true);
  }
  ~Game() {
    useStepKeys(nullptr);
    delete s;
    delete m;
    PlShip::level = 1;
    T::reset();
  }
  void begin(const Replay& r) {
    delete s;
    s = new Space(m);
    s->player->enemiesdest = 160;  // as the kept game was played
    startReplay(r, s);
  }
  // One step of play as the loop takes it: Esc, death, the step, the capture, P. False at the end.
  bool step() {
    if (stepKeyHit(kKeyEsc) || s->dead()) return false;
    s->update(m);
    m->update(1.0f);
    stepKeyHit(kKeyP);
    return true;
  }
};

// The world step of the kept game, fed from its replay, round and round.
void BM_StepFromReplay(benchmark::State& state) {
  const Replay& r = golden();
  if (r.steps.empty()) return state.SkipWithError("no kept replay");
  Game g;
  ReplayKeys* keys = nullptr;
  for (auto _ : state) {
    if (!keys || keys->over()) {
      state.PauseTiming();
      delete keys;
      g.begin(r);
      keys = new ReplayKeys(r);
      useStepKeys(keys);
      state.ResumeTiming();
    }
    g.step();
    keys->stepDone();
  }
  useStepKeys(nullptr);
  delete keys;
}
BENCHMARK(BM_StepFromReplay)->Unit(benchmark::kMicrosecond)->Iterations(7000);

// What recording adds to a step: the step's seven key reads through the recorder, which asks the
// engine, and the step's record kept.
void BM_RecordOneStep(benchmark::State& state) {
  Game g;
  ReplayRecorder rec;
  rec.start(1u, 0);
  T::pressKey(kKeySpace);
  std::uint32_t n = 0;
  for (auto _ : state) {
    int got = rec.hit(kKeyEsc);
    got += rec.down(kKeyLeft) + rec.down(kKeyRight) + rec.down(kKeyDown) + rec.down(kKeyUp);
    got += rec.hit(kKeyV) + rec.down(kKeySpace) + rec.hit(kKeyP);
    benchmark::DoNotOptimize(got);
    ++n;
    rec.stepDone(n, n);
    // A game is at most kReplayMaxSteps long: start again before the record is full.
    if (n % 100000 == 0) rec.start(1u, 0);
  }
  state.counters["bytes_per_step"] = static_cast<double>(encodeReplay(rec.replay()).size()) / rec.replay().steps.size();
}
BENCHMARK(BM_RecordOneStep)->Unit(benchmark::kNanosecond);

// The whole kept game played headless as fast as it goes, with its check: steps a second, and the
// time a 10-minute game (15000 steps) takes at that rate.
void BM_ReplayWholeGame(benchmark::State& state) {
  const Replay& r = golden();
  if (r.steps.empty()) return state.SkipWithError("no kept replay");
  Game g;
  std::size_t steps = 0;
  for (auto _ : state) {
    g.begin(r);
    ReplayKeys keys(r);
    useStepKeys(&keys);
    while (!keys.over() && g.step()) keys.stepDone();
    std::string why;
    if (!replayCheck(r, g.s->player->score, rawRandState(), why)) state.SkipWithError(why.c_str());
    useStepKeys(nullptr);
    steps += keys.step();
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["game_steps"] = static_cast<double>(r.steps.size());
  state.counters["file_bytes"] = static_cast<double>(encodeReplay(r).size());
}
BENCHMARK(BM_ReplayWholeGame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
