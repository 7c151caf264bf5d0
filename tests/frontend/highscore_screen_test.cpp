// SPDX-License-Identifier: Zlib
// The name entry after a game and the table screen, driven through a real world.
#include "frontend_fixture.h"
#include "program/cycle.h"
#include "store/replay_store.h"
#include "world/replay.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>

#include <sys/stat.h>

using namespace fe;

namespace {

class HighScores : public WorldTest {
 protected:
  // The world's cycle, as the main program gives each world one: what its table marks and the game
  // chosen there to watch.
  void SetUp() override {
    WorldTest::SetUp();
    cycle.emplace(galaxy);
  }
  void TearDown() override {
    cycle.reset();
    WorldTest::TearDown();
  }
  // The next world, with a cycle of its own.
  void nextWorld() {
    cycle.reset();
    delete galaxy;
    galaxy = new Space(master);
    cycle.emplace(galaxy);
  }
  // Ends a game with `score` points and types `name` when asked. Returns sendhighscore's result.
  int enter(std::uint32_t score, const std::string& name) {
    galaxy->player->score = score;
    bool typed = false;
    Recorder rec([&](const T::Frame&, long) {
      if (!typed) T::typeText(name + "\n");
      typed = true;
    });
    int r = galaxy->sendhighscore(master);
    asked = typed;
    entryFrames = rec.frames;
    T::onFlip(nullptr);
    return r;
  }

  // Shows the table, leaving it with `key` on the given frame; returns the frames shown.
  std::vector<T::Frame> showTable(int key = kKeyEnter, long onFrame = 2) {
    Recorder rec([&](const T::Frame&, long i) {
      if (i == onFrame) T::tapKey(key);
    });
    galaxy->disphighscores(master);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec.overran);
    return rec.frames;
  }

  bool asked = false;
  std::vector<T::Frame> entryFrames;
  std::optional<Cycle> cycle;
};

// The table rows as drawn: name text at x 140 and score text centred on x 480, per rank.
struct Row {
  std::string name, score;
  bool operator==(const Row&) const = default;
};
std::vector<Row> rowsOf(const T::Frame& f) {
  std::vector<Row> rows(10);
  for (auto& t : f.texts) {
    if (t.y < 100 || t.y > 325 || (t.y - 100) % 25 != 0) continue;
    int i = (t.y - 100) / 25;
    if (t.x == 140 && !t.centreX) rows[i].name = t.text;
    if (centredOn(t, 480)) rows[i].score = t.text;
  }
  return rows;
}

std::string repeat(const std::string& s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}

std::ostream& operator<<(std::ostream& o, const Row& r) { return o << "{" << r.name << ", " << r.score << "}"; }

}  // namespace

TEST_F(HighScores, FirstGameWithoutAFile) {
  EXPECT_EQ(enter(1500, "Ace"), 1500);
  EXPECT_TRUE(asked);
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"Ace", 1500}}));

  auto frames = showTable();
  ASSERT_FALSE(frames.empty());
  const T::Frame& f = frames.back();
  std::vector<Row> want(10, Row{"-", ""});
  want[0] = {"Ace", "1500"};
  EXPECT_EQ(rowsOf(f), want);

  const T::DrawnText* title = findText(f, "High Scores:");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::make_tuple(title->y, title->height, title->centreY), std::make_tuple(60, 30, false));
  EXPECT_TRUE(centredOn(*title, 400)) << title->x;
  const T::DrawnText* hint = findText(f, "Press Enter or Esc to continue.");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(std::make_tuple(hint->y, hint->height, hint->centreY), std::make_tuple(400, 20, false));
  EXPECT_TRUE(centredOn(*hint, 375)) << hint->x;
  for (auto& t : f.texts) {
    EXPECT_EQ(std::make_tuple(t.r, t.g, t.b), std::make_tuple(255, 255, 255)) << t.text;
    EXPECT_EQ(t.font, "Times") << t.text;
  }
}

