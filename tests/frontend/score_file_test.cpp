// SPDX-License-Identifier: Zlib
// scores.dat on its own: the exact layout, reading back damaged files, and writes that fail
// without touching the old table.
#include "frontend_fixture.h"

#include "store/score_file.h"

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>

using namespace fe;

namespace {

std::string nameOf(const ScoreTable& t, int i) {
  EXPECT_NE(std::memchr(t.names[i], 0, sizeof t.names[i]), nullptr) << "name " << i << " not terminated";
  return t.names[i];
}

void expectEntries(const ScoreTable& t, Entries e, const std::string& what) {
  while (e.size() < 10) e.emplace_back("-", 0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(nameOf(t, i), e[i].first) << what << ", rank " << i;
    EXPECT_EQ(t.scores[i], e[i].second) << what << ", rank " << i;
  }
}

ScoreTable tableOf(Entries e) {
  while (e.size() < 10) e.emplace_back("-", 0);
  ScoreTable t{};
  for (int i = 0; i < 10; ++i) {
    std::memset(t.names[i], 0, sizeof t.names[i]);
    std::memcpy(t.names[i], e[i].first.data(), std::min<std::size_t>(e[i].first.size(), 25));
    t.scores[i] = e[i].second;
  }
  return t;
}

const Entries kSample = {{"Ace", 4000000000u}, {"", 90000}, {std::string(25, 'x'), 5000},
                         {"\xff\xfe raw", 2000}, {"b", 1}};

class ScoreFile : public ::testing::Test {
 protected:
  ScratchDir dir;
};

}  // namespace

TEST_F(ScoreFile, MissingFileGivesTheDefaultTable) {
  expectEntries(readScores("scores.dat"), {}, "no file");
  expectEntries(readScores("no/such/folder/scores.dat"), {}, "no folder");
}

TEST_F(ScoreFile, WritesExactlyTheRecordLayout) {
  ASSERT_TRUE(writeScores("scores.dat", tableOf(kSample)));
  EXPECT_EQ(slurp("scores.dat"), scoreFile(kSample));
  expectEntries(readScores("scores.dat"), kSample, "read back");
  EXPECT_FALSE(fs::exists("scores.dat.tmp"));
}

TEST_F(ScoreFile, DefaultTableIsTenDashRecordsWithoutScores) {
  ASSERT_TRUE(writeScores("scores.dat", readScores("scores.dat")));
  std::string bytes = slurp("scores.dat");
  ASSERT_EQ(bytes.size(), 90u);
  EXPECT_EQ(bytes.substr(0, 9), std::string("\x01\0\0\0-\0\0\0\0", 9));
  EXPECT_EQ(bytes, scoreFile({}));
}

TEST_F(ScoreFile, NameOfMoreThanTwentyFiveBytesIsCut) {
  ScoreTable t = tableOf({});
  std::memset(t.names[0], 'n', 25);  // a full, terminated 25-byte name
  ASSERT_TRUE(writeScores("scores.dat", t));
  EXPECT_EQ(slurp("scores.dat").substr(0, 4 + 25 + 4), record(std::string(25, 'n'), 0));
}

TEST_F(ScoreFile, AnyFileInTheLayoutReadsBackAndIsWrittenByteForByte) {
  std::mt19937 gen(20261218);
  for (int round = 0; round < 300; ++round) {
    Entries e;
    for (int i = 0; i < 10; ++i) {
      std::string n(gen() % 26, ' ');
      for (char& c : n) c = static_cast<char>(1 + gen() % 255);  // any byte but the terminator
      e.emplace_back(n, static_cast<std::uint32_t>(gen()));
    }
    std::string bytes = scoreFile(e);
    spit("in.dat", bytes);
    ScoreTable t = readScores("in.dat");
    expectEntries(t, e, "round " + std::to_string(round));
    ASSERT_TRUE(writeScores("out.dat", t));
    ASSERT_EQ(slurp("out.dat"), bytes) << "round " << round;
  }
}

