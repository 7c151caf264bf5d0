// SPDX-License-Identifier: Zlib
// Start-up time: from process start to the first title-menu frame shown, through the real renderer.
// Prints the figure and the resident memory at that frame, and again a second (60 frames) later,
// once what waits for later (the packing of pictures not yet drawn) is done; then leaves the menu
// with Esc.
#include "classes.h"
#include "engine3d_testing.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {
// Seconds since this process started, from the kernel's record of its start.
double sinceProcessStart() {
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[1024] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::string s(buf, n);
  auto p = s.rfind(')');
  if (p == std::string::npos) return -1;
  // Fields after the command name: state is field 3; starttime is field 22.
  unsigned long long start = 0;
  const char* q = s.c_str() + p + 2;
  for (int field = 3; field < 22 && *q; ++q)
    if (*q == ' ') ++field;
  std::sscanf(q, "%llu", &start);
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9 - static_cast<double>(start) / sysconf(_SC_CLK_TCK);
}

// Resident memory of this process now, in kB (-1 when unknown).
long residentKb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}
}  // namespace

int main() {
  auto mainEntered = std::chrono::steady_clock::now();
  bool done = false;
  long menuFrames = -1;
  engine3d::testing::onFlip([&](const engine3d::testing::Frame& f) {
    if (done) return;
    if (menuFrames >= 0) {
      if (++menuFrames == 60) {
        std::printf("startup: resident %.1f MB after 60 menu frames\n", residentKb() / 1024.0);
        std::fflush(stdout);
        done = true;
        engine3d::testing::tapKey(kKeyEsc);
      }
      return;
    }
    for (auto& i : f.images) {
      if (i.file == "images/title.bmp") {
        double fromMain = std::chrono::duration<double>(std::chrono::steady_clock::now() - mainEntered).count();
        std::printf("startup: first menu frame %.0f ms after process start (%.0f ms after main); resident %.1f MB\n",
                    sinceProcessStart() * 1000.0, fromMain * 1000.0, residentKb() / 1024.0);
        std::fflush(stdout);
        menuFrames = 0;
        return;
      }
    }
  });
  return runGame();
}