TEST_F(HighScores, PromptIsDrawnInWhiteArial) {
  enter(10, "x");
  // The prompt is the engine's to draw; what the game controls is that the screen is cleared
  // and shown first, with nothing else on it.
  ASSERT_GE(entryFrames.size(), 2u);
  EXPECT_EQ(screenOf(entryFrames[1]), Screen::Entry);
  EXPECT_TRUE(entryFrames.front().texts.empty());
  EXPECT_TRUE(entryFrames.front().images.empty());
  EXPECT_FALSE(entryFrames.front().rendered3d);
  for (auto& f : entryFrames)
    for (auto& t : f.texts) {
      if (t.text.rfind("You have a high score!  Enter your name: ", 0) != 0) continue;
      EXPECT_EQ(t.font, "Arial");
      EXPECT_EQ(t.height, 18);
      EXPECT_EQ(std::make_tuple(t.r, t.g, t.b), std::make_tuple(255, 255, 255));
    }
}

// Where a score lands in an existing table: only a strictly smaller score is displaced.
TEST_F(HighScores, RankingAndTies) {
  const Entries base = {{"a", 5000}, {"b", 4000}, {"c", 3000}, {"d", 2000}, {"e", 1000}};
  struct Case {
    std::uint32_t score;
    int rank;  // -1: not entered
  } cases[] = {{5001, 0}, {5000, 1}, {3000, 3}, {2000, 4}, {2500, 3}, {1000, 5}, {1, 5}, {0, -1}};
  for (auto c : cases) {
    const std::string before = scoreFile(base);
    spit("scores.dat", before);
    int r = enter(c.score, "new");
    if (c.rank < 0) {
      EXPECT_EQ(r, -1) << c.score;
      EXPECT_FALSE(asked) << c.score;
      EXPECT_TRUE(entryFrames.empty()) << c.score;
      EXPECT_EQ(slurp("scores.dat"), before) << c.score;
      continue;
    }
    EXPECT_EQ(r, static_cast<int>(c.score));
    Entries want = base;
    while (want.size() < 10) want.emplace_back("-", 0);
    want.insert(want.begin() + c.rank, {"new", c.score});
    want.pop_back();
    EXPECT_EQ(slurp("scores.dat"), scoreFile(want)) << "score " << c.score;
  }
}

TEST_F(HighScores, FullTableDropsTheLastAndIgnoresLowerOrEqual) {
  Entries full;
  for (int i = 0; i < 10; ++i) full.emplace_back("p" + std::to_string(i), 1000u - 100u * i);
  const std::string before = scoreFile(full);
  spit("scores.dat", before);
  EXPECT_EQ(enter(100, "low"), -1);  // equal to the last
  EXPECT_EQ(enter(50, "low"), -1);
  EXPECT_FALSE(asked);
  EXPECT_EQ(slurp("scores.dat"), before);

  EXPECT_EQ(enter(150, "mid"), 150);
  Entries want(full.begin(), full.begin() + 9);
  want.push_back({"mid", 150});
  EXPECT_EQ(slurp("scores.dat"), scoreFile(want));
}

TEST_F(HighScores, NamesAreStoredAsTyped) {
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxy"},  // 30 bytes: the first 25
      {"", "-"},
      {std::string(25, 'Q'), std::string(25, 'Q')},
      {"  spaced  ", "  spaced  "},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xff\xfe", "\xff\xfe"},  // not text at all: kept as the bytes typed
      // The field holds whole letters, 25 bytes at most.
      {"ab" + repeat("\xc3\xa9", 15), "ab" + repeat("\xc3\xa9", 11)},
  };
  for (auto& c : cases) {
    std::error_code ec;
    fs::remove("scores.dat", ec);
    EXPECT_EQ(enter(42, c.typed), 42);
    EXPECT_EQ(slurp("scores.dat"), scoreFile({{c.stored, 42}})) << "typed '" << c.typed << "'";
  }
}

