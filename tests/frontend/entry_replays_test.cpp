// SPDX-License-Identifier: Zlib
// The replays behind the score table's entries, entered with them under the table's lock: every
// entry keeps its own game (matched by its score and name in the table's order, never by its score
// alone) through tables from before replays, ties, tables that could not be written, two games
// ending at once, a kill at any write, and links where the replays are kept.
#include "store/score_file.h"
#include "frontend_fixture.h"
#include "world/replay.h"
#include "store/safe_write.h"
#include "store/replay_file.h"
#include "store/replay_store.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fe;

namespace {

// A game told by its replay's first random state.
Replay game(std::uint32_t id) {
  Replay r;
  r.randStart = id;
  r.steps = {1, 2, 3};
  return r;
}

struct Entry {
  std::string name;
  std::uint32_t score;
  std::uint32_t game;  // 0: entered without a replay
};

class EntryReplaysTest : public ::testing::Test {
 protected:
  void SetUp() override { desktop::setScoreFilePath("scores.dat"); }
  void TearDown() override {
    safefile::failAt(0);
    safefile::slowSteps(0);
    desktop::setScoreFilePath("scores.dat");
    desktop::takeScoreProblem();
  }
  static int enter(const Entry& e) {
    const Replay r = game(e.game);
    return enterScore("scores.dat", e.score, e.name.c_str(), e.game ? &r : nullptr);
  }
  // The game behind each entry: its id, 0 for none, 999 for a file that cannot be read.
  static std::vector<std::uint32_t> owners() {
    std::vector<std::uint32_t> got;
    for (const std::string& path : entryReplays(readScores("scores.dat"))) {
      Replay r;
      std::string error;
      got.push_back(path.empty() ? 0 : (readReplay(path, r, error) ? r.randStart : 999));
    }
    return got;
  }
  // The replay files in replays/, and the ids the index names.
  static std::set<std::string> files() {
    std::set<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator("replays", ec))
      if (e.path().filename() != "index") out.insert(e.path().filename().string());
    return out;
  }
  static std::set<std::string> named() {
    std::set<std::string> out;
    for (const std::string& line : split(slurp("replays/index")))
      if (line.size() > 16 && line[0] != '-') out.insert(line.substr(0, 16) + ".replay");
    return out;
  }
  static std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < s.size();) {
      const std::size_t nl = s.find('\n', at);
      out.push_back(s.substr(at, nl - at));
      at = nl == std::string::npos ? s.size() : nl + 1;
    }
    return out;
  }
  static std::vector<std::uint32_t> ids(std::vector<std::uint32_t> v) {
    v.resize(10, 0);
    return v;
  }

  ScratchDir dir;
};

}  // namespace

