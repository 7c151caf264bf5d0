// SPDX-License-Identifier: Zlib
// Keys and clicks made on one screen stay there: each screen starts with the earlier hits dropped.
#include "frontend_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace fe;

namespace {

constexpr int kUnusedKey = 100;  // a key no screen reads

// Events that one pump of the window takes in together: what a person does within one frame.
void pressAndRelease(std::initializer_list<int> keys) {
  for (int k : keys) T::pressKey(k);
  for (int k : keys) T::releaseKey(k);
}

class Transitions : public WorldTest {
 protected:
  int menu(Recorder::Step step, long limit = 600) {
    Recorder rec(std::move(step), limit);
    int r = galaxy->drstart(master);
    T::onFlip(nullptr);
    screens = rec.screens();
    overran = rec.overran;
    return r;
  }
  long count(Screen s) const { return std::count(screens.begin(), screens.end(), s); }
  std::vector<Screen> screens;
  bool overran = false;
};

}  // namespace

// An Enter hit on the menu, even in the frame of the click that opens the instructions, is not
// their Back.
TEST_F(Transitions, MenuToInstructions) {
  long inst = 0;
  int r = menu([&](const T::Frame& f, long i) {
    if (i == 0) T::moveMouse(10, 590);
    if (i == 2) T::tapKey(kKeyEnter);
    if (i == 4) {
      T::moveMouse(400, 440);
      pressAndRelease({kKeyEnter});
      T::clickMouse(1);
    }
    if (screenOf(f) == Screen::Instructions && ++inst == 3) T::tapKey(kKeyEsc);
  });
  EXPECT_FALSE(overran);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(inst, 3) << "the instructions closed by themselves";
}

// A click that arrives with the Enter that leaves the instructions is not the menu's, wherever in
// the screen's pass it lands (the extra taps of an unused key spread it over the pass's pumps).
TEST_F(Transitions, InstructionsToMenu) {
  for (int spread = 0; spread <= 8; ++spread) {
    long inst = 0, after = 0;
    int r = menu([&](const T::Frame& f, long i) {
      const Screen s = screenOf(f);
      if (i == 0) T::moveMouse(400, 440);
      if (i == 1) T::clickMouse(1);
      if (s == Screen::Instructions && ++inst == 2) {
        for (int k = 0; k < spread; ++k) T::tapKey(kUnusedKey);
        T::moveMouse(400, 260);  // where Play is on the menu
        pressAndRelease({kKeyEnter});
        T::clickMouse(1);
      }
      if (s == Screen::Menu && inst > 0 && ++after == 4) T::tapKey(kKeyEsc);
    });
    EXPECT_FALSE(overran) << spread;
    EXPECT_EQ(r, -1) << "the click on the instructions pressed Play; spread " << spread;
    EXPECT_GE(after, 4) << spread;
  }
}

// The case that was seen: a click on the table where Play sits started a game when the title
// came back. The click leaves the table (as Enter does) and is not the menu's.
TEST_F(Transitions, MenuToTableToMenuKeepsTheTablesClick) {
  long table = 0, after = 0;
  int r = menu([&](const T::Frame& f, long i) {
    const Screen s = screenOf(f);
    if (i == 0) T::moveMouse(600, 400);
    if (i == 1) T::clickMouse(1);
    if (s == Screen::Table) {
      ++table;
      if (table == 1) {
        T::moveMouse(400, 260);
        T::clickMouse(1);
      }
      if (table == 3) T::tapKey(kKeyEnter);
    }
    if (s == Screen::Menu && table > 0 && ++after == 4) T::tapKey(kKeyEsc);
  });
  EXPECT_FALSE(overran);
  EXPECT_EQ(r, -1) << "the click on the table started a game";
  EXPECT_EQ(table, 1) << "the click left the table in the pass after it";
  EXPECT_GE(after, 4);
}

// Esc hit together with the Enter that leaves the table does not quit from the menu.
TEST_F(Transitions, TableToMenuKeepsTheTablesEsc) {
  long table = 0, after = 0;
  int r = menu([&](const T::Frame& f, long i) {
    const Screen s = screenOf(f);
    if (i == 0) T::moveMouse(600, 400);
    if (i == 1) T::clickMouse(1);
    if (s == Screen::Table && ++table == 2) pressAndRelease({kKeyEnter, kKeyEsc});
    if (s == Screen::Menu && table > 0) {
      ++after;
      if (after == 3) T::moveMouse(400, 260);
      if (after == 4) T::clickMouse(1);
    }
  });
  EXPECT_FALSE(overran);
  EXPECT_EQ(r, 1) << "the Esc of the table quit the menu";
  EXPECT_GE(after, 4);
}

