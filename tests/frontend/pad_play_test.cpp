// SPDX-License-Identifier: Zlib
// The whole program played with a game controller alone, headless: the menu's highlight and
// click, steering, firing, the view, pausing and resuming, leaving the game, the table and the menu.
#include "frontend_fixture.h"

#include <algorithm>
#include <optional>

using namespace fe;

namespace {

int missiles() {
  int n = 0;
  for (auto& e : T::entities()) n += e.file.rfind("images/missile", 0) == 0;
  return n;
}
// The menu button drawn lit, by its picture.
std::string litButton(const T::Frame& f) {
  for (auto& i : f.images)
    if (i.file.size() > 7 && i.file.compare(i.file.size() - 7, 7, "_on.bmp") == 0) return i.file;
  return "";
}

using PadPlay = ProgramTest;

TEST_F(PadPlay, AWholeRunWithThePadAlone) {
  long menu = 0, play = 0, table = 0;
  int menus = 0;
  bool paused = false, resumed = false, rescued = false;
  std::vector<std::string> lit;  // on the first menu, frame by frame
  std::optional<float> x0, xLeft, xRight;
  int firing = -1;
  std::vector<bool> shot;  // a shot started in each play frame
  std::optional<bool> visibleBefore, visibleAfter;
  long playAtPause = -1;

  std::unique_ptr<Recorder> holder;
  holder = std::make_unique<Recorder>([&](const T::Frame& f, long) {
    Recorder& rec = *holder;
    const Screen s = screenOf(f);
    if (s != Screen::Menu) menu = 0;
    if (s != Screen::Table) table = 0;
    switch (s) {
      case Screen::Menu: {
        if (menu == 0) ++menus;
        const long i = menu++;
        if (menus == 1) {
          lit.push_back(litButton(f));
          if (i == 0) T::tapPad(EngPadLeft);         // from Play, lit as the menu opens: Quit
          if (i == 2) T::movePadAxis(1, 32767);      // the stick down: Instructions
          if (i == 3) T::movePadAxis(1, 0);
          if (i == 4) T::movePadAxis(1, -32767);     // and up again: Play
          if (i == 5) T::movePadAxis(1, 0);
          if (i == 7) T::tapPad(EngPadA);            // clicks it
        } else if (i == 1) {
          T::tapPad(EngPadBack);  // Esc: quits
        }
        break;
      }
      case Screen::Play: {
        const long i = play++;
        shot.push_back(std::find(f.sounds.begin(), f.sounds.end(), "sounds/shot.wav") != f.sounds.end());
        if (paused && !resumed) resumed = true, playAtPause = i;
        if (i == 1) x0 = shipX(), T::movePadAxis(0, -32767);  // the stick left
        if (i == 11) xLeft = shipX(), T::movePadAxis(0, 0), T::pressPad(EngPadRight);
        if (i == 21) xRight = shipX(), T::releasePad(EngPadRight), T::movePadAxis(5, 32767);  // the trigger
        if (i == 29) firing = missiles(), T::movePadAxis(5, 0);
        if (i == 61) visibleBefore = shipVisible(), T::tapPad(EngPadY);
        if (i == 63) visibleAfter = shipVisible();
        if (i == 64) T::tapPad(EngPadStart);
        if (i == 70) T::tapPad(EngPadB);  // Esc: the game ends
        break;
      }
      case Screen::Pause: {
        paused = true;
        T::schedule(T::now() + 0.5, [] { T::tapPad(EngPadStart); });
        // A pause deaf to the pad would wait for ever: Enter ends it later, and that is noted.
        const std::size_t seen = rec.frames.size();
        T::schedule(T::now() + 10, [&holder, &rescued, seen] {
          if (holder->frames.size() == seen) rescued = true, T::tapKey(kKeyEnter);
        });
        break;
      }
      case Screen::Entry: T::typeText("Pad\n"); break;
      case Screen::Table:
        if (++table == 2) T::tapPad(EngPadStart);  // Enter: leaves it
        break;
      default: break;
    }
  }, 3000);
  Recorder& rec = *holder;
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(rec.overran) << "the pad lost its way";

  ASSERT_GE(lit.size(), 8u);
  EXPECT_EQ(lit[0], "images/playc_on.bmp");
  EXPECT_EQ(lit[2], "images/quitc_on.bmp");
  EXPECT_EQ(lit[3], "images/instc_on.bmp");
  EXPECT_EQ(lit[5], "images/playc_on.bmp");
  ASSERT_TRUE(x0 && xLeft && xRight);
  EXPECT_LT(*xLeft, *x0 - 1) << "the stick steers left";
  EXPECT_GT(*xRight, *xLeft + 1) << "the d-pad steers right";
  EXPECT_GT(firing, 0) << "the trigger fires";
  ASSERT_GE(shot.size(), 61u);
  EXPECT_EQ(std::count(shot.begin(), shot.begin() + 22, true), 0) << "no shot before the trigger";
  EXPECT_EQ(std::count(shot.begin() + 31, shot.begin() + 61, true), 0) << "none once it is let go";
  EXPECT_EQ(visibleBefore, true);
  EXPECT_EQ(visibleAfter, false) << "Y switches to the cockpit";
  EXPECT_TRUE(paused);
  EXPECT_FALSE(rescued) << "Start did not end the pause";
  EXPECT_EQ(playAtPause, 65) << "Start paused after the frame it was pressed in, and resumed";
  EXPECT_EQ(play, 71) << "B ended the game";
  EXPECT_EQ(menus, 2);
  std::vector<Screen> path = rec.screens();
  path.erase(std::remove_if(path.begin(), path.end(), [](Screen s) { return s == Screen::Other || s == Screen::Entry; }),
             path.end());
  path.erase(std::unique(path.begin(), path.end()), path.end());
  EXPECT_EQ(path, (std::vector<Screen>{Screen::Menu, Screen::Play, Screen::Pause, Screen::Play, Screen::Table,
                                       Screen::Menu}));
}

TEST_F(PadPlay, StartInTheMenuPressesTheLitButtonAndAFires) {
  long menu = 0, play = 0;
  int menus = 0, shots = 0;
  Recorder rec([&](const T::Frame& f, long) {
    const Screen s = screenOf(f);
    if (s != Screen::Menu) menu = 0;
    if (s == Screen::Menu) {
      if (menu == 0) ++menus;
      const long i = menu++;
      if (menus == 1 && i == 2) T::tapPad(EngPadStart);  // Enter: presses Play, lit as the menu opens
      if (menus == 2 && i == 1) T::tapKey(kKeyEsc);
    } else if (s == Screen::Play) {
      const long i = play++;
      if (i == 0) T::pressPad(EngPadA);
      if (i == 8) shots = missiles(), T::releasePad(EngPadA), T::tapKey(kKeyEsc);
    } else if (s == Screen::Entry) {
      T::typeText("Pad\n");
    } else if (s == Screen::Table) {
      T::tapKey(kKeyEsc);
    }
  }, 3000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(rec.overran);
  EXPECT_EQ(menus, 2);
  EXPECT_EQ(play, 9);
  EXPECT_GT(shots, 0);
}

}  // namespace
