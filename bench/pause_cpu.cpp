// SPDX-License-Identifier: Zlib
// CPU use of the pause screen through the real renderer: starts a game, pauses it, and measures the
// process's CPU time over four seconds of pause.
#include "classes.h"
#include "engine3d_testing.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace T = engine3d::testing;

namespace {
double cpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}
double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int main() {
  int playFrames = 0;
  bool clicked = false, paused = false;
  T::onFlip([&](const T::Frame& f) {
    for (auto& i : f.images) {
      if (i.file == "images/title.bmp" && !clicked) {
        T::moveMouse(400, 260);
        T::clickMouse(1);
        clicked = true;
      }
      if (i.file == "images/pause.bmp" && !paused) {
        paused = true;
        // Measured over four seconds of a settled pause, from one second after it began.
        static double c0 = 0, w0 = 0;
        double t0 = T::now();
        T::schedule(t0 + 1.0, [] {
          c0 = cpuSeconds();
          w0 = wallSeconds();
        });
        T::schedule(t0 + 5.0, [] {
          double cpu = cpuSeconds() - c0, wall = wallSeconds() - w0;
          std::printf("pause: %.2f%% of one core over %.1f s\n", 100.0 * cpu / wall, wall);
          std::fflush(stdout);
          std::_Exit(0);
        });
      }
    }
    if (f.rendered3d && ++playFrames == 50) T::tapKey(kKeyP);
  });
  return runGame();
}
