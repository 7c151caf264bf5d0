// SPDX-License-Identifier: Zlib
// The installed program's side, headless: the command line, the settings file, where the art and
// the score table are found, the lost-score notice and the settings that play changes.
#include "program/art.h"
#include "program/startup.h"
#include "program/user_folders.h"
#include "store/messages.h"
#include "store/safe_write.h"
#include "store/score_file.h"
#include "frontend/frontend_fixture.h"
#include "program_run.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

using namespace fe;

namespace {


// The mask keeps the setuid, setgid and sticky bits beside the nine permission bits, so a
// comparison with 0700 also fails if one of those is set. stat follows symbolic links, so for a
// link this is the mode of its target.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// ---- command line ----------------------------------------------------------------------------

TEST(CommandLine, EachSwitchIsRead) {
  using desktop::Options;
  // holds is asked after a successful parse. Several cases also look at neighbouring options, to
  // show that one switch does not set another.
  struct Case {
    std::vector<std::string> args;
    std::function<bool(const Options&)> holds;
  };
  // The word after --data is taken as the folder whatever it looks like: in the case with --data
  // and --windowed, dataDir becomes "--windowed" and the window mode is not touched.
  const std::vector<Case> cases = {
      {{}, [](const Options& o) { return !o.help && !o.version && !o.fullscreen && o.dataDir.empty() && !o.mute; }},
      {{"--help"}, [](const Options& o) { return o.help; }},
      {{"-h"}, [](const Options& o) { return o.help; }},
      {{"--version"}, [](const Options& o) { return o.version; }},
      {{"--fullscreen"}, [](const Options& o) { return o.fullscreen == true; }},
      {{"--windowed"}, [](const Options& o) { return o.fullscreen == false; }},
      {{"--fullscreen", "--windowed"}, [](const Options& o) { return o.fullscreen == false; }},  // the last wins
      {{"--windowed", "--fullscreen"}, [](const Options& o) { return o.fullscreen == true; }},
      {{"--data", "/opt/art"}, [](const Options& o) { return o.dataDir == "/opt/art"; }},
      {{"--data=rel/art"}, [](const Options& o) { return o.dataDir == "rel/art"; }},
      {{"--data", "--windowed"}, [](const Options& o) { return o.dataDir == "--windowed" && !o.fullscreen; }},
      {{"--mute"}, [](const Options& o) { return o.mute && !o.showFps && !o.classic; }},
      {{"--show-fps"}, [](const Options& o) { return o.showFps && !o.mute; }},
      {{"--classic"}, [](const Options& o) { return o.classic && !o.mute; }},
  };
  for (const auto& c : cases) {
    // Unlike in runWith there is no null pointer at the end, so the parser has to stop at argc.
    // The pointers stay valid because cases outlives the loop body.
    std::vector<const char*> argv = {"starcorridor"};
    for (auto& a : c.args) argv.push_back(a.c_str());
    desktop::Options o;
    std::string error;
    std::string shown;
    for (auto& a : c.args) shown += a + " ";
    ASSERT_TRUE(desktop::parseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error)) << shown << error;
    EXPECT_TRUE(c.holds(o)) << shown;
  }
}

// The messages are compared whole, so a change of wording has to be made here too. Switches are
// case-sensitive, "--data=" with nothing behind it counts as a missing folder just like a final
// --data, and a good switch in front does not save a command line with a mistake later on.
TEST(CommandLine, MistakesAreNamed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unknown switch --bogus"},
      {{"-x"}, "unknown switch -x"},
      {{"--FULLSCREEN"}, "unknown switch --FULLSCREEN"},
      {{"--data"}, "--data needs a folder"},
      {{"--data="}, "--data needs a folder"},
      {{"--mute", "level5"}, "unexpected argument level5"},
  };
  for (const auto& [args, want] : cases) {
    std::vector<const char*> argv = {"starcorridor"};
    for (auto& a : args) argv.push_back(a.c_str());
    desktop::Options o;
    std::string error;
    EXPECT_FALSE(desktop::parseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error)) << want;
    EXPECT_EQ(error, want);
  }
}

// ---- settings --------------------------------------------------------------------------------

TEST(Settings, RoundTripKeepsCommentsUnknownKeysAndOrder) {
  desktop::Settings s;
  std::string error;
  // Values are trimmed on reading, but text() has to give untouched lines back exactly, including
  // the indented comment and the key written without spaces round its equals sign. Only the line
  // of view is rewritten, in its old place, and fullscreen, which the text did not have, goes to
  // the end.
  ASSERT_TRUE(s.parse("# mine\n\nvolume = 40\n  ; old style\nfuture_key=some value with spaces\nview = chase\n", error))
      << error;
  EXPECT_EQ(s.get("volume"), "40");
  EXPECT_EQ(s.get("future_key"), "some value with spaces");
  EXPECT_FALSE(s.set("view", "chase"));  // no change, nothing to write
  EXPECT_TRUE(s.set("view", "cockpit"));
  EXPECT_TRUE(s.setBool(desktop::kFullscreen, true));
  EXPECT_EQ(s.text(),
            "# mine\n\nvolume = 40\n  ; old style\nfuture_key=some value with spaces\nview = cockpit\nfullscreen = on\n");

  desktop::Settings fresh;
  // Setting a key that is absent counts as a change even when the value is off, so setBool returns
  // true. A text that began empty gets a heading comment in front of its first key.
  EXPECT_TRUE(fresh.setBool(desktop::kFullscreen, false));
  EXPECT_EQ(fresh.text(), "# Star Corridor settings: key = value. Unknown keys are kept.\nfullscreen = off\n");
}

TEST(Settings, ValuesAreReadAsPeopleWriteThem) {
  // A nullopt marks a value that cannot be read as yes or no, for which getBool has to return the
  // caller's fallback. The carriage return, the byte order mark and the tabs must not become part
  // of a key or value.
  const std::vector<std::tuple<std::string, std::optional<bool>>> cases = {
      {"fullscreen = on", true},       {"fullscreen=off", false},     {"fullscreen = YES", true},
      {"fullscreen = no", false},      {"fullscreen = True", true},   {"fullscreen = 0", false},
      {"fullscreen = 1\r", true},      {"\xEF\xBB\xBF" "fullscreen = on", true},  // Windows editors
      {"\tfullscreen\t=\ton  ", true}, {"fullscreen = maybe", std::nullopt},   {"fullscreen =", std::nullopt},
      {"fullscreen = on\nfullscreen = off", false},  // the last one counts
  };
  for (const auto& [text, want] : cases) {
    desktop::Settings s;
    std::string error;
    ASSERT_TRUE(s.parse(text, error)) << text << ": " << error;
    // Each text is asked with both fallbacks. A readable value must win over both, while "maybe"
    // has to give true here and false on the next line; with a single fallback a misread value
    // could pass by chance.
    EXPECT_EQ(s.getBool("fullscreen", true), want.value_or(true)) << text;
    EXPECT_EQ(s.getBool("fullscreen", false), want.value_or(false)) << text;
  }
}

TEST(Settings, NumbersAreHeldToTheirRange) {
  // Two kinds of bad value are told apart. A number outside the range is moved to the nearer end,
  // so 250 gives 100 and -5 gives 0, while text that is not wholly a number, such as "40%", gives
  // the fallback 70. The twenty-digit value does not fit an int and must still end at 100, neither
  // wrapping round nor falling back.
  const std::vector<std::tuple<std::string, int>> cases = {
      {"volume = 40", 40},  {"volume = 0", 0},       {"volume = 100", 100},  {"volume = 250", 100},
      {"volume = -5", 0},   {"volume = loud", 70},   {"volume = 40%", 70},   {"volume =", 70},
      {"", 70},             {"volume = 99999999999999999999", 100},      {"volume = +30", 30},
  };
  for (const auto& [text, want] : cases) {
    desktop::Settings s;
    std::string error;
    ASSERT_TRUE(s.parse(text, error)) << text << ": " << error;
    EXPECT_EQ(s.getInt(desktop::kVolume, 0, 100, 70), want) << text;
  }
}

