// SPDX-License-Identifier: Zlib
// The main program end to end, headless and seeded: menu, play, pause, score entry and table.
#include "frontend_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>

using namespace fe;

namespace {

// The heads-up display's figures, as the player reads them.
std::optional<long> hudScore(const T::Frame& f) {
  for (auto& t : f.texts)
    if (t.y == 30 && centredOn(t, 700)) return std::strtol(t.text.c_str(), nullptr, 10);
  return std::nullopt;
}
std::optional<long> hudHull(const T::Frame& f) {
  for (auto& t : f.texts)
    if (t.x == 0 && t.y == 0 && t.text.rfind("Hull: ", 0) == 0) return std::strtol(t.text.c_str() + 6, nullptr, 10);
  return std::nullopt;
}

// Plays the program as a person would: what to do on each kind of screen is a hook; the defaults
// start one game from the menu, type `name` when asked, leave the table with Enter and quit from
// the menu once `games` games have been played.
class Player {
 public:
  explicit Player(int games = 1) : games_(games) {}

  std::function<void(const T::Frame&, long playFrame)> onPlay = [](const T::Frame&, long) {};
  std::function<void(const T::Frame&)> onPause = [](const T::Frame&) {};
  std::function<bool(const T::Frame&, long menuFrame)> onMenu;  // true: handled
  std::function<void(const T::Frame&)> onInstructions = [](const T::Frame&) { T::tapKey(kKeyEnter); };
  std::string name = "Tester";
  std::function<void()> onEntry = [this] { T::typeText(name + "\n"); };

  long played = 0;  // game frames seen
  int started = 0;
  int entries = 0;  // name entries answered

  void frame(const T::Frame& f, long) {
    Screen s = screenOf(f);
    if (s != Screen::Menu) menuFrame_ = 0;
    if (s != Screen::Table) tableFrame_ = 0;
    if (s != Screen::Entry) asked_ = false;
    switch (s) {
      case Screen::Menu: {
        long i = menuFrame_++;
        if (onMenu && onMenu(f, i)) return;
        if (i == 0) T::moveMouse(started < games_ ? 400 : 200, started < games_ ? 260 : 400);  // Play or Quit
        if (i == 1) {
          if (started < games_) ++started, played = 0;
          T::clickMouse(1);
        }
        return;
      }
      case Screen::Play: onPlay(f, played++); return;
      case Screen::Pause: onPause(f); return;
      case Screen::Table:
        if (++tableFrame_ == 2) T::tapKey(kKeyEnter);
        return;
      case Screen::Instructions: onInstructions(f); return;
      case Screen::Other: return;
      case Screen::Entry:
        if (!asked_) {
          onEntry();
          ++entries;
        }
        asked_ = true;
        return;
    }
  }

 private:
  int games_;
  long menuFrame_ = 0, tableFrame_ = 0;
  bool asked_ = false;
};

class Game : public ProgramTest {
 protected:
  int run(Player& p, long limit = 20000) {
    rec = std::make_unique<Recorder>([&p](const T::Frame& f, long i) { p.frame(f, i); }, limit);
    int status = runGame();
    T::onFlip(nullptr);
    EXPECT_FALSE(rec->overran) << "the script lost its way";
    return status;
  }
  // The screens in order, with runs of the same screen folded into one.
  std::vector<Screen> path() const {
    std::vector<Screen> s = rec->screens();
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
  }
  long firstIndex(Screen s, long from = 0) const {
    auto sc = rec->screens();
    for (long i = from; i < static_cast<long>(sc.size()); ++i)
      if (sc[i] == s) return i;
    return -1;
  }

  // A pause that ignores the key meant to end it would poll for ever: after `secs` of virtual
  // time without a new frame this ends it with Enter and notes that it had to.
  void rescueAfter(double secs) {
    std::size_t seen = rec->frames.size();
    T::schedule(T::now() + secs, [this, seen] {
      if (rec->frames.size() != seen) return;
      rescued = true;
      T::tapKey(kKeyEnter);
    });
  }

  std::unique_ptr<Recorder> rec;
  bool rescued = false;
};

using S = Screen;

}  // namespace

TEST_F(Game, QuittingFromTheFirstMenuShowsNothingElse) {
  Player p(0);
  EXPECT_EQ(run(p), 0);
  EXPECT_EQ(path(), std::vector<S>{S::Menu});
  EXPECT_FALSE(fs::exists("scores.dat"));
  EXPECT_TRUE(T::entities().empty());  // the world and the engine's scene are gone
}