// Each row plays a table's history (entries entered in turn, some without a replay, some tables
// written by hand between them, as a version from before replays or another program leaves them)
// and says whose game each entry shows at the end.
TEST_F(EntryReplaysTest, EveryEntryKeepsItsOwnGame) {
  struct Case {
    const char* what;
    Entries start;              // scores.dat before the first entry ("" none: no file)
    std::vector<Entry> entered;
    std::vector<std::uint32_t> games;  // behind each entry at the end
  } cases[] = {
      // Entries without a replay (from before replays) must not make later games delete theirs.
      {"two entries from before replays, then 300 and 200",
       {{"old", 900}, {"older", 800}},
       {{"A", 300, 1}, {"B", 200, 2}},
       {0, 0, 1, 2}},
      {"an entry whose replay was not kept, then one below it",
       {},
       {{"A", 500, 1}, {"B", 400, 0}, {"C", 300, 3}, {"D", 350, 4}},
       {1, 0, 4, 3}},
      // Equal scores: the new one goes below, each keeps its own (the same name too).
      {"three games of the same score and name",
       {},
       {{"P", 500, 1}, {"P", 500, 2}, {"P", 500, 3}, {"P", 600, 4}},
       {4, 1, 2, 3}},
      {"the same score under other names",
       {},
       {{"A", 500, 1}, {"B", 500, 2}, {"A", 500, 3}},
       {1, 2, 3}},
      // Pushed off the table: the last entry's game goes, the others move down with theirs.
      {"a full table and one more at the top",
       {},
       {{"a", 100, 1}, {"b", 200, 2}, {"c", 300, 3}, {"d", 400, 4}, {"e", 500, 5}, {"f", 600, 6}, {"g", 700, 7},
        {"h", 800, 8}, {"i", 900, 9}, {"j", 1000, 10}, {"k", 1100, 11}},
       {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("replays");
    fs::remove("scores.dat");
    if (!c.start.empty()) spit("scores.dat", scoreFile(c.start));
    for (const Entry& e : c.entered) ASSERT_GE(enter(e), 0) << e.name << " " << e.score;
    EXPECT_EQ(owners(), ids(c.games));
    EXPECT_EQ(files(), named()) << "a replay no entry has, or an entry's replay missing";
  }
}

// A table that cannot be written (read-only, here) keeps its entries and theirs: the game that did
// not get in is filed under nobody's entry, even one of the same score, and the player is told.
TEST_F(EntryReplaysTest, AGameWhoseScoreWasNotSavedKeepsNoReplay) {
  ASSERT_EQ(enter({"Ann", 500, 1}), 0);
  ASSERT_EQ(enter({"Bob", 400, 2}), 1);
  const std::string index = slurp("replays/index");
  fs::permissions("scores.dat", fs::perms::owner_read);
  testing::internal::CaptureStderr();
  EXPECT_EQ(enter({"Cat", 500, 3}), -1);
  EXPECT_EQ(enter({"Dan", 400, 4}), -1);
  testing::internal::GetCapturedStderr();
  fs::permissions("scores.dat", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(desktop::takeScoreProblem().find("could not be saved"), std::string::npos);
  EXPECT_EQ(owners(), ids({1, 2}));
  EXPECT_EQ(slurp("replays/index"), index);
  EXPECT_EQ(files().size(), 2u);
}

// No symbolic link is followed where the replays are kept: a replays/ that is one is never written
// into nor pruned, and an index that is one keeps no replay at all (none left behind unnamed). The
// score is entered all the same, and one line says why the replay is not kept.
TEST_F(EntryReplaysTest, LinksWhereTheReplaysAreKeptAreLeftAlone) {
  // Someone's folder, with a file named like a replay.
  fs::create_directory("elsewhere");
  spit("elsewhere/0123456789abcdef.replay", "theirs");
  spit("elsewhere/index", "theirs too");
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* told;
  } cases[] = {
      {"replays/ a link", [] { fs::create_directory_symlink("elsewhere", "replays"); }, "replays is a symbolic link"},
      {"replays/index a link",
       [] {
         fs::create_directory("replays");
         fs::create_symlink("../elsewhere/index", "replays/index");
       },
       "index is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (fs::is_symlink("replays")) fs::remove("replays");
    fs::remove_all("replays");
    fs::remove("scores.dat");
    c.make();
    testing::internal::CaptureStderr();
    EXPECT_EQ(enter({"Ann", 500, 1}), 0);
    EXPECT_EQ(enter({"Bob", 600, 2}), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.told), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(slurp("scores.dat"), scoreFile({{"Bob", 600}, {"Ann", 500}}));
    EXPECT_EQ(owners(), ids({}));
    EXPECT_EQ(slurp("elsewhere/0123456789abcdef.replay"), "theirs");
    EXPECT_EQ(slurp("elsewhere/index"), "theirs too");
    std::set<std::string> there;
    for (auto& e : fs::directory_iterator("elsewhere")) there.insert(e.path().filename().string());
    EXPECT_EQ(there, (std::set<std::string>{"0123456789abcdef.replay", "index"}));
    if (fs::is_directory(fs::symlink_status("replays"))) {
      EXPECT_EQ(files(), std::set<std::string>{});
    }
  }
}

// Killed at any write, fsync, rename or unlink of an entry, the table is as it was or as it was
// to be, and every entry in it shows its own game; the next game's entry leaves no replay that no
// entry has. Each row is a table's shape (several share one: ties, a full table, the bottom place).
TEST_F(EntryReplaysTest, AKillAtAnyWriteLeavesEveryEntryItsOwnGame) {
  struct Case {
    const char* what;
    std::vector<Entry> before;
    Entry entered;
  } cases[] = {
      {"a full table, the new one in the middle",
       {{"a", 1000, 1}, {"b", 900, 2}, {"c", 800, 3}, {"d", 700, 4}, {"e", 600, 5}, {"f", 500, 6}, {"g", 400, 7},
        {"h", 300, 8}, {"i", 200, 9}, {"j", 100, 10}},
       {"n", 650, 20}},
      {"a full table, the new one at the bottom",
       {{"a", 1000, 1}, {"b", 900, 2}, {"c", 800, 3}, {"d", 700, 4}, {"e", 600, 5}, {"f", 500, 6}, {"g", 400, 7},
        {"h", 300, 8}, {"i", 200, 9}, {"j", 100, 10}},
       {"n", 150, 20}},
      {"the same score and name three times", {{"P", 500, 1}, {"P", 500, 2}, {"x", 100, 0}}, {"P", 500, 20}},
      {"entries without replays", {{"a", 900, 0}, {"b", 800, 0}}, {"n", 850, 20}},
      {"an empty table", {}, {"n", 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("replays");
    fs::remove_all("kept");
    fs::remove("scores.dat");
    for (const Entry& e : c.before) ASSERT_GE(enter(e), 0);
    const std::string tableBefore = slurp("scores.dat");
    const std::vector<std::uint32_t> ownersBefore = owners();
    fs::create_directory("kept");
    if (fs::exists("scores.dat")) fs::copy_file("scores.dat", "kept/scores.dat");
    if (fs::exists("replays")) fs::copy("replays", "kept/replays", fs::copy_options::recursive);
    auto restore = [] {
      fs::remove_all("replays");
      fs::remove("scores.dat");
      if (fs::exists("kept/scores.dat")) fs::copy_file("kept/scores.dat", "scores.dat");
      if (fs::exists("kept/replays")) fs::copy("kept/replays", "replays", fs::copy_options::recursive);
    };
    ASSERT_GE(enter(c.entered), 0);
    const std::string tableAfter = slurp("scores.dat");
    const std::vector<std::uint32_t> ownersAfter = owners();
    long kills = 0;
    for (long n = 1;; ++n) {
      SCOPED_TRACE("killed at step " + std::to_string(n));
      restore();
      std::fflush(nullptr);
      const pid_t kid = ::fork();
      ASSERT_GE(kid, 0);
      if (kid == 0) {
        safefile::failAt(n);
        ::close(2);  // the lines a cut-short entry says are not what is tested
        enter(c.entered);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(kid, &status, 0), kid);
      ASSERT_TRUE(WIFEXITED(status));
      const std::string table = slurp("scores.dat");
      if (WEXITSTATUS(status) == 0) {
        EXPECT_EQ(table, tableAfter);
        break;
      }
      ASSERT_EQ(WEXITSTATUS(status), 86);
      ++kills;
      ASSERT_TRUE(table == tableBefore || table == tableAfter);
      EXPECT_EQ(owners(), table == tableBefore ? ownersBefore : ownersAfter) << (table == tableBefore ? "old" : "new");
      // The next game finds it as it was left and tidies up.
      ASSERT_GE(enter({"next", 5000, 30}), 0);
      std::vector<std::uint32_t> want = table == tableBefore ? ownersBefore : ownersAfter;
      want.insert(want.begin(), 30);
      want.resize(10);
      EXPECT_EQ(owners(), want);
      EXPECT_EQ(files(), named());
    }
    EXPECT_GE(kills, 8) << "the entry was killed at fewer writes than it makes";
  }
}

// Two games ending at the same moment, one on a slow disk (each write and fsync takes 0.4 s, so
// that it holds the table's lock for longer than a hung game would be waited for): each enters its
// score and its replay into what the other left, and neither loses its game.
TEST_F(EntryReplaysTest, GamesEndingAtOnceEachKeepTheirGame) {
  struct Kid {
    Entry e;
    int slowMs;
    int afterMs;
  };
  const std::vector<Kid> kids = {{{"slow", 500, 1}, 400, 0}, {{"quick", 400, 2}, 0, 600}};
  std::vector<pid_t> pids;
  std::fflush(nullptr);
  for (const Kid& k : kids) {
    const pid_t kid = ::fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      ::usleep(static_cast<useconds_t>(k.afterMs) * 1000);
      safefile::slowSteps(k.slowMs);
      ::_exit(enter(k.e) >= 0 ? 0 : 1);
    }
    pids.push_back(kid);
  }
  for (pid_t kid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"slow", 500}, {"quick", 400}}));
  EXPECT_EQ(owners(), ids({1, 2}));
  EXPECT_EQ(files(), named());

  // Nine at once.
  fs::remove_all("replays");
  fs::remove("scores.dat");
  pids.clear();
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  for (std::uint32_t k = 1; k <= 9; ++k) {
    const pid_t kid = ::fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) != 0) ::_exit(2);  // all start together, when the pipe closes
      ::_exit(enter({"p" + std::to_string(k), 100 * k, k}) >= 0 ? 0 : 1);
    }
    pids.push_back(kid);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t kid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(owners(), ids({9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(files(), named());
}

// A full disk at any write of an entry: the table is as it was (and the table screen says the disk
// is full, not that a writable folder cannot be written) or as it was to be, every entry with its
// own game; a replay that could not be kept is said in one line naming the full disk.
TEST_F(EntryReplaysTest, AFullDiskAtAnyWriteIsNamedAndCostsNoOtherGame) {
  const std::vector<Entry> before = {{"a", 900, 1}, {"b", 800, 2}, {"P", 500, 3}};
  const Entry entered = {"P", 500, 20};
  long full = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("the disk full at step " + std::to_string(n));
    fs::remove_all("replays");
    fs::remove("scores.dat");
    for (const Entry& e : before) ASSERT_GE(enter(e), 0);
    const std::string tableBefore = slurp("scores.dat");
    desktop::takeScoreProblem();
    testing::internal::CaptureStderr();
    safefile::failAt(n, ENOSPC);
    const int rank = enter(entered);
    const long steps = safefile::steps();
    safefile::failAt(0);
    const std::string err = testing::internal::GetCapturedStderr();
    if (steps < n) {
      EXPECT_EQ(rank, 3);
      EXPECT_EQ(err, "");
      break;
    }
    ++full;
    const std::string told = desktop::takeScoreProblem();
    if (rank < 0) {
      EXPECT_EQ(slurp("scores.dat"), tableBefore);
      EXPECT_EQ(owners(), ids({1, 2, 3}));
      EXPECT_NE(told.find("scores.dat cannot be written: No space left on device"), std::string::npos) << told;
    } else {
      EXPECT_EQ(rank, 3);
      const std::vector<std::uint32_t> got = owners();
      EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.begin() + 3), (std::vector<std::uint32_t>{1, 2, 3}));
      EXPECT_TRUE(got[3] == 20 || err.find("No space left on device") != std::string::npos) << err;
    }
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(files(), named());
  }
  EXPECT_GE(full, 8);
}

