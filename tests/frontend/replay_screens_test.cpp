// SPDX-License-Identifier: Zlib
// Replays in the main program, headless: every game kept as last.replay, the table's entries
// keeping theirs as they move, the loop's one step a tick, watching with --replay, from the score
// table, and the title menu's demo.
#include "common/matchers.h"
#include "store/score_file.h"
#include "frontend_fixture.h"
#include "world/replay.h"
#include "world/step_keys.h"
#include "store/replay_file.h"
#include "store/replay_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

using namespace fe;

namespace {

using S = Screen;

// The replay mark of a frame ("REPLAY  step N", the demo's line), or "" when there is none.
std::string replayMark(const T::Frame& f) {
  for (auto& t : f.texts)
    if (t.text.rfind("REPLAY  step ", 0) == 0 || t.text == "DEMO \xE2\x80\x94 press any key") return t.text;
  return "";
}

class Replays : public ProgramTest {
 protected:
  // Plays one game from the title menu: `play` scripts it (Esc ends it), the table is left with
  // Enter and the menu quit.
  void playOne(OneRound::Script play) {
    rec = std::make_unique<Recorder>(OneRound(std::move(play)), 20000);
    EXPECT_EQ(runGame(), 0);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec->overran) << "the script lost its way";
  }
  // The program as started from its art folder (the scratch folder) with these switches; its
  // settings and data in the scratch folder too.
  int runWith(std::vector<std::string> args, Recorder::Step step) {
    const std::string home = (dir.path() / "home").string();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) setenv(v, home.c_str(), 1);
    args.insert(args.begin(), "starcorridor");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    rec = std::make_unique<Recorder>(std::move(step), 20000);
    const int status = runGame(static_cast<int>(args.size()), argv.data());
    T::onFlip(nullptr);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(v);
    return status;
  }
  std::vector<long> playFrames() const {
    std::vector<long> at;
    for (long i = 0; i < static_cast<long>(rec->frames.size()); ++i)
      if (screenOf(rec->frames[i]) == S::Play) at.push_back(i);
    return at;
  }
  // A recorded game of about `frames` steps, steered at the enemies with the gun held, ended by
  // Esc, as last.replay keeps it.
  Replay recordGame(long frames) {
    bool firing = false;
    int hx = 0, hy = 0;
    playOne([&](const T::Frame& f, long) {
      if (screenOf(f) != S::Play) return;
      steerAtNearestEnemy(true, firing, hx, hy);
      if (static_cast<long>(playFrames().size()) == frames) {
        for (int k : {kKeySpace, hx, hy})
          if (k) T::releaseKey(k);
        T::tapKey(kKeyEsc);
      }
    });
    Replay r;
    std::string error;
    EXPECT_TRUE(readReplay("last.replay", r, error)) << error;
    return r;
  }

  std::unique_ptr<Recorder> rec;
};

}  // namespace

// ---- recording ---------------------------------------------------------------------------------

// One world step per tick of the 25 Hz timer, none while paused: on the headless backend each step
// draws one frame, so play's frames come 0.04 s apart, the first after the pause one tick after it
// ended, and the replay of the game (one step for each the loop recorded) plays out to the very
// score and random state the loop reached. Two steps in a tick, a step that does not wait for its
// tick after the pause, or one the recorder did not see, each break one of these.
TEST_F(Replays, EveryGameIsKeptAndTheLoopStepsOnceATickAndNeverPaused) {
  double resumeAt = -1;
  long pauseAt = -1;
  bool firing = false;
  int hx = 0, hy = 0;
  playOne([&](const T::Frame& f, long i) {
    if (screenOf(f) == S::Pause) {
      pauseAt = i;
      resumeAt = T::now() + 1.5;
      T::schedule(resumeAt, [] { T::tapKey(kKeyEnter); });
      return;
    }
    const long n = static_cast<long>(playFrames().size());
    steerAtNearestEnemy(true, firing, hx, hy);
    if (n == 60) T::tapKey(kKeyP);
    if (n == 150) {
      for (int k : {kKeySpace, hx, hy})
        if (k) T::releaseKey(k);
      T::tapKey(kKeyEsc);
    }
  });
  ASSERT_GE(pauseAt, 0) << "the game never paused";
  Replay r;
  std::string error;
  ASSERT_TRUE(readReplay("last.replay", r, error)) << error;
  const std::vector<long> play = playFrames();
  EXPECT_EQ(r.steps.size(), play.size());
  EXPECT_EQ(r.end, Replay::End::Esc);
  for (std::size_t k = 1; k < play.size(); ++k) {
    const double gap = rec->times[play[k]] - rec->times[play[k - 1]];
    if (play[k - 1] < pauseAt && play[k] > pauseAt) {
      EXPECT_THAT(rec->times[play[k]] - resumeAt, InRange(0.035, 0.045)) << "the first step after the pause";
    } else {
      EXPECT_THAT(gap, InRange(0.039, 0.041)) << "between play's frames " << k - 1 << " and " << k;
    }
  }
  // The game again from its replay, in a world of its own.
  Master* m = new Master(800, 600, 32, 1, true);
  Space* s = new Space(m);
  startReplay(r, s);
  ReplayKeys keys(r);
  useStepKeys(&keys);
  while (!keys.over() && !stepKeyHit(kKeyEsc) && !s->dead()) {
    s->update(m);
    m->update(1.0f);
    stepKeyHit(kKeyP);
    keys.stepDone();
  }
  useStepKeys(nullptr);
  std::string why;
  EXPECT_TRUE(replayCheck(r, s->player->score, rawRandState(), why)) << why;
  delete s;
  delete m;
}