// The name field takes as much as the table keeps, 25 bytes (25 letters of plain ASCII, fewer with
// accents), and no more: the line drawn stays as it was from then on, and what is kept is exactly
// what was shown. Even of the widest letters the line stays inside the window. Backspace makes
// room again.
TEST_F(HighScores, TheNameFieldStopsAtWhatTheTableKeepsAndStaysOnTheScreen) {
  const std::string prompt = "You have a high score!  Enter your name: ";
  struct Case {
    std::string typed, shown, stored;
  } cases[] = {
      {std::string(40, 'W'), std::string(25, 'W'), std::string(25, 'W')},
      {std::string(30, '@'), std::string(25, '@'), std::string(25, '@')},
      {std::string(26, 'M') + "\b\bab", std::string(23, 'M') + "ab", std::string(23, 'M') + "ab"},
      {"ab" + repeat("\xc3\xa9", 30), "ab" + repeat("\xc3\xa9", 11), "ab" + repeat("\xc3\xa9", 11)},
      {"Zo\xc3\xab \xc3\xa5ngstr\xc3\xb6m the very lon", "Zo\xc3\xab \xc3\xa5ngstr\xc3\xb6m the very ",
       "Zo\xc3\xab \xc3\xa5ngstr\xc3\xb6m the very "},
      {repeat("\xe2\x82\xac", 9), repeat("\xe2\x82\xac", 8), repeat("\xe2\x82\xac", 8)},  // 3 bytes each: 24
  };
  for (const auto& c : cases) {
    std::error_code ec;
    fs::remove("scores.dat", ec);
    galaxy->player->score = 42;
    Recorder rec([&](const T::Frame&, long i) {
      if (i == 0) T::typeText(c.typed);
      if (i == 3) T::typeText("\n");  // the line is drawn as typed before it ends
    });
    EXPECT_EQ(galaxy->sendhighscore(master), 42);
    T::onFlip(nullptr);
    EXPECT_EQ(slurp("scores.dat"), scoreFile({{c.stored, 42}}));
    const T::DrawnText* line = nullptr;
    for (auto& f : rec.frames)
      for (auto& t : f.texts)
        if (t.text.rfind(prompt, 0) == 0) line = &t;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, prompt + c.shown + "_");
    EXPECT_LE(line->x + textWidth(line->font.c_str(), line->height, line->text), 800) << c.typed;
  }
}

TEST_F(HighScores, ScoresAboveTheSignedRangeAreKeptAndShownUnsigned) {
  EXPECT_EQ(enter(4000000000u, "big"), static_cast<int>(4000000000u));
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"big", 4000000000u}}));
  auto frames = showTable();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(rowsOf(frames.back())[0], (Row{"big", "4000000000"}));
}

TEST_F(HighScores, EnterOrEscClosesTheTable) {
  // Enter is tested at the top of a pass, before drawing.
  auto byEnter = showTable(28, 3);
  EXPECT_EQ(byEnter.size(), 4u);
  // Esc is tested after drawing and before the flip: the frame it was seen in is never shown.
  auto byEsc = showTable(1, 3);
  EXPECT_EQ(byEsc.size(), 4u);
}

// A click anywhere on the table leaves it as Enter does (tested at the top of a pass, so the
// frame after the click is not drawn); one made before the table opened belongs to the screen
// before it.
TEST_F(HighScores, AClickLeavesTheTableAsEnterDoes) {
  struct Case {
    int x, y;
  } where[] = {{400, 300}, {5, 5}, {140, 100}};
  for (const auto& c : where) {
    Recorder rec([&](const T::Frame&, long i) {
      if (i == 3) {
        T::moveMouse(c.x, c.y);
        T::clickMouse(1);
      }
    });
    galaxy->disphighscores(master);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec.overran) << c.x << "," << c.y;
    EXPECT_EQ(rec.frames.size(), 4u) << c.x << "," << c.y;
  }
  T::clickMouse(1);
  auto frames = showTable(28, 5);
  EXPECT_EQ(frames.size(), 6u) << "a click from before closed the table";
}

