// SPDX-License-Identifier: Zlib
// The moment after the ship is lost: "GAME OVER" and the score over the frozen last frame, then
// the name entry with the score above its line.
#include "frontend_fixture.h"
#include "program/cycle.h"
#include "store/replay_file.h"
#include "store/replay_store.h"
#include "world/replay.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace fe;

namespace {

bool isGameOver(const T::Frame& f) { return findText(f, "GAME OVER") != nullptr; }

// A text centred on x, in the bold face it is drawn in.
bool boldCentredOn(const T::DrawnText& t, int cx) {
  Font font(t.font.c_str(), t.height, 1, 0, 0);
  engSetFont(font.font());
  return t.centreX && t.x == cx - engStringWidth(t.text.c_str()) / 2;
}

class GameOver : public WorldTest {
 protected:
  // Shows the overlay for a ship with `score`; `step` may queue keys at each flip. Returns the
  // virtual time it took from its frame to its end.
  double show(std::uint32_t score, Recorder::Step step = nullptr) {
    galaxy->player->score = score;
    Recorder rec(std::move(step), 50);
    Cycle(galaxy).gameover(master);
    const double end = T::now();
    T::onFlip(nullptr);
    frames = rec.frames;
    return frames.empty() ? -1 : end - rec.times.front();
  }
  std::vector<T::Frame> frames;
};

}  // namespace

TEST_F(GameOver, ShowsTheScoreAndWhetherItEntersTheTable) {
  struct Case {
    std::uint32_t score;
    bool best;
  } cases[] = {{1500, true}, {0, false}, {300, false}, {301, true}, {4000000000u, true}};
  for (const auto& c : cases) {
    spit("scores.dat", scoreFile({{"a", 900}, {"b", 800}, {"c", 700}, {"d", 600}, {"e", 500},
                                  {"f", 400}, {"g", 300}, {"h", 300}, {"i", 300}, {"j", 300}}));
    show(c.score);
    const std::string at = "score " + std::to_string(c.score);
    ASSERT_EQ(frames.size(), 1u) << at;  // one picture, then it waits without redrawing
    const T::Frame& f = frames[0];
    EXPECT_FALSE(f.rendered3d) << "drawn over the last frame, not a new one; " << at;
    EXPECT_TRUE(f.images.empty());
    EXPECT_TRUE(f.rects.empty()) << "nothing hides the frozen frame";
    const T::DrawnText* title = findText(f, "GAME OVER");
    const T::DrawnText* line = findText(f, "Your score: " + std::to_string(c.score));
    const T::DrawnText* best = findText(f, "New high score!");
    ASSERT_NE(title, nullptr) << at;
    ASSERT_NE(line, nullptr) << at;
    EXPECT_EQ(best != nullptr, c.best) << at;
    EXPECT_EQ(f.texts.size(), c.best ? 3u : 2u) << at;
    for (const auto& t : f.texts) {
      EXPECT_TRUE(t.shadow) << t.text;
      EXPECT_TRUE(t.centreX && t.centreY) << t.text;
      EXPECT_EQ(t.font, "Arial") << t.text;
    }
    EXPECT_EQ(title->height, 72);
    EXPECT_TRUE(boldCentredOn(*title, 400)) << title->x;
    EXPECT_TRUE(boldCentredOn(*line, 400)) << line->x;
    EXPECT_LT(title->y, line->y);
    if (best) {
      EXPECT_LT(line->y, best->y);
      EXPECT_EQ(std::make_tuple(best->r, best->g, best->b), std::make_tuple(255, 220, 60));
    }
  }
}

TEST_F(GameOver, WithoutAFileAnyPointsAreANewHighScore) {
  show(10);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(findText(frames[0], "New high score!"), nullptr);
  EXPECT_FALSE(fs::exists("scores.dat")) << "showing it writes nothing";
}

