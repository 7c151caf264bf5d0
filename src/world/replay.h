// SPDX-License-Identifier: Zlib
// A recorded game. The world steps from one random source and reads the keys once a step, so a
// game is given whole by where the source stood before its first step, the view it started in and
// what each step read; playing those reads back into a new world plays the same game, step for step.
//
// The file (little-endian):
//   "SCREPLAY", u8 format (1), u32 rules, u8 length + the recording build's version,
//   u32 random state at the first step, u8 view, u8 end, u32 steps, u32 score at the end,
//   u32 random state at the end, u32 runs, then the runs: u8 keys of a step (the bits of
//   ReplayKey) and a LEB128 count of steps that read the same (1 or more, summing to the steps),
//   and last a u32 FNV-1a of every byte before it.
// The keys change a few times a second in play, so a run is two or three bytes for a fraction of a
// second: a 10-minute game is a few kilobytes; one whose keys changed every step, 2 bytes a step.
#pragma once

#include "world/step_keys.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Space;

// Raised whenever a change alters play (the golden traces recorded again): a replay of other rules
// would not play out, and is refused rather than shown going astray.
inline constexpr std::uint32_t kRulesVersion = 1;

// What one step read: the arrows and Space held, and whether it took a hit of V (the view) or P
// (the pause that followed it).
enum ReplayKey : std::uint8_t {
  kReplayLeft = 1,
  kReplayRight = 2,
  kReplayDown = 4,
  kReplayUp = 8,
  kReplayFire = 16,
  kReplayView = 32,
  kReplayPause = 64,
};
inline constexpr std::uint8_t kReplayKeysAll = 127;

inline constexpr std::size_t kReplayMaxSteps = 25u * 60 * 60 * 10;  // ten hours of play
inline constexpr std::size_t kReplayMaxFile = 4u << 20;               // more than the longest game takes
inline constexpr std::size_t kReplayMaxBuild = 32;

struct Replay {
  enum class End : std::uint8_t {
    Cut = 0,   // the program ended during play, or the game outgrew kReplayMaxSteps
    Lost = 1,  // the hull ran out after the last step
    Esc = 2,   // Esc was hit before the step after the last
  };
  std::uint32_t rules = kRulesVersion;
  std::string build;             // the version of the program that recorded it, for the player
  std::uint32_t randStart = 0;   // the raw random source before the first step
  std::uint8_t view = 0;         // 0 behind the ship, 1 the cockpit
  std::vector<std::uint8_t> steps;  // one ReplayKey set per step
  End end = End::Cut;
  std::uint32_t endScore = 0;  // the check: the score and the random source after the last step
  std::uint32_t endRand = 0;
};

// The file's bytes, and back. decodeReplay takes any rules version; false with `why` (where the
// bytes go wrong) on anything but a whole, well-formed replay.
std::string encodeReplay(const Replay& r);
bool decodeReplay(const std::string& bytes, Replay& out, std::string& why);

// Whether a played replay came out as the file says: false with `why` when the score or the random
// source after its last step differ from the file's check.
bool replayCheck(const Replay& r, std::uint32_t score, std::uint32_t randState, std::string& why);

// Records a game while it is played: put in with useStepKeys, it asks the engine and notes what each
// step read. The loop marks where a step's reads end (after its P query) and how the game ended.
class ReplayRecorder : public StepKeys {
 public:
  // Before the first step: where the random source stands and the view the game starts in.
  void start(std::uint32_t randState, int view);
  int down(int code) override;
  int hit(int code) override;
  // After a step's last read, with the score and the random source as the step left them. A game
  // longer than kReplayMaxSteps keeps its first steps, and ends as cut.
  void stepDone(std::uint32_t score, std::uint32_t randState);
  void finish(Replay::End end);
  const Replay& replay() const { return replay_; }

 private:
  Replay replay_;
  std::uint8_t now_ = 0;  // what this step has read so far
  bool full_ = false;     // steps were left out
};

// Plays a replay back: put in with useStepKeys, each step reads what the recorded one read; Esc is
// hit once every step has been played when the game ended by Esc.
class ReplayKeys : public StepKeys {
 public:
  explicit ReplayKeys(const Replay& r) : replay_(r) {}
  int down(int code) override;
  int hit(int code) override;
  void stepDone();
  std::size_t step() const { return at_; }  // steps played
  bool over() const { return at_ >= replay_.steps.size(); }

 private:
  std::uint8_t now() const { return over() ? 0 : replay_.steps[at_]; }
  const Replay& replay_;
  std::size_t at_ = 0;
  std::uint8_t taken_ = 0;  // the hits this step has already taken
};

// Sets a new world (its title menu over) as the replay's game began: the random source where it
// stood and the view.
void startReplay(const Replay& r, Space* world);
