// SPDX-License-Identifier: Zlib
// The display's texts over a frame through the real OpenGL backend: plain, and with the dark
// outline the game draws them with. Both run in one process, side by side, so their ratio is the
// figure to read. Each pass redraws a grey backdrop (the same in both), the four status texts and
// the boss caption, flips unpaced and waits for the GPU.
// Run under a display (xvfb-run -a -s "-screen 0 1024x768x24").
#include "engine3d.h"
#include "engine3d_testing.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace t = engine3d::testing;

namespace {

struct Display {
  EngFont stat = 0, boss = 0;
  Display() {
    t::setUnpacedFlips(true);
    engBegin();
    engGraphics3D(800, 600, 32, 1);
    stat = engLoadFont("Times", 30, 1, 0, 0);
    boss = engLoadFont("Georgia", 10, 1, 0, 0);
  }
  ~Display() { engEnd(); }
};

Display& display() {
  static Display d;
  return d;
}

void frame(int score, bool outlined) {
  Display& d = display();
  engCls();
  engColor(60, 40, 30);
  engRect(0, 0, 800, 600, 1);
  char text[32];
  std::snprintf(text, sizeof text, "%d", score);
  engTextShadow(outlined ? 1 : 0);
  engColor(255, 255, 255);
  engSetFont(d.stat);
  engText(0, 0, "Hull: 100%", 0, 0);
  engText(400, 15, "Level 3", 1, 0);
  engText(700, 0, "Score", 1, 0);
  engText(700, 30, text, 1, 0);
  engSetFont(d.boss);
  engText(400, 8, "Boss Hull", 1, 1);
  engTextShadow(0);
  engFlip(0);
  glFinish();
}

void BM_Hud(benchmark::State& state) {
  const bool outlined = state.range(0) != 0;
  for (int i = 0; i < 20; ++i) frame(0, outlined);  // warm the text cache
  long n = 0;
  for (auto _ : state) {
    // The score changes every 25 frames, as it might in play: a new text to lay out.
    frame(static_cast<int>(++n / 25 * 50), outlined);
  }
}

}  // namespace

BENCHMARK(BM_Hud)->ArgName("outlined")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

BENCHMARK_MAIN();