// Two seconds, or until Enter or Esc; keys hit before it do not cut it short.
TEST_F(GameOver, LastsTwoSecondsUnlessSkipped) {
  EXPECT_NEAR(show(100), 2.0, 0.05);
  for (int key : {kKeyEnter, kKeyEsc}) {
    const double took = show(100, [key](const T::Frame&, long) {
      T::schedule(T::now() + 0.5, [key] { T::tapKey(key); });
    });
    EXPECT_NEAR(took, 0.5, 0.05) << key;
    EXPECT_EQ(frames.size(), 1u);
  }
  T::pressKey(kKeyEnter);
  T::pressKey(kKeyEsc);
  T::releaseKey(kKeyEnter);
  T::releaseKey(kKeyEsc);
  EXPECT_NEAR(show(100), 2.0, 0.05);
}

// The overlay's verdict and the name entry agree on every kind of place, ties included.
TEST_F(GameOver, NewHighScoreExactlyWhenTheNameIsAskedFor) {
  const Entries base = {{"a", 5000}, {"b", 4000}, {"c", 3000}, {"d", 2000}, {"e", 1000},
                        {"f", 900},  {"g", 800},  {"h", 700},  {"i", 600},  {"j", 500}};
  for (std::uint32_t score : {5001u, 5000u, 3000u, 2999u, 501u, 500u, 1u, 0u}) {
    spit("scores.dat", scoreFile(base));
    show(score);
    ASSERT_EQ(frames.size(), 1u);
    const bool best = findText(frames[0], "New high score!") != nullptr;
    galaxy->player->score = score;
    bool asked = false;
    {
      Recorder rec([&](const T::Frame& f, long) {
        if (screenOf(f) == Screen::Entry && !asked) {
          asked = true;
          T::typeText("z\n");
        }
      });
      galaxy->sendhighscore(master);
      T::onFlip(nullptr);
    }
    EXPECT_EQ(best, asked) << score;
  }
}

// The name entry shows the score it is for on the line above its own.
TEST_F(GameOver, NameEntryShowsTheScoreAboveTheLine) {
  galaxy->player->score = 1234;
  std::vector<T::Frame> entry;
  Recorder rec([&](const T::Frame& f, long i) {
    entry.push_back(f);
    if (i == 2) T::typeText("Max\n");
  });
  EXPECT_EQ(galaxy->sendhighscore(master), 1234);
  T::onFlip(nullptr);
  ASSERT_GE(entry.size(), 3u);
  EXPECT_TRUE(entry[0].texts.empty()) << "the cleared screen comes first, as before";
  const T::DrawnText* score = findText(entry[1], "Your score: 1234");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(std::make_tuple(score->x, score->y, score->font, score->height), std::make_tuple(0, 0, std::string("Arial"), 18));
  EXPECT_EQ(std::make_tuple(score->r, score->g, score->b), std::make_tuple(255, 255, 255));
  const T::DrawnText* prompt = nullptr;
  for (const auto& t : entry[1].texts)
    if (t.text.rfind("You have a high score!  Enter your name: ", 0) == 0) prompt = &t;
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->x, 0);
  EXPECT_GE(prompt->y, score->y + 18) << "below the score, not over it";
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"Max", 1234}}));
}

// Through the main program: a ship flown into the enemies ends on the overlay, over the very frame
// in which the hull ran out, and then the name entry. A game left with Esc goes straight on.
using GameOverRun = ProgramTest;