TEST_F(Game, EscFromTheFirstMenuQuitsToo) {
  Player p(0);
  p.onMenu = [](const T::Frame&, long i) {
    if (i == 3) T::tapKey(kKeyEsc);
    return true;
  };
  EXPECT_EQ(run(p), 0);
  EXPECT_EQ(path(), std::vector<S>{S::Menu});
}

TEST_F(Game, InstructionsQuitEndsTheProgram) {
  Player p(0);
  p.onMenu = [&](const T::Frame&, long i) {
    if (i == 0) T::moveMouse(400, 440);
    if (i == 1) T::clickMouse(1);
    return true;
  };
  int shown = 0;
  p.onInstructions = [&](const T::Frame&) {
    ++shown;
    if (shown == 3) T::moveMouse(300, 565);
    if (shown == 5) T::clickMouse(1);
  };
  EXPECT_EQ(run(p), 0);
  // The menu flips once more on its way out; the screen it came from left nothing to draw.
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Instructions, S::Other}));
  EXPECT_EQ(shown, 5);  // the click is acted on right after the frame it was made in
}

TEST_F(Game, InstructionsBackAndTheTableFromTheMenu) {
  spit("scores.dat", scoreFile({{"champ", 99999}}));
  Player p(0);
  int visit = 0;
  p.onMenu = [&](const T::Frame&, long i) {
    // First the instructions, then the table, then Quit (the default).
    if (visit >= 2) return false;
    if (i == 0) T::moveMouse(visit == 0 ? 400 : 600, visit == 0 ? 440 : 400);
    if (i == 1) {
      T::clickMouse(1);
      ++visit;
    }
    return true;
  };
  EXPECT_EQ(run(p), 0);
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Instructions, S::Other, S::Menu, S::Table, S::Other, S::Menu}));
  long t = firstIndex(S::Table);
  ASSERT_GE(t, 0);
  EXPECT_NE(findText(rec->frames[t], "champ"), nullptr);
  EXPECT_NE(findText(rec->frames[t], "99999"), nullptr);
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"champ", 99999}}));
}

// Plays until the display shows points, then Esc: the score is entered and the table shown, and
// the next cycle starts with a new world and menu.
TEST_F(Game, EscDuringPlayGoesToTheScoreEntryAndTheTable) {
  Player p(1);
  p.name = "Pilot";
  bool firing = false;
  int hx = 0, hy = 0;
  long lastScore = -1, escAt = -1;
  p.onPlay = [&](const T::Frame& f, long i) {
    lastScore = hudScore(f).value_or(-1);
    if (escAt >= 0) return;
    if (lastScore > 0) {
      if (firing) T::releaseKey(kKeySpace);
      if (hx) T::releaseKey(hx);
      if (hy) T::releaseKey(hy);
      T::tapKey(kKeyEsc);
      escAt = i;
      return;
    }
    steerAtNearestEnemy(true, firing, hx, hy);
  };
  EXPECT_EQ(run(p), 0);
  ASSERT_GT(lastScore, 0) << "no points scored in " << p.played << " frames";
  EXPECT_EQ(p.played, escAt + 1);  // Esc is seen before the next step
  EXPECT_EQ(p.entries, 1);
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Other, S::Entry, S::Table, S::Menu}));
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"Pilot", static_cast<std::uint32_t>(lastScore)}}));
  long t = firstIndex(S::Table);
  ASSERT_GE(t, 0);
  EXPECT_NE(findText(rec->frames[t], "Pilot"), nullptr);
  EXPECT_NE(findText(rec->frames[t], std::to_string(lastScore)), nullptr);
}

TEST_F(Game, EscWithNoPointsSkipsTheEntry) {
  Player p(2);
  p.onPlay = [](const T::Frame&, long i) {
    if (i == 5) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(run(p), 0);
  EXPECT_EQ(p.entries, 0);
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Table, S::Menu, S::Play, S::Table, S::Menu}));
  EXPECT_FALSE(fs::exists("scores.dat"));
}

