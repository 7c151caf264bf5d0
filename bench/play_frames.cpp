// SPDX-License-Identifier: Zlib
// Two seconds of early play through the real renderer, every presented frame read back: how many
// frames there were and how much of the picture changed from each to the next, so that motion
// drawn between steps (many small changes) and the classic loop (fewer, larger jumps) can be told
// apart. Run under a display; passes its switches to the game (--classic for the classic loop).
// PLAY_FRAMES_DIR=folder also keeps every frame there as a PPM picture.
#include "classes.h"
#include "engine3d_testing.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace T = engine3d::testing;

namespace {

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void writePpm(const std::string& path, const std::vector<std::uint8_t>& rgba, int w, int h) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = rgba[(static_cast<std::size_t>(y) * w + x) * 4 + c];
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("PLAY_FRAMES_DIR");
  bool clicked = false;
  int playFrames = 0;
  double start = 0;
  std::vector<std::uint8_t> prev;
  std::vector<long> changed;  // pixels that differ from the frame before, per frame
  T::onFlip([&](const T::Frame& f) {
    for (auto& i : f.images)
      if (i.file == "images/title.bmp" && !clicked) {
        T::moveMouse(400, 260);
        T::clickMouse(1);
        clicked = true;
      }
    if (!f.rendered3d) return;
    // The first second of play settles (the ship's start, the first dust); two are recorded.
    if (++playFrames == 1) T::pressKey(kKeySpace);
    const double now = wallSeconds();
    if (start == 0) start = now + 1.0;
    if (now < start) return;
    if (now > start + 2.0) {
      long same = 0, total = 0;
      for (long c : changed) same += c == 0, total += c;
      std::vector<long> sorted = changed;
      std::sort(sorted.begin(), sorted.end());
      std::printf("frames in 2 s: %zu; equal to the one before: %ld; pixels changed per frame: median %ld, mean %ld\n",
                  changed.size() + 1, same, sorted.empty() ? 0 : sorted[sorted.size() / 2],
                  changed.empty() ? 0 : total / static_cast<long>(changed.size()));
      std::fflush(stdout);
      std::_Exit(0);
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> px = T::readCanvas(&w, &h);
    if (px.empty()) return;
    if (!prev.empty() && prev.size() == px.size()) {
      long n = 0;
      for (std::size_t i = 0; i < px.size(); i += 4)
        n += px[i] != prev[i] || px[i + 1] != prev[i + 1] || px[i + 2] != prev[i + 2];
      changed.push_back(n);
    }
    if (dir) {
      char name[64];
      std::snprintf(name, sizeof name, "/frame%03zu.ppm", changed.size());
      writePpm(dir + std::string(name), px, w, h);
    }
    prev.swap(px);
  });
  // bench/run passes the benchmark library's switches to every benchmark: they are not the game's.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i)
    if (std::string(argv[i]).rfind("--benchmark", 0) != 0) args.push_back(argv[i]);
  args.push_back(nullptr);
  return runGame(static_cast<int>(args.size()) - 1, args.data());
}
