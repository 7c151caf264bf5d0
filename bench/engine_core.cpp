// SPDX-License-Identifier: Zlib
// The entity store under particle load: 7,000 sprites each doing one particle step
// (scale, spin, move, fade) plus 1,150 world translations per iteration, on the headless engine.
#include "engine3d.h"
#include "engine3d_testing.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Counts heap allocations so the benchmarks can report them per iteration: the particle step
// and a cached sprite load are meant to allocate nothing.
namespace {
std::atomic<long> g_allocs{0};
}
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// These replace the global pair, so what they free did come from malloc: the compiler cannot see
// that and takes the free for one of a new'd pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

std::string glowFile() {
  const std::string path = "/tmp/bench_engine_core_glow.bmp";
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 200, 100));
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

void BM_ParticleStep(benchmark::State& state) {
  engine3d::testing::useHeadless();
  engBegin();
  engGraphics3D(800, 600, 32, 1);
  const std::string file = glowFile();
  std::vector<EngEntity> sprites;
  for (int i = 0; i < 7000; ++i) {
    const EngEntity e = engLoadSprite(file.c_str(), 1, 0);
    engRotateEntity(e, static_cast<float>(i % 90), static_cast<float>(i % 360), 0, 0);
    sprites.push_back(e);
  }
  std::vector<EngEntity> movers(sprites.begin(), sprites.begin() + 1150);
  float step = 0;
  const long allocsBefore = g_allocs.load();
  for (auto _ : state) {
    step += 1;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      const EngEntity e = sprites[i];
      const float k = static_cast<float>(i & 63) * 0.01f;
      engScaleSprite(e, 1 + k, 1 + k);
      engRotateSprite(e, step + k);
      engMoveEntity(e, 0, 0, 0.1f + k);
      engEntityAlpha(e, 1 - k);
    }
    for (EngEntity e : movers) engTranslateEntity(e, 0, 0, -0.5f, 1);
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_iter"] =
      static_cast<double>(g_allocs.load() - allocsBefore) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(engEntityZ(sprites.back(), 1));
  engClearWorld(1, 1, 1);
  engEnd();
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMicrosecond);

// Loading a sprite whose texture is already cached, then freeing it: what every new particle costs.
void BM_CachedSpriteLoad(benchmark::State& state) {
  engine3d::testing::useHeadless();
  engBegin();
  engGraphics3D(800, 600, 32, 1);
  const std::string file = glowFile();
  engFreeEntity(engLoadSprite(file.c_str(), 1, 0));
  const long allocsBefore = g_allocs.load();
  for (auto _ : state) {
    const EngEntity e = engLoadSprite(file.c_str(), 1, 0);
    benchmark::DoNotOptimize(e);
    engFreeEntity(e);
  }
  state.counters["allocs_per_iter"] =
      static_cast<double>(g_allocs.load() - allocsBefore) / static_cast<double>(state.iterations());
  engEnd();
}
BENCHMARK(BM_CachedSpriteLoad);

}  // namespace

BENCHMARK_MAIN();
