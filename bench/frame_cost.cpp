// SPDX-License-Identifier: Zlib
// What a frame of the real game costs, and where in the renderer it goes: the title menu, early
// play and a busy late scene, the same frames every run (the menu untouched; play from kept
// replays). Run under a display on the software rasterizer, one scene a process; bench/frame_cost.sh
// runs them all, pinned as the peer game is, beside the peer's own figures.
//
//   bench_frame_cost SCENE [--passes] [--seconds N] [--fullscreen] [--scale S] [--shot FILE.bmp]
//                    [--still FILE.bmp [--at STEP]]
//     title  the title menu from the 4th second, untouched (its demo starts at the 20th)
//     early  dist/demo.replay from its 3rd second: level 1, the first enemies and rocks
//     late   tests/replay/golden_game.replay from step kLateStep: level 5, the field at its fullest
//
// Prints one RESULT line: frames shown a second, the process's CPU per frame and in all, the
// render scale at the end (the fraction of the window's pixels the 3D scene is drawn at). With
// --passes the renderer finishes and times each pass (ENGINE3D_PASS_TIMES) and the line carries
// each pass's median wall and CPU time per frame; finishing each pass costs a little of a
// frame's overlap, so the frame figures come from a run without it. --shot keeps the window's last
// frame; --still, for the play scenes, keeps one frame at a fixed step (the window's first step,
// drawn at the step itself after three frames of it were shown; --at another step of the scene's
// replay), the same picture from every build, to compare builds pixel for pixel.
#include "classes.h"
#include "engine3d_testing.h"
#include "store/replay_file.h"
#include "world/replay.h"
#include "world/step_keys.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace T = engine3d::testing;

namespace {

// The golden game reaches level 5 (its 400th kill) at about step 7330; the field is full from there.
constexpr std::size_t kLateStep = 7350;
constexpr const char* kPassNames[] = {"setup",        "clear",         "backdrop", "meshes",
                                      "glow_sprites", "alpha_sprites", "2d",       "present"};
constexpr int kPasses = 8;

double wall() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}
double cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

struct Options {
  std::string scene;
  bool passes = false;
  double seconds = 10;
  std::string shot, still;
  long at = -1;  // the still's step
  bool fullscreen = false;
  float scale = 0;  // the render scale; 0, automatic as in the game
};

// The renderer's lines go to stderr: while the scene runs, stderr is a scratch file, read back at
// the end; what else was written there is passed on.
struct Captured {
  int saved = -1, fd = -1;
  std::string path;
  void begin() {
    char name[] = "/tmp/frame_cost_XXXXXX";
    fd = mkstemp(name);
    if (fd < 0) return;
    path = name;
    std::fflush(stderr);
    saved = dup(2);
    dup2(fd, 2);
  }
  long offset() const { return fd < 0 ? 0 : lseek(fd, 0, SEEK_CUR); }
  // The text written between two offsets; the rest goes to the real stderr.
  std::string end(long from, long to) {
    if (fd < 0) return {};
    std::fflush(stderr);
    dup2(saved, 2);
    std::string all;
    lseek(fd, 0, SEEK_SET);
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) all.append(buf, std::size_t(n));
    close(fd);
    unlink(path.c_str());
    std::istringstream lines(all);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("engine3d pass times:", 0) != 0) std::fprintf(stderr, "%s\n", l.c_str());
    if (from < 0 || to < from || std::size_t(to) > all.size()) return {};
    return all.substr(std::size_t(from), std::size_t(to - from));
  }
};

struct Window {
  double wall0 = -1, cpu0 = 0, wall1 = 0, cpu1 = 0;
  long frames = 0, from = -1, to = -1;
};