// The replays behind the entries follow the table: a game entering above moves them down with
// their entries, the one pushed off the table is deleted, and scores.dat is what the table alone
// writes.
TEST_F(Replays, EntriesKeepTheirReplaysAsTheyMoveDownAndDropOff) {
  desktop::setScoreFilePath("scores.dat");
  auto game = [](std::uint32_t id) {
    Replay r;
    r.randStart = id;
    r.steps = {1, 2, 3};
    return r;
  };
  // Ten entries, 1000 down to 100, each with its replay (randStart names it).
  for (std::uint32_t k = 1; k <= 10; ++k) {
    const Replay r = game(k);
    ASSERT_GE(enterScore("scores.dat", 1100 - 100 * k, "P", &r), 0);
  }
  auto owners = [] {
    std::vector<std::uint32_t> got;
    for (const std::string& path : entryReplays(readScores("scores.dat"))) {
      Replay r;
      std::string error;
      got.push_back(path.empty() ? 0 : (readReplay(path, r, error) ? r.randStart : 999));
    }
    return got;
  };
  EXPECT_EQ(owners(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // 650 goes in at the fifth place (below 700), and 100's entry drops off; 1000 again goes below
  // the 1000 already there.
  for (auto [score, id] : {std::pair<std::uint32_t, std::uint32_t>{650, 11}, {1000, 12}}) {
    const Replay r = game(id);
    ASSERT_GE(enterScore("scores.dat", score, "Q", &r), 0);
  }
  EXPECT_EQ(owners(), (std::vector<std::uint32_t>{1, 12, 2, 3, 4, 11, 5, 6, 7, 8}));
  long files = 0;
  for (auto& e : fs::directory_iterator("replays")) files += e.path().extension() == ".replay";
  EXPECT_EQ(files, 10) << "the replays of the entries that dropped off are deleted";
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"P", 1000}, {"Q", 1000}, {"P", 900}, {"P", 800}, {"P", 700}, {"Q", 650},
                                             {"P", 600}, {"P", 500}, {"P", 400}, {"P", 300}}));
  // A table that another program changed behind the index: each entry shows its own game or
  // none, never another's (P's 1000 is third now, where the index has P's 900).
  spit("scores.dat", scoreFile({{"X", 5000}, {"Q", 1000}, {"P", 1000}}));
  EXPECT_EQ(owners(), (std::vector<std::uint32_t>{0, 12, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---- watching ----------------------------------------------------------------------------------

// --replay plays the game as it went: as many steps as were recorded, each with the mark and its
// number, no name entry, no score table written; Space held plays at twice the rate and P pauses.
TEST_F(Replays, ReplaySwitchPlaysTheGameStepByStepAndWritesNothing) {
  const Replay kept = recordGame(120);
  ASSERT_EQ(kept.steps.size(), 120u);
  fs::rename("last.replay", "watched.replay");
  fs::remove("scores.dat");
  long pauses = 0, heldFrom = -1, heldTo = -1;
  const int status = runWith({"--replay", "watched.replay"}, [&](const T::Frame& f, long i) {
    if (screenOf(f) == S::Pause) {
      ++pauses;
      T::schedule(T::now() + 0.5, [] { T::tapKey(kKeyEnter); });
      return;
    }
    const std::string mark = replayMark(f);
    if (mark == "REPLAY  step 20") T::tapKey(kKeyP);
    if (mark == "REPLAY  step 40") T::pressKey(kKeySpace), heldFrom = i;
    if (mark == "REPLAY  step 80") T::releaseKey(kKeySpace), heldTo = i;
  });
  EXPECT_EQ(status, 0);
  const std::vector<long> play = playFrames();
  ASSERT_EQ(play.size(), kept.steps.size());
  for (std::size_t k = 0; k < play.size(); ++k)
    EXPECT_EQ(replayMark(rec->frames[play[k]]), "REPLAY  step " + std::to_string(k + 1)) << k;
  EXPECT_EQ(pauses, 1);
  ASSERT_GT(heldTo, heldFrom + 10);
  // Held from step 40's frame: the steps after it come at 50 a second, every one of them drawn.
  for (long i = heldFrom + 2; i <= heldTo; ++i)
    EXPECT_THAT(rec->times[i] - rec->times[i - 1], InRange(0.019, 0.021)) << "frame " << i;
  EXPECT_EQ(rec->count(S::Entry), 0);
  EXPECT_EQ(rec->count(S::Table), 0);
  EXPECT_FALSE(fs::exists("scores.dat"));
  EXPECT_FALSE(fs::exists("last.replay"));
}

// A game that ended by the ship's loss ends on its GAME OVER picture when watched, without the
// "New high score!" a live game would have there, and the table as it was.
TEST_F(Replays, AWatchedLostGameEndsOnTheGameOverPictureAndEntersNothing) {
  bool firing = false;
  int hx = 0, hy = 0;
  long steps = 0;
  playOne([&](const T::Frame& f, long) {
    if (screenOf(f) != S::Play) return;
    ++steps;
    // Some kills first, for a score that would enter the table; then into them until the hull is gone.
    steerAtNearestEnemy(steps < 200, firing, hx, hy);
  });
  Replay r;
  std::string error;
  ASSERT_TRUE(readReplay("last.replay", r, error)) << error;
  ASSERT_EQ(r.end, Replay::End::Lost) << "the ship was meant to be lost, after " << steps << " steps";
  ASSERT_GT(r.endScore, 0u);
  fs::remove("scores.dat");  // any score would get in: watching must still enter none
  const int status = runWith({"--replay", "last.replay"}, [](const T::Frame&, long) {});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(playFrames().size(), r.steps.size());
  ASSERT_FALSE(rec->frames.empty());
  const T::Frame& last = rec->frames.back();
  EXPECT_TRUE(findText(last, "GAME OVER"));
  EXPECT_FALSE(findText(last, "New high score!"));
  EXPECT_EQ(rec->count(S::Entry), 0);
  EXPECT_FALSE(fs::exists("scores.dat"));
}

// --replay reads its file once, before the window opens: the game shown is the one that was read
// and checked then.
TEST_F(Replays, ReplaySwitchReadsItsFileOnce) {
  recordGame(30);
  const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(events, 0);
  // Closes too: inotify folds an event into the one before when nothing came between.
  ASSERT_GE(::inotify_add_watch(events, "last.replay", IN_OPEN | IN_CLOSE_NOWRITE), 0);
  EXPECT_EQ(runWith({"--replay", "last.replay"}, [](const T::Frame&, long) {}), 0);
  int opens = 0;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = ::read(events, buf, sizeof buf)) > 0;)
    for (const char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->mask & IN_OPEN) ++opens;
      p += sizeof(inotify_event) + e->len;
    }
  ::close(events);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(playFrames().size(), 30u);
}