// Chases points with the gun while the shield lasts, then flies into enemies until the hull is gone.
TEST_F(Game, PlayedToTheDeath) {
  Player p(1);
  p.name = "Brave";
  bool firing = false;
  int hx = 0, hy = 0;
  std::vector<long> hulls, scores;
  p.onPlay = [&](const T::Frame& f, long i) {
    hulls.push_back(hudHull(f).value_or(1000));
    scores.push_back(hudScore(f).value_or(-1));
    bool fire = i < 150 || scores.back() == 0;
    steerAtNearestEnemy(fire, firing, hx, hy);
  };
  p.onMenu = [&](const T::Frame&, long i) {
    // After the game, let go of every key before quitting.
    if (p.started == 1 && i == 0) {
      if (firing) T::releaseKey(kKeySpace), firing = false;
      if (hx) T::releaseKey(hx), hx = 0;
      if (hy) T::releaseKey(hy), hy = 0;
    }
    return false;
  };
  EXPECT_EQ(run(p, 60000), 0);
  ASSERT_FALSE(hulls.empty());
  ASSERT_LE(hulls.back(), 0) << "still alive after " << hulls.size() << " frames";
  // The last frame shown is the one in which the hull ran out; every one before had hull left.
  for (std::size_t k = 0; k + 1 < hulls.size(); ++k) ASSERT_GT(hulls[k], 0) << "frame " << k;
  long score = scores.back();
  if (score > 0) {
    EXPECT_EQ(p.entries, 1);
    EXPECT_EQ(slurp("scores.dat"), scoreFile({{"Brave", static_cast<std::uint32_t>(score)}}));
    EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Other, S::Entry, S::Table, S::Menu}));
  } else {
    EXPECT_EQ(p.entries, 0);
    EXPECT_FALSE(fs::exists("scores.dat"));
    EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Other, S::Table, S::Menu}));  // Other: game over
  }
}

// Esc hit in the very tick in which the hull is gone ends the game once, as the loss of the ship
// does: the game-over picture, then the table, which the Esc does not close the moment it comes up.
// (A score of 0 asks for no name, so no name entry takes the hit away.)
TEST_F(Game, EscAndDeathInOneTickEndTheGameOnce) {
  Player p(1);
  bool firing = false, escHit = false;
  int hx = 0, hy = 0;
  long lastScore = -1;
  p.onPlay = [&](const T::Frame& f, long) {
    lastScore = hudScore(f).value_or(-1);
    if (escHit) return;
    if (hudHull(f).value_or(1) <= 0) {
      if (hx) T::releaseKey(hx), hx = 0;
      if (hy) T::releaseKey(hy), hy = 0;
      T::tapKey(kKeyEsc);
      escHit = true;
      return;
    }
    steerAtNearestEnemy(false, firing, hx, hy);  // rams only: no points
  };
  EXPECT_EQ(run(p, 60000), 0);
  ASSERT_TRUE(escHit) << "the ship never died";
  ASSERT_EQ(lastScore, 0) << "choose another seed: points were scored";
  // The game ended by Esc, which is taken first: no game-over picture, straight to the table.
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Table, S::Menu}));
}

// The scene's ambient light is 128 in every channel from the first menu on, through play.
TEST_F(Game, AmbientLightIsOneTwentyEight) {
  Player p(1);
  int checked = 0;
  auto check = [&] {
    const auto sc = T::ambientLight();
    EXPECT_EQ(std::make_tuple(sc.r, sc.g, sc.b), std::make_tuple(128.0f, 128.0f, 128.0f));
    ++checked;
  };
  p.onMenu = [&](const T::Frame&, long i) {
    if (i == 0) check();
    return false;
  };
  p.onPlay = [&](const T::Frame&, long i) {
    check();
    if (i == 3) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(run(p), 0);
  EXPECT_GE(checked, 5);
}

// ---- pause -------------------------------------------------------------------------------------

TEST_F(Game, PauseHoldsUntilEnterWithoutDrawingOrStepping) {
  Player p(1);
  long pauseAt = -1;
  double pauseTime = 0;
  p.onPlay = [&](const T::Frame&, long i) {
    if (i == 20) T::tapKey(kKeyP);
    if (i == 40) T::tapKey(kKeyEsc);
  };
  p.onPause = [&](const T::Frame&) {
    pauseAt = static_cast<long>(rec->frames.size()) - 1;
    pauseTime = T::now();
    T::schedule(pauseTime + 2.0, [] { T::tapKey(kKeyEnter); });
    rescueAfter(10.0);
  };
  EXPECT_EQ(run(p), 0);
  EXPECT_FALSE(rescued) << "the pause did not end";
  ASSERT_GE(pauseAt, 0);
  const T::Frame& pf = rec->frames[pauseAt];
  ASSERT_EQ(pf.images.size(), 1u);
  EXPECT_EQ(std::make_tuple(pf.images[0].file, pf.images[0].x, pf.images[0].y),
            std::make_tuple(std::string("images/pause.bmp"), 400, 300));
  EXPECT_FALSE(pf.rendered3d);  // drawn over the frozen picture, not a new render
  EXPECT_EQ(screenOf(rec->frames[pauseAt - 1]), S::Play);
  EXPECT_EQ(screenOf(rec->frames[pauseAt + 1]), S::Play);
  // Nothing was flipped while waiting, and play went on only once Enter came.
  EXPECT_GE(rec->times[pauseAt + 1] - rec->times[pauseAt], 2.0);
  EXPECT_LT(rec->times[pauseAt + 1] - rec->times[pauseAt], 2.5);
  EXPECT_EQ(rec->count(S::Pause), 1);
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Pause, S::Play, S::Table, S::Menu}));
  EXPECT_EQ(p.played, 41);
}