[[noreturn]] void finish(const Options& o, Captured& cap, const Window& w) {
  const std::string lines = cap.end(w.from, w.to);
  const double secs = w.wall1 - w.wall0, used = w.cpu1 - w.cpu0;
  std::printf("RESULT scene=%s passes=%d frames=%ld fps=%.1f cpu_ms_per_frame=%.2f cpu_pct=%.0f scale=%.2f",
              o.scene.c_str(), o.passes ? 1 : 0, w.frames, secs > 0 ? w.frames / secs : 0,
              w.frames ? used * 1e3 / w.frames : 0, secs > 0 ? 100 * used / secs : 0, engRenderScale(-1));
  if (o.passes) {
    std::vector<double> wallUs[kPasses], cpuUs[kPasses], frameCpu;
    std::istringstream in(lines);
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("engine3d pass times:", 0) != 0) continue;
      std::istringstream f(l.substr(l.find("wall_us") + 7));
      double v[kPasses * 2 + 2] = {};
      std::string word;
      for (int i = 0; i < kPasses; ++i) f >> v[i];
      f >> word;  // cpu_us
      for (int i = 0; i < kPasses; ++i) f >> v[kPasses + i];
      f >> word >> v[2 * kPasses] >> word >> v[2 * kPasses + 1];
      for (int i = 0; i < kPasses; ++i) {
        wallUs[i].push_back(v[i]);
        cpuUs[i].push_back(v[kPasses + i]);
      }
      frameCpu.push_back(v[2 * kPasses + 1]);
    }
    // Medians of each pass over the frames (the sums of the medians need not add up).
    std::printf(" timed_frames=%zu", frameCpu.size());
    for (int i = 0; i < kPasses; ++i)
      std::printf(" %s_ms=%.2f/%.2f", kPassNames[i], median(wallUs[i]) / 1e3, median(cpuUs[i]) / 1e3);
    std::printf(" frame_cpu_ms=%.2f", median(frameCpu) / 1e3);
  }
  std::printf("\n");
  std::fflush(stdout);
  std::_Exit(0);
}

// Frames of the window [start, start + seconds) after the first frame of the scene's kind: the
// counts and clocks, and where the renderer's lines for them lie.
void watchFrames(const Options& o, Captured& cap, Window& w, double start, bool (*counts)(const T::Frame&)) {
  static double first = -1;
  T::onFlip([&o, &cap, &w, start, counts](const T::Frame& f) {
    if (!counts(f)) return;
    const double now = wall();
    if (first < 0) first = now;
    if (now < first + start) return;
    if (w.wall0 < 0) {
      w.wall0 = now;
      w.cpu0 = cpu();
      w.from = cap.offset();
      return;
    }
    ++w.frames;
    if (now >= w.wall0 + o.seconds) {
      w.wall1 = now;
      w.cpu1 = cpu();
      w.to = cap.offset();
      if (!o.shot.empty()) T::saveCanvas(o.shot);
      finish(o, cap, w);
    }
  });
}

std::string here() {
  const std::string f = __FILE__;
  return f.substr(0, f.rfind('/'));
}