TEST_F(Replays, EscLeavesAReplayAndTheProgramEnds) {
  recordGame(100);
  const int status = runWith({"--replay", "last.replay"}, [&](const T::Frame& f, long) {
    if (replayMark(f) == "REPLAY  step 10") T::tapKey(kKeyEsc);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(playFrames().size(), 10u);
  EXPECT_EQ(rec->count(S::Menu), 0);
}

// A replay that cannot be shown is refused with one line naming the file and why: one that cannot
// be read before a step of it is played; one whose steps do not come out as its file says (checked
// as it plays, so that a long one never holds up the window) at its end, without its GAME OVER.
TEST_F(Replays, ReplaysThatCannotBeShownAreRefusedWithOneLine) {
  const Replay kept = recordGame(60);
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* why;
    std::size_t played;  // steps shown before it is refused
  };
  const std::vector<Case> cases = {
      {"other rules", [&](const std::string& p) { Replay r = kept; r.rules = kRulesVersion + 1; spit(p, encodeReplay(r)); },
       "other rules of play", 0},
      {"a score the steps do not reach",
       [&](const std::string& p) { Replay r = kept; r.endScore += 10; spit(p, encodeReplay(r)); }, "do not play out",
       kept.steps.size()},
      {"steps that end elsewhere",
       [&](const std::string& p) { Replay r = kept; r.endRand ^= 1; spit(p, encodeReplay(r)); }, "do not play out",
       kept.steps.size()},
      {"cut short", [&](const std::string& p) { spit(p, encodeReplay(kept).substr(0, 30)); }, "", 0},
      {"a folder", [&](const std::string& p) { fs::create_directory(p); }, "folder", 0},
      {"missing", [](const std::string&) {}, "No such file", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (dir.path() / ("case" + std::to_string(n++) + ".replay")).string();
    c.make(path);
    ::testing::internal::CaptureStderr();
    const int status = runWith({"--replay", path}, [](const T::Frame&, long) {});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(playFrames().size(), c.played);
    for (const T::Frame& f : rec->frames) EXPECT_FALSE(findText(f, "GAME OVER"));
  }
}

// On the table the arrows light an entry and Space watches its game; afterwards the table again,
// with that entry lit, and from there the menu as ever.
TEST_F(Replays, TheTableWatchesTheGameBehindAnEntry) {
  Replay kept = recordGame(80);
  desktop::setScoreFilePath("scores.dat");
  spit("scores.dat", scoreFile({{"Ann", 900}}));
  ASSERT_EQ(enterScore("scores.dat", 500, "Bob", &kept), 1);
  const std::string before = slurp("scores.dat");
  long tables = 0, menus = 0, tablesAfter = 0;
  bool watched = false, litAfter = false;
  rec = std::make_unique<Recorder>(
      [&](const T::Frame& f, long) {
        switch (screenOf(f)) {
          case S::Menu:
            ++menus;
            if (menus == 2) T::moveMouse(600, 400);  // High scores
            if (menus == 3 && !watched) T::clickMouse(1);
            if (watched && menus > 3) T::tapKey(kKeyEsc);
            return;
          case S::Table:
            if (watched) {
              if (++tablesAfter == 1) litAfter = findText(f, ">") && findText(f, ">")->y == 125;
              if (tablesAfter == 2) T::tapKey(kKeyEnter);
              return;
            }
            if (++tables == 2) T::tapKey(kKeyDown), T::tapKey(kKeyDown);  // Bob's entry, the one with a game
            if (tables == 3) T::tapKey(kKeySpace);
            return;
          case S::Play:
            watched = true;
            menus = 3;
            return;
          default: return;
        }
      },
      20000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(rec->overran);
  EXPECT_EQ(playFrames().size(), kept.steps.size());
  EXPECT_EQ(replayMark(rec->frames[playFrames().back()]), "REPLAY  step " + std::to_string(kept.steps.size()));
  EXPECT_EQ(slurp("scores.dat"), before);
  std::vector<S> path = rec->screens();
  path.erase(std::unique(path.begin(), path.end()), path.end());
  path.erase(std::remove(path.begin(), path.end(), S::Other), path.end());
  EXPECT_EQ(path, (std::vector<S>{S::Menu, S::Table, S::Play, S::Table, S::Menu}));
  EXPECT_TRUE(litAfter) << "Bob's entry is lit again";
}

// After a game the table marks the entry it made; its game watched from there and left with Esc
// brings the table back, the entry still marked and lit, and the table is left for the menu as ever.
TEST_F(Replays, TheEntryJustMadeIsWatchedFromTheTableAndTheTableComesBack) {
  spit("scores.dat", scoreFile({{"Ann", 1000000}}));  // no game behind it: the arrows pass it by
  auto score = [](const T::Frame& f) {
    for (auto& t : f.texts)
      if (t.y == 30 && centredOn(t, 700)) return std::strtol(t.text.c_str(), nullptr, 10);
    return 0L;
  };
  auto banded = [](const T::Frame& f, int row) {
    for (auto& r : f.rects)
      if (r.solid && r.x <= 140 && r.x + r.w >= 500 && r.y <= 110 + 25 * row && r.y + r.h > 110 + 25 * row) return true;
    return false;
  };
  auto lit = [](const T::Frame& f, int row) {
    const T::DrawnText* t = findText(f, ">");
    return t && t->y == 100 + 25 * row;
  };
  bool firing = false, played = false, watching = false;
  int hx = 0, hy = 0;
  long tables = 0, tablesAfter = 0, watched = 0, menus = 0;
  std::vector<bool> before, after;  // banded, then lit, on the table's first frame each time
  rec = std::make_unique<Recorder>(
      [&](const T::Frame& f, long) {
        switch (screenOf(f)) {
          case S::Menu:
            if (++menus == 1) T::tapKey(kKeyEnter);  // Play is lit
            if (played && watched > 0) T::tapKey(kKeyEsc);
            return;
          case S::Play:
            if (watching) {
              if (++watched == 20) T::tapKey(kKeyEsc);
              return;
            }
            if (score(f) > 0) {
              for (int k : {firing ? kKeySpace : 0, hx, hy})
                if (k) T::releaseKey(k);
              firing = false, hx = hy = 0;
              T::tapKey(kKeyEsc);
              played = true;
              return;
            }
            steerAtNearestEnemy(true, firing, hx, hy);
            return;
          case S::Entry: T::typeText("Me\n"); return;
          case S::Table:
            if (watching) {
              if (++tablesAfter == 1) after = {banded(f, 1), lit(f, 1)};
              if (tablesAfter == 2) T::tapKey(kKeyEnter);
              return;
            }
            if (++tables == 1) before = {banded(f, 1), lit(f, 1)};
            if (tables == 2) T::tapKey(kKeyDown);
            if (tables == 4) {
              T::tapKey(kKeySpace);
              watching = true;
            }
            return;
          default: return;
        }
      },
      40000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(rec->overran);
  EXPECT_EQ(before, (std::vector<bool>{true, false}));
  EXPECT_EQ(watched, 20) << "the entry's game was not shown";
  EXPECT_EQ(after, (std::vector<bool>{true, true}));
  std::vector<S> path = rec->screens();
  path.erase(std::unique(path.begin(), path.end()), path.end());
  path.erase(std::remove(path.begin(), path.end(), S::Other), path.end());
  EXPECT_EQ(path, (std::vector<S>{S::Menu, S::Play, S::Entry, S::Table, S::Play, S::Table, S::Menu}));
}

// ---- the title menu's demo ---------------------------------------------------------------------

// Left alone 20 s, the title menu shows the demo behind its line; a key ends it at once and does
// nothing on the menu (Space would press the lit Play).
TEST_F(Replays, TheIdleTitleMenuShowsTheDemoAndAKeyEndsItWithoutActing) {
  Replay kept = recordGame(300);
  fs::rename("last.replay", "demo.replay");
  fs::remove("scores.dat");
  double firstMenu = -1, demoAt = -1;
  long demoFrames = 0, after = 0;
  T::useVirtualDisplay(1.0 / 60);  // the menu's time goes by with its frames, as on a display
  rec = std::make_unique<Recorder>(
      [&](const T::Frame& f, long) {
        const S s = screenOf(f);
        if (s == S::Menu && firstMenu < 0) firstMenu = T::now();
        if (s == S::Play) {
          EXPECT_EQ(replayMark(f), "DEMO \xE2\x80\x94 press any key");
          if (demoAt < 0) demoAt = T::now();
          if (++demoFrames == 50) T::tapKey(kKeySpace);
        }
        if (s == S::Menu && demoFrames > 0 && ++after == 30) T::tapKey(kKeyEsc);
      },
      20000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(rec->overran);
  EXPECT_EQ(demoFrames, 50) << "the demo did not end at the key";
  EXPECT_THAT(demoAt - firstMenu, InRange(20.0, 20.2));
  std::vector<S> path = rec->screens();
  path.erase(std::unique(path.begin(), path.end()), path.end());
  path.erase(std::remove(path.begin(), path.end(), S::Other), path.end());
  EXPECT_EQ(path, (std::vector<S>{S::Menu, S::Play, S::Menu}));
  EXPECT_FALSE(fs::exists("scores.dat"));
}