// An Esc typed while entering the name does not close the table before it is shown.
TEST_F(Transitions, PromptToTable) {
  galaxy->player->score = 500;
  bool typed = false;
  {
    Recorder rec([&](const T::Frame& f, long) {
      if (screenOf(f) != Screen::Entry || typed) return;
      T::tapKey(kKeyEsc);
      T::typeText("Ace\n");
      typed = true;
    });
    EXPECT_EQ(galaxy->sendhighscore(master), 500);
  }
  ASSERT_TRUE(typed);
  Recorder rec([](const T::Frame&, long i) {
    if (i == 3) T::tapKey(kKeyEnter);
  });
  galaxy->disphighscores(master);
  T::onFlip(nullptr);
  EXPECT_EQ(rec.count(Screen::Table), 4);
  EXPECT_EQ(slurp("scores.dat"), scoreFile({{"Ace", 500}}));
}

// The whole round through the main program: a P hit on the menu does not pause the game, an Esc
// typed into the name does not close the table, an Esc with the table's Enter does not quit from
// the next menu, and the next game starts clean as well.
using Round = ProgramTest;

TEST_F(Round, GameToPromptToTableToMenuToGame) {
  int games = 0, menus = 0;
  long menuFrame = 0, playFrame = 0, tableFrame = 0;
  bool firing = false, typed = false, paused = false;
  int hx = 0, hy = 0;
  Screen prev = Screen::Other;
  std::unique_ptr<Recorder> rec;
  rec = std::make_unique<Recorder>(
      [&](const T::Frame& f, long) {
        const Screen s = screenOf(f);
        if (s != prev) menuFrame = playFrame = tableFrame = 0;
        if (s == Screen::Menu && prev != Screen::Menu) ++menus;
        prev = s;
        switch (s) {
          case Screen::Menu: {
            const long i = menuFrame++;
            if (menus <= 2) {
              if (i == 0) T::moveMouse(10, 590);
              if (i == 2) T::tapKey(kKeyP);
              if (i == 3) T::moveMouse(400, 260);
              if (i == 4) {
                T::clickMouse(1);
                ++games;
              }
            } else {
              if (i == 1) T::moveMouse(200, 400);
              if (i == 2) T::clickMouse(1);
            }
            return;
          }
          case Screen::Play: {
            const long i = playFrame++;
            if (games == 1) {
              const auto score = [&] {
                for (auto& t : f.texts)
                  if (t.y == 30 && centredOn(t, 700)) return std::strtol(t.text.c_str(), nullptr, 10);
                return 0L;
              }();
              if (score > 0) {
                steerAtNearestEnemy(false, firing, hx, hy);
                if (hx) T::releaseKey(hx), hx = 0;
                if (hy) T::releaseKey(hy), hy = 0;
                T::tapKey(kKeyEsc);
              } else {
                steerAtNearestEnemy(true, firing, hx, hy);
              }
            } else if (i == 5) {
              T::tapKey(kKeyEsc);
            }
            return;
          }
          case Screen::Entry:
            if (!typed) {
              T::tapKey(kKeyEsc);
              T::typeText("Ace\n");
              typed = true;
            }
            return;
          case Screen::Table:
            if (++tableFrame == 2) pressAndRelease({kKeyEnter, kKeyEsc});
            return;
          case Screen::Pause:  // it waits for a key without a frame
            paused = true;
            T::schedule(T::now() + 1, [] { T::tapKey(kKeyEnter); });
            return;
          default: return;
        }
      },
      20000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(rec->overran);
  EXPECT_FALSE(paused) << "the menu's P paused a game";
  EXPECT_EQ(games, 2);
  std::vector<Screen> path = rec->screens();
  path.erase(std::unique(path.begin(), path.end()), path.end());
  using S = Screen;
  EXPECT_EQ(path,
            (std::vector<S>{S::Menu, S::Play, S::Other, S::Entry, S::Table, S::Menu, S::Play, S::Table, S::Menu}));
  EXPECT_EQ(rec->count(S::Pause), 0);
  const std::string file = slurp("scores.dat");
  EXPECT_NE(file.find("Ace"), std::string::npos);
}