TEST_F(Game, EscWhilePausedResumesPlay) {
  Player p(1);
  long pauseAt = -1;
  p.onPlay = [&](const T::Frame&, long i) {
    if (i == 10) T::tapKey(kKeyP);
    if (i == 30) T::tapKey(kKeyEsc);
  };
  p.onPause = [&](const T::Frame&) {
    pauseAt = static_cast<long>(rec->frames.size()) - 1;
    T::schedule(T::now() + 0.5, [] { T::tapKey(kKeyEsc); });
    rescueAfter(10.0);
  };
  EXPECT_EQ(run(p), 0);
  EXPECT_FALSE(rescued) << "the pause did not end";
  ASSERT_GE(pauseAt, 0);
  EXPECT_GE(rec->times[pauseAt + 1] - rec->times[pauseAt], 0.5);
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Pause, S::Play, S::Table, S::Menu}));
  EXPECT_EQ(p.played, 31);
}

TEST_F(Game, PHitWhilePausedPausesAgainAfterOneFrame) {
  Player p(1);
  int pauses = 0;
  p.onPlay = [&](const T::Frame&, long i) {
    if (i == 10) T::tapKey(kKeyP);
    if (i == 30) T::tapKey(kKeyEsc);
  };
  p.onPause = [&](const T::Frame&) {
    double t = T::now();
    if (++pauses == 1) T::schedule(t + 0.3, [] { T::tapKey(kKeyP); });
    T::schedule(t + 0.6, [] { T::tapKey(kKeyEnter); });
    rescueAfter(10.0);
  };
  EXPECT_EQ(run(p), 0);
  EXPECT_FALSE(rescued) << "the pause did not end";
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Pause, S::Play, S::Pause, S::Play, S::Table, S::Menu}));
  long first = firstIndex(S::Pause);
  ASSERT_GE(first, 0);
  EXPECT_EQ(screenOf(rec->frames[first + 1]), S::Play);
  EXPECT_EQ(screenOf(rec->frames[first + 2]), S::Pause);
}

// A view switch hit while the pause shows stays with it: the view does not turn as play goes on,
// however the pause ends. Only Enter and Esc end it.
TEST_F(Game, AViewSwitchHitWhilePausedStaysWithThePause) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, int>> keys;  // seconds into the pause, key
  } cases[] = {
      {"V, then Enter", {{0.3, kKeyV}, {0.6, kKeyEnter}}},
      {"V twice, then Esc", {{0.2, kKeyV}, {0.4, kKeyV}, {0.6, kKeyEsc}}},
      {"Enter and V together", {{0.3, kKeyEnter}, {0.3, kKeyV}}},
  };
  for (const auto& c : cases) {
    T::reset();
    startEngine();
    rescued = false;
    Player p(1);
    int pauses = 0;
    long resumedAt = -1;
    bool cockpit = false;
    p.onPlay = [&](const T::Frame& f, long i) {
      if (i == 10) T::tapKey(kKeyP);
      if (pauses > 0 && resumedAt < 0) resumedAt = i;
      cockpit = cockpit || hasImage(f, "images/aim.bmp");
      if (i == 30) T::tapKey(kKeyEsc);
    };
    p.onPause = [&](const T::Frame&) {
      const double t = T::now();
      if (++pauses == 1)
        for (auto [after, key] : c.keys) T::schedule(t + after, [key] { T::tapKey(key); });
      rescueAfter(10.0);
    };
    EXPECT_EQ(run(p), 0) << c.what;
    EXPECT_FALSE(rescued) << c.what << ": the pause did not end";
    EXPECT_EQ(pauses, 1) << c.what;
    EXPECT_EQ(resumedAt, 11) << c.what;
    EXPECT_FALSE(cockpit) << c.what << ": the view was switched";
    EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Pause, S::Play, S::Table, S::Menu})) << c.what;
  }
}

