// SPDX-License-Identifier: Zlib
// A particle playground on the 2D canvas: click anywhere (or press Space) for a burst of sparks
// that fall, bounce off the floor and fade, each burst with a pop panned to where it went off.
// The game's particles are all 3D sprites; this one draws nothing but canvas points and ovals, and
// plays a sound it synthesises itself at start-up.
//
// Usage: particle_playground [--frames N]
//   left click / Space  a burst (Space: at a random place)    G  gravity on or off
//   C                   clear                                 Esc  quit
//   --frames N          quit after N frames, with a burst every half second (for tests)
#include <engine3d/engine3d.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {
constexpr int kW = 800, kH = 600;

struct Spark {
  float x, y, vx, vy, life;
  int r, g, b;
};

std::uint32_t seed = 12345;
float frand() {  // 0 .. 1, a small xorshift of our own
  seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
  return (seed >> 8) / 16777216.0f;
}

// A 0.15 s pop (a falling sine with a click of noise) as a 16-bit mono WAV.
bool writePop(const std::string& path) {
  const int rate = 22050, n = rate * 15 / 100;
  std::vector<std::int16_t> pcm(n);
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / rate, env = std::exp(-t * 30);
    const float tone = std::sin(6.2831853f * (900 - 2500 * t) * t), noise = (frand() * 2 - 1) * std::exp(-t * 200);
    pcm[i] = std::int16_t(std::lround(20000 * env * (0.8f * tone + 0.2f * noise)));
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f), u32(36 + 2 * n), std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  std::fwrite("data", 1, 4, f), u32(2 * n), std::fwrite(pcm.data(), 2, n, f);
  return std::fclose(f) == 0;
}

void burst(std::vector<Spark>& sparks, float x, float y, EngSound pop) {
  const int r = 150 + int(frand() * 105), g = 80 + int(frand() * 175), b = 60 + int(frand() * 195);
  for (int i = 0; i < 120; ++i) {
    const float a = frand() * 6.2831853f, s = 1 + frand() * 6;
    sparks.push_back({x, y, std::cos(a) * s, std::sin(a) * s - 3, 1, r, g, b});
  }
  engPlaySound(pop, 0.8f, (x - kW / 2) / (kW / 2));  // heard where it went off
}
}  // namespace

int main(int argc, char** argv) {
  long frames = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: particle_playground [--frames N]\n");
      return 2;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string popFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/particle_pop_" + std::to_string(::getpid()) + ".wav";
  if (!writePop(popFile)) {
    std::fprintf(stderr, "particle_playground: cannot write %s\n", popFile.c_str());
    return 1;
  }

  engAppTitle("engine3d particle playground");
  engBegin();
  if (!engGraphics3D(kW, kH, 32, ENG_WINDOW_FIXED)) {
    std::fprintf(stderr, "particle_playground: %s\n", engLastError());
    return 1;
  }
  EngSound pop = engLoadSound(popFile.c_str());
  std::remove(popFile.c_str());  // loaded once, kept by the engine
  engSetFont(engLoadFont("Liberation Sans", 16, 1, 0, 0));

  std::vector<Spark> sparks;
  bool gravity = true;
  long bursts = 0;
  EngTimer timer = engCreateTimer(60);
  for (long frame = 0; frames < 0 || frame < frames; ++frame) {
    engWaitTimer(timer);
    if (engKeyHit(ENG_KEY_ESCAPE) || engWindowClosed()) break;
    if (engKeyHit(ENG_KEY_G)) gravity = !gravity;
    if (engKeyHit(ENG_KEY_C)) sparks.clear();
    int mx = 0, my = 0;
    for (int n = engMouseHitAt(ENG_MOUSE_LEFT, &mx, &my); n > 0; --n, ++bursts) burst(sparks, mx, my, pop);
    for (int n = engKeyHit(ENG_KEY_SPACE); n > 0; --n, ++bursts)
      burst(sparks, 100 + frand() * 600, 100 + frand() * 300, pop);
    if (frames >= 0 && frame % 30 == 0) burst(sparks, 100 + frand() * 600, 100 + frand() * 300, pop), ++bursts;

    // Move, bounce off the floor and the walls, fade; the dead are dropped in place.
    std::size_t alive = 0;
    for (Spark s : sparks) {
      s.vy += gravity ? 0.15f : 0;
      s.x += s.vx, s.y += s.vy;
      if (s.y > kH - 40) s.y = kH - 40, s.vy *= -0.6f, s.vx *= 0.8f;
      if (s.x < 0 || s.x > kW) s.vx = -s.vx;
      s.life -= 0.006f;
      if (s.life > 0) sparks[alive++] = s;
    }
    sparks.resize(alive);

    engCls();
    engColor(40, 40, 60);
    engRect(0, kH - 38, kW, 38, 1);
    for (const Spark& s : sparks) {
      engColor(int(s.r * s.life), int(s.g * s.life), int(s.b * s.life));
      if (s.life > 0.7f) {
        engOval(int(s.x) - 2, int(s.y) - 2, 5, 5, 1);
      } else {
        engPlot(int(s.x), int(s.y));
      }
    }
    engColor(220, 220, 230);
    char line[96];
    std::snprintf(line, sizeof line, "%zu sparks, %ld bursts, gravity %s", sparks.size(), bursts, gravity ? "on" : "off");
    engText(10, 10, line, 0, 0);
    engText(kW / 2, kH - 19, "click or Space: burst    G: gravity    C: clear    Esc: quit", 1, 1);
    engFlip(1);
  }
  std::printf("particle_playground: %ld bursts\n", bursts);
  engEnd();
  return 0;
}
