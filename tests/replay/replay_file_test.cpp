// SPDX-License-Identifier: Zlib
// The replay file: what is written reads back as it was, and every kind of bad file is refused with
// one line naming it and why, without waiting, without a crash and without sizing memory by it.
#include "world/replay.h"
#include "facade/keys.h"
#include "store/replay_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string scratch(const std::string& name) {
  const char* dir = std::getenv("TEST_TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/replay_file_" + name;
}

void put(const std::string& path, const std::string& bytes) {
  ::unlink(path.c_str());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Replay sample() {
  Replay r;
  r.build = "1.2.3";
  r.randStart = 0xDEADBEEFu;
  r.view = 1;
  for (int i = 0; i < 700; ++i) r.steps.push_back(static_cast<std::uint8_t>(i < 300 ? kReplayFire : (i / 7) % 2 ? kReplayLeft | kReplayFire : kReplayUp));
  r.steps[5] |= kReplayView;
  r.steps[6] |= kReplayPause;
  r.end = Replay::End::Esc;
  r.endScore = 123456;
  r.endRand = 0x01020304u;
  return r;
}

void expectSame(const Replay& a, const Replay& b) {
  EXPECT_EQ(a.rules, b.rules);
  EXPECT_EQ(a.build, b.build);
  EXPECT_EQ(a.randStart, b.randStart);
  EXPECT_EQ(a.view, b.view);
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.end, b.end);
  EXPECT_EQ(a.endScore, b.endScore);
  EXPECT_EQ(a.endRand, b.endRand);
}

}  // namespace

TEST(ReplayFile, WrittenReplayReadsBackWholeAndReplacesTheOld) {
  const std::string path = scratch("round.replay");
  std::string error;
  Replay empty;
  empty.end = Replay::End::Lost;
  ASSERT_TRUE(writeReplay(path, empty, error)) << error;
  ASSERT_TRUE(writeReplay(path, sample(), error)) << error;
  Replay back;
  ASSERT_TRUE(readReplay(path, back, error)) << error;
  expectSame(back, sample());
  Replay none;
  ASSERT_TRUE(decodeReplay(encodeReplay(empty), none, error)) << error;
  expectSame(none, empty);
}

TEST(ReplayFile, RunsKeepAGameSmall) {
  // Keys changing every step, the worst a game can do: two bytes a step.
  Replay r;
  for (int i = 0; i < 15000; ++i) r.steps.push_back(static_cast<std::uint8_t>(i % 2 ? kReplayLeft : kReplayRight));
  EXPECT_LE(encodeReplay(r).size(), 2u * 15000 + 64);
  // Ten minutes held still: a handful of bytes.
  r.steps.assign(15000, kReplayFire);
  EXPECT_LE(encodeReplay(r).size(), 64u);
}

// Every damaged form is refused with where it goes wrong; none is taken for a replay.
TEST(ReplayFile, DamagedBytesAreRefusedWithWhere) {
  const std::string good = encodeReplay(sample());
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x10;
  std::string manySteps = good;  // the step count (after magic, format, rules, build, start, view, end)
  const std::size_t stepsAt = 8 + 1 + 4 + 1 + 5 + 4 + 1 + 1;
  manySteps[stepsAt + 3] = '\x7f';
  std::string manyRuns = good;
  const std::size_t runsAt = stepsAt + 12;
  manyRuns[runsAt + 2] = '\x10';
  std::string badView = good;
  badView[stepsAt - 2] = 7;
  const std::vector<Case> cases = {
      {"empty", "", "not a replay"},
      {"another file", "RIFF....WAVEfmt ", "not a replay"},
      {"truncated in the header", good.substr(0, 20), "ends early"},
      {"truncated in the runs", good.substr(0, good.size() - 9), "damaged at byte"},
      {"the check sum gone", good.substr(0, good.size() - 4), "damaged at byte"},
      {"a byte changed", flipped, "damaged at byte"},
      {"bytes after the end", good + "x", "more bytes follow"},
      {"steps past any game", manySteps, "more steps"},
      {"runs past the file", manyRuns, "runs"},
      {"no such view", badView, "no such view"},
      {"another format", std::string("SCREPLAY\x02", 9) + good.substr(9), "another format"},
  };
  for (const Case& c : cases) {
    Replay r;
    std::string why;
    EXPECT_FALSE(decodeReplay(c.bytes, r, why)) << c.what;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    EXPECT_TRUE(r.steps.empty()) << c.what;
  }
}

