// SPDX-License-Identifier: Zlib
// One pass of the audio callback's mixing (512 frames at 44.1 kHz, 11.6 ms of sound) with 0 to 32
// effects over the music. The run with none is the reference: the pass's fixed cost. core_percent
// is the share of one core the pass takes at the device's pace. The second argument is the form of
// the samples: 0 stereo at the device's rate (mixed frame for frame), 1 mono at 22,050 Hz as the
// game's sounds are (resampled and panned as they are mixed).
#include "audio/mixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using engine3d::audio::Command;
using engine3d::audio::Mixer;

constexpr int kFrames = 512;

void BM_MixerPass(benchmark::State& state) {
  const int effects = static_cast<int>(state.range(0));
  const bool mono = state.range(1) == 1;
  std::vector<std::int16_t> pcm((mono ? 22050 : 2 * 44100) * 4);  // four seconds of a noisy tone
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(9000 * std::sin(i * 0.013) + ((i * 2654435761u) >> 20) % 2000 - 1000);
  Mixer m(44100);
  auto start = [&](int voice, bool loop) {
    Command c;
    c.voice = static_cast<std::uint8_t>(voice);
    c.data = pcm.data();
    c.channels = mono ? 1 : 2;
    c.rate = mono ? 22050 : 44100;
    c.frames = static_cast<std::uint32_t>(pcm.size() / c.channels);
    c.left = 0.8f;
    c.right = 0.5f;
    c.loop = loop;
    m.send(c);
  };
  start(engine3d::audio::kMusicVoice, true);
  for (int v = 0; v < effects; ++v) start(v, true);  // looping, so they stay busy for the whole run
  std::vector<std::int16_t> out(2 * kFrames);
  double spent = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    m.render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  // Time per pass over the length of sound it makes, in percent.
  state.counters["core_percent"] = 100.0 * spent / static_cast<double>(state.iterations()) / (kFrames / 44100.0);
}
BENCHMARK(BM_MixerPass)->ArgsProduct({{0, 1, 8, 32}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