// ---- the hostile sweep's rounds (scripts/sweep-replays runs them long) ---------------------------

namespace {

long sweepCount(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atol(v) : fallback;
}

}  // namespace

// kill -9 at a random moment of an entry (within the time it takes), SC_SWEEP_KILLS times:
// the table is never damaged, it is as it was or as it was to be, and every entry shows its own game.
TEST_F(EntryReplaysTest, KillNineAtRandomMomentsLosesNothing) {
  const long loops = sweepCount("SC_SWEEP_KILLS", 20);
  std::vector<Entry> before;
  for (std::uint32_t k = 1; k <= 10; ++k) before.push_back({"p" + std::to_string(k), 1100 - 100 * k, k});
  const Entry entered = {"n", 650, 20};
  for (const Entry& e : before) ASSERT_GE(enter(e), 0);
  const std::string tableBefore = slurp("scores.dat");
  const std::vector<std::uint32_t> ownersBefore = owners();
  fs::create_directory("kept");
  fs::copy_file("scores.dat", "kept/scores.dat");
  fs::copy("replays", "kept/replays", fs::copy_options::recursive);
  auto restore = [] {
    fs::remove_all("replays");
    fs::remove("scores.dat");
    fs::copy_file("kept/scores.dat", "scores.dat");
    fs::copy("kept/replays", "replays", fs::copy_options::recursive);
  };
  // An entry in a child of its own, killed `killAfterUs` after the fork (-1: never); the child says
  // how long its entry took, from the fork to its end.
  auto enterInAChild = [&](long killAfterUs, bool& killed) {
    int took[2];
    if (::pipe(took) != 0) return 0.0;
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t kid = ::fork();
    if (kid == 0) {
      ::close(2);
      const bool in = enter(entered) >= 0;
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      if (::write(took[1], &us, sizeof us) != sizeof us) ::_exit(3);
      ::_exit(in ? 0 : 1);
    }
    ::close(took[1]);
    if (killAfterUs >= 0) {
      ::usleep(static_cast<useconds_t>(killAfterUs));
      ::kill(kid, SIGKILL);
    }
    int status = 0;
    ::waitpid(kid, &status, 0);
    killed = WIFSIGNALED(status);
    double us = 0;
    if (::read(took[0], &us, sizeof us) != sizeof us) us = 0;
    ::close(took[0]);
    return us;
  };
  // The shortest of five, so that nearly every kill lands within the entry.
  bool killed = false;
  double took = 1e12;
  for (int i = 0; i < 5; ++i) {
    restore();
    took = std::min(took, enterInAChild(-1, killed));
  }
  const std::string tableAfter = slurp("scores.dat");
  const std::vector<std::uint32_t> ownersAfter = owners();
  ASSERT_NE(tableAfter, tableBefore);
  std::srand(20270103u);
  long asWas = 0, asToBe = 0, finished = 0;
  for (long loop = 0; loop < loops; ++loop) {
    SCOPED_TRACE("loop " + std::to_string(loop));
    restore();
    const long after = static_cast<long>(took * (std::rand() / (RAND_MAX + 1.0)));
    enterInAChild(after, killed);
    const std::string table = slurp("scores.dat");
    ASSERT_TRUE(table == tableBefore || table == tableAfter) << "the table was damaged";
    EXPECT_EQ(owners(), table == tableBefore ? ownersBefore : ownersAfter);
    (killed ? (table == tableBefore ? asWas : asToBe) : finished) += 1;
    ASSERT_GE(enter({"next", 5000, 30}), 0);
    EXPECT_EQ(files(), named());
    EXPECT_EQ(owners()[0], 30u);
  }
  std::printf("kill -9 sweep: %ld loops (an entry takes %.0f us): %ld killed before the table, %ld after it, "
              "%ld not killed; no table damaged, no game lost\n",
              loops, took, asWas, asToBe, finished);
}

