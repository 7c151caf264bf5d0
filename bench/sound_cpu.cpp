// SPDX-License-Identifier: Zlib
// CPU time of the audio thread through a minute of play at full load (every slot busy, the boss
// present, the gun held: the most sounds the game ever starts), on SDL's "disk" driver writing to
// /dev/null, through the real renderer at the game's 25 steps a second. The reference, in the same
// run, is the same thread over ten seconds of silence: the device's own cost with nothing to mix.
// Run under a display (bench/run uses Xvfb).
#include "classes.h"
#include "engine3d_testing.h"
#include "full_load.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace T = engine3d::testing;

namespace {

// Nanoseconds the first thread whose name starts with `prefix` has run, from the kernel's own count.
long long threadRunNs(const std::string& prefix) {
  DIR* d = opendir("/proc/self/task");
  if (!d) return -1;
  long long ns = -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + e->d_name;
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind(prefix, 0) != 0) continue;
    std::ifstream st(base + "/schedstat");
    st >> ns;
    break;
  }
  closedir(d);
  return ns;
}

long long mainRunNs() {
  std::ifstream st("/proc/self/task/" + std::to_string(getpid()) + "/schedstat");
  long long ns = -1;
  st >> ns;
  return ns;
}

double wall() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  auto* m = new Master(800, 600, 32, 1, true);
  m->ambientLight(128, 128, 128);
  setRandSeed(99u);
  Space* s = fullload::makeWorld(m);  // loads the sounds: the device opens
  const std::string audio = "SDLAudio";
  if (threadRunNs(audio) < 0) {
    std::printf("sound cpu: no audio thread (no device opened)\n");
    return 1;
  }

  // Silence first: the device running with nothing to mix.
  double w0 = wall();
  long long a0 = threadRunNs(audio);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double idle = (threadRunNs(audio) - a0) / 1e9 / (wall() - w0);

  long started = 0, frames = 0;
  T::onFlip([&](const T::Frame& f) {
    started += static_cast<long>(f.sounds.size());
    ++frames;
  });
  T::pressKey(kKeySpace);
  music(Tune::Play);
  Timer tick(25);
  w0 = wall();
  a0 = threadRunNs(audio);
  const long long m0 = mainRunNs();
  while (wall() - w0 < 60) {
    tick.wait();
    s->update(m);
    m->update(1.0f);
    m->render(1.0f);
    s->drawimages(m);
    m->flip(1);
    fullload::topUp(m, s);
  }
  const double secs = wall() - w0;
  const double busy = (threadRunNs(audio) - a0) / 1e9 / secs;
  const double mainThread = (mainRunNs() - m0) / 1e9 / secs;
  T::onFlip(nullptr);

  // The worst the mixer can meet: every channel busy all the time (long blasts started faster than
  // they end, so the oldest is taken again and again) over the music.
  w0 = wall();
  a0 = threadRunNs(audio);
  while (wall() - w0 < 15) {
    tick.wait();
    for (int i = 0; i < 4; ++i) sound(i % 2 ? Sfx::BossDown : Sfx::Explode, static_cast<float>(i * 5 - 8));
  }
  const double full = (threadRunNs(audio) - a0) / 1e9 / (wall() - w0);

  std::printf("sound cpu over %.0f s of full-load play (%ld frames, %.1f sounds started a second):\n", secs, frames,
              started / secs);
  std::printf("  audio thread %.3f%% of one core (goal: under 2%%)\n", 100 * busy);
  std::printf("  audio thread in silence (ref) %.3f%%, ratio %.2f\n", 100 * idle, idle > 0 ? busy / idle : 0.0);
  std::printf("  main thread %.1f%% of one core; audio / main %.4f\n", 100 * mainThread,
              mainThread > 0 ? busy / mainThread : 0.0);
  std::printf("  every channel busy for 15 s: audio thread %.3f%%, ratio to silence %.2f\n", 100 * full,
              idle > 0 ? full / idle : 0.0);
  delete s;
  delete m;
  return 0;
}
