// SPDX-License-Identifier: Zlib
// Time from engPlaySound to the first non-zero sample of the mixed output, on SDL's "disk" driver
// (which writes that output to a file as the device would play it). The stream is watched where the
// driver takes it, in SDL_mixer's post-mix step; the file itself is written through a stdio buffer
// and shows data only in 8 KB lumps. The reference, in the same run and on the same device, is a
// chunk started on one of SDL_mixer's own channels. Run under a display (bench/run uses Xvfb).
#include "engine3d.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_armed{false};
std::atomic<long long> g_heardAt{0};  // steady_clock ticks when the first non-zero sample went out

void watch(void*, Uint8* stream, int len) {
  if (!g_armed.load()) return;
  const auto* s = reinterpret_cast<const std::int16_t*>(stream);
  const int n = len / 2;
  for (int i = 0; i < n; ++i)
    if (s[i] != 0) {
      // The whole buffer leaves now; the sample goes out i / 2 frames into it.
      const auto at = Clock::now() + std::chrono::nanoseconds(static_cast<long long>(i / 2 * 1e9 / 44100));
      g_heardAt = at.time_since_epoch().count();
      g_armed = false;
      return;
    }
}

bool writeClick(const std::string& path) {
  // 20 ms of a loud square at 22.05 kHz, mono 16-bit.
  std::vector<std::int16_t> v(441);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = (i / 25) % 2 ? -20000 : 20000;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](std::uint32_t x) { std::fwrite(&x, 4, 1, f); };
  auto u16 = [&](std::uint16_t x) { std::fwrite(&x, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + 882);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(882);
  std::fwrite(v.data(), 2, v.size(), f);
  return std::fclose(f) == 0;
}

// Starts the sound `trials` times at scattered moments and returns each delay in milliseconds.
template <class Start>
std::vector<double> measure(int trials, Start start) {
  std::vector<double> ms;
  unsigned spread = 12345;
  for (int t = 0; t < trials; ++t) {
    spread = spread * 1103515245u + 12345u;
    std::this_thread::sleep_for(std::chrono::microseconds(40000 + (spread >> 8) % 37000));
    g_heardAt = 0;
    g_armed = true;
    const auto t0 = Clock::now();
    start();
    while (g_armed.load() && Clock::now() - t0 < std::chrono::milliseconds(500))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (g_heardAt.load() == 0) continue;
    const auto heard = Clock::time_point(Clock::duration(g_heardAt.load()));
    ms.push_back(std::chrono::duration<double, std::milli>(heard - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

void report(const char* what, const std::vector<double>& ms) {
  if (ms.empty()) {
    std::printf("%s: nothing was heard\n", what);
    return;
  }
  std::printf("%-28s median %5.2f ms  95%% %5.2f ms  max %5.2f ms  (%zu starts)\n", what, ms[ms.size() / 2],
              ms[ms.size() * 95 / 100], ms.back(), ms.size());
}

}  // namespace

int main() {
  const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  const std::string wav = dir + "/sc_latency_click.wav", raw = dir + "/sc_latency_out.raw";
  if (!writeClick(wav)) return 1;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);

  engBegin();
  if (!engGraphics3D(800, 600, 32, 1)) return 1;
  const EngSound s = engLoadSound(wav.c_str());  // opens the device
  if (!s) return 1;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&freq, &format, &channels)) {
    std::printf("sound latency: no audio device\n");
    return 1;
  }
  Mix_SetPostMix(watch, nullptr);
  Mix_AllocateChannels(1);
  Mix_Chunk* chunk = Mix_LoadWAV(wav.c_str());

  const int trials = 200;
  std::vector<double> ours, theirs;
  // Interleaved in blocks, so that both meet the same load on the machine.
  for (int block = 0; block < 4; ++block) {
    auto a = measure(trials / 4, [&] { engPlaySound(s); });
    auto b = measure(trials / 4, [&] { Mix_PlayChannel(0, chunk, 0); });
    ours.insert(ours.end(), a.begin(), a.end());
    theirs.insert(theirs.end(), b.begin(), b.end());
  }
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  std::printf("sound latency, disk driver at %d Hz, 512-frame buffer (%.1f ms):\n", freq, 512 * 1000.0 / freq);
  report("engPlaySound", ours);
  report("SDL_mixer channel (ref)", theirs);
  if (!ours.empty() && !theirs.empty())
    std::printf("ratio engine / reference: median %.2f, max %.2f; goal: max under 25 ms\n",
                ours[ours.size() / 2] / theirs[theirs.size() / 2], ours.back() / theirs.back());

  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_FreeChunk(chunk);
  Mix_AllocateChannels(0);
  engEnd();
  std::remove(wav.c_str());
  std::remove(raw.c_str());
  return 0;
}