TEST_F(HighScores, EnterHitBeforeTheTableDoesNotCloseIt) {
  T::tapKey(kKeyEnter);
  auto frames = showTable(28, 5);
  EXPECT_EQ(frames.size(), 6u);
}

// Keys hit before the table belong to the screen before it (an Esc typed into the name).
TEST_F(HighScores, EscHitBeforeTheTableIsDropped) {
  T::tapKey(kKeyEsc);
  auto frames = showTable(28, 5);
  EXPECT_EQ(frames.size(), 6u);
}

TEST_F(HighScores, DamagedFileShowsWhatCouldBeRead) {
  std::string bytes = record("one", 30) + record("two", 20);
  putLE32(bytes, 26);  // impossible length
  spit("scores.dat", bytes + "garbage");
  auto frames = showTable();
  ASSERT_FALSE(frames.empty());
  std::vector<Row> want(10, Row{"-", ""});
  want[0] = {"one", "30"};
  want[1] = {"two", "20"};
  EXPECT_EQ(rowsOf(frames.back()), want);

  // A new entry is written back as a sound table.
  EXPECT_EQ(enter(25, "new"), 25);
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"one", 30}, {"new", 25}, {"two", 20}}));
}

TEST_F(HighScores, EmptyNamesInTheFileAreNotDrawn) {
  spit("scores.dat", scoreFile({{"", 70}, {"x", 0}}));
  auto frames = showTable();
  ASSERT_FALSE(frames.empty());
  std::vector<Row> want(10, Row{"-", ""});
  want[0] = {"", "70"};
  want[1] = {"x", ""};
  EXPECT_EQ(rowsOf(frames.back()), want);
}

TEST_F(HighScores, FailedWriteLeavesTheOldTableAsItWas) {
  const std::string before = scoreFile({{"old", 900}});
  spit("scores.dat", before);
  fs::permissions("scores.dat", fs::perms::owner_read);
  EXPECT_EQ(enter(5000, "new"), -1) << "the score did not get in";
  EXPECT_TRUE(asked);
  fs::permissions("scores.dat", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(slurp("scores.dat"), before);
  auto frames = showTable();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(rowsOf(frames.back())[0], (Row{"old", "900"}));
}

TEST_F(HighScores, DirectoryInPlaceOfTheFileIsShownAsTheDefaultTable) {
  fs::create_directory("scores.dat");
  EXPECT_EQ(enter(10, "n"), -1) << "the score did not get in";
  EXPECT_TRUE(fs::is_directory("scores.dat"));
  auto frames = showTable();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(rowsOf(frames.back()), std::vector<Row>(10, Row{"-", ""}));
}

// The game was finished before the window went: its score stays, under what was typed so far.
TEST_F(HighScores, ClosingTheWindowDuringTheEntryKeepsTheScore) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  for (const Case& c : {Case{"Ann", "Ann"}, Case{"", "-"}}) {
    std::remove("scores.dat");
    EXPECT_EXIT(
        {
          galaxy->player->score = 1500;
          Recorder rec([&](const T::Frame& f, long) {
            if (screenOf(f) != Screen::Entry) return;
            T::typeText(c.typed);
            T::closeWindow();
          });
          galaxy->sendhighscore(master);
          galaxy->disphighscores(master);
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(slurp("scores.dat"), scoreFile({{c.stored, 1500}})) << c.typed;
  }
}

// ---- another game ending at the same time --------------------------------------------------------

namespace {

// What another game does when it enters `entry` while this one's player is still typing.
void otherGameEnters(std::pair<std::string, std::uint32_t> entry) {
  ScoreTable t = readScores("scores.dat");
  int f = -1;
  for (int i = 0; i < 10 && f < 0; ++i)
    if (t.scores[i] < entry.second) f = i;
  ASSERT_GE(f, 0);
  for (int i = 9; i > f; --i) t.scores[i] = t.scores[i - 1], std::memcpy(t.names[i], t.names[i - 1], 26);
  t.scores[f] = entry.second;
  std::memset(t.names[f], 0, 26);
  std::memcpy(t.names[f], entry.first.data(), entry.first.size());
  ASSERT_TRUE(writeScores("scores.dat", t));
}

}  // namespace

class TwoGames : public HighScores {
 protected:
  // Like enter(), but the other game writes its entry while the prompt is up.
  int enterWhileOtherWrites(std::uint32_t score, const std::string& name,
                            std::pair<std::string, std::uint32_t> other) {
    galaxy->player->score = score;
    bool typed = false;
    Recorder rec([&](const T::Frame& f, long) {
      if (typed || screenOf(f) != Screen::Entry) return;
      otherGameEnters(other);
      T::typeText(name + "\n");
      typed = true;
    });
    int r = galaxy->sendhighscore(master);
    T::onFlip(nullptr);
    EXPECT_TRUE(typed);
    return r;
  }
};

// The entry goes into the table as it is once the name has been typed, so the other game's entry
// made meanwhile stays.
TEST_F(TwoGames, AnEntryMadeWhileTheNameIsTypedIsKept) {
  spit("scores.dat", scoreFile({{"a", 5000}}));
  EXPECT_EQ(enterWhileOtherWrites(3000, "me", {"other", 7000}), 3000);
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"other", 7000}, {"a", 5000}, {"me", 3000}}));
}

