// SPDX-License-Identifier: Zlib
// Plays kept games on the headless engine as the game's own replay viewer plays them, and prints one
// line for each:
//
//   replay FILE steps N score S rand RRRRRRRR digest DDDDDDDDDDDDDDDD: ok (or why it did not play out)
//
// The digest covers every entity's handle, world position, own turn, alpha and visibility, and the
// random source, bit for bit, at every step: two builds that print the same line computed the same
// world throughout, not only the same score. Run from the art folder.
//
// Usage: replaycheck [--time] FILE[:KILLS] ...   (KILLS: the kills the game started from, 0 when left
// out; --time: a line "time FILE SECONDS world SECONDS" for each, the wall time of its steps and of the
// world's part of them (the world's step and the engine's update), for the benchmarks; the digest is
// then left out: its line shows the digest of nothing)
#include "3dclasses.h"
#include "classes.h"
#include "engine3d.h"
#include "engine3d_testing.h"
#include "facade/keys.h"
#include "facade/random.h"
#include "store/replay_file.h"
#include "world/replay.h"
#include "world/step_keys.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace T = engine3d::testing;

namespace {

struct Digest {
  std::uint64_t h = 14695981039346656037ull;
  void mix(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
};

// The step's world, bit for bit.
void digestStep(Digest& d) {
  const std::uint32_t r = rawRandState();
  d.mix(&r, sizeof r);
  for (const T::EntityInfo& e : T::entities()) {
    const float v[7] = {e.x, e.y, e.z, e.alpha, engEntityPitch(e.handle, 0), engEntityYaw(e.handle, 0),
                        engEntityRoll(e.handle, 0)};
    d.mix(&e.handle, sizeof e.handle);
    d.mix(v, sizeof v);
    const unsigned char shown = e.visible ? 1 : 0;
    d.mix(&shown, 1);
  }
}

bool g_time = false;
std::chrono::steady_clock::duration g_worldTime{};  // the world's own steps, when timed

// As the play loop steps a replay: Esc first, then the hull, then the step and its frame.
bool step(Master* master, Space* space) {
  if (stepKeyHit(kKeyEsc)) return false;
  if (space->dead()) return false;
  const auto start = g_time ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  space->update(master);
  master->update(1.0f);
  if (g_time) g_worldTime += std::chrono::steady_clock::now() - start;
  master->render(1.0f);
  space->drawimages(master);
  master->flip(1);
  stepKeyHit(kKeyP);
  return true;
}

int check(const std::string& file, int kills) {
  Replay r;
  std::string error;
  if (!readReplay(file, r, error)) {
    std::printf("replay %s: cannot be read: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  T::reset();
  T::useHeadless();
  Master* master = new Master(800, 600, 32, 1, true);
  master->ambientLight(128, 128, 128);
  Space* space = new Space(master);
  space->player->enemiesdest = kills;
  startReplay(r, space);
  ReplayKeys keys(r);
  useStepKeys(&keys);
  Digest d;
  g_worldTime = {};
  const auto start = std::chrono::steady_clock::now();
  while (!keys.over() && step(master, space)) {
    keys.stepDone();
    if (!g_time) digestStep(d);  // timed: the steps alone
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::string why;
  bool ok = keys.step() == r.steps.size();
  if (!ok) why = "the game ended after " + std::to_string(keys.step()) + " of its " + std::to_string(r.steps.size()) + " steps";
  ok = ok && replayCheck(r, space->player->score, rawRandState(), why);
  std::printf("replay %s steps %zu score %u rand %08x digest %016llx: %s\n", file.c_str(), keys.step(),
              static_cast<unsigned>(space->player->score), static_cast<unsigned>(rawRandState()),
              static_cast<unsigned long long>(d.h), ok ? "ok" : why.c_str());
  if (g_time)
    std::printf("time %s %.4f world %.4f\n", file.c_str(), took.count(),
                std::chrono::duration<double>(g_worldTime).count());
  std::fflush(stdout);
  useStepKeys(nullptr);
  delete space;
  delete master;
  PlShip::level = 1;
  T::reset();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: replaycheck [--time] FILE[:KILLS] ...\n");
    return 2;
  }
  int failed = 0, games = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--time") {
      g_time = true;
      continue;
    }
    ++games;
    int kills = 0;
    if (const std::size_t colon = arg.rfind(':'); colon != std::string::npos) {
      kills = std::atoi(arg.c_str() + colon + 1);
      arg.resize(colon);
    }
    failed += check(arg, kills);
  }
  std::printf("replaycheck: %d of %d played out\n", games - failed, games);
  std::fflush(stdout);
  return failed ? 1 : 0;
}