// The members only work out paths, so a test begins without the settings folder unless it makes
// one. They are initialised in the order declared: file needs dir, and folder needs file.
class SettingsFile : public ::testing::Test {
 protected:
  ScratchDir dir;
  fs::path file = dir.path() / "config" / "starcorridor" / "settings.ini";
  fs::path folder = file.parent_path();
  // Lists the whole settings folder, so that a test can state its exact contents and a forgotten
  // temporary file shows up. The iterator throws if the folder does not exist.
  std::set<std::string> names() {
    std::set<std::string> n;
    for (auto& e : fs::directory_iterator(folder)) n.insert(e.path().filename().string());
    return n;
  }
};

TEST_F(SettingsFile, SavedAndLoadedAgain) {
  desktop::Settings a;
  EXPECT_TRUE(a.load(file.string()));  // none yet: empty, and nothing is created by reading
  EXPECT_FALSE(fs::exists(folder));
  a.setBool(desktop::kFullscreen, true);
  a.set(desktop::kView, "cockpit");
  std::string error;
  // save takes no path: it writes to the one given to load, although load found no file there, and
  // makes the missing folder on the way.
  ASSERT_TRUE(a.save(error)) << error;
  EXPECT_EQ(modeOf(folder), 0700u);  // created private, as the user's folders are
  EXPECT_EQ(names(), (std::set<std::string>{"settings.ini"}));  // no temporary file left behind

  desktop::Settings b;
  ASSERT_TRUE(b.load(file.string()));
  EXPECT_TRUE(b.getBool(desktop::kFullscreen, false));
  EXPECT_EQ(b.get(desktop::kView), "cockpit");
  EXPECT_EQ(b.text(), a.text());
}

// A bad line costs only itself: the lines that read are used, each bad one is named once on
// stderr. A file that is no settings file at all (binary, far too large) is ignored whole. Either
// way a change replaces it and what was there stays beside it.
TEST_F(SettingsFile, DamagedFilesKeepTheLinesThatReadAndAreKeptWhenReplaced) {
  struct Case {
    std::string bytes;
    std::vector<std::string> why;  // one line on stderr each
    std::optional<bool> fullscreen, sound;  // what is read of it
  };
  const std::vector<Case> cases = {
      {"fullscreen = on\nthis line has no equals sign\n", {"line 2"}, true, std::nullopt},
      {"= on\n", {"line 1"}, std::nullopt, std::nullopt},
      {"full screen = on\n", {"line 1"}, std::nullopt, std::nullopt},
      {"[section]\nfullscreen = on\n", {"line 1"}, true, std::nullopt},
      {"sound = off\nvolume 40\nfullscreen = on\n[x]\n", {"line 2", "line 4"}, true, false},
      {std::string("fullscreen = on\n\0\x01\x02", 19), {"binary"}, std::nullopt, std::nullopt},
      {std::string(70000, 'x'), {"larger"}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why[0]);
    fs::create_directories(folder);
    spit(file, c.bytes);
    desktop::Settings s;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.load(file.string()));
    auto err = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_EQ(err.size(), c.why.size());
    for (std::size_t i = 0; i < err.size(); ++i) {
      EXPECT_NE(err[i].find(file.string()), std::string::npos) << err[i];
      EXPECT_NE(err[i].find(c.why[i]), std::string::npos) << err[i];
    }
    EXPECT_EQ(s.get(desktop::kFullscreen).has_value(), c.fullscreen.has_value());
    if (c.fullscreen) {
      EXPECT_EQ(s.getBool(desktop::kFullscreen, !*c.fullscreen), *c.fullscreen);
    }
    if (c.sound) {
      EXPECT_EQ(s.getBool(desktop::kSound, !*c.sound), *c.sound);
    }
    EXPECT_EQ(slurp(file), c.bytes) << "reading changes nothing";

    s.setBool(desktop::kClassic, false);
    std::string error;
    ASSERT_TRUE(s.save(error)) << error;
    EXPECT_EQ(slurp(file), s.text());
    EXPECT_EQ(slurp(file.string() + ".damaged"), c.bytes);
    EXPECT_EQ(names(), (std::set<std::string>{"settings.ini", "settings.ini.damaged"}));
    desktop::Settings again;
    EXPECT_TRUE(again.load(file.string())) << "what was written reads whole";
    EXPECT_EQ(again.get(desktop::kFullscreen), s.get(desktop::kFullscreen));
    fs::remove_all(folder);
  }
}

// Each damaged file that is replaced keeps its own copy: an earlier one is never overwritten.
TEST_F(SettingsFile, EveryDamagedFileReplacedIsKeptUnderANumber) {
  fs::create_directories(folder);
  const std::vector<std::string> damaged = {"first\n", "second\n", "third\n"};
  for (const std::string& bytes : damaged) {
    spit(file, bytes);
    desktop::Settings s;
    testing::internal::CaptureStderr();
    s.load(file.string());
    testing::internal::GetCapturedStderr();
    s.setBool(desktop::kSound, false);
    std::string error;
    ASSERT_TRUE(s.save(error)) << error;
  }
  EXPECT_EQ(slurp(file.string() + ".damaged"), damaged[0]);
  EXPECT_EQ(slurp(file.string() + ".damaged.1"), damaged[1]);
  EXPECT_EQ(slurp(file.string() + ".damaged.2"), damaged[2]);
  EXPECT_EQ(names().size(), 4u);
}

// Whatever is in the file's place that is not a file is named for what it is.
TEST_F(SettingsFile, WhatIsNotAFileIsNamedForWhatItIs) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a character device", [&] { fs::create_symlink("/dev/zero", file); }},
      {"a folder", [&] { fs::create_directory(file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(folder);
    c.make();
    desktop::Settings s;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.load(file.string()));
    auto err = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find(std::string("it is ") + c.what), std::string::npos) << err[0];
    EXPECT_EQ(err[0].find("Is a directory"), std::string::npos) << err[0];
    s.setBool(desktop::kSound, false);
    std::string error;
    EXPECT_FALSE(s.save(error));
    fs::remove_all(folder);
  }
}

// Carriage returns before the newline, one or several, are the line's ending: the value reads
// without them, and what is written back reads the same.
TEST_F(SettingsFile, CarriageReturnsEndTheLineHoweverMany) {
  fs::create_directories(folder);
  spit(file, "sound = off\r\r\nvolume = 40\r\nview = cockpit\r\r\r\n");
  desktop::Settings s;
  ASSERT_TRUE(s.load(file.string()));
  EXPECT_FALSE(s.getBool(desktop::kSound, true));
  EXPECT_EQ(s.get(desktop::kVolume), "40");
  EXPECT_EQ(s.get(desktop::kView), "cockpit");
  s.setBool(desktop::kClassic, true);
  std::string error;
  ASSERT_TRUE(s.save(error)) << error;
  EXPECT_EQ(slurp(file), "sound = off\nvolume = 40\nview = cockpit\nclassic = on\n");
  desktop::Settings again;
  ASSERT_TRUE(again.load(file.string()));
  EXPECT_EQ(again.text(), s.text());
}

