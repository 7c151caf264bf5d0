// SPDX-License-Identifier: Zlib
// Play on a display that keeps time (the headless backend's virtual display, frames of given
// drawing times): each frame shows the world at the moment it is seen, so a grain of dust, which
// flies at a constant speed, is drawn further on by as much as time went on between two frames,
// over steps, slow frames and a pause; and every P tap between frames pauses.
#include "frontend_fixture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <map>

using namespace fe;

namespace {

constexpr double kStep = 1.0 / 25;
constexpr double kRefresh = 1.0 / 60;

struct Grain {
  float x, y, z, dx, dy, dz;  // as drawn, and its motion over one step
};

struct Seen {
  long number = 0, steps = 0;
  bool play = false, pause = false;
  double shown = -1;
  std::map<EngEntity, Grain> dust;
};

// Every frame of a run with where its dust was drawn and when it went on screen.
class Film {
 public:
  explicit Film(std::function<void(const T::Frame&, const Seen&)> script) : script_(std::move(script)) {
    T::onFlip([this](const T::Frame& f) {
      Seen s;
      s.number = f.number;
      s.steps = f.steps;
      s.play = f.rendered3d;
      s.pause = screenOf(f) == Screen::Pause;
      if (s.play)
        for (const T::EntityInfo& e : T::entities()) {
          if (e.kind != "sprite" || e.file.find("spacedust") == std::string::npos) continue;
          const T::DrawnEntity d = T::drawnEntity(e.handle, f.tween), a = T::drawnEntity(e.handle, 0),
                               b = T::drawnEntity(e.handle, 1);
          s.dust[e.handle] = Grain{d.x, d.y, d.z, b.x - a.x, b.y - a.y, b.z - a.z};
        }
      frames.push_back(std::move(s));
      script_(f, frames.back());
    });
    T::onShown([this](long number, double at) {
      if (!frames.empty() && frames.back().number == number) frames.back().shown = at;
    });
  }
  ~Film() {
    T::onFlip(nullptr);
    T::onShown(nullptr);
  }

  std::vector<Seen> frames;

 private:
  std::function<void(const T::Frame&, const Seen&)> script_;
};

// How far the dust was drawn on from frame a to frame b, in steps of its own motion (the median
// over the grains flying steadily through both); nullopt when none did.
std::optional<double> advance(const Seen& a, const Seen& b) {
  std::vector<double> adv;
  for (const auto& [h, g] : b.dust) {
    auto it = a.dust.find(h);
    if (it == a.dust.end()) continue;
    const Grain& p = it->second;
    const double len2 = double(g.dx) * g.dx + double(g.dy) * g.dy + double(g.dz) * g.dz;
    // The same steady flight in both (not a grain born again under the same handle).
    if (len2 < 1e-6 || std::fabs(g.dx - p.dx) + std::fabs(g.dy - p.dy) + std::fabs(g.dz - p.dz) > 1e-4) continue;
    adv.push_back(((g.x - p.x) * g.dx + (g.y - p.y) * g.dy + (g.z - p.z) * g.dz) / len2);
  }
  if (adv.empty()) return std::nullopt;
  std::sort(adv.begin(), adv.end());
  return adv[adv.size() / 2];
}

class Motion : public ProgramTest {};

// Drawing times of the frames, repeating: most well inside a refresh, one that misses its slot.
double drawTime(long frame) {
  static const double kTimes[] = {0.004, 0.009, 0.0135, 0.006, 0.021, 0.003, 0.011};
  return kTimes[frame % 7];
}

TEST_F(Motion, DustIsDrawnOnInProportionToTheTimeBetweenFramesOverStepsAndAPause) {
  T::useVirtualDisplay(kRefresh, drawTime);
  long playFrames = 0, pausedAt = -1;
  double resumeAt = -1;
  bool played = false;
  Film film([&](const T::Frame& f, const Seen& s) {
    switch (screenOf(f)) {
      case Screen::Menu:
        if (played) {
          T::tapKey(kKeyEsc);  // quits from the menu after the game
        } else {
          T::moveMouse(400, 260);
          T::clickMouse(1);
        }
        return;
      case Screen::Play:
        played = true;
        ++playFrames;
        if (playFrames == 150) T::tapKey(kKeyP);
        if (playFrames == 260) T::tapKey(kKeyEsc);
        return;
      case Screen::Pause:
        pausedAt = s.number;
        resumeAt = T::now() + 0.4137;  // not on a refresh or a tick
        T::schedule(resumeAt, [] { T::tapKey(kKeyEnter); });
        return;
      case Screen::Entry: T::typeText("Bot\n"); return;
      case Screen::Table: T::tapKey(kKeyEnter); return;
      default: return;
    }
  });
  EXPECT_EQ(runGame(), 0);
  ASSERT_GE(pausedAt, 0) << "the game never paused";

  int compared = 0, acrossSteps = 0, slow = 0, acrossPause = 0;
  std::size_t pauseIndex = 0;
  for (std::size_t i = 1; i < film.frames.size(); ++i)
    if (film.frames[i].number == pausedAt) pauseIndex = i;
  for (std::size_t i = 1; i < film.frames.size(); ++i) {
    const Seen &a = film.frames[i - 1], &b = film.frames[i];
    if (!b.play) continue;
    const Seen* before = &a;
    double dt = b.shown - a.shown;
    bool pause = false;
    if (i == pauseIndex + 1) {
      // Play's time stopped with the last frame seen before the pause, and went on at Enter.
      before = &film.frames[pauseIndex - 1];
      dt = b.shown - resumeAt;
      pause = true;
    } else if (!a.play) {
      continue;
    }
    const Seen* from = before;
    const std::optional<double> adv = advance(*from, b);
    if (!adv) continue;
    ++compared;
    acrossSteps += b.steps != from->steps;
    slow += drawTime(b.number) > kRefresh;
    acrossPause += pause;
    // 1 ms either way: the pause notices Enter within a millisecond of its polling.
    const double tolerance = pause ? 0.001 / kStep + 0.002 : 0.002;
    EXPECT_NEAR(*adv, dt / kStep, tolerance)
        << "frame " << b.number << " (step " << b.steps << ", " << dt * 1000 << " ms after the one before"
        << (pause ? ", across the pause" : "") << ")";
    EXPECT_GT(*adv, 0) << "frame " << b.number << " shows the same moment as the one before, or an earlier one";
  }
  EXPECT_GE(compared, 150);
  EXPECT_GE(acrossSteps, 60);
  EXPECT_GE(slow, 10);
  EXPECT_EQ(acrossPause, 1);
}

}  // namespace

