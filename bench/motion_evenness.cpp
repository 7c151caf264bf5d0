// SPDX-License-Identifier: Zlib
// How evenly motion reaches the screen in play, through the real renderer: for every frame of a few
// seconds of early play, the engine's own record of it (the tween its scene was drawn at, and when
// it went on screen) gives where each grain of space dust was drawn. A grain flies at a constant
// speed, so its advance from one frame to the next, in steps of its own motion, over the time
// between the two frames, in steps of the timer, is 1 when the frame shows the world at the moment
// it is seen. Prints the spread of that ratio (coefficient of variation), its smallest value over
// the mean, and how far each frame's advance and interval vary. Run under a display; passes its
// switches to the game (--classic for the classic loop). MOTION_SECONDS sets the span (4);
// MOTION_LIST=1 also prints every frame (its step, tween, when it was shown, its advance).
#include "classes.h"
#include "engine3d_testing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace T = engine3d::testing;

namespace {

constexpr double kStep = 1.0 / 25;  // seconds a world step stands for

struct Grain {
  float x, y, z;     // as drawn in the frame
  float dx, dy, dz;  // its motion over one step, as the frame's blend saw it
};

struct Drawn {
  long number = 0;
  long steps = 0;
  float tween = 1;
  double shown = -1;
  std::map<EngEntity, Grain> grains;
};

bool isDust(const T::EntityInfo& e) { return e.kind == "sprite" && e.file.find("spacedust") != std::string::npos; }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void report(const std::vector<Drawn>& frames) {
  std::vector<double> ratio, interval, advance;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const Drawn &a = frames[i - 1], &b = frames[i];
    if (b.number != a.number + 1 || a.shown < 0 || b.shown < 0) continue;
    const double dt = b.shown - a.shown;
    if (dt <= 0) continue;
    std::vector<double> adv;
    for (const auto& [h, g] : b.grains) {
      auto it = a.grains.find(h);
      if (it == a.grains.end()) continue;
      const Grain& p = it->second;
      const double len2 = double(g.dx) * g.dx + double(g.dy) * g.dy + double(g.dz) * g.dz;
      // The same steady flight in both frames (not a grain born again in the same slot).
      if (len2 < 1e-6 || std::fabs(g.dx - p.dx) + std::fabs(g.dy - p.dy) + std::fabs(g.dz - p.dz) > 1e-4) continue;
      adv.push_back(((g.x - p.x) * g.dx + (g.y - p.y) * g.dy + (g.z - p.z) * g.dz) / len2);
    }
    if (adv.empty()) continue;
    const double steps = median(adv);
    if (std::getenv("MOTION_LIST"))
      std::printf("frame %ld step %ld tween %.3f shown %.4f dt %.1f ms advance %.3f\n", b.number, b.steps, b.tween,
                  b.shown, dt * 1000, steps);
    advance.push_back(steps);
    interval.push_back(dt);
    ratio.push_back(steps / (dt / kStep));
  }
  if (ratio.size() < 10) {
    std::printf("too few frames with moving dust: %zu\n", ratio.size());
    return;
  }
  auto meanOf = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / v.size();
  };
  auto cvOf = [&](const std::vector<double>& v) {
    const double m = meanOf(v);
    double s = 0;
    for (double x : v) s += (x - m) * (x - m);
    return std::sqrt(s / v.size()) / m;
  };
  const double mean = meanOf(ratio);
  const double smallest = *std::min_element(ratio.begin(), ratio.end());
  const double meanAdv = meanOf(advance);
  const long under = std::count_if(advance.begin(), advance.end(), [&](double a) { return a < meanAdv / 2; });
  std::vector<double> ms;
  for (double d : interval) ms.push_back(d * 1000);
  std::sort(ms.begin(), ms.end());
  std::printf("frames %zu; interval median %.1f ms, p99 %.1f ms; advance per frame: mean %.3f steps, CV %.3f, "
              "%ld under half the mean\n",
              ratio.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], meanAdv, cvOf(advance), under);
  std::printf("advance / interval: mean %.3f, CV %.3f (goal < 0.1), smallest %.2f of the mean (goal >= 0.5)\n", mean,
              cvOf(ratio), smallest / mean);
}

}  // namespace

int main(int argc, char** argv) {
  const char* span = std::getenv("MOTION_SECONDS");
  const double seconds = span ? std::max(1.0, std::atof(span)) : 4.0;
  bool clicked = false;
  long firstPlaySteps = -1;
  std::vector<Drawn> frames;
  T::onFlip([&](const T::Frame& f) {
    for (auto& i : f.images)
      if (i.file == "images/title.bmp" && !clicked) {
        T::moveMouse(400, 260);
        T::clickMouse(1);
        clicked = true;
      }
    if (!f.rendered3d || !clicked) return;
    if (firstPlaySteps < 0) firstPlaySteps = f.steps;
    // The first second of play settles (the first dust comes in); then the record runs.
    if (f.steps - firstPlaySteps < 25) return;
    if (f.steps - firstPlaySteps > 25 + seconds * 25) {
      report(frames);
      std::fflush(stdout);
      std::_Exit(0);
    }
    Drawn d;
    d.number = f.number;
    d.steps = f.steps;
    d.tween = f.tween;
    for (const T::EntityInfo& e : T::entities()) {
      if (!isDust(e) || !e.visible) continue;
      const T::DrawnEntity now = T::drawnEntity(e.handle, f.tween), from = T::drawnEntity(e.handle, 0),
                           to = T::drawnEntity(e.handle, 1);
      d.grains[e.handle] = Grain{now.x, now.y, now.z, to.x - from.x, to.y - from.y, to.z - from.z};
    }
    frames.push_back(std::move(d));
  });
  T::onShown([&](long number, double at) {
    if (!frames.empty() && frames.back().number == number) frames.back().shown = at;
  });
  // bench/run passes the benchmark library's switches to every benchmark: they are not the game's.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i)
    if (std::string(argv[i]).rfind("--benchmark", 0) != 0) args.push_back(argv[i]);
  args.push_back(nullptr);
  return runGame(static_cast<int>(args.size()) - 1, args.data());
}