// Files that are no replay to read: one line naming the file and why, and no wait on a pipe.
TEST(ReplayFile, BadFilesAreRefusedNamingThem) {
  const std::string dir = scratch("folder.replay"), fifo = scratch("pipe.replay"), huge = scratch("huge.replay");
  const std::string missing = scratch("missing.replay"), other = scratch("other.replay"), cut = scratch("cut.replay");
  ::mkdir(dir.c_str(), 0700);
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    // Sparse: its size is past any replay, nothing of it need be read to tell.
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kReplayMaxFile) * 64), 0);
    ::close(fd);
  }
  ::unlink(missing.c_str());
  Replay newer = sample();
  newer.rules = kRulesVersion + 1;
  newer.build = "9.9";
  put(other, encodeReplay(newer));
  put(cut, encodeReplay(sample()).substr(0, 40));
  struct Case {
    std::string path;
    const char* says;
  } const cases[] = {
      {dir, "a folder"},
      {fifo, "a named pipe"},
      {huge, "more than any replay"},
      {missing, "No such file"},
      {other, "other rules"},
      {cut, "damaged at byte"},
  };
  for (const Case& c : cases) {
    Replay r;
    std::string error;
    EXPECT_FALSE(readReplay(c.path, r, error)) << c.path;
    EXPECT_EQ(error.rfind("cannot play the replay " + c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // A folder where the replay should go is left alone.
  std::string error;
  EXPECT_FALSE(writeReplay(dir, sample(), error));
  EXPECT_NE(error.find("a folder"), std::string::npos) << error;
  ::unlink(fifo.c_str());
  ::unlink(huge.c_str());
  ::rmdir(dir.c_str());
}

// The playback source answers each step's reads as recorded; a hit is taken once, Esc comes after
// the last step of a game left by Esc.
TEST(ReplayFile, PlaybackAnswersAsTheStepsRead) {
  Replay r;
  r.steps = {static_cast<std::uint8_t>(kReplayLeft | kReplayFire | kReplayView), kReplayUp};
  r.end = Replay::End::Esc;
  ReplayKeys keys(r);
  EXPECT_EQ(keys.hit(kKeyEsc), 0);
  EXPECT_EQ(keys.down(kKeyLeft), 1);
  EXPECT_EQ(keys.down(kKeyRight), 0);
  EXPECT_EQ(keys.down(kKeySpace), 1);
  EXPECT_EQ(keys.hit(kKeyV), 1);
  EXPECT_EQ(keys.hit(kKeyV), 0) << "a hit is taken by its first query";
  keys.stepDone();
  EXPECT_EQ(keys.down(kKeyLeft), 0);
  EXPECT_EQ(keys.down(kKeyUp), 1);
  EXPECT_EQ(keys.hit(kKeyV), 0);
  EXPECT_EQ(keys.hit(kKeyEsc), 0);
  keys.stepDone();
  EXPECT_TRUE(keys.over());
  EXPECT_EQ(keys.hit(kKeyEsc), 1);
  EXPECT_EQ(keys.down(kKeyUp), 0);
}

TEST(ReplayFile, CheckNamesWhatDiffers) {
  Replay r = sample();
  std::string why;
  EXPECT_TRUE(replayCheck(r, r.endScore, r.endRand, why));
  EXPECT_FALSE(replayCheck(r, r.endScore + 1, r.endRand, why));
  EXPECT_NE(why.find("do not play out"), std::string::npos) << why;
  EXPECT_FALSE(replayCheck(r, r.endScore, r.endRand + 1, why));
}