TEST_F(ScoreFile, TruncatedAtEveryOffsetKeepsTheWholeRecordsBeforeTheCut) {
  std::string full = scoreFile(kSample);
  // Where each record ends.
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  Entries all = kSample;
  while (all.size() < 10) all.emplace_back("-", 0);
  for (auto& [n, v] : all) ends.push_back(at += 8 + n.size());
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    spit("scores.dat", full.substr(0, cut));
    ScoreTable t = readScores("scores.dat");
    std::size_t whole = 0;
    while (whole < ends.size() && ends[whole] <= cut) ++whole;
    Entries kept(all.begin(), all.begin() + static_cast<long>(whole));
    expectEntries(t, kept, "cut at " + std::to_string(cut));
  }
}

// An impossible length costs its record, not the ones after it: they are found again where a run
// of records in order reaches exactly to the end of the file.
TEST_F(ScoreFile, ImpossibleNameLengthsCostOnlyTheirRecord) {
  for (std::int64_t bad : {std::int64_t{-1}, std::int64_t{26}, std::int64_t{INT_MAX}, std::int64_t{INT_MIN}}) {
    std::string bytes = record("one", 300) + record("two", 200);
    putLE32(bytes, static_cast<std::uint32_t>(bad));
    bytes += std::string(40, 'z');  // plenty of bytes after it: still not read as a name
    bytes += record("later", 100);
    spit("scores.dat", bytes);
    bool damaged = false;
    expectEntries(readScores("scores.dat", &damaged), {{"one", 300}, {"two", 200}, {"later", 100}},
                  "length " + std::to_string(bad));
    EXPECT_TRUE(damaged);
  }
}

// One damaged byte anywhere in a full table costs at most the record it is in: every other record
// is read, in its order. A hit length is found out from where the next record starts, so the
// record it belongs to is kept too.
TEST_F(ScoreFile, OneDamagedByteCostsAtMostItsRecord) {
  Entries all = {{"Ace", 9000}, {"Bee", 8000}, {"", 7000}, {std::string(25, 'x'), 6000}, {"cat", 5000},
                 {"d", 4000},   {"ee", 3000},  {"-", 0},   {"-", 0},                   {"-", 0}};
  const std::string full = scoreFile(all);
  std::vector<std::size_t> starts;
  for (std::size_t at = 0, i = 0; i < all.size(); at += 8 + all[i].first.size(), ++i) starts.push_back(at);
  for (std::size_t k = 0; k < full.size(); ++k) {
    for (unsigned char v : {0x7f, 0xff, 0x00, 0x1a}) {
      std::string bytes = full;
      if (static_cast<unsigned char>(bytes[k]) == v) continue;
      bytes[k] = static_cast<char>(v);
      spit("scores.dat", bytes);
      bool damaged = false;
      ScoreTable t = readScores("scores.dat", &damaged);
      const std::size_t hit = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), k) - starts.begin()) - 1;
      // Either every record but the hit one in its place, or the hit one left out.
      Entries kept = all, dropped = all;
      kept[hit] = {nameOf(t, static_cast<int>(hit)), t.scores[hit]};
      dropped.erase(dropped.begin() + static_cast<long>(hit));
      dropped.emplace_back("-", 0);
      Entries got;
      for (int i = 0; i < 10; ++i) got.emplace_back(nameOf(t, i), t.scores[i]);
      EXPECT_TRUE(got == kept || got == dropped) << "byte " << k << " set to " << int(v);
      if (k == starts[hit] + 3 && v == 0x7f) {
        EXPECT_TRUE(damaged) << k;
        EXPECT_EQ(got, all) << "a length's top byte hit: the whole table is still there, byte " << k;
      }
    }
  }
  // The case as it was found: the first byte 0x7f.
  std::string bytes = full;
  bytes[0] = 0x7f;
  spit("scores.dat", bytes);
  bool damaged = false;
  expectEntries(readScores("scores.dat", &damaged), all, "first byte 0x7f");
  EXPECT_TRUE(damaged);

  // Two records hit one after the other are both lost, not read as one record across both.
  bytes[starts[1]] = 0x7f;
  spit("scores.dat", bytes);
  expectEntries(readScores("scores.dat"), Entries(all.begin() + 2, all.end()), "first two lengths hit");
}

