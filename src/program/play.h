// SPDX-License-Identifier: Zlib
// Playing one game, or watching one again from its replay.
#pragma once

#include <string>

class FrameCounter;
class Image;
class Master;
class ReplayRecorder;
class Space;
class Timer;
struct Replay;
struct Watching;
namespace desktop {
class Startup;
}

// How the play loop draws, as the command line and the settings chose.
struct LoopOptions {
  bool classic = false;   // one frame a step, as on the headless backend
  bool showFps = false;   // the counter is on from the start
  bool printFps = false;  // "fps N" on stdout once a second
};

// Frames drawn in each step of the last second: what things timed in frames (the sound keys'
// notice) count by. 25 a second in the classic loop and on the headless backend, the display's
// rate between ticks.
inline constexpr int kStepsPerSecond = 25;  // world steps a second

class FramesPerStep {
 public:
  void stepDrew(int frames) {
    sum_ += frames - last_[at_];
    last_[at_] = frames;
    at_ = (at_ + 1) % kStepsPerSecond;
    if (seen_ < kStepsPerSecond) ++seen_;
  }
  int perSecond() const { return seen_ ? sum_ * kStepsPerSecond / seen_ : kStepsPerSecond; }

 private:
  int last_[kStepsPerSecond] = {};
  int at_ = 0, seen_ = 0, sum_ = 0;
};

// What lasts from game to game of one run.
struct Run {
  Master* master;
  desktop::Startup* desk;  // null for a plain run in the working folder
  const LoopOptions& loop;
  Timer* ticks;
  Image* pauseimg;
  FrameCounter& counter;
  FramesPerStep& pace;
};

// How a game ended; a replay being watched may also be left by the viewer, or run out of steps.
enum class Ended { Esc, Lost, Cut, Left };

// One game in `space`, until Esc or the hull runs out (Esc is taken first). Recorded into `rec` as
// it is played, or played from a replay (`watch`, the replay's own playing).
Ended playGame(Run& run, Space* space, ReplayRecorder* rec, Watching* watch = nullptr);

// Shows the replay in `path` (or `r`, read from it already) in the game's window as it was played,
// to its game-over picture (none when the viewer leaves or the game was left by Esc). It is checked
// as it plays: one whose steps do not come out as its file says is refused at its end, without the
// picture. False with one line on stderr when it is refused. Nothing of it reaches the score table
// or the settings. A demo (behind the title menu) is left by any input, quieter, without pause.
bool watchReplay(Run& run, const std::string& path, bool demo);
bool watchReplay(Run& run, const Replay& r, const std::string& path, bool demo);