TEST_F(SettingsFile, WrittenWithItsPermissions) {
  fs::create_directories(folder);
  spit(file, "volume = 70\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  desktop::Settings s;
  ASSERT_TRUE(s.load(file.string()));
  s.set(desktop::kView, "cockpit");
  std::string error;
  ASSERT_TRUE(s.save(error)) << error;
  EXPECT_EQ(slurp(file), "volume = 70\nview = cockpit\n");
  EXPECT_EQ(modeOf(file), 0640u);
}

// The settings are written as the score table and the replays are, by the one writer they share: a
// new file made durable and renamed over the old. Killed at any of its steps, the file is the old
// one or the new one, whole, and the temporary a killed game leaves is gone with the next save; a
// step that fails (a full disk) before the rename leaves the old file and no temporary, and says why.
TEST_F(SettingsFile, WrittenWholeOrNotAtAll) {
  fs::create_directories(folder);
  const std::string before = "# mine\nvolume = 70\n", after = before + "view = cockpit\n";
  auto change = [&](std::string& error) {
    desktop::Settings s;
    s.load(file.string());
    s.set(desktop::kView, "cockpit");
    return s.save(error);
  };
  long killed = 0, failed = 0;
  for (long n = 1;; ++n) {
    spit(file, before);
    const pid_t kid = ::fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      safefile::failAt(n);
      std::string error;
      ::_exit(change(error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kid, &status, 0), kid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) {
      EXPECT_EQ(slurp(file), after);
      break;
    }
    ASSERT_EQ(WEXITSTATUS(status), 86) << "step " << n;
    ++killed;
    const std::string left = slurp(file);
    EXPECT_TRUE(left == before || left == after) << "step " << n << ": " << left;
    std::string error;
    ASSERT_TRUE(change(error)) << error;
    EXPECT_EQ(names(), (std::set<std::string>{"settings.ini"})) << "step " << n;
  }
  for (long n = 1;; ++n) {
    spit(file, before);
    safefile::failAt(n, ENOSPC);
    std::string error;
    const bool saved = change(error);
    const long steps = safefile::steps();
    safefile::failAt(0);
    if (steps < n) {
      EXPECT_TRUE(saved) << error;
      break;
    }
    // The folder's own sync comes after the rename: the new file is whole by then.
    EXPECT_EQ(slurp(file), saved ? after : before) << "step " << n;
    EXPECT_EQ(names(), (std::set<std::string>{"settings.ini"})) << "step " << n;
    if (saved) continue;
    ++failed;
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  }
  // The write, the sync and the rename, and the folder's sync after it.
  EXPECT_GE(killed, 4);
  EXPECT_GE(failed, 3);
}

// A settings file that is a symbolic link is read where it points but never written: neither
// the file it points to nor the link changes, and a link to nothing is not replaced by a file.
TEST_F(SettingsFile, ALinkIsReadButNeverWritten) {
  fs::create_directories(folder);
  const fs::path real = dir.path() / "elsewhere" / "victim";
  fs::create_directories(real.parent_path());
  spit(real, "volume = 70\n");
  struct Case {
    const char* what;
    fs::path target;
  };
  for (const Case& c : {Case{"a link to a file", real}, Case{"a link to nothing", dir.path() / "elsewhere" / "none"}}) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    fs::create_symlink(c.target, file);
    desktop::Settings s;
    ASSERT_TRUE(s.load(file.string()));
    if (fs::exists(c.target)) {
      EXPECT_EQ(s.getInt(desktop::kVolume, 0, 100, 100), 70);
    }
    s.set(desktop::kView, "cockpit");
    std::string error;
    EXPECT_FALSE(s.save(error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(fs::read_symlink(file), c.target);
    EXPECT_EQ(slurp(real), "volume = 70\n");
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere" / "none"));
    EXPECT_EQ(names(), (std::set<std::string>{"settings.ini"}));
  }
}

// A settings file of another user's is read but never written, even where its folder would let the
// player replace it (a folder everyone may write to).
TEST_F(SettingsFile, AnotherUsersFileIsReadButNeverWritten) {
  if (!canSwitchUsers()) GTEST_SKIP() << "needs root to make another user's file";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);
  openPathFor(folder);
  spit(file, "volume = 70\n");
  ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const int r = runAs(kPlayerUser, [&] {
    desktop::Settings s;
    if (!s.load(file.string()) || s.getInt(desktop::kVolume, 0, 100, 100) != 70) return 1;
    s.set(desktop::kView, "cockpit");
    std::string error;
    if (s.save(error)) return 2;
    return error.find("another user") != std::string::npos ? 0 : 3;
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(slurp(file), "volume = 70\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherUser);
}

TEST_F(SettingsFile, AFolderInItsPlaceIsLeftAlone) {
  // Makes a directory that is itself called settings.ini. Loading and saving must both fail, and
  // it must not be set aside under the .damaged name as an unreadable file would be.
  fs::create_directories(file);
  desktop::Settings s;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(s.load(file.string()));
  EXPECT_EQ(linesOf(testing::internal::GetCapturedStderr()).size(), 1u);
  s.setBool(desktop::kFullscreen, true);
  std::string error;
  EXPECT_FALSE(s.save(error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(names(), (std::set<std::string>{"settings.ini"}));
}

TEST_F(SettingsFile, AFailedSaveIsToldOnce) {
  desktop::Settings s;
  // Loading comes first, while nothing exists, so that it succeeds and the settings know their
  // path. The obstacle is put there afterwards.
  ASSERT_TRUE(s.load(file.string()));
  fs::create_directories(folder.parent_path());
  // A plain file with the folder's name makes the save fail whoever runs the test; taking away
  // write permission would not stop root.
  spit(folder, "a file where the folder should be");
  testing::internal::CaptureStderr();
  s.setBool(desktop::kFullscreen, true);
  s.saveChanged();
  // The value goes from true to false, so the second saveChanged again has something to write and
  // fails again. Just the first failure may print a line.
  s.setBool(desktop::kFullscreen, false);
  s.saveChanged();
  auto err = linesOf(testing::internal::GetCapturedStderr());
  ASSERT_EQ(err.size(), 1u);
  EXPECT_NE(err[0].find("cannot save the settings"), std::string::npos) << err[0];
  EXPECT_EQ(slurp(folder), "a file where the folder should be");
}

// ---- art lookup and the user's folders ---------------------------------------------------------

// Made read-only (0444 in a 0555 folder), the settings are left alone even by root, who could
// replace them: a change is kept for the run and the reason given.
TEST_F(SettingsFile, AReadOnlyFileOrFolderIsNeverReplaced) {
  struct Case {
    const char* what;
    fs::perms file, folder;
    const char* why;
  } cases[] = {
      {"a read-only file in a read-only folder", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       "read-only"},
      {"a read-only file", fs::perms::owner_read, fs::perms::owner_all, "settings.ini is read-only"},
      {"a read-only folder", fs::perms::owner_read | fs::perms::owner_write, fs::perms::owner_read | fs::perms::owner_exec,
       "starcorridor is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove(file);
    spit(file, "volume = 70\n");
    struct stat was {};
    ::stat(file.c_str(), &was);
    fs::permissions(file, c.file);
    fs::permissions(folder, c.folder);
    desktop::Settings s;
    s.load(file.string());
    s.set(desktop::kSound, "off");
    std::string error;
    EXPECT_FALSE(s.save(error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    fs::permissions(folder, fs::perms::owner_all);
    struct stat now {};
    ::stat(file.c_str(), &now);
    EXPECT_EQ(now.st_ino, was.st_ino) << "replaced";
    EXPECT_EQ(slurp(file), "volume = 70\n");
    EXPECT_EQ(names(), std::set<std::string>{"settings.ini"});
  }
}

// Text from a file goes into a message cleaned: no control byte, escape sequence or bell reaches
// the terminal, malformed UTF-8 is shown as bytes, and a long text is cut short where a character
// ends, saying how long it was.
TEST(Messages, TextFromAFileIsShownCleanedOnOneLine) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"1.0", "1.0"},
      {"", ""},
      {"a\nb", "a\\x0ab"},
      {"\x1b[31mred\a", "\\x1b[31mred\\x07"},
      {"tab\there\r", "tab\\x09here\\x0d"},
      {"caf\xc3\xa9 \xe2\x80\x94", "caf\xc3\xa9 \xe2\x80\x94"},  // UTF-8 as it is
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},                        // a C1 control (CSI) in UTF-8
      {"\xff\xc3", "\\xff\\xc3"},                                // no UTF-8 at all, and one cut short
      {"\x7f", "\\x7f"},
      {std::string(100, 'x'), std::string(64, 'x') + "... (100 bytes)"},
      {std::string(63, 'x') + "\xc3\xa9" + "y", std::string(63, 'x') + "\xc3\xa9... (66 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::printable(c.in), c.out) << c.in;
  EXPECT_EQ(desktop::printable(std::string(60000, 'v')).size(), 64u + std::string("... (60000 bytes)").size());
}

TEST(ArtLookup, FoldersAreTriedInOrder) {
  using C = std::vector<std::pair<std::string, std::string>>;
  // Turns the candidates into plain pairs, which can be compared as a whole, order included.
  auto list = [](const std::vector<desktop::Candidate>& v) {
    C out;
    for (auto& c : v) out.emplace_back(c.dir, c.why);
    return out;
  };
  const std::string start = "/home/p/games", exe = "/opt/sc/bin/starcorridor";
  // An empty first argument means no --data and a null pointer means the variable is not set. The
  // last folder comes from the executable's path: /opt/sc/bin/starcorridor loses its name, goes up
  // from bin to /opt/sc and gets share/starcorridor added.
  EXPECT_EQ(list(desktop::artCandidates("", start, nullptr, exe)),
            (C{{start, "the folder it was started in"}, {"/opt/sc/share/starcorridor", "beside the executable"}}));
  EXPECT_EQ(list(desktop::artCandidates("/art", start, "/env/art", exe)),
            (C{{"/art", "--data"},
               {start, "the folder it was started in"},
               {"/env/art", "$STARCORRIDOR_DATA"},
               {"/opt/sc/share/starcorridor", "beside the executable"}}));
  // Relative folders are the starting folder's; an empty variable and an unknown executable count for nothing.
  EXPECT_EQ(list(desktop::artCandidates("../art", start, "", "")),
            (C{{"/home/p/art", "--data"}, {start, "the folder it was started in"}}));
  EXPECT_EQ(list(desktop::artCandidates("", start, "env", "/usr/bin/starcorridor")),
            (C{{start, "the folder it was started in"},
               {"/home/p/games/env", "$STARCORRIDOR_DATA"},
               {"/usr/share/starcorridor", "beside the executable"}}));
  // The running executable is the test program itself, so its path can be checked against the link
  // that Linux keeps in /proc.
  EXPECT_EQ(desktop::executablePath(), fs::canonical("/proc/self/exe").string());
}

TEST(UserFolders, FreedesktopRules) {
  EnvGuard env;
  env.set("HOME", "/home/p");
  // Both variables are removed before the first check, since the session running the test may have
  // them set and the defaults under HOME would not be seen.
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(desktop::userDataHome(), "/home/p/.local/share");
  EXPECT_EQ(desktop::userConfigHome(), "/home/p/.config");
  env.set("XDG_DATA_HOME", "/d");
  env.set("XDG_CONFIG_HOME", "/c");
  EXPECT_EQ(desktop::userDataHome(), "/d");
  EXPECT_EQ(desktop::userConfigHome(), "/c");
  env.set("XDG_DATA_HOME", "relative/d");  // not absolute: ignored, as the rules say
  // An empty variable has to give the default as if it were not set; taken literally it would put
  // the settings folder at a path with no beginning.
  env.set("XDG_CONFIG_HOME", "");
  EXPECT_EQ(desktop::userDataHome(), "/home/p/.local/share");
  EXPECT_EQ(desktop::userConfigHome(), "/home/p/.config");
}

// The start-up in a tree of its own: a starting folder, art folders, the user's folders.
class Start : public ::testing::Test {
 protected:
  // The home, data and config folders all lie in the scratch tree, so a start-up does not read or
  // write the real user's files. STARCORRIDOR_DATA is removed because a value from outside could
  // supply art that a test expects to be missing.
  void SetUp() override {
    env.set("HOME", (root / "home").string());
    env.set("XDG_DATA_HOME", (root / "data").string());
    env.set("XDG_CONFIG_HOME", (root / "config").string());
    env.set("STARCORRIDOR_DATA", std::nullopt);
    fs::create_directories(root / "home");
    fs::create_directories(root / "empty");
  }
  // The score path and the working folder belong to the process and not to the fixture, and begin
  // changes both, so they are put back for the tests that follow.
  void TearDown() override {
    desktop::setScoreFilePath("scores.dat");
    fs::current_path(root);
  }
  // An art folder with ships/ in it.
  fs::path art(const std::string& name) {
    // An empty ships folder is enough for the start-up to accept a folder as art; no models are
    // loaded in these tests.
    fs::create_directories(root / name / "ships");
    return root / name;
  }
  // The working folder is set first because the start-up takes it as the starting folder. The
  // tests expect -1 when the program may go on and 1 when no art was found. err holds the output
  // of the latest call alone, so a test that calls begin several times must check it in between.
  int begin(std::vector<std::string> args, const fs::path& from) {
    fs::current_path(from);
    args.insert(args.begin(), "starcorridor");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStderr();
    int r = startup.begin(static_cast<int>(argv.size()), argv.data());
    err = testing::internal::GetCapturedStderr();
    return r;
  }
  // The order matters: root is initialised from dir, and since members are destroyed in reverse,
  // env restores the variables before dir goes.
  ScratchDir dir;
  fs::path root = dir.path();
  EnvGuard env;
  desktop::Startup startup;
  std::string err;
};

TEST_F(Start, ArtFromTheStartingFolderKeepsTheScoresBesideIt) {
  fs::path a = art("run");
  EXPECT_EQ(begin({}, a), -1);
  EXPECT_EQ(fs::current_path(), a);
  EXPECT_EQ(desktop::scoreFilePath(), "scores.dat");
  EXPECT_FALSE(fs::exists(root / "data" / "starcorridor"));
  EXPECT_EQ(err, "");
}

TEST_F(Start, ArtFromElsewhereMovesThereAndKeepsTheScoresInTheUsersFolder) {
  fs::path a = art("share/starcorridor");
  env.set("STARCORRIDOR_DATA", a.string());
  EXPECT_EQ(begin({}, root / "empty"), -1);
  EXPECT_EQ(fs::current_path(), a);
  // The path has to be absolute: the working folder is now the art folder, so a bare scores.dat
  // would be written among the art.
  EXPECT_EQ(desktop::scoreFilePath(), (root / "data" / "starcorridor" / "scores.dat").string());
  EXPECT_TRUE(fs::is_directory(root / "data" / "starcorridor"));
  EXPECT_EQ(modeOf(root / "data" / "starcorridor"), 0700u);

  // Without XDG_DATA_HOME the default under the home folder.
  env.set("XDG_DATA_HOME", std::nullopt);
  // begin goes back to the empty folder first. The call above left the working folder in the art
  // folder, and starting from there would count as running beside the art and give the relative
  // score path.
  EXPECT_EQ(begin({}, root / "empty"), -1);
  EXPECT_EQ(desktop::scoreFilePath(), (root / "home" / ".local/share/starcorridor/scores.dat").string());
  EXPECT_TRUE(fs::is_directory(root / "home" / ".local/share/starcorridor"));
}

TEST_F(Start, DataSwitchComesFirst) {
  fs::path here = art("here"), there = art("there");
  // Three folders hold art, so the folder chosen shows the order of the search and not merely
  // which one was usable.
  env.set("STARCORRIDOR_DATA", art("env").string());
  // "../there" is meant from the starting folder here, so it has to be resolved before the program
  // moves.
  EXPECT_EQ(begin({"--data", "../there"}, here), -1);
  EXPECT_EQ(fs::current_path(), there);
  EXPECT_EQ(desktop::scoreFilePath(), (root / "data" / "starcorridor" / "scores.dat").string());

  // --data naming the starting folder is running from it.
  EXPECT_EQ(begin({"--data", "."}, here), -1);
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_EQ(desktop::scoreFilePath(), "scores.dat");

  // A --data folder without art is passed over, and the player is told.
  EXPECT_EQ(begin({"--data=" + (root / "empty").string()}, here), -1);
  // The next folder in the order is the starting one, which has art, so the search ends there and
  // does not reach the variable's folder.
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_EQ(err, "starcorridor: no game art in " + (root / "empty").string() + " (--data); using " + here.string() + "\n");
}

TEST_F(Start, NoArtAnywhereNamesEveryFolderTried) {
  env.set("STARCORRIDOR_DATA", (root / "nowhere").string());
  EXPECT_EQ(begin({"--data", "missing"}, root / "empty"), 1);
  EXPECT_EQ(fs::current_path(), root / "empty");
  auto lines = linesOf(err);
  // One heading, four folders tried and one closing hint make six lines. The relative "missing" is
  // shown as a full path, so the player can see where it was looked for.
  ASSERT_EQ(lines.size(), 6u) << err;
  EXPECT_EQ(lines[0], "starcorridor: cannot find the game's art (a folder with ships/ in it). Tried:");
  EXPECT_EQ(lines[1], "  " + (root / "empty" / "missing").string() + "  (--data)");
  EXPECT_EQ(lines[2], "  " + (root / "empty").string() + "  (the folder it was started in)");
  EXPECT_EQ(lines[3], "  " + (root / "nowhere").string() + "  ($STARCORRIDOR_DATA)");
  // lexically_normal folds the ".." by text alone, so the folder need not exist; canonical would
  // throw for a missing one.
  fs::path beside = (fs::canonical("/proc/self/exe").parent_path() / ".." / "share" / "starcorridor").lexically_normal();
  EXPECT_EQ(lines[4], "  " + beside.string() + "  (beside the executable)");
  EXPECT_NE(lines[5].find("--data DIR"), std::string::npos);
}

// With a read-only home (0555) and no XDG folders, nothing is made in it, even by root: the table
// has no folder of its own, and the start-up says why in one line.
TEST_F(Start, NothingIsMadeInAReadOnlyHome) {
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  const fs::path a = art("art");
  fs::permissions(root / "home", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(begin({"--data", a.string()}, root / "empty"), -1);
  fs::permissions(root / "home", fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(root / "home" / ".local"));
  EXPECT_NE(err.find((root / "home").string() + " is read-only"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(Start, SettingsAreReadFromTheUsersConfigFolder) {
  fs::create_directories(root / "config" / "starcorridor");
  spit(root / "config" / "starcorridor" / "settings.ini", "fullscreen = on\nview = cockpit\n");
  EXPECT_EQ(begin({}, art("run")), -1);
  EXPECT_EQ(startup.settings.path(), (root / "config" / "starcorridor" / "settings.ini").string());
  EXPECT_TRUE(startup.settings.getBool(desktop::kFullscreen, false));
}

// ---- the notice for a score that could not be kept -----------------------------------------------

class LostScore : public WorldTest {
 protected:
  // The score path and a problem waiting to be shown outlast the test, so both are cleared, or the
  // next table could carry a notice that is not its own.
  void TearDown() override {
    desktop::setScoreFilePath("scores.dat");
    desktop::takeScoreProblem();
    WorldTest::TearDown();
  }
  // Ends a game with `score` points, types a name, then shows the table: its last frame.
  T::Frame game(std::uint32_t score) {
    galaxy->player->score = score;
    bool typed = false;
    {
      // The name is typed at the first frame shown and the flag stops it from being typed again,
      // however many frames the entry screen takes. The inner block ends this recorder before the
      // one for the table is made.
      Recorder rec([&](const T::Frame&, long) {
        if (!typed) T::typeText("Ace\n");
        typed = true;
      });
      galaxy->sendhighscore(master);
    }
    Recorder rec([&](const T::Frame&, long i) {
      if (i == 2) T::tapKey(kKeyEnter);
    });
    galaxy->disphighscores(master);
    // Takes the frame callback away before rec goes out of scope at the return.
    T::onFlip(nullptr);
    return rec.frames.back();
  }
  // rfind with position 0 tests just the beginning of the text. The pointer returned points into
  // f.texts, so it is good for as long as the frame lives and must not be taken from a temporary
  // one.
  const T::DrawnText* notice(const T::Frame& f) {
    for (auto& t : f.texts)
      if (t.text.rfind("Your score could not be saved", 0) == 0) return &t;
    return nullptr;
  }
};

TEST_F(LostScore, TheTableSaysSoOnce) {
  // This folder is not created, so writing a score file in it has to fail.
  const fs::path gone = dir->path() / "gone";
  desktop::setScoreFilePath((gone / "scores.dat").string());
  testing::internal::CaptureStderr();
  T::Frame first = game(5000);
  std::string err = testing::internal::GetCapturedStderr();
  const T::DrawnText* n = notice(first);
  // An ASSERT and not an EXPECT, because the lines below read through the pointer.
  ASSERT_NE(n, nullptr) << "a lost score must not pass in silence";
  EXPECT_EQ(n->text, "Your score could not be saved: " + gone.string() + " cannot be written.");
  EXPECT_TRUE(centredOn(*n, 400));
  EXPECT_EQ(n->y, 450);
  EXPECT_EQ(std::tie(n->r, n->g, n->b), std::make_tuple(255, 170, 40));
  EXPECT_EQ(linesOf(err).size(), 1u) << err;
  EXPECT_NE(err.find((gone / "scores.dat").string()), std::string::npos) << err;

  // The table shown again from the menu has nothing more to say.
  Recorder again([&](const T::Frame&, long i) {
    if (i == 1) T::tapKey(kKeyEsc);
  });
  galaxy->disphighscores(master);
  T::onFlip(nullptr);
  ASSERT_FALSE(again.frames.empty());
  // The first table used the notice up, so a second showing without a new lost score must not
  // repeat it.
  EXPECT_EQ(notice(again.frames.back()), nullptr);
}

TEST_F(LostScore, AKeptScoreSaysNothing) {
  T::Frame f = game(5000);
  EXPECT_EQ(notice(f), nullptr);
  // With the default path the file lands in the working folder. Its bytes are compared with what
  // scoreFile builds for the one entry typed in game.
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"Ace", 5000}}));
}

// ---- the whole program, headless -----------------------------------------------------------------

class Program : public ProgramTest {
 protected:
  // Runs the program with a script for the play frames (frame number within the game); the menu
  // starts `games` games and then quits, a name entry is answered and a table left with Enter.
  int play(std::vector<std::string> args, std::function<void(const T::Frame&, long)> onPlay, int games = 1) {
    // played counts the frames of the current game. The other two count frames since their screen
    // came up and return to 0 when a different screen is shown, so a second visit to the menu is
    // scripted like the first.
    long played = 0, menuFrame = 0, tableFrame = 0;
    int started = 0;
    rec = std::make_unique<Recorder>([&](const T::Frame& f, long) {
      Screen s = screenOf(f);
      if (s != Screen::Menu) menuFrame = 0;
      if (s != Screen::Table) tableFrame = 0;
      switch (s) {
        case Screen::Menu:
          // The pointer moves on the menu's first frame and the click comes on its second, when
          // menuFrame++ yields 1, so the menu has had a frame to notice it. With games at 1, the
          // first visit goes to 400, 260 and starts a game; by the next visit started is 1, so the
          // pointer goes to 200, 400 and the click quits.
          if (menuFrame == 0) T::moveMouse(started < games ? 400 : 200, started < games ? 260 : 400);
          if (menuFrame++ == 1) {
            if (started < games) ++started, played = 0;
            T::clickMouse(1);
          }
          break;
        case Screen::Play: onPlay(f, played++); break;
        case Screen::Table:
          if (++tableFrame == 2) T::tapKey(kKeyEnter);
          break;
        case Screen::Entry: T::typeText("Ace\n"); break;
        default: break;
      }
    });
    int status = runWith(args);
    // The callback refers to the counters and onPlay, which end with this function, so it must be
    // removed before the return. rec itself is a member, so that tests can still read the recorded
    // frames.
    T::onFlip(nullptr);
    EXPECT_FALSE(rec->overran);
    return status;
  }
  // The ship is drawn in the chase view and hidden in the cockpit, so its visibility tells which
  // view is in use. It is found by its model file; a missing ship is a failure of its own, as
  // false alone would pass for the cockpit.
  static bool shipVisible() {
    for (auto& e : T::entities())
      if (e.file == "ships/shippl.x") return e.visible;
    ADD_FAILURE() << "no player ship";
    return false;
  }
};

TEST_F(Program, HelpVersionAndMistakesEndBeforeAnyWindow) {
  // Fails the test at the first frame shown, for this and the runs below.
  Recorder none([](const T::Frame&, long) { ADD_FAILURE() << "a frame was shown"; });
  testing::internal::CaptureStdout();
  EXPECT_EQ(runWith({"--help"}), 0);
  std::string help = testing::internal::GetCapturedStdout();
  for (const char* sw : {"--fullscreen", "--windowed", "--data DIR", "--mute", "--show-fps", "--classic", "--version",
                         "--help"})
    EXPECT_NE(help.find(sw), std::string::npos) << sw << " is missing from the help";
  EXPECT_EQ(help, desktop::usageText());

  testing::internal::CaptureStdout();
  EXPECT_EQ(runWith({"--version"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("starcorridor ") + SC_VERSION + "\n");

  // A mistake ends with status 2 and speaks on stderr, leaving stdout empty; help and version end
  // with 0 and use stdout. Scripts can thus tell them apart.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus"}, {"--data"}, {"extra"}}) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runWith(bad), 2) << bad[0];
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err.rfind("starcorridor: ", 0), 0u) << err;
    EXPECT_NE(err.find(desktop::usageText()), std::string::npos) << "the usage follows the mistake";
  }
  EXPECT_FALSE(fs::exists(dir.path() / "config"));
  EXPECT_FALSE(fs::exists("scores.dat"));
}

// A setting's value that names no key reaches its message cleaned and cut short: one line, with no
// escape sequence or bell, and no 60 KB of value echoed.
TEST_F(Program, SettingsValuesReachTheirMessageCleaned) {
  fs::create_directories(settingsFile().parent_path());
  spit(settingsFile(), "fire = " + std::string(60000, 'x') + "\nsteer_up = \x1b[2J\a\n");
  Recorder quit([](const T::Frame&, long) { T::tapKey(kKeyEsc); });
  testing::internal::CaptureStderr();
  EXPECT_EQ(runWith({}), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  std::string controls;
  for (const std::string& line : linesOf(err))
    if (line.find("controls: ") != std::string::npos) controls += line + "\n";
  EXPECT_EQ(std::count(controls.begin(), controls.end(), '\n'), 1) << err;
  EXPECT_LT(controls.size(), 400u) << controls;
  EXPECT_EQ(controls.find_first_of("\x1b\a"), std::string::npos) << controls;
  EXPECT_NE(controls.find("steer_up = \\x1b[2J\\x07 names no key"), std::string::npos) << controls;
  EXPECT_NE(controls.find("(60000 bytes) names no key"), std::string::npos) << controls;
}

// Standard output read by a program that has gone (starcorridor --show-fps | head -2): the game
// plays on through its screens and keeps its game, where SIGPIPE used to end it at the first line
// it could not write.
TEST_F(Program, AClosedStandardOutputEndsNothing) {
  EXPECT_EXIT(
      {
        int out[2];
        if (::pipe(out) != 0) std::_Exit(20);
        ::close(out[0]);
        ::dup2(out[1], 1);
        const int status = play({"--show-fps"}, [](const T::Frame&, long i) {
          if (i == 100) T::tapKey(kKeyEsc);  // four seconds of play: four lines of "fps"
        });
        std::_Exit(status == 0 && fs::exists(dir.path() / "last.replay") ? 0 : 21);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Program, FullScreenComesFromTheSettingsUnlessTheCommandLineSays) {
  struct Case {
    std::string settings;  // "" for no file
    std::vector<std::string> args;
    int fullscreen;
  };
  const std::vector<Case> cases = {
      {"", {}, 0},
      {"fullscreen = on\n", {}, 1},
      {"fullscreen = on\n", {"--windowed"}, 0},
      {"fullscreen = off\n", {"--fullscreen"}, 1},
      {"", {"--mute", "--show-fps", "--classic"}, 0},  // accepted, and nothing else changes
  };
  for (const auto& c : cases) {
    // Removes what the previous case left, since an empty settings text means that there must be
    // no file at all.
    fs::remove_all(dir.path() / "config");
    if (!c.settings.empty()) {
      fs::create_directories(settingsFile().parent_path());
      spit(settingsFile(), c.settings);
    }
    int seen = -1;
    // With no games to start, the menu script goes straight to quitting, so this run shows the
    // menu and ends.
    EXPECT_EQ(play(c.args, [](const T::Frame&, long) {}, 0), 0);
    ASSERT_FALSE(rec->frames.empty());
    EXPECT_EQ(screenOf(rec->frames.front()), Screen::Menu);
    // Has to be read before fresh, whose reset sets the mode back to windowed.
    seen = engFullscreen();  // as the window was at the end of the run
    EXPECT_EQ(seen, c.fullscreen) << c.settings << " " << (c.args.empty() ? "" : c.args[0]);
    // The command line is for this run: the file stays as it was.
    if (c.settings.empty()) EXPECT_FALSE(fs::exists(settingsFile()));
    else EXPECT_EQ(slurp(settingsFile()), c.settings);
    fresh();
  }
}

TEST_F(Program, TheCameraViewIsKeptFromGameToGameAndRunToRun) {
  // First run: the chase view, switched to the cockpit during play.
  std::vector<bool> visible;
  // One entry a frame: V is tapped at frame 3 and Esc at frame 8, so the first entry is from
  // before the switch and the last from well after it.
  auto script = [&](const T::Frame&, long i) {
    visible.push_back(shipVisible());
    if (i == 3) T::tapKey(kKeyV);
    if (i == 8) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(play({}, script), 0);
  ASSERT_GE(visible.size(), 8u);
  EXPECT_TRUE(visible.front());
  EXPECT_FALSE(visible.back());
  desktop::Settings saved;
  ASSERT_TRUE(saved.load(settingsFile().string()));
  EXPECT_EQ(saved.get(desktop::kView), "cockpit");

  // Next run, two games: each starts in the cockpit; switching back is saved too.
  fresh();
  std::vector<bool> firsts;
  // firsts gains one entry at the start of each game, so its size tells which game is running. V
  // is held back until the size is 2; the first game thus ends unchanged, and the second must
  // start in the cockpit by itself.
  auto script2 = [&](const T::Frame&, long i) {
    if (i == 0) firsts.push_back(shipVisible());
    if (i == 2 && firsts.size() == 2) T::tapKey(kKeyV);
    if (i == 5) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(play({}, script2, 2), 0);
  EXPECT_EQ(firsts, (std::vector<bool>{false, false}));
  ASSERT_TRUE(saved.load(settingsFile().string()));
  // The view was switched during the last game before quitting, so the file has to hold that
  // game's choice and not the one loaded at the start.
  EXPECT_EQ(saved.get(desktop::kView), "chase");
}

TEST_F(Program, TheSoundStartsAsTheSettingsSayUnlessMuted) {
  struct Case {
    std::string settings;  // "" for no file
    std::vector<std::string> args;
    bool on;
    int volume;
  };
  // A volume of 400 is cut to 100 and "soft" falls back to 100. --mute turns the sound off but
  // leaves the volume as set, so in the last case the 30 must still be there.
  const std::vector<Case> cases = {
      {"", {}, true, 100},
      {"sound = off\n", {}, false, 100},
      {"sound = on\nvolume = 40\n", {}, true, 40},
      {"volume = 400\n", {}, true, 100},
      {"volume = soft\n", {}, true, 100},
      {"", {"--mute"}, false, 100},
      {"sound = on\nvolume = 30\n", {"--mute"}, false, 30},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir.path() / "config");
    if (!c.settings.empty()) {
      fs::create_directories(settingsFile().parent_path());
      spit(settingsFile(), c.settings);
    }
    // The sound state outlives a run in this process, so without this a program that ignored its
    // settings could pass on the values left by the case before.
    setsoundon(!c.on);  // the opposite of what the run must start with
    setsoundvolume(c.volume == 100 ? 50 : 100);
    // Both stay empty if no frame of play is reached, and an empty optional equals no value, so
    // the comparisons below would fail and not pass by accident.
    std::optional<bool> on;
    std::optional<int> volume;
    auto script = [&](const T::Frame&, long i) {
      if (i == 0) on = soundon(), volume = soundvolume();
      if (i == 1) T::tapKey(kKeyEsc);
    };
    const std::string shown = c.settings + (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(play(c.args, script), 0);
    EXPECT_EQ(on, c.on) << shown;
    EXPECT_EQ(volume, c.volume) << shown;
    // Nothing was changed by the player, so the file stays as it was.
    if (c.settings.empty()) EXPECT_FALSE(fs::exists(settingsFile())) << shown;
    else EXPECT_EQ(slurp(settingsFile()), c.settings);
    fresh();
  }
}

TEST_F(Program, TheSoundKeysAreKeptForTheNextRun) {
  // First run: sound off, volume down by 30 % in play.
  auto script = [&](const T::Frame&, long i) {
    if (i == 1) T::tapKey(kKeyM);
    // Three taps, at frames 2, 3 and 4, take 10 each from the volume: 100 becomes 70.
    if (i >= 2 && i <= 4) T::tapKey(kKeyMinus);
    if (i == 7) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(play({}, script), 0);
  desktop::Settings saved;
  ASSERT_TRUE(saved.load(settingsFile().string()));
  EXPECT_EQ(saved.get(desktop::kSound), "off");
  EXPECT_EQ(saved.get(desktop::kVolume), "70");

  // The next run starts so; = in play is kept as well.
  fresh();
  // Stands in for a new process, where the sound is on at full volume. The off and 70 seen below
  // must then come from the file.
  setsoundon(true);
  setsoundvolume(100);
  std::optional<bool> on;
  std::optional<int> volume;
  auto script2 = [&](const T::Frame&, long i) {
    if (i == 0) on = soundon(), volume = soundvolume();
    // One step up, from the loaded 70 to 80. The sound stays off, so changing the volume must not
    // switch it on.
    if (i == 1) T::tapKey(kKeyEquals);
    if (i == 3) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(play({}, script2), 0);
  EXPECT_EQ(on, false);
  EXPECT_EQ(volume, 70);
  ASSERT_TRUE(saved.load(settingsFile().string()));
  EXPECT_EQ(saved.get(desktop::kSound), "off");
  EXPECT_EQ(saved.get(desktop::kVolume), "80");

  // --mute is for its run: turning the volume up there does not write "off" over "on".
  spit(settingsFile(), "sound = on\nvolume = 50\n");
  fresh();
  auto script3 = [&](const T::Frame&, long i) {
    if (i == 1) T::tapKey(kKeyEquals);
    if (i == 3) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(play({"--mute"}, script3), 0);
  EXPECT_FALSE(soundon());
  // The volume went from 50 to 60 and was saved, but the sound line still says on, although the
  // sound was off throughout the run.
  EXPECT_EQ(slurp(settingsFile()), "sound = on\nvolume = 60\n");
  // ...and M there turns it on, which the file already says: nothing to write.
  fresh();
  auto script4 = [&](const T::Frame&, long i) {
    if (i == 1) T::tapKey(kKeyM);
    if (i == 3) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(play({"--mute"}, script4), 0);
  EXPECT_TRUE(soundon());
  EXPECT_EQ(slurp(settingsFile()), "sound = on\nvolume = 60\n");
}

// Every screen that takes the sound keys keeps what they change at once, not only play: M on the
// menu, - on the instructions screen and in the pause, each in the file before the next screen.
TEST_F(Program, TheSoundKeysAreKeptFromEveryScreenThatTakesThem) {
  std::vector<std::pair<Screen, std::string>> onEntry;  // the file as each screen came up
  long at = 0, menus = 0;
  Screen last = Screen::Other;
  bool named = false, paused = false;
  Recorder script([&](const T::Frame& f, long) {
    const Screen s = screenOf(f);
    if (s == Screen::Other) return;  // between screens
    if (s != last) {
      at = 0;
      if (s == Screen::Menu) ++menus;
      onEntry.emplace_back(s, fs::exists(settingsFile()) ? slurp(settingsFile()) : "");
    }
    last = s;
    const long i = at++;
    switch (s) {
      case Screen::Menu: {
        // First to the instructions, then play, then quit.
        const int x = menus <= 2 ? 400 : 200, y = menus == 1 ? 440 : menus == 2 ? 260 : 400;
        if (i == 0) T::moveMouse(x, y);
        if (i == 1 && menus == 1) T::tapKey(kKeyM);
        if (i == 3) T::clickMouse(1);
        break;
      }
      case Screen::Instructions:
        if (i == 1) T::tapKey(kKeyMinus);
        if (i == 3) T::tapKey(kKeyEnter);
        break;
      case Screen::Play:
        if (i == 2 && !paused) T::tapKey(kKeyP);
        if (i == 4 && paused) T::tapKey(kKeyEsc);
        break;
      case Screen::Pause:
        paused = true;
        T::schedule(T::now() + 0.05, [] { T::tapKey(kKeyMinus); });
        T::schedule(T::now() + 0.1, [] { T::tapKey(kKeyEnter); });
        break;
      case Screen::Entry:
        if (!named) T::typeText("Ace\n");
        named = true;
        break;
      case Screen::Table:
        if (i == 1) T::tapKey(kKeyEnter);
        break;
      default: break;
    }
  });
  EXPECT_EQ(runWith({}), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(script.overran);
  std::vector<Screen> order;
  for (auto& e : onEntry) order.push_back(e.first);
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(std::vector<Screen>(order.begin(), order.begin() + 5),
            (std::vector<Screen>{Screen::Menu, Screen::Instructions, Screen::Menu, Screen::Play, Screen::Pause}));
  desktop::Settings s;
  auto read = [&](std::size_t i) {
    std::string error;
    EXPECT_TRUE(s.parse(onEntry.at(i).second, error)) << error;
    return std::make_pair(s.get(desktop::kSound).value_or("-"), s.get(desktop::kVolume).value_or("-"));
  };
  EXPECT_EQ(read(1), std::make_pair(std::string("off"), std::string("-"))) << "M on the menu";
  EXPECT_EQ(read(2), std::make_pair(std::string("off"), std::string("90"))) << "- on the instructions screen";
  ASSERT_GE(onEntry.size(), 6u);
  EXPECT_EQ(onEntry[5].first, Screen::Play);
  EXPECT_EQ(read(5), std::make_pair(std::string("off"), std::string("80"))) << "- in the pause";
}

TEST_F(Program, TheFrameRateCounterComesFromTheSwitchOrTheSettingAndF3SwitchesIt) {
  struct Case {
    std::string settings;
    std::vector<std::string> args;
    bool shownAtStart, printed;
  };
  // In the last case the switch has to win over show_fps = off in the file. The classic setting is
  // there to show that the counter behaves the same with it.
  const std::vector<Case> cases = {
      {"", {}, false, false},
      {"", {"--show-fps"}, true, true},
      {"show_fps = on\n", {}, true, false},  // on screen only: the lines are for scripts that ask
      {"show_fps = off\nclassic = on\n", {"--show-fps", "--classic"}, true, true},
  };
  for (const auto& c : cases) {
    const std::string what = c.settings + (c.args.empty() ? "" : c.args[0]);
    fs::remove_all(dir.path() / "config");
    if (!c.settings.empty()) {
      fs::create_directories(settingsFile().parent_path());
      spit(settingsFile(), c.settings);
    }
    std::vector<std::string> counter;  // the counter's text in each frame of play, "" without one
    std::vector<long> steps;            // the world steps each frame of play was drawn after
    auto script = [&](const T::Frame& f, long i) {
      steps.push_back(f.steps);
      // The counter is known by its ending " fps" with at least one character before it. Its text
      // is collected for each frame, with an empty string where there is none, so the index in
      // counter is the frame number of play.
      std::string seen;
      for (auto& t : f.texts)
        if (t.text.size() > 4 && t.text.compare(t.text.size() - 4, 4, " fps") == 0) seen = t.text;
      counter.push_back(seen);
      // F3 falls between the two frames looked at below, 30 and 50, so one shows the state at the
      // start and the other the state after the switch.
      if (i == 40) T::tapKey(kKeyF3);
      if (i == 60) T::tapKey(kKeyEsc);
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(play(c.args, script), 0) << what;
    const std::vector<std::string> out = linesOf(testing::internal::GetCapturedStdout());
    ASSERT_GE(counter.size(), 60u) << what;
    // One frame a step in the headless run, whichever loop: a second of play is 25 frames.
    for (std::size_t k = 1; k < steps.size(); ++k) ASSERT_EQ(steps[k], steps[k - 1] + 1) << what << " frame " << k;
    // Frame 30 lies past the first full second of 25 frames, so the counter has had a whole second
    // to measure.
    EXPECT_EQ(counter[30], c.shownAtStart ? "25 fps" : "") << what;
    EXPECT_EQ(counter[50], c.shownAtStart ? "" : "25 fps") << what << ": F3 switches it";
    std::vector<std::string> printed;
    for (const auto& l : out)
      if (l.rfind("fps", 0) == 0) printed.push_back(l);
    // Play ends at about frame 60, which holds two full seconds of 25 frames, hence two lines. In
    // these cases F3 hides the counter at frame 40, before the second line is due, so the printing
    // must not depend on what is on screen.
    if (c.printed)
      EXPECT_EQ(printed, std::vector<std::string>(2, "fps 25")) << what << ": a line for each second of play";
    else
      EXPECT_TRUE(printed.empty()) << what;
    fresh();
  }
}

TEST_F(Program, AScoreFromAnInstalledGameGoesToTheUsersDataFolder) {
  // The art is found through the variable, so this is not the art's own folder.
  fs::path start = dir.path() / "elsewhere";
  fs::create_directories(start);
  env.set("STARCORRIDOR_DATA", dir.path().string());
  fs::current_path(start);
  bool firing = false;
  long score = 0;
  // Holds the fire key from the first frame until a score appears, then releases it and leaves the
  // game. The limit of 3000 frames ends a run in which nothing is hit; the check on score then
  // fails, where the script would otherwise wait on.
  auto script = [&](const T::Frame& f, long i) {
    if (!firing) T::pressKey(kKeySpace), firing = true;
    // The score is the centred text at height 30. The last value read is the one expected in the
    // file, under the name that play types at the entry screen.
    for (auto& t : f.texts)
      if (t.y == 30 && t.centreX) score = std::strtol(t.text.c_str(), nullptr, 10);
    if (score > 0 || i == 3000) {
      T::releaseKey(kKeySpace);
      T::tapKey(kKeyEsc);
    }
  };
  EXPECT_EQ(play({}, script), 0);
  ASSERT_GT(score, 0);
  // The working folder has moved from the starting folder to the art, which is why the absence of
  // a score file there is checked below.
  EXPECT_EQ(fs::current_path(), dir.path());
  EXPECT_EQ(slurp(dir.path() / "data" / "starcorridor" / "scores.dat"),
            scoreFile({{"Ace", static_cast<std::uint32_t>(score)}}));
  EXPECT_FALSE(fs::exists(dir.path() / "scores.dat"));
}

// ---- the engine's side -----------------------------------------------------------------------------

TEST(WindowSetup, FullScreenIsRecordedBeforeAndAfterTheWindowOpens) {
  T::reset();
  T::useHeadless();
  // A static can be used in a lambda that captures nothing.
  static int told = 0;
  engOnFullscreen([](int) { ++told; });
  // Set before the engine begins, so the choice has to survive engBegin and the opening of the
  // window.
  engSetFullscreen(1);
  EXPECT_EQ(engFullscreen(), 1);
  engBegin();
  engGraphics3D(800, 600, 32, 1);
  EXPECT_EQ(engFullscreen(), 1);
  engSetFullscreen(0);
  EXPECT_EQ(engFullscreen(), 0);
  // The mode was set once before the window opened and once after, and neither call by the program
  // may reach the callback. Otherwise a mode given for one run could be taken for the player's
  // choice.
  EXPECT_EQ(told, 0) << "only the player's own switch is reported";
  engEnd();
  T::reset();
  EXPECT_EQ(engFullscreen(), 0);
}

}  // namespace