TEST_F(ScoreFile, EmptyNameIsAValidRecord) {
  std::string bytes = scoreFile({{"", 10}, {"a", 5}});
  spit("scores.dat", bytes);
  expectEntries(readScores("scores.dat"), {{"", 10}, {"a", 5}}, "empty name");
}

TEST_F(ScoreFile, RandomBytesNeverGiveAnUnterminatedOrLongName) {
  std::mt19937 gen(7);
  for (int round = 0; round < 500; ++round) {
    std::string bytes(gen() % 400, '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    // Small lengths now and then, so that some records parse.
    if (bytes.size() >= 4 && round % 2 == 0) bytes[0] = static_cast<char>(gen() % 26), bytes[1] = bytes[2] = bytes[3] = 0;
    spit("scores.dat", bytes);
    ScoreTable t = readScores("scores.dat");
    for (int i = 0; i < 10; ++i) {
      ASSERT_NE(std::memchr(t.names[i], 0, sizeof t.names[i]), nullptr) << round;
      ASSERT_LE(std::strlen(t.names[i]), 25u) << round;
    }
  }
}

TEST_F(ScoreFile, DirectoryInPlaceOfTheFile) {
  fs::create_directory("scores.dat");
  expectEntries(readScores("scores.dat"), {}, "directory");
  EXPECT_FALSE(writeScores("scores.dat", tableOf(kSample)));
  EXPECT_TRUE(fs::is_directory("scores.dat"));
  EXPECT_FALSE(fs::exists("scores.dat.tmp"));
}

// Each way a write can fail leaves the old table byte for byte and no temporary file behind.
TEST_F(ScoreFile, FailedWriteLeavesTheOldFile) {
  const std::string old = scoreFile({{"keep", 777}});
  struct rlimit savedLimit {};
  struct Case {
    const char* what;
    std::function<void()> arrange, undo;
  };
  std::vector<Case> cases = {
      {"read-only file", [] { fs::permissions("scores.dat", fs::perms::owner_read | fs::perms::group_read); },
       [] { fs::permissions("scores.dat", fs::perms::owner_read | fs::perms::owner_write); }},
      {"read-only folder and file",
       [&] {
         fs::permissions("scores.dat", fs::perms::owner_read);
         fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       [&] {
         fs::permissions(dir.path(), fs::perms::owner_all);
         fs::permissions("scores.dat", fs::perms::owner_read | fs::perms::owner_write);
       }},
      // The disk fills up part way through the table: a file size limit fails the write the same way.
      {"disk full mid-write",
       [&] {
         std::signal(SIGXFSZ, SIG_IGN);
         getrlimit(RLIMIT_FSIZE, &savedLimit);
         struct rlimit small = savedLimit;
         small.rlim_cur = 40;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &savedLimit);
         std::signal(SIGXFSZ, SIG_DFL);
       }},
  };
  for (auto& c : cases) {
    spit("scores.dat", old);
    c.arrange();
    EXPECT_FALSE(writeScores("scores.dat", tableOf(kSample))) << c.what;
    expectEntries(readScores("scores.dat"), {{"keep", 777}}, c.what);
    c.undo();
    EXPECT_EQ(slurp("scores.dat"), old) << c.what;
    EXPECT_FALSE(fs::is_regular_file("scores.dat.tmp")) << c.what;
  }
  EXPECT_FALSE(writeScores((dir.path() / "missing" / "scores.dat").c_str(), tableOf(kSample)));
}

TEST_F(ScoreFile, LeftoverFromACrashedWriteIsReplaced) {
  spit("scores.dat", scoreFile({{"old", 1}}));
  spit("scores.dat.tmp", "half a tab");
  ASSERT_TRUE(writeScores("scores.dat", tableOf(kSample)));
  EXPECT_EQ(slurp("scores.dat"), scoreFile(kSample));
  EXPECT_FALSE(fs::exists("scores.dat.tmp"));
}

// Whatever sits under the old temporary name does not stop a write.
TEST_F(ScoreFile, FolderUnderTheOldTemporaryNameIsNoObstacle) {
  spit("scores.dat", scoreFile({{"old", 1}}));
  fs::create_directories("scores.dat.tmp/inner");
  ASSERT_TRUE(writeScores("scores.dat", tableOf(kSample)));
  EXPECT_EQ(slurp("scores.dat"), scoreFile(kSample));
  EXPECT_TRUE(fs::is_directory("scores.dat.tmp/inner"));
}

TEST_F(ScoreFile, RewriteKeepsTheFilesPermissions) {
  spit("scores.dat", scoreFile({}));
  fs::permissions("scores.dat", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ASSERT_TRUE(writeScores("scores.dat", tableOf(kSample)));
  EXPECT_EQ(fs::status("scores.dat").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

// ---- where the table can and cannot be replaced ------------------------------------------------

namespace {

ino_t inodeOf(const char* p) {
  struct stat st {};
  return ::stat(p, &st) == 0 ? st.st_ino : 0;
}

// Files the writer left beside the table (the lock file two games share is meant to stay).
std::vector<std::string> strays(const fs::path& dir) {
  std::vector<std::string> s;
  for (auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("scores.dat", 0) == 0 && n != "scores.dat" && n != "scores.dat.lock") s.push_back(n);
  }
  return s;
}

constexpr fs::perms kFolderOpen = fs::perms::owner_all;
constexpr fs::perms kFolderShut = fs::perms::owner_read | fs::perms::owner_exec;  // 0500: no new files
constexpr fs::perms kFileOpen = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kFileShut = fs::perms::owner_read;

}  // namespace

// A writable folder gets a complete new file renamed over the old; a folder that takes no new
// files but holds a writable table gets the table rewritten in place; with neither, nothing changes.
TEST_F(ScoreFile, ReplacedWhereTheFolderAllowsRewrittenInPlaceWhereOnlyTheFileDoes) {
  enum How { Replaced, InPlace, Untouched };
  struct Case {
    const char* what;
    fs::perms folder, file;
    Entries before, after;
    How how;
  } cases[] = {
      {"open folder", kFolderOpen, kFileOpen, {{"keep", 777}}, kSample, Replaced},
      {"shut folder, growing table", kFolderShut, kFileOpen, {{"keep", 777}}, kSample, InPlace},
      {"shut folder, shrinking table", kFolderShut, kFileOpen, kSample, {{"k", 7}}, InPlace},
      {"shut folder, read-only table", kFolderShut, kFileShut, {{"keep", 777}}, kSample, Untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit("scores.dat", scoreFile(c.before));
    const ino_t was = inodeOf("scores.dat");
    fs::permissions("scores.dat", c.file);
    fs::permissions(dir.path(), c.folder);
    const bool ok = writeScores("scores.dat", tableOf(c.after));
    fs::permissions(dir.path(), kFolderOpen);
    fs::permissions("scores.dat", kFileOpen);
    EXPECT_EQ(ok, c.how != Untouched);
    EXPECT_EQ(slurp("scores.dat"), scoreFile(c.how == Untouched ? c.before : c.after));
    if (c.how == Replaced) EXPECT_NE(inodeOf("scores.dat"), was);
    else EXPECT_EQ(inodeOf("scores.dat"), was);
    EXPECT_EQ(strays(dir.path()), std::vector<std::string>{});
  }
}

// Rewriting in place grows the file before anything of the old table is overwritten: when there
// is no room for the growth, the old table is still whole.
TEST_F(ScoreFile, InPlaceRewriteWithoutRoomToGrowLeavesTheOldTable) {
  const std::string old = scoreFile({{"keep", 777}});
  const std::string want = scoreFile(kSample);
  ASSERT_LT(old.size(), want.size());
  spit("scores.dat", old);
  fs::permissions(dir.path(), kFolderShut);
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = (old.size() + want.size()) / 2;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = writeScores("scores.dat", tableOf(kSample));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  fs::permissions(dir.path(), kFolderOpen);
  EXPECT_FALSE(ok);
  EXPECT_EQ(slurp("scores.dat"), old);
}

// Two games writing at the same moment each use a temporary file of their own: every write
// succeeds and the table is always one of the two, whole.
TEST_F(ScoreFile, TwoWritersAtOnceBothSucceed) {
  const Entries tables[2] = {{{"first", 100}}, {{"second game", 200}, {"x", 1}}};
  spit("scores.dat", scoreFile({}));
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      int failed = 0;
      for (int n = 0; n < 150; ++n) failed += !writeScores("scores.dat", tableOf(tables[k]));
      _exit(failed == 0 ? 0 : 1);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  const std::string now = slurp("scores.dat");
  EXPECT_TRUE(now == scoreFile(tables[0]) || now == scoreFile(tables[1]));
  EXPECT_EQ(strays(dir.path()), std::vector<std::string>{});
}

// A named pipe in the table's place is no table: it reads as the default at once (no waiting for
// a writer that never comes) and is never written.
TEST_F(ScoreFile, NamedPipeInPlaceOfTheFileNeitherHangsNorIsWritten) {
  ASSERT_EQ(mkfifo("scores.dat", 0644), 0);
  PipeRescue rescue("scores.dat", 5.0);
  expectEntries(readScores("scores.dat"), {}, "pipe");
  EXPECT_FALSE(writeScores("scores.dat", tableOf(kSample)));
  rescue.stop();
  EXPECT_FALSE(rescue.fired) << "reading the pipe waited for a writer";
  struct stat st {};
  ASSERT_EQ(lstat("scores.dat", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(strays(dir.path()), std::vector<std::string>{});
}

// ---- two games entering scores at once ----------------------------------------------------------

// Each entry goes into the table as another game left it: of two games entering scores at the
// same moment, no entry is lost. The two go through twenty tables side by side, five entries each
// per table, so that every entry of a table fits in it.
TEST_F(ScoreFile, TwoGamesEnteringAtOnceLoseNoEntry) {
  constexpr int kTables = 20, kEach = 5;
  auto tableName = [](int t) { return "t" + std::to_string(t) + ".dat"; };
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      for (int t = 0; t < kTables; ++t)
        for (int n = 0; n < kEach; ++n)
          enterScore(tableName(t).c_str(), 100u + 2u * static_cast<std::uint32_t>(n) + static_cast<std::uint32_t>(k),
                     k ? "odd" : "even");
      _exit(0);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Entries all;
  for (std::uint32_t s = 100u + 2u * kEach - 1u; s >= 100u; --s) all.emplace_back(s % 2 ? "odd" : "even", s);
  for (int t = 0; t < kTables; ++t) EXPECT_EQ(slurp(tableName(t)), scoreFile(all)) << tableName(t);
}

// A game that finds the lock taken waits for it, then enters its score into what the holder wrote.
TEST_F(ScoreFile, EntryWaitsForTheLockAnotherGameHolds) {
  spit("scores.dat", scoreFile({{"a", 500}}));
  const int held = ::open("scores.dat.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  std::atomic<int> rank{-2};
  std::thread late([&] { rank = enterScore("scores.dat", 900, "late"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(rank, -2) << "entered while the lock was held";
  ASSERT_TRUE(writeScores("scores.dat", tableOf({{"holder", 700}, {"a", 500}})));
  flock(held, LOCK_UN);
  ::close(held);
  late.join();
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"late", 900}, {"holder", 700}, {"a", 500}}));
}

// ---- damaged tables, links and other users' tables ------------------------------------------------

namespace {

// The first record's length hit: it reads as 127.
std::string damagedTable(const std::string& third = "three") {
  std::string bytes = scoreFile({{"one", 900}, {"two", 800}, {third, 700}});
  bytes[0] = 0x7f;
  return bytes;
}

}  // namespace

// A damaged table is kept beside the new one before it is replaced, each under a name of its own,
// and the player is told. What could be read of it stays in the new table.
TEST_F(ScoreFile, ADamagedTableIsKeptAsideUnderANewNumberBeforeItIsReplaced) {
  const std::string first = damagedTable();
  const std::string second = damagedTable("third");
  desktop::takeScoreProblem();
  for (const std::string* bytes : std::vector<const std::string*>{&first, &second}) {
    spit("scores.dat", *bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(enterScore("scores.dat", 850, "new"), 1);
    testing::internal::GetCapturedStderr();
    bool damaged = true;
    expectEntries(readScores("scores.dat", &damaged),
                  {{"one", 900}, {"new", 850}, {"two", 800}, {bytes == &first ? "three" : "third", 700}}, "after");
    EXPECT_FALSE(damaged);
    const std::string told = desktop::takeScoreProblem();
    EXPECT_NE(told.find("damaged"), std::string::npos) << told;
    EXPECT_NE(told.find(bytes == &first ? "scores.dat.damaged." : "scores.dat.damaged.1."), std::string::npos) << told;
  }
  EXPECT_EQ(slurp("scores.dat.damaged"), first);
  EXPECT_EQ(slurp("scores.dat.damaged.1"), second);
}

// Where no copy can be kept (the folder takes no new file), a damaged table is not written over.
TEST_F(ScoreFile, ADamagedTableThatCannotBeKeptAsideIsNotWrittenOver) {
  const std::string bytes = damagedTable();
  spit("scores.dat", bytes);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  std::string why;
  const bool ok = writeScores("scores.dat", tableOf(kSample), &why);
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_FALSE(ok);
  EXPECT_NE(why.find("damaged"), std::string::npos) << why;
  EXPECT_EQ(slurp("scores.dat"), bytes);
  EXPECT_EQ(strays(dir.path()), std::vector<std::string>{});
}

// A table that is a symbolic link is read where it points but never written: not the file it
// points to, nor a temporary or a lock beside that file, nor the link.
TEST_F(ScoreFile, ATableThatIsALinkIsReadButNeverWritten) {
  fs::create_directory("art");
  spit("victim", "someone's private file\n");
  fs::create_symlink("../victim", "art/scores.dat");
  spit("victim.tmp", "theirs too");
  std::string why;
  EXPECT_FALSE(writeScores("art/scores.dat", tableOf(kSample), &why));
  EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
  desktop::takeScoreProblem();
  testing::internal::CaptureStderr();
  EXPECT_EQ(enterScore("art/scores.dat", 500, "me"), -1) << "it was not written";
  testing::internal::GetCapturedStderr();
  EXPECT_NE(desktop::takeScoreProblem().find("symbolic link"), std::string::npos);
  EXPECT_EQ(slurp("victim"), "someone's private file\n");
  EXPECT_EQ(slurp("victim.tmp"), "theirs too");
  EXPECT_FALSE(fs::exists("victim.lock"));
  EXPECT_TRUE(fs::is_symlink("art/scores.dat"));

  // Read through the link, as the player's table shown.
  spit("victim", scoreFile({{"kept", 4}}));
  expectEntries(readScores("art/scores.dat"), {{"kept", 4}}, "read through the link");

  // A link in the lock's place, even one to nothing, is not followed either.
  fs::remove("art/scores.dat");
  fs::remove("art/scores.dat.lock");
  fs::create_symlink("../made-by-the-lock", "art/scores.dat.lock");
  EXPECT_EQ(enterScore("art/scores.dat", 500, "me"), 0);
  EXPECT_FALSE(fs::exists("made-by-the-lock"));
  expectEntries(readScores("art/scores.dat"), {{"me", 500}}, "table beside a linked lock");
}

// As a player without root's rights, through a folder every user may write to: another user's
// table that is not shared is never written (nor replaced, which the folder would allow); one its
// owner shares (0666) in a sticky folder, where it cannot be replaced, is rewritten in place.
TEST_F(ScoreFile, AnotherUsersTableIsWrittenOnlyWhenSharedAndThenInPlace) {
  if (!canSwitchUsers()) GTEST_SKIP() << "needs root to make another user's file";
  openPathFor(dir.path());
  struct Case {
    const char* what;
    fs::perms folder, file;
    bool written;
    const char* blamed;  // in why, when not written
  } cases[] = {
      {"private table, open folder", fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
       false, "belongs to another user"},
      {"shared table, sticky folder", fs::perms::all | fs::perms::sticky_bit, fs::perms::all & ~fs::perms::owner_exec &
       ~fs::perms::group_exec & ~fs::perms::others_exec, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("shared");
    fs::create_directory("shared");
    fs::permissions("shared", c.folder);
    const std::string old = scoreFile({{"theirs", 900}});
    spit("shared/scores.dat", old);
    ASSERT_EQ(::chown("shared/scores.dat", kOtherUser, kOtherUser), 0);
    fs::permissions("shared/scores.dat", c.file);
    const ino_t was = inodeOf("shared/scores.dat");
    const fs::path table = dir.path() / "shared" / "scores.dat";
    const int r = runAs(kPlayerUser, [&] {
      std::string why;
      const bool ok = writeScores(table.c_str(), tableOf({{"theirs", 900}, {"mine", 5}}), &why);
      if (ok != c.written) return 1;
      if (!ok && why.find(c.blamed) == std::string::npos) return 2;
      return 0;
    });
    EXPECT_EQ(r, 0);
    struct stat st {};
    ASSERT_EQ(::stat("shared/scores.dat", &st), 0);
    EXPECT_EQ(st.st_uid, kOtherUser) << "still its owner's";
    EXPECT_EQ(st.st_ino, was);
    EXPECT_EQ(slurp("shared/scores.dat"), c.written ? scoreFile({{"theirs", 900}, {"mine", 5}}) : old);
    EXPECT_EQ(strays(dir.path() / "shared"), std::vector<std::string>{});
  }
}

// A read-only folder is never written to, even by root: the table is rewritten in place and locked
// itself, and no lock file is made beside it.
TEST_F(ScoreFile, NoLockFileIsMadeInAReadOnlyFolder) {
  fs::create_directory("ro");
  spit("ro/scores.dat", scoreFile({{"a", 50}}));
  fs::permissions("ro", kFolderShut);
  const int rank = enterScore("ro/scores.dat", 70, "b");
  fs::permissions("ro", kFolderOpen);
  EXPECT_EQ(rank, 0);
  EXPECT_FALSE(fs::exists("ro/scores.dat.lock"));
  EXPECT_EQ(slurp("ro/scores.dat"), scoreFile({{"b", 70}, {"a", 50}}));
}

// A table with bytes after its tenth record (a rewrite in place cut short) loses no record; the next
// rewrite in place ends the file where the table ends.
TEST_F(ScoreFile, TrailingBytesCostNothingAndTheRewriteInPlaceEndsWithTheTable) {
  for (std::size_t extra : {1u, 2u, 40u}) {
    SCOPED_TRACE(extra);
    spit("scores.dat", scoreFile({{"ab", 9}}) + std::string(extra, 'q'));
    bool damaged = true;
    expectEntries(readScores("scores.dat", &damaged), {{"ab", 9}}, "read");
    EXPECT_FALSE(damaged);
    fs::permissions(dir.path(), kFolderShut);
    const bool ok = writeScores("scores.dat", tableOf({{"a", 9}}));
    fs::permissions(dir.path(), kFolderOpen);
    EXPECT_TRUE(ok);
    EXPECT_EQ(slurp("scores.dat"), scoreFile({{"a", 9}}));
    EXPECT_EQ(strays(dir.path()), std::vector<std::string>{});
  }
}
