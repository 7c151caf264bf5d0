// SPDX-License-Identifier: Zlib
// A whole game recorded and played back: a seeded headless world with a scripted player that fires,
// dodges and goes for the bonuses, recorded through the step's key seam while it plays, then the
// replay written, read and played into a new world. Every step of the replay must leave the whole
// world (the golden trace's record of a step) as the live game's step left it.
//
// The game climbs through a boss fight and levels 4 and 5, picks up every kind of bonus and ends
// by the ship's death; its trace is kept in tests/replay/golden_game.txt (the input is the replay
// tests/replay/golden_game.replay), so the boss's draws, the 180 and 400 kill thresholds, the bonus
// pick-ups and death are pinned as the first trace pins the early game. To record both again after
// a change that is meant to alter play (and raise kRulesVersion in src/world/replay.h):
//   cd build-test/run && SC_TRACE_WRITE=1 ../test_replay --gtest_filter='ReplayGame.*'
#include "common/fixture.h"
#include "world/replay.h"
#include "world/step_keys.h"
#include "trace/trace_record.h"
#include "store/replay_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace T = engine3d::testing;
using tracerecord::difference;
using tracerecord::readTrace;
using tracerecord::Step;
using tracerecord::steerKeys;
using tracerecord::traceDigest;

constexpr unsigned kSeed = 4051977u;
// As the first trace starts at 88 kills to reach level 3 soon, this game starts at 160, so that the
// boss comes at the 165th and levels 4 and 5 within some minutes of play.
constexpr int kKillsAtStart = 160;
constexpr int kMaxSteps = 15000;
const char* const kGolden = SC_SOURCE_DIR "/tests/replay/golden_game.txt";
const char* const kGoldenReplay = SC_SOURCE_DIR "/tests/replay/golden_game.replay";

// The kept trace's form of a step: its first line (the random source, score, kills, level, hull,
// shield, gun, view) in full and a digest of the rest, so that a game of minutes stays a small
// file; a difference in the objects shows as the digest, and the record of the step in full is
// what the first test prints when it fails.
Step compact(const Step& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 1; i < s.size(); ++i)
    for (char c : s[i] + "\n") h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return {s.empty() ? std::string() : s[0] + " objects " + hex};
}
std::vector<Step> compact(const std::vector<Step>& steps) {
  std::vector<Step> out;
  for (const Step& s : steps) out.push_back(compact(s));
  return out;
}