// The rank shown when asked may change only through the other game's entry: pushed down one place,
// or off the table altogether.
TEST_F(TwoGames, TheOtherEntryMayPushThisOneDownOrOut) {
  Entries full;
  for (int i = 0; i < 10; ++i) full.emplace_back("p" + std::to_string(i), 10000u - 1000u * i);
  spit("scores.dat", scoreFile(full));
  EXPECT_EQ(enterWhileOtherWrites(8500, "me", {"other", 9500}), 8500);
  Entries want = {full[0], {"other", 9500}, full[1], {"me", 8500}, full[2], full[3], full[4], full[5], full[6], full[7]};
  EXPECT_EQ(slurp("scores.dat"), scoreFile(want));

  spit("scores.dat", scoreFile(full));
  EXPECT_EQ(enterWhileOtherWrites(1500, "me", {"other", 5500}), -1);  // asked at rank 9, then pushed out
  Entries pushed(full.begin(), full.begin() + 5);
  pushed.emplace_back("other", 5500);
  pushed.insert(pushed.end(), full.begin() + 5, full.begin() + 9);
  EXPECT_EQ(slurp("scores.dat"), scoreFile(pushed));
}

// A named pipe in the table's place: the game goes on through the entry and the table without
// waiting for a writer, and the pipe is left as it was.
TEST_F(HighScores, NamedPipeInPlaceOfTheFileDoesNotHangTheEndOfAGame) {
  ASSERT_EQ(mkfifo("scores.dat", 0644), 0);
  PipeRescue rescue("scores.dat", 5.0);
  EXPECT_EQ(enter(10, "n"), -1) << "the score did not get in";
  auto frames = showTable();
  rescue.stop();
  EXPECT_FALSE(rescue.fired) << "the end of the game waited on the pipe";
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(rowsOf(frames.back()), std::vector<Row>(10, Row{"-", ""}));
  struct stat st {};
  ASSERT_EQ(lstat("scores.dat", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The letters of a name are keys as well: none of them is left as a key hit for what comes next (a
// P would pause the next game, a V turn its view), only the Enter that ended the entry.
TEST_F(HighScores, KeysTypedIntoTheNameAreNotLeftAsHits) {
  galaxy->player->score = 100;
  bool typed = false;
  Recorder rec([&](const T::Frame& f, long) {
    if (typed || screenOf(f) != Screen::Entry) return;
    const std::pair<int, const char*> keys[] = {{kKeyP, "p"}, {kKeyV, "v"}, {kKeySpace, " "}, {kKeyEsc, ""}, {kKeyUp, ""}, {kKeyEnter, "\n"}};
    for (auto [code, text] : keys) {
      T::pressKey(code);
      T::typeText(text);
      T::releaseKey(code);
    }
    typed = true;
  });
  EXPECT_EQ(galaxy->sendhighscore(master), 100);
  T::onFlip(nullptr);
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"pv ", 100}}));
  for (int code : {kKeyP, kKeyV, kKeySpace, kKeyEsc, kKeyUp}) EXPECT_EQ(engKeyHit(code), 0) << "key " << code;
  EXPECT_EQ(engKeyHit(kKeyEnter), 1);
}

