// scores.dat on its own: the exact layout, reading back damaged files, and writes that fail
// without touching the old table.
#include "frontend_fixture.h"

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(ScoreFile, ImpossibleNameLengthsEndTheReading) {
  for (std::int64_t bad : {std::int64_t{-1}, std::int64_t{26}, std::int64_t{INT_MAX}, std::int64_t{INT_MIN}}) {
    std::string bytes = record("one", 300) + record("two", 200);
    putLE32(bytes, static_cast<std::uint32_t>(bad));
    bytes += std::string(40, 'z');  // plenty of bytes after it: still not read as a name
    bytes += record("later", 100);
    spit("scores.dat", bytes);
    expectEntries(readScores("scores.dat"), {{"one", 300}, {"two", 200}}, "length " + std::to_string(bad));
  }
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

TEST_F(ScoreFile, TableReachedThroughALinkIsRewrittenWhereItLives) {
  fs::create_directory("elsewhere");
  spit("elsewhere/real.dat", scoreFile({{"old", 1}}));
  fs::create_symlink("elsewhere/real.dat", "scores.dat");
  ASSERT_TRUE(writeScores("scores.dat", tableOf(kSample)));
  EXPECT_TRUE(fs::is_symlink("scores.dat"));
  EXPECT_EQ(slurp("elsewhere/real.dat"), scoreFile(kSample));
  EXPECT_FALSE(fs::exists("elsewhere/real.dat.tmp"));
  EXPECT_FALSE(fs::exists("scores.dat.tmp"));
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