std::string scratch(const std::string& name) {
  const char* dir = std::getenv("TEST_TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// What the game went through, as seen from outside it.
struct Seen {
  bool boss = false;
  int topLevel = 1;
  std::set<int> bonusTypes;  // picked up
  bool died = false;
};

class ReplayGame : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::useHeadless();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    master = new Master(800, 600, 32, 1, true);
    master->ambientLight(128, 128, 128);
  }
  void TearDown() override {
    useStepKeys(nullptr);
    delete space;
    delete master;
    PlShip::level = 1;
    T::reset();
  }

  void newWorld() {
    delete space;
    space = new Space(master);
    space->player->enemiesdest = killsAtStart;
    heldX = heldY = 0;
    gaveUp = false;
  }

  // The scripted player: the gun held throughout; out of the way of a shot or an enemy about to
  // strike; else to a bonus coming near, the boss's centre, the nearest enemy, or the middle. V and
  // P on a few steps (the pause is only recorded here, no loop pauses).
  void play(int step) {
    PlShip* p = space->player;
    if (step == 1) T::pressKey(kKeySpace);
    if (step == 300 || step == 900 || step == 2000) T::tapKey(kKeyV);
    if (step == 50 || step == 1200) T::tapKey(kKeyP);
    float tx = 0, ty = 1;
    // Level 5 reached, the player seeks its end: the gun let go, into the nearest enemy.
    if (PlShip::level == 5) {
      if (!gaveUp) T::releaseKey(kKeySpace), gaveUp = true;
      float best = 1e9f;
      for (Enemy* e : space->enemies)
        if (e && e->z > -1 && e->z < best) best = e->z, tx = e->x, ty = e->y;
      steerKeys(kKeyLeft, kKeyRight, tx - p->x, heldX);
      steerKeys(kKeyDown, kKeyUp, ty - p->y, heldY);
      return;
    }
    bool dodge = false;
    auto threat = [&](float x, float y, float z, float reach) {
      if (dodge || z < -1 || z > reach || std::abs(x - p->x) > 3.2f || std::abs(y - p->y) > 3.2f) return;
      dodge = true;
      // Away on the axis with more room.
      tx = x > p->x ? (x - 6 < -10 ? x + 6 : x - 6) : (x + 6 > 10 ? x - 6 : x + 6);
      ty = p->y;
    };
    for (EnemyMissile* m : space->emissiles)
      if (m) threat(m->model()->x(), m->model()->y(), m->model()->z(), 14);
    for (Enemy* e : space->enemies)
      if (e) threat(e->x, e->y, e->z, 7);
    if (!dodge) {
      float best = 70;
      bool found = false;
      for (Bonus* b : space->bonuses)
        if (b && b->model()->z() > 0 && b->model()->z() < best)
          best = b->model()->z(), tx = b->model()->x(), ty = b->model()->y(), found = true;
      if (!found && space->boss) tx = 0, ty = 0, found = true;
      best = 90;
      for (Enemy* e : space->enemies)
        if (!found && e && e->z > 8 && e->z < best) best = e->z, tx = e->x, ty = e->y;
    }
    steerKeys(kKeyLeft, kKeyRight, tx - p->x, heldX);
    steerKeys(kKeyDown, kKeyUp, ty - p->y, heldY);
  }

  // One tick of the main program's loop, without the timer: Esc and death first, the step, a frame,
  // then P. False when the game is over.
  bool tick() {
    if (stepKeyHit(kKeyEsc)) return false;
    if (space->dead()) return false;
    space->update(master);
    master->update(1.0f);
    master->render(1.0f);
    space->drawimages(master);
    master->flip(1);
    stepKeyHit(kKeyP);
    return true;
  }

  // Bonuses that leave their slot in a step short of where they fly off were picked up.
  void watch(Seen& seen, const Bonus* (&before)[5], const int (&types)[5], const float (&zs)[5]) {
    for (int j = 0; j < 5; ++j)
      if (before[j] && space->bonuses[j] != before[j] && zs[j] > -15) seen.bonusTypes.insert(types[j]);
    if (space->boss) seen.boss = true;
    seen.topLevel = std::max(seen.topLevel, PlShip::level);
  }

  // The live game, recorded: its steps' records and what it went through.
  std::vector<Step> playLive(ReplayRecorder& rec, Seen& seen) {
    setRandSeed(kSeed);
    newWorld();
    rec.start(rawRandState(), space->player->view);
    useStepKeys(&rec);
    std::vector<Step> steps;
    for (int step = 1; step <= kMaxSteps; ++step) {
      play(step);
      const Bonus* before[5];
      int types[5];
      float zs[5];
      for (int j = 0; j < 5; ++j) {
        before[j] = space->bonuses[j];
        types[j] = before[j] ? space->bonuses[j]->type : -1;
        zs[j] = before[j] ? space->bonuses[j]->model()->z() : 0;
      }
      if (!tick()) break;
      rec.stepDone(space->player->score, rawRandState());
      watch(seen, before, types, zs);
      steps.push_back(traceDigest(space, step));
    }
    seen.died = space->dead();
    rec.finish(space->dead() ? Replay::End::Lost : Replay::End::Cut);
    useStepKeys(nullptr);
    for (int k : {gaveUp ? 0 : kKeySpace, heldX, heldY})
      if (k) T::releaseKey(k);
    return steps;
  }

  // The replay played into a new world, each step's record as it comes.
  std::vector<Step> playBack(const Replay& r, bool* endedAsRecorded) {
    newWorld();
    startReplay(r, space);
    ReplayKeys keys(r);
    useStepKeys(&keys);
    std::vector<Step> steps;
    while (!keys.over() && tick()) {
      keys.stepDone();
      steps.push_back(traceDigest(space, static_cast<int>(keys.step())));
    }
    // Once every step is played the game ends as it did: the hull gone, or Esc.
    *endedAsRecorded = keys.over() && (r.end == Replay::End::Lost ? space->dead() : !tick());
    useStepKeys(nullptr);
    return steps;
  }

  Master* master = nullptr;
  Space* space = nullptr;
  int heldX = 0, heldY = 0;
  bool gaveUp = false;
  int killsAtStart = kKillsAtStart;
};

// The first step whose records differ, as a failure message; "" when they agree throughout.
std::string firstDifference(const std::vector<Step>& want, const std::vector<Step>& got, const char* what) {
  for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
    if (want[i] != got[i]) return "step " + std::to_string(i + 1) + " differs from " + what + ":\n" + difference(want[i], got[i]);
  if (want.size() != got.size())
    return std::string(what) + " has " + std::to_string(want.size()) + " steps, the game " + std::to_string(got.size());
  return "";
}

}  // namespace

