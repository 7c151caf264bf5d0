// SPDX-License-Identifier: Zlib
// The frame-cost benchmark's view into the renderer (PassTimes in gl_internal.h).
#include "gl/gl_internal.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace engine3d::gl {

const char* PassTimes::name(Pass p) {
  static const char* const kNames[kPasses] = {"setup",        "clear",         "backdrop", "meshes",
                                              "glow_sprites", "alpha_sprites", "2d",       "present"};
  return p >= 0 && p < kPasses ? kNames[p] : "?";
}

void PassTimes::open() {
  const char* v = std::getenv("ENGINE3D_PASS_TIMES");
  on_ = v && *v && *v != '0';
  frameWall_ = -1;
}

void PassTimes::now(double& wall, double& cpu) {
  timespec w{}, c{};
  clock_gettime(CLOCK_MONOTONIC, &w);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c);  // every thread: the rasterizer's too
  wall = double(w.tv_sec) + w.tv_nsec * 1e-9;
  cpu = double(c.tv_sec) + c.tv_nsec * 1e-9;
}

void PassTimes::charge(Pass p) {
  if (!on_) return;
  glFinish();
  double wall = 0, cpu = 0;
  now(wall, cpu);
  wall_[p] += wall - wall0_;
  cpu_[p] += cpu - cpu0_;
  wall0_ = wall;
  cpu0_ = cpu;
}

// One line a frame: microseconds of wall time, then of CPU, per pass; then the whole frame's, from
// the last present to this one (the program's own work, the swap and the wait for the display's
// slot included).
void PassTimes::report(long frame, bool drew3d) {
  if (!on_) return;
  double wall = 0, cpu = 0;
  now(wall, cpu);
  if (frameWall_ >= 0) {
    char line[512];
    int n = std::snprintf(line, sizeof line, "engine3d pass times: frame %ld 3d %d wall_us", frame, drew3d ? 1 : 0);
    for (int p = 0; p < kPasses && n < int(sizeof line); ++p)
      n += std::snprintf(line + n, sizeof line - n, " %.0f", wall_[p] * 1e6);
    n += std::snprintf(line + n, sizeof line - n, " cpu_us");
    for (int p = 0; p < kPasses && n < int(sizeof line); ++p)
      n += std::snprintf(line + n, sizeof line - n, " %.0f", cpu_[p] * 1e6);
    if (n < int(sizeof line))
      std::snprintf(line + n, sizeof line - n, " frame_wall_us %.0f frame_cpu_us %.0f\n", (wall - frameWall_) * 1e6,
                    (cpu - frameCpu_) * 1e6);
    std::fputs(line, stderr);
  }
  frameWall_ = wall;
  frameCpu_ = cpu;
  for (int p = 0; p < kPasses; ++p) wall_[p] = cpu_[p] = 0;
}

}  // namespace engine3d::gl