// ---- the games behind the entries, and the entry just made -----------------------------------------

namespace {

// The row the arrows have lit (its mark beside the name), -1 for none.
int litRow(const T::Frame& f) {
  for (auto& t : f.texts)
    if (t.x == 120 && t.text == ">" && (t.y - 100) % 25 == 0) return (t.y - 100) / 25;
  return -1;
}
// The rows that stand in a band of their own (a filled rectangle behind the row's text).
std::vector<int> bandedRows(const T::Frame& f) {
  std::vector<int> rows;
  for (auto& r : f.rects)
    for (int i = 0; i < 10; ++i) {
      const int y = 100 + 25 * i + 10;  // the middle of the row's text
      if (r.solid && r.x <= 140 && r.x + r.w >= 500 && r.y <= y && r.y + r.h > y) rows.push_back(i);
    }
  return rows;
}

}  // namespace

// The arrows light only entries with a game behind them, passing over those without one and the
// empty rows; from nothing lit Down starts at the top and Up at the bottom. Space watches the game
// of the lit entry. With no game in the table the arrows light nothing and Space stays.
TEST_F(HighScores, TheArrowsPassOverRowsWithoutAGame) {
  // A and C have their games, B and D none (as entries from before replays were kept).
  const std::vector<std::string> none = entryReplays(readScores("scores.dat"));
  for (auto [name, score, kept] :
       {std::tuple{"A", 900u, true}, {"B", 700u, false}, {"C", 500u, true}, {"D", 300u, false}}) {
    Replay game;
    game.randStart = score;
    ASSERT_GE(enterScore("scores.dat", score, name, kept ? &game : nullptr), 0);
  }
  const std::vector<std::string> replays = entryReplays(readScores("scores.dat"));
  ASSERT_FALSE(replays[0].empty());
  ASSERT_TRUE(replays[1].empty());
  ASSERT_FALSE(replays[2].empty());
  ASSERT_TRUE(replays[3].empty());
  struct Case {
    std::vector<int> keys;
    int lit;
  } cases[] = {
      {{kKeyDown}, 0},
      {{kKeyDown, kKeyDown}, 2},
      {{kKeyDown, kKeyDown, kKeyDown}, 2},  // nothing below with a game
      {{kKeyUp}, 2},
      {{kKeyUp, kKeyUp}, 0},
      {{kKeyUp, kKeyUp, kKeyUp}, 0},
      {{kKeyDown, kKeyDown, kKeyUp}, 0},
  };
  for (const auto& c : cases) {
    cycle->watchFile.clear();
    cycle->marks.lit = -1;  // the last case's choice is not this one's start
    std::vector<int> seen;
    Recorder rec([&](const T::Frame& f, long i) {
      seen.push_back(litRow(f));
      if (i >= 1 && i <= static_cast<long>(c.keys.size())) T::tapKey(c.keys[i - 1]);
      if (i == static_cast<long>(c.keys.size()) + 2) T::tapKey(kKeySpace);
    });
    galaxy->disphighscores(master);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec.overran);
    for (int row : seen) EXPECT_TRUE(row < 0 || !replays[row].empty()) << "a row without a game was lit: " << row;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), c.lit) << c.keys.size() << " keys";
    EXPECT_EQ(cycle->watchFile, replays[c.lit]);
  }
  // No game behind any entry.
  spit("scores.dat", scoreFile({{"E", 800}}));
  ASSERT_EQ(entryReplays(readScores("scores.dat")), none);
  cycle->watchFile.clear();
  std::vector<int> seen;
  Recorder rec([&](const T::Frame& f, long i) {
    seen.push_back(litRow(f));
    if (i == 1) T::tapKey(kKeyDown);
    if (i == 2) T::tapKey(kKeyUp);
    if (i == 3) T::tapKey(kKeySpace);
    if (i == 6) T::tapKey(kKeyEnter);
  });
  galaxy->disphighscores(master);
  T::onFlip(nullptr);
  EXPECT_EQ(rec.frames.size(), 7u) << "Space left a table with nothing to watch";
  EXPECT_EQ(seen, std::vector<int>(7, -1));
  EXPECT_TRUE(cycle->watchFile.empty());
}