TEST_F(ReplayGame, ReplayedGameIsTheLiveGameStepByStep) {
  ReplayRecorder rec;
  Seen seen;
  const std::vector<Step> live = playLive(rec, seen);
  ASSERT_TRUE(seen.died) << "the scripted game is meant to end by death, not run out after " << live.size() << " steps";
  EXPECT_TRUE(seen.boss) << "the game is meant to reach a boss fight";
  EXPECT_EQ(seen.topLevel, 5) << "the game is meant to reach level 5";
  EXPECT_EQ(seen.bonusTypes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "every kind of bonus is meant to be picked up";
  EXPECT_EQ(rec.replay().end, Replay::End::Lost);
  EXPECT_EQ(rec.replay().steps.size(), live.size());

  // Through the file, as a player's game would be kept.
  const std::string path = scratch("replay_game.replay");
  std::string error;
  ASSERT_TRUE(writeReplay(path, rec.replay(), error)) << error;
  Replay r;
  ASSERT_TRUE(readReplay(path, r, error)) << error;
  std::printf("replay of %zu steps (%.1f minutes): %zu bytes\n", r.steps.size(), r.steps.size() / 1500.0,
              encodeReplay(r).size());

  bool ended = false;
  const std::vector<Step> back = playBack(r, &ended);
  const std::string diff = firstDifference(live, back, "the live game");
  EXPECT_TRUE(diff.empty()) << diff;
  EXPECT_TRUE(ended) << "the replay does not end as the game did";
  EXPECT_TRUE(replayCheck(r, space->player->score, rawRandState(), error)) << error;

  if (const char* w = std::getenv("SC_TRACE_WRITE"); w && *w) {
    ASSERT_TRUE(writeReplay(kGoldenReplay, rec.replay(), error)) << error;
    std::ofstream out(kGolden, std::ios::trunc);
    for (const Step& s : compact(live)) out << s[0] << "\n";
    ASSERT_TRUE(out.good()) << "could not write " << kGolden;
  }
}

// The kept replay plays out as its trace says, step by step: the scripted player's decisions are
// no part of it, only the keys the replay holds.
TEST_F(ReplayGame, KeptReplayPlaysAsItsGoldenTrace) {
  Replay r;
  std::string error;
  ASSERT_TRUE(readReplay(kGoldenReplay, r, error)) << error;
  bool ended = false;
  const std::vector<Step> back = playBack(r, &ended);
  const std::vector<Step> want = readTrace(kGolden);
  ASSERT_FALSE(want.empty()) << kGolden << " is missing or empty";
  const std::string diff = firstDifference(want, compact(back), kGolden);
  EXPECT_TRUE(diff.empty()) << diff << "If the change is meant, record both again (see the top of this file).";
  EXPECT_TRUE(ended) << "the kept replay no longer ends by the ship's death after its last step";
  EXPECT_TRUE(replayCheck(r, space->player->score, rawRandState(), error)) << error;
}

// The title menu's demo (dist/demo.replay, laid beside the art): a real game from its start, no
// kills, played by the scripted player for a minute and left by Esc. It must play out under the
// rules of this build, and be the game the scripted player plays now; record it again with the
// traces (SC_TRACE_WRITE=1) when play changes.
TEST_F(ReplayGame, ShippedDemoIsTheScriptedGameFromItsStartAndPlaysOut) {
  const char* const kDemo = SC_SOURCE_DIR "/dist/demo.replay";
  constexpr int kDemoSteps = 1500;
  killsAtStart = 0;  // as every game begins
  setRandSeed(20270103u);
  newWorld();
  ReplayRecorder rec;
  rec.start(rawRandState(), space->player->view);
  useStepKeys(&rec);
  int step = 1;
  for (; step <= kDemoSteps; ++step) {
    play(step);
    if (!tick()) break;
    rec.stepDone(space->player->score, rawRandState());
  }
  rec.finish(Replay::End::Esc);
  useStepKeys(nullptr);
  for (int k : {gaveUp ? 0 : kKeySpace, heldX, heldY})
    if (k) T::releaseKey(k);
  ASSERT_EQ(step, kDemoSteps + 1) << "the demo's game is meant to last its minute";
  std::string error;
  if (const char* w = std::getenv("SC_TRACE_WRITE"); w && *w) {
    ASSERT_TRUE(writeReplay(kDemo, rec.replay(), error)) << error;
  }

  Replay shipped;
  ASSERT_TRUE(readReplay(kDemo, shipped, error)) << error;
  EXPECT_EQ(shipped.randStart, rec.replay().randStart);
  EXPECT_EQ(shipped.steps, rec.replay().steps) << "the scripted player plays another game now";
  EXPECT_EQ(shipped.end, Replay::End::Esc);
  bool ended = false;
  playBack(shipped, &ended);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(replayCheck(shipped, space->player->score, rawRandState(), error)) << error;
  EXPECT_GT(space->player->score, 0u) << "a demo that scores nothing shows little";
}