TEST_F(Game, EnterHitBeforeThePauseDoesNotEndIt) {
  Player p(1);
  long pauseAt = -1;
  p.onPlay = [&](const T::Frame&, long i) {
    if (i == 10) {
      T::tapKey(kKeyEnter);  // Enter, then P, both before the frame's end
      T::tapKey(kKeyP);
    }
    if (i == 30) T::tapKey(kKeyEsc);
  };
  p.onPause = [&](const T::Frame&) {
    pauseAt = static_cast<long>(rec->frames.size()) - 1;
    T::schedule(T::now() + 1.0, [] { T::tapKey(kKeyEsc); });
    rescueAfter(10.0);
  };
  EXPECT_EQ(run(p), 0);
  EXPECT_FALSE(rescued) << "the pause did not end";
  ASSERT_GE(pauseAt, 0);
  EXPECT_EQ(pauseAt, firstIndex(S::Play) + 11);  // paused at the end of that very frame
  EXPECT_GE(rec->times[pauseAt + 1] - rec->times[pauseAt], 1.0);
  EXPECT_EQ(path(), (std::vector<S>{S::Menu, S::Play, S::Pause, S::Play, S::Table, S::Menu}));
}

TEST_F(Game, PlayIsPacedByTheFrameTimer) {
  Player p(1);
  p.onPlay = [](const T::Frame&, long i) {
    if (i == 100) T::tapKey(kKeyEsc);
  };
  EXPECT_EQ(run(p), 0);
  long first = firstIndex(S::Play);
  ASSERT_GE(first, 0);
  // 100 steps at 25 a second.
  EXPECT_NEAR(rec->times[first + 100] - rec->times[first], 4.0, 0.05);
}

// ---- the name entry and the next game ------------------------------------------------------------

// A name typed with P and V in it, as a keyboard types it (each letter a key press as well as text),
// neither pauses the next game nor starts it in the cockpit view.
TEST_F(Game, LettersOfTheNameDoNotReachTheNextGame) {
  Player p(2);
  bool firing = false;
  int hx = 0, hy = 0;
  long escAt = -1;
  int pauses = 0;
  p.onEntry = [] {
    const std::pair<int, const char*> keys[] = {{kKeyP, "p"}, {kKeyV, "v"}, {kKeyEnter, "\n"}};
    for (auto [code, text] : keys) {
      T::pressKey(code);
      T::typeText(text);
      T::releaseKey(code);
    }
  };
  p.onPlay = [&](const T::Frame& f, long i) {
    if (p.started == 2) {
      if (i == 5) T::tapKey(kKeyEsc);
      return;
    }
    if (escAt >= 0) return;
    if (hudScore(f).value_or(0) > 0) {
      if (firing) T::releaseKey(kKeySpace), firing = false;
      if (hx) T::releaseKey(hx), hx = 0;
      if (hy) T::releaseKey(hy), hy = 0;
      T::tapKey(kKeyEsc);
      escAt = i;
      return;
    }
    steerAtNearestEnemy(true, firing, hx, hy);
  };
  p.onPause = [&](const T::Frame&) {
    ++pauses;
    T::schedule(T::now() + 0.5, [] { T::tapKey(kKeyEnter); });
  };
  EXPECT_EQ(run(p), 0);
  ASSERT_GE(escAt, 0) << "no points in the first game";
  EXPECT_EQ(p.entries, 1);
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(path(),
            (std::vector<S>{S::Menu, S::Play, S::Other, S::Entry, S::Table, S::Menu, S::Play, S::Table, S::Menu}));
  // The cross-hair is drawn only in the cockpit view.
  long second = firstIndex(S::Play, firstIndex(S::Table));
  ASSERT_GE(second, 0);
  for (long k = second; k < static_cast<long>(rec->frames.size()) && screenOf(rec->frames[k]) == S::Play; ++k)
    EXPECT_FALSE(hasImage(rec->frames[k], "images/aim.bmp")) << "frame " << k - second << " of the second game";
}