// Play from a kept replay through the real renderer, as watching one is: a step a tick of the
// 25 Hz timer, the frames between ticks drawn at the moment each will be seen, the display's
// texts, the flip. The steps before `from` are played unseen, as the replay's check plays them.
int playReplay(const std::string& file, std::size_t from, int enemiesdest, const std::string& still) {
  Replay r;
  std::string error;
  if (!readReplay(file, r, error)) {
    std::fprintf(stderr, "bench_frame_cost: %s\n", error.c_str());
    return 1;
  }
  auto* m = new Master(800, 600, 32, 1, true);
  m->ambientLight(128, 128, 128);
  auto* ticks = new Timer(25);
  Space* s = new Space(m);
  s->player->enemiesdest = enemiesdest;
  startReplay(r, s);
  ReplayKeys keys(r);
  useStepKeys(&keys);
  effectslevel(0);
  for (std::size_t i = 0; i < from && !keys.over() && !s->dead(); ++i) {
    s->update(m);
    m->update(1.0f);
    stepKeyHit(kKeyP);
    keys.stepDone();
  }
  effectslevel(1);
  if (!still.empty()) {
    // The step drawn and shown a few times over, as a still moment of play is: what the renderer
    // keeps from frame to frame is in the picture too.
    for (int i = 0; i < 3; ++i) {
      m->render(1.0f);
      s->drawimages(m);
      m->flip(0);
    }
    m->render(1.0f);
    s->drawimages(m);
    const bool saved = T::saveCanvas(still);
    std::printf("STILL step=%zu file=%s %s\n", keys.step(), still.c_str(), saved ? "saved" : "not saved");
    std::fflush(stdout);
    std::_Exit(saved ? 0 : 1);
  }
  ScreenFrame frame(m, {.flush = false, .soundKeys = false});
  while (!keys.over() && !s->dead()) {
    ticks->wait();
    s->update(m);
    m->update(1.0f);
    int frames = 0;
    for (;;) {
      float tween = 1;
      if (ticks->pendingAtFlip(&tween)) {
        if (frames > 0) break;
        tween = 1;
      }
      m->render(tween);
      s->drawimages(m);
      frame.flip();
      ++frames;
    }
    stepKeyHit(kKeyP);
    keys.stepDone();
  }
  std::fprintf(stderr, "bench_frame_cost: the replay ended before the window did\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--passes")
      o.passes = true;
    else if (a == "--seconds" && i + 1 < argc)
      o.seconds = std::atof(argv[++i]);
    else if (a == "--shot" && i + 1 < argc)
      o.shot = argv[++i];
    else if (a == "--still" && i + 1 < argc)
      o.still = argv[++i];
    else if (a == "--at" && i + 1 < argc)
      o.at = std::atol(argv[++i]);
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--scale" && i + 1 < argc)
      o.scale = static_cast<float>(std::atof(argv[++i]));
    else if (a.rfind("--benchmark", 0) == 0)
      continue;  // bench/run's switches, for Google Benchmark
    else if (o.scene.empty() && a[0] != '-')
      o.scene = a;
    else {
      std::fprintf(stderr, "bench_frame_cost: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (o.scene.empty()) {
    std::printf("bench_frame_cost: one scene a run (title, early, late); bench/frame_cost.sh runs them all\n");
    return 0;
  }
  if (o.scene != "title" && o.scene != "early" && o.scene != "late") {
    std::fprintf(stderr, "bench_frame_cost: no scene %s (title, early, late)\n", o.scene.c_str());
    return 2;
  }
  if (o.passes)
    setenv("ENGINE3D_PASS_TIMES", "1", 1);
  else
    unsetenv("ENGINE3D_PASS_TIMES");
  // The program's own settings and scores, new each run: nothing of this machine's player.
  char home[] = "/tmp/frame_cost_home_XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  setenv("XDG_CONFIG_HOME", home, 1);
  setenv("XDG_DATA_HOME", home, 1);

  Captured cap;
  cap.begin();
  Window w;
  if (o.fullscreen) engSetFullscreen(1);  // the window opens on the whole screen
  engRenderScale(o.scale);
  if (o.scene == "title") {
    watchFrames(o, cap, w, 4, [](const T::Frame& f) { return !f.rendered3d; });
    char* args[] = {argv[0], const_cast<char*>("--windowed"), const_cast<char*>("--mute"), nullptr};
    runGame(3, args);
  } else if (o.scene == "early") {
    watchFrames(o, cap, w, 3, [](const T::Frame& f) { return f.rendered3d; });
    playReplay(here() + "/../dist/demo.replay", o.still.empty() ? 0 : o.at >= 0 ? o.at : 75, 0, o.still);
  } else {
    watchFrames(o, cap, w, 1, [](const T::Frame& f) { return f.rendered3d; });
    const std::size_t from = o.still.empty() ? kLateStep : o.at >= 0 ? std::size_t(o.at) : kLateStep + 25;
    playReplay(here() + "/../tests/replay/golden_game.replay", from, 160, o.still);
  }
  cap.end(-1, -1);
  std::fprintf(stderr, "bench_frame_cost: the %s scene ended before its window did\n", o.scene.c_str());
  return 1;
}