// Nine games ending at the same moment, SC_SWEEP_ROUNDS times: every entry with its own game.
TEST_F(EntryReplaysTest, NineGamesEndingTogetherRoundAfterRound) {
  const long rounds = sweepCount("SC_SWEEP_ROUNDS", 3);
  for (long round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all("replays");
    fs::remove("scores.dat");
    // A table already full from before replays: every new entry pushes one off.
    Entries old;
    for (std::uint32_t k = 0; k < 10; ++k) old.emplace_back("old", 50 - k);
    spit("scores.dat", scoreFile(old));
    std::vector<pid_t> pids;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::fflush(nullptr);
    for (std::uint32_t k = 1; k <= 9; ++k) {
      const pid_t kid = ::fork();
      ASSERT_GE(kid, 0);
      if (kid == 0) {
        ::close(go[1]);
        char c;
        if (::read(go[0], &c, 1) != 0) ::_exit(2);
        // Equal scores for some: the same shape, each its own game.
        ::_exit(enter({k % 3 ? "same" : "p" + std::to_string(k), 100 * (k / 2 + 1), k}) >= 0 ? 0 : 1);
      }
      pids.push_back(kid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (pid_t kid : pids) {
      int status = 0;
      ASSERT_EQ(::waitpid(kid, &status, 0), kid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const ScoreTable t = readScores("scores.dat");
    const std::vector<std::uint32_t> got = owners();
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 9; ++i) {
      ASSERT_NE(got[i], 0u) << "entry " << i << " lost its game";
      const std::uint32_t k = got[i];
      EXPECT_EQ(t.scores[i], 100 * (k / 2 + 1)) << "entry " << i << " shows game " << k;
      EXPECT_EQ(std::string(t.names[i]), k % 3 ? "same" : "p" + std::to_string(k));
      seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(got[9], 0u);
    EXPECT_EQ(files(), named());
  }
}

// A real full disk (SC_SWEEP_FULL_DISK: a small file system of its own, such as a tmpfs, where the
// test may fill every byte): with 0 to 8 KB left, each entry gets in with its game, or gets in without
// it saying so, or stays out with the table as it was, and the table screen says the disk is full.
TEST_F(EntryReplaysTest, ARealFullDisk) {
  const char* where = std::getenv("SC_SWEEP_FULL_DISK");
  if (!where || !*where) GTEST_SKIP() << "SC_SWEEP_FULL_DISK names no file system to fill";
  const fs::path dirOnIt = fs::path(where) / ("full_" + std::to_string(::getpid()));
  fs::create_directories(dirOnIt);
  desktop::setScoreFilePath((dirOnIt / "scores.dat").string());
  const std::string table = (dirOnIt / "scores.dat").string();
  long in = 0, inWithout = 0, out = 0;
  for (long room = 0; room <= 8192; room += 256) {
    SCOPED_TRACE("room " + std::to_string(room));
    fs::remove_all(dirOnIt);
    fs::create_directories(dirOnIt);
    for (std::uint32_t k = 1; k <= 3; ++k) {
      const Replay r = game(k);
      ASSERT_GE(enterScore(table.c_str(), 1000 - 100 * k, "p", &r), 0);
    }
    const std::string before = slurp(table);
    // Fill it, then give back `room` bytes.
    {
      const int fd = ::open((dirOnIt / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      std::string block(4096, 'f');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
      while (::write(fd, block.data(), 1) > 0) {
      }
      const off_t size = ::lseek(fd, 0, SEEK_END);
      ASSERT_EQ(::ftruncate(fd, size > room ? size - room : 0), 0);
      ::close(fd);
    }
    desktop::takeScoreProblem();
    testing::internal::CaptureStderr();
    const Replay r = game(20);
    const int rank = enterScore(table.c_str(), 750, "new", &r);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string told = desktop::takeScoreProblem();
    fs::remove(dirOnIt / "filler");
    std::vector<std::uint32_t> got;
    for (const std::string& path : entryReplays(readScores(table.c_str()))) {
      Replay back;
      std::string error;
      got.push_back(path.empty() ? 0 : (readReplay(path, back, error) ? back.randStart : 999));
    }
    if (rank < 0) {
      ++out;
      EXPECT_EQ(slurp(table), before);
      EXPECT_EQ(got, ids({1, 2, 3}));
      EXPECT_NE(told.find("No space left on device"), std::string::npos) << told;
    } else {
      EXPECT_EQ(rank, 2);
      EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.begin() + 2), (std::vector<std::uint32_t>{1, 2}));
      EXPECT_EQ(got[3], 3u);
      if (got[2] == 20) {
        ++in;
      } else {
        ++inWithout;
        EXPECT_EQ(got[2], 0u);
        EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
      }
    }
  }
  fs::remove_all(dirOnIt);
  std::printf("full disk sweep: %ld entries with their game, %ld without it (said), %ld kept out (said)\n", in,
              inWithout, out);
}

// One entry made in the folder SC_SWEEP_DIR, as SC_SWEEP_ENTER says ("name score game"), for the sweep
// to run two games at once from outside (one of them under strace); skipped without them.
TEST_F(EntryReplaysTest, OneEntryForTheSweep) {
  const char* where = std::getenv("SC_SWEEP_DIR");
  const char* what = std::getenv("SC_SWEEP_ENTER");
  if (!where || !what) GTEST_SKIP() << "for scripts/sweep-replays";
  char name[26] = {};
  unsigned score = 0, id = 0;
  ASSERT_EQ(std::sscanf(what, "%25s %u %u", name, &score, &id), 3);
  fs::current_path(where);
  EXPECT_GE(enter({name, score, id}), 0);
  std::vector<std::uint32_t> got = owners();
  std::printf("sweep: %s entered; the table's games now:", name);
  for (std::uint32_t g : got) std::printf(" %u", static_cast<unsigned>(g));
  std::printf("\n");
}
