// One world step at full load, headless: level 5, every enemy, missile, explosion, rock, bonus and dust
// slot busy and the boss present. Slots that empty during a step are refilled outside the timing.
#include "classes.h"
#include "engine3d_testing.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>

namespace {

void fill(Master* m, Space* s) {
  PlShip::level = 5;
  s->player->rapid1 = true;
  s->player->shield = 1000000;  // keep the ship alive
  if (!s->boss) s->boss = new Boss(m, s->player);
  for (int i = 0; i < 20; ++i)
    if (!s->enemies[i]) s->enemies[i] = new Enemy(m, i % 15);
  for (int i = 0; i < 14; ++i)
    if (!s->emissiles[i]) s->emissiles[i] = new EnemyMissile(m, s->player, rnd(-10, 10), rnd(-2, 5), 80, 5);
  for (int i = 0; i < 25; ++i)
    if (!s->expl[i]) s->explode(m, i % 2 ? Blast::Kill : Blast::Ram, rnd(-10, 10), rnd(-2, 5), rnd(10, 60));
  for (int i = 0; i < 30; ++i) {
    if (s->asteroids[i]) continue;
    auto* g = new AsteroidMover(7, m);
    // Split the big rock so the group carries its seven small ones.
    Asteroid* big = g->a[0];
    PlMissile probe(m, "images/missile1.bmp", big->x(), big->y(), big->z(), 0.5f);
    g->hit(&probe);
    s->asteroids[i] = g;
  }
  for (int i = 0; i < 5; ++i)
    if (!s->bonuses[i]) s->bonuses[i] = new Bonus(m, i % 9);
}

void BM_WorldStepFullLoad(benchmark::State& state) {
  engine3d::testing::reset();
  engine3d::testing::useHeadless();
  auto* m = new Master(800, 600, 32, 1, true);
  setRandSeed(99u);
  auto* s = new Space(m);
  for (int i = 0; i < 40; ++i) s->movedust(m);  // the dust field fills up
  engine3d::testing::pressKey(57);              // fire all the time
  fill(m, s);
  for (auto _ : state) {
    s->update(m);
    state.PauseTiming();
    fill(m, s);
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

}  // namespace

BENCHMARK_MAIN();