namespace {

// 30 ms taps of P at phases spread over the frames and steps of play, each a while after the last
// pause ended: every one pauses, once.
TEST_F(Motion, EveryPTapBetweenFramesPauses) {
  T::useVirtualDisplay(kRefresh, drawTime);
  constexpr int kTaps = 40;
  int tapped = 0, pauses = 0;
  long playFrames = 0;
  bool played = false, inPause = false;
  double nextTap = -1;
  Film film([&](const T::Frame& f, const Seen&) {
    switch (screenOf(f)) {
      case Screen::Menu:
        if (played) {
          T::tapKey(kKeyEsc);
        } else {
          T::moveMouse(400, 260);
          T::clickMouse(1);
        }
        return;
      case Screen::Play:
        played = true;
        inPause = false;
        ++playFrames;
        if (playFrames == 30) nextTap = T::now() + 0.01;
        if (nextTap >= 0 && T::now() < nextTap) {
          // Press now-ish at a phase that moves on by 1.7 ms a tap (over a whole step in 24 taps).
          const double at = nextTap + 0.0017 * tapped;
          nextTap = -1;
          if (tapped == kTaps) {
            T::schedule(at + 0.2, [] { T::tapKey(kKeyEsc); });
            return;
          }
          ++tapped;
          T::schedule(at, [] { T::pressKey(kKeyP); });
          T::schedule(at + 0.030, [] { T::releaseKey(kKeyP); });
        }
        return;
      case Screen::Pause:
        if (!inPause) ++pauses;
        inPause = true;
        T::schedule(T::now() + 0.1, [] { T::tapKey(kKeyEnter); });
        nextTap = T::now() + 0.3;  // the next tap a while into play again
        return;
      case Screen::Entry: T::typeText("Bot\n"); return;
      case Screen::Table: T::tapKey(kKeyEnter); return;
      default: return;
    }
  });
  EXPECT_EQ(runGame(), 0);
  EXPECT_EQ(tapped, kTaps);
  EXPECT_EQ(pauses, kTaps) << "a P tap in play did not pause";
}

}  // namespace