// The entry the game just made stands in a band of its own, wherever another game's entry made
// meanwhile has put it; a table shown from the title menu marks nothing.
TEST_F(HighScores, TheEntryJustMadeStandsOut) {
  spit("scores.dat", scoreFile({{"a", 900}, {"b", 300}}));
  auto frames = showTable();
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(bandedRows(frames.back()).empty());

  EXPECT_EQ(enter(500, "me"), 500);
  frames = showTable();
  ASSERT_FALSE(frames.empty());
  for (const auto& f : frames) EXPECT_EQ(bandedRows(f), std::vector<int>{1});
  EXPECT_EQ(rowsOf(frames.back())[1], (Row{"me", "500"}));

  otherGameEnters({"other", 700});
  frames = showTable();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(bandedRows(frames.back()), std::vector<int>{2});
  EXPECT_EQ(rowsOf(frames.back())[2], (Row{"me", "500"}));

  // The same table in a world whose game made no entry (the title menu's): nothing marked.
  nextWorld();
  frames = showTable();
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(bandedRows(frames.back()).empty());
}

// ---- the look -------------------------------------------------------------------------------------

// The name entry and the table stand on the menus' sky, in its panels and lettering, under the
// texts that keep their places: every frame of the entry after the cleared one, and of the table.
TEST_F(HighScores, TheEntryAndTheTableStandOnTheMenusSky) {
  auto at = [](const T::Frame& f, const std::string& file) {
    const T::DrawnImage* i = findImage(f, file);
    return i ? std::make_pair(i->x, i->y) : std::make_pair(-1, -1);
  };
  enter(1500, "Ace");
  ASSERT_GE(entryFrames.size(), 2u);
  for (std::size_t i = 1; i < entryFrames.size(); ++i) {
    const T::Frame& f = entryFrames[i];
    EXPECT_EQ(at(f, "images/backdrop.bmp"), std::make_pair(0, 0)) << "entry frame " << i;
    EXPECT_EQ(at(f, "images/entrybar.bmp"), std::make_pair(0, 0)) << "entry frame " << i;
    EXPECT_EQ(at(f, "images/newhighscore.bmp"), std::make_pair(400, 300)) << "entry frame " << i;
    EXPECT_NE(findText(f, "Your score: 1500"), nullptr) << "entry frame " << i;
  }
  const auto frames = showTable();
  ASSERT_FALSE(frames.empty());
  for (const auto& f : frames) {
    EXPECT_EQ(at(f, "images/backdrop.bmp"), std::make_pair(0, 0));
    EXPECT_EQ(at(f, "images/scorepanel.bmp"), std::make_pair(96, 44));
    EXPECT_EQ(f.images.size(), 2u);
  }
}