TEST_F(GameOverRun, LostShipShowsTheOverlayThenTheEntry) {
  int games = 0;
  long played = 0;
  Screen prev = Screen::Other;
  bool firing = false, typed = false;
  int hx = 0, hy = 0;
  std::optional<long> lastScore;
  Recorder rec(
      [&](const T::Frame& f, long) {
        const Screen s = screenOf(f);
        if (s == Screen::Play && prev != Screen::Play) ++games, played = 0;
        prev = s;
        switch (s) {
          case Screen::Menu:
            if (games < 2) {
              T::moveMouse(400, 260);
              T::clickMouse(1);
            } else {
              T::moveMouse(200, 400);
              T::clickMouse(1);
            }
            return;
          case Screen::Play: {
            for (auto& t : f.texts)
              if (games == 1 && t.y == 30 && centredOn(t, 700)) lastScore = std::strtol(t.text.c_str(), nullptr, 10);
            const long i = played++;
            if (games == 1) {
              steerAtNearestEnemy(i < 150 || lastScore.value_or(0) == 0, firing, hx, hy);
            } else {
              if (i == 0) {
                if (firing) T::releaseKey(kKeySpace), firing = false;
                if (hx) T::releaseKey(hx), hx = 0;
                if (hy) T::releaseKey(hy), hy = 0;
              }
              if (i == 5) T::tapKey(kKeyEsc);
            }
            return;
          }
          case Screen::Entry:
            if (!typed) T::typeText("Brave\n");
            typed = true;
            return;
          case Screen::Table: T::tapKey(kKeyEnter); return;
          default: return;
        }
      },
      60000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  ASSERT_FALSE(rec.overran);
  const auto& fr = rec.frames;
  const long over = std::find_if(fr.begin(), fr.end(), isGameOver) - fr.begin();
  ASSERT_LT(over, static_cast<long>(fr.size())) << "no overlay";
  EXPECT_EQ(std::count_if(fr.begin(), fr.end(), isGameOver), 1) << "once: the Esc game has none";
  ASSERT_GT(over, 0);
  EXPECT_EQ(screenOf(fr[over - 1]), Screen::Play) << "straight over the last frame played";
  ASSERT_TRUE(lastScore.has_value());
  // The frame before it is the one in which the hull ran out.
  bool hullGone = false;
  for (auto& t : fr[over - 1].texts)
    if (t.text.rfind("Hull: ", 0) == 0) hullGone = std::strtol(t.text.c_str() + 6, nullptr, 10) <= 0;
  EXPECT_TRUE(hullGone);
  ASSERT_GT(*lastScore, 0) << "the run is meant to score before it dies";
  // Its score line is the game's, and it had its two seconds.
  EXPECT_NE(findText(fr[over], "Your score: " + std::to_string(*lastScore)), nullptr);
  EXPECT_NE(findText(fr[over], "New high score!"), nullptr);
  ASSERT_LT(over + 2, static_cast<long>(fr.size()));
  EXPECT_NEAR(rec.times[over + 1] - rec.times[over], 2.0, 0.05);
  EXPECT_EQ(screenOf(fr[over + 1]), Screen::Other);  // the cleared screen of the entry
  EXPECT_EQ(screenOf(fr[over + 2]), Screen::Entry);
  EXPECT_NE(findText(fr[over + 2], "Your score: " + std::to_string(*lastScore)), nullptr);
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"Brave", static_cast<std::uint32_t>(*lastScore)}}));
}

// The game was finished: a close during the picture (the window's, or SIGTERM's, which the engine
// takes as one) still enters its score, under "-" as nothing was typed, and its replay behind it;
// one that earns no place leaves the table alone.
TEST_F(GameOver, ClosingDuringThePictureKeepsTheScore) {
  struct Case {
    std::uint32_t score;
    Entries after;
  } cases[] = {{1500, {{"-", 1500}, {"a", 900}}}, {0, {{"a", 900}}}};
  Replay played;
  played.randStart = 4242;
  played.steps = {1, 2};
  for (const Case& c : cases) {
    spit("scores.dat", scoreFile({{"a", 900}}));
    std::filesystem::remove_all("replays");
    EXPECT_EXIT(
        {
          galaxy->player->score = c.score;
          Cycle cycle(galaxy);
          cycle.played = &played;
          Recorder rec([&](const T::Frame&, long) { T::closeWindow(); });
          cycle.gameover(master);
          galaxy->sendhighscore(master);
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(slurp("scores.dat"), scoreFile(c.after)) << c.score;
    const std::vector<std::string> kept = entryReplays(readScores("scores.dat"));
    Replay r;
    std::string error;
    EXPECT_EQ(c.score && readReplay(kept[0], r, error) ? r.randStart : 0u, c.score ? 4242u : 0u) << error;
  }
}
