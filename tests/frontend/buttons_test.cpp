// SPDX-License-Identifier: Zlib
// Choosing a button on the title menu and the instructions screen: a click acts where it was
// made, and the arrow keys with Enter or Space do what the mouse does.
#include "frontend_fixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace fe;

namespace {

// The lit picture of each screen's buttons, as drawn.
const char* const kMenuLit[] = {"images/quitc_on.bmp", "images/playc_on.bmp", "images/highscc_on.bmp",
                                "images/instc_on.bmp"};
const char* const kInstLit[] = {"images/quit_on.bmp", "images/back_on.bmp"};

// Which of the given lit pictures a frame shows: "" for none, "many" for more than one.
std::string lit(const T::Frame& f, const char* const* names, int n) {
  std::string found;
  for (int i = 0; i < n; ++i)
    if (hasImage(f, names[i])) found = found.empty() ? names[i] : "many";
  return found;
}
std::string menuLit(const T::Frame& f) { return lit(f, kMenuLit, 4); }
std::string instLit(const T::Frame& f) { return lit(f, kInstLit, 2); }

// Events that one pump of the window takes in together: what a person does within one frame.
void pressAndRelease(std::initializer_list<int> keys) {
  for (int k : keys) T::pressKey(k);
  for (int k : keys) T::releaseKey(k);
}

class Buttons : public WorldTest {
 protected:
  int menu(Recorder::Step step, long limit = 400) {
    Recorder rec(std::move(step), limit);
    int r = galaxy->drstart(master);
    T::onFlip(nullptr);
    frames = rec.frames;
    overran = rec.overran;
    return r;
  }
  bool instructions(Recorder::Step step, long limit = 200) {
    Recorder rec(std::move(step), limit);
    bool r = galaxy->drawinstr(master);
    T::onFlip(nullptr);
    frames = rec.frames;
    overran = rec.overran;
    return r;
  }
  std::vector<T::Frame> frames;
  bool overran = false;
};

}  // namespace

// ---- a click acts where it was made ------------------------------------------------------------

// Moving from Quit to Back and clicking at once: the move and the click arrive while the screen
// shows the frame that still has Quit lit. The click was made on Back.
TEST_F(Buttons, InstructionsClickRightAfterMovingActsOnTheNewButton) {
  bool back = instructions([](const T::Frame&, long i) {
    if (i == 0) T::moveMouse(300, 565);  // Quit
    if (i == 3) {
      T::moveMouse(500, 565);  // Back
      T::clickMouse(1);
    }
  });
  EXPECT_FALSE(overran);
  EXPECT_TRUE(back) << "the click on Back quit";
  EXPECT_EQ(frames.size(), 4u);
  EXPECT_EQ(instLit(frames[3]), "images/quit_on.bmp");  // what was lit as the click came
}

// The pointer moves on before the screen asks for the click: it acts where it was pressed.
TEST_F(Buttons, ClickActsWhereItWasPressedNotWhereThePointerWentOn) {
  struct Case {
    const char* what;
    int pressX, pressY, thenX, thenY, result;
  } menuCases[] = {
      {"Play, then off to Quit", 400, 260, 200, 400, 1},
      {"Quit, then off to Play", 200, 400, 400, 260, -1},
  };
  for (const auto& c : menuCases) {
    int r = menu([&](const T::Frame& f, long i) {
      if (i == 0) T::moveMouse(c.thenX, c.thenY);
      if (i == 3) {
        T::moveMouse(c.pressX, c.pressY);
        T::clickMouse(1);
        T::moveMouse(c.thenX, c.thenY);
      }
      if (i == 10 && screenOf(f) == Screen::Menu) T::tapKey(kKeyEsc);
    });
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_LE(frames.size(), 6u) << c.what;
  }

  bool back = instructions([](const T::Frame&, long i) {
    if (i == 3) {
      T::moveMouse(300, 565);  // pressed on Quit...
      T::clickMouse(1);
      T::moveMouse(500, 565);  // ...and off to Back before the screen looks
    }
    if (i == 10) T::tapKey(kKeyEnter);
  });
  EXPECT_FALSE(back);
  EXPECT_LE(frames.size(), 6u);
}

// ---- keyboard ----------------------------------------------------------------------------------

// The arrows step between neighbours as the buttons lie: Play on top, Quit left, High scores
// right, Instructions below. The first arrow, with nothing lit (the pointer has moved off Play,
// lit as the menu opened, onto no button), lights Play.
TEST_F(Buttons, ArrowsMoveTheMenuHighlight) {
  struct Case {
    std::vector<int> keys;
    const char* lit;
  } cases[] = {
      {{}, ""},
      {{kKeyDown}, "images/playc_on.bmp"},
      {{kKeyLeft}, "images/playc_on.bmp"},
      {{kKeyUp, kKeyRight}, "images/highscc_on.bmp"},
      {{kKeyUp, kKeyLeft}, "images/quitc_on.bmp"},
      {{kKeyUp, kKeyDown}, "images/instc_on.bmp"},
      {{kKeyUp, kKeyUp}, "images/playc_on.bmp"},  // nothing above Play
      {{kKeyUp, kKeyLeft, kKeyLeft}, "images/quitc_on.bmp"},
      {{kKeyUp, kKeyLeft, kKeyRight}, "images/instc_on.bmp"},
      {{kKeyUp, kKeyLeft, kKeyRight, kKeyRight}, "images/highscc_on.bmp"},
      {{kKeyUp, kKeyRight, kKeyRight, kKeyLeft}, "images/instc_on.bmp"},
      {{kKeyUp, kKeyDown, kKeyUp}, "images/playc_on.bmp"},
      {{kKeyUp, kKeyRight, kKeyDown, kKeyLeft, kKeyUp}, "images/playc_on.bmp"},
  };
  for (const auto& c : cases) {
    std::string seen;
    const long last = 1 + static_cast<long>(c.keys.size());
    T::moveMouse(400, 150);  // where the last case left it is no move
    engMouseX();
    int r = menu([&](const T::Frame& f, long i) {
      if (i == 0) T::moveMouse(10, 590);  // over nothing
      if (i >= 1 && i < last) T::tapKey(c.keys[i - 1]);
      if (i == last + 1) seen = menuLit(f);
      if (i == last + 2) T::tapKey(kKeyEsc);
    });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(seen, c.lit) << "after " << c.keys.size() << " keys";
  }
}

TEST_F(Buttons, EnterOrSpacePressesTheLitMenuButton) {
  spit("scores.dat", scoreFile({{"kb", 77}}));
  struct Case {
    std::vector<int> keys;
    int press;
    int result;
    Screen opened;
  } cases[] = {
      {{kKeyUp}, kKeyEnter, 1, Screen::Other},
      {{kKeyUp}, kKeySpace, 1, Screen::Other},
      {{kKeyUp, kKeyLeft}, kKeySpace, -1, Screen::Other},
      {{kKeyUp, kKeyDown}, kKeyEnter, -1, Screen::Instructions},  // left by Esc there
      {{kKeyUp, kKeyRight}, kKeySpace, -1, Screen::Table},        // left by Enter, then Esc on the menu
  };
  for (const auto& c : cases) {
    std::vector<Screen> screens;
    bool sawTable = false;
    int r = menu([&](const T::Frame& f, long i) {
      const Screen s = screenOf(f);
      screens.push_back(s);
      if (i == 0) T::moveMouse(10, 590);
      if (i >= 1 && i <= static_cast<long>(c.keys.size())) T::tapKey(c.keys[i - 1]);
      if (i == static_cast<long>(c.keys.size()) + 2) T::tapKey(c.press);
      if (s == Screen::Instructions) T::tapKey(kKeyEsc);
      if (s == Screen::Table && !sawTable) {
        sawTable = true;
        T::tapKey(kKeyEnter);
      }
      if (s == Screen::Menu && sawTable) T::tapKey(kKeyEsc);
    });
    EXPECT_FALSE(overran);
    EXPECT_EQ(r, c.result);
    if (c.opened != Screen::Other)
      EXPECT_NE(std::find(screens.begin(), screens.end(), c.opened), screens.end());
    else
      EXPECT_LE(screens.size(), c.keys.size() + 4);  // decided in the pass that saw the key
  }
}

// The pointer moved off every button takes the light with it: then Enter and Space do nothing.
TEST_F(Buttons, WithNothingLitEnterAndSpaceDoNothing) {
  int r = menu([](const T::Frame&, long i) {
    if (i == 0) T::moveMouse(400, 150);
    if (i == 2) T::tapKey(kKeyEnter);
    if (i == 4) T::tapKey(kKeySpace);
    if (i == 8) T::tapKey(kKeyEsc);
  });
  EXPECT_EQ(r, -1);
  ASSERT_GE(frames.size(), 9u);
  EXPECT_EQ(menuLit(frames[0]), "images/playc_on.bmp");  // as the menu opened, before the move
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(menuLit(frames[i]), "") << i;
}

// ---- as the menu opens -------------------------------------------------------------------------

// Play is lit from the first frame, so Enter (or Space) plays at once, wherever the pointer rests
// as the menu opens, also on Quit or on another button; a light set at the start is not heard.
TEST_F(Buttons, PlayIsLitAsTheMenuOpensWhereverThePointerRests) {
  struct Case {
    const char* where;
    int x, y;
    int key;
  } cases[] = {
      {"off every button", 10, 590, kKeyEnter}, {"on Quit", 200, 400, kKeyEnter},
      {"on Quit", 205, 395, kKeySpace},         {"on High scores", 600, 400, kKeyEnter},
      {"on Instructions", 400, 440, kKeyEnter}, {"on Play", 400, 260, kKeyEnter},
  };
  for (const auto& c : cases) {
    T::moveMouse(c.x, c.y);
    engMouseX();  // the pointer is there before the menu opens
    std::vector<std::string> sounds;
    int r = menu([&](const T::Frame& f, long i) {
      sounds.insert(sounds.end(), f.sounds.begin(), f.sounds.end());
      if (i == 3) T::tapKey(c.key);
      if (i == 20) T::tapKey(kKeyEsc);
    });
    EXPECT_EQ(r, 1) << c.where;
    ASSERT_EQ(frames.size(), 5u) << c.where;
    for (const auto& f : frames) EXPECT_EQ(menuLit(f), "images/playc_on.bmp") << c.where;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sounds/hover.wav"), 0) << c.where;
  }
}

// Back from a screen of its own the menu is as it opens: Play is lit, wherever the pointer went on
// the other screen, and Enter plays; the pointer takes the light only once it moves on the menu.
TEST_F(Buttons, PlayIsLitAgainWhenTheMenuComesBack) {
  spit("scores.dat", scoreFile({{"kb", 77}}));
  struct Case {
    const char* what;
    int x, y;      // the button that opens the screen
    int leaveKey;  // 0: a click at (leaveX, leaveY)
    int leaveX, leaveY;
    bool moveOnMenu;  // then onto Quit, which Enter presses
  } cases[] = {
      {"the instructions, left by Enter", 400, 440, kKeyEnter, 0, 0, false},
      {"the instructions, left by Back", 400, 440, 0, 500, 565, false},
      {"the table, left by Enter", 600, 400, kKeyEnter, 0, 0, false},
      {"the table, left by Esc", 600, 400, kKeyEsc, 0, 0, false},
      {"the table, left by a click", 600, 400, 0, 700, 100, false},
      {"the table, then the pointer on Quit", 600, 400, kKeyEnter, 0, 0, true},
  };
  for (const auto& c : cases) {
    long away = 0, back = 0;
    std::vector<std::string> litBack;
    int r = menu([&](const T::Frame& f, long i) {
      const Screen s = screenOf(f);
      if (s == Screen::Other) return;
      if (s == Screen::Menu && away == 0) {
        if (i == 0) T::moveMouse(c.x, c.y);
        if (i == 1) T::clickMouse(1);
        return;
      }
      if (s != Screen::Menu) {
        if (++away == 2) T::moveMouse(100, 150);  // the pointer wanders on the other screen
        if (away == 4) {
          if (c.leaveKey) {
            T::tapKey(c.leaveKey);
          } else {
            T::moveMouse(c.leaveX, c.leaveY);
            T::clickMouse(1);
          }
        }
        return;
      }
      litBack.push_back(menuLit(f));
      if (++back == 2 && c.moveOnMenu) T::moveMouse(200, 400);
      if (back == 4) T::tapKey(kKeyEnter);
    });
    EXPECT_FALSE(overran) << c.what;
    EXPECT_EQ(r, c.moveOnMenu ? -1 : 1) << c.what;
    ASSERT_GE(litBack.size(), 3u) << c.what;
    EXPECT_EQ(litBack[0], "images/playc_on.bmp") << c.what;
    EXPECT_EQ(litBack.back(), c.moveOnMenu ? "images/quitc_on.bmp" : "images/playc_on.bmp") << c.what;
  }
}

// Once the pointer moves it takes the light as before: onto Quit, Enter quits; a move within the
// lit button, or back onto Play, keeps Play.
TEST_F(Buttons, ThePointerTakesTheLightWhenItMoves) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> moves;  // one a frame, from frame 1
    const char* lit;
    int result;
  } cases[] = {
      {"onto the middle of Quit", {{200, 400}}, "images/quitc_on.bmp", -1},
      {"by a pixel, within Quit", {{206, 405}}, "images/quitc_on.bmp", -1},
      {"off every button", {{400, 150}}, "", 0},
      {"onto Quit, then Play", {{200, 400}, {400, 260}}, "images/playc_on.bmp", 1},
  };
  for (const auto& c : cases) {
    T::moveMouse(205, 405);  // resting on Quit as the menu opens
    engMouseX();
    std::string seen;
    const long enterAt = 2 + static_cast<long>(c.moves.size());
    int r = menu([&](const T::Frame& f, long i) {
      if (i >= 1 && i <= static_cast<long>(c.moves.size())) T::moveMouse(c.moves[i - 1].first, c.moves[i - 1].second);
      if (i == enterAt) {
        seen = menuLit(f);
        T::tapKey(kKeyEnter);
      }
      if (i == enterAt + 3) T::tapKey(kKeyEsc);
    });
    EXPECT_EQ(seen, c.lit) << c.what;
    EXPECT_EQ(r, c.result ? c.result : -1) << c.what;  // with nothing lit only the Esc after ends it
    EXPECT_EQ(frames.size(), static_cast<std::size_t>(enterAt + (c.result ? 2 : 5))) << c.what;
  }
}

// Moving the mouse moves the highlight; a pointer left resting does not take it back from the keys.
TEST_F(Buttons, MouseAndKeysShareOneHighlight) {
  int r = menu([](const T::Frame&, long i) {
    if (i == 0) T::moveMouse(400, 260);  // over Play
    if (i == 3) T::tapKey(kKeyRight);       // High scores, the pointer still on Play
    if (i == 8) T::moveMouse(205, 405);  // onto Quit
    if (i == 11) T::tapKey(kKeyRight);      // Instructions
    if (i == 14) T::moveMouse(400, 150);  // off every button
    if (i == 17) T::tapKey(kKeyEsc);
  });
  EXPECT_EQ(r, -1);
  ASSERT_GE(frames.size(), 18u);
  EXPECT_EQ(menuLit(frames[2]), "images/playc_on.bmp");
  for (long i = 4; i <= 8; ++i) EXPECT_EQ(menuLit(frames[i]), "images/highscc_on.bmp") << i;
  EXPECT_EQ(menuLit(frames[10]), "images/quitc_on.bmp");
  EXPECT_EQ(menuLit(frames[13]), "images/instc_on.bmp");
  EXPECT_EQ(menuLit(frames[16]), "");
}

// A click still acts on the button under it, whatever the keys have lit.
TEST_F(Buttons, ClickIgnoresTheKeyboardHighlight) {
  int r = menu([](const T::Frame&, long i) {
    if (i == 0) T::moveMouse(400, 260);  // Play
    if (i == 2) T::tapKey(kKeyLeft);        // Quit lit
    if (i == 5) T::clickMouse(1);        // on Play
  });
  EXPECT_EQ(r, 1);
  ASSERT_GE(frames.size(), 6u);
  EXPECT_EQ(menuLit(frames[4]), "images/quitc_on.bmp");
}

TEST_F(Buttons, InstructionsByKeyboard) {
  struct Case {
    std::vector<int> keys;
    const char* lit;
    bool back;  // what Space then does
  } cases[] = {
      {{kKeyRight}, "images/back_on.bmp", true},  // the first arrow lights Back
      {{kKeyLeft}, "images/back_on.bmp", true},
      {{kKeyLeft, kKeyLeft}, "images/quit_on.bmp", false},
      {{kKeyLeft, kKeyLeft, kKeyRight}, "images/back_on.bmp", true},
      {{kKeyLeft, kKeyLeft, kKeyUp, kKeyDown}, "images/quit_on.bmp", false},
  };
  for (const auto& c : cases) {
    std::string seen;
    const long last = 1 + static_cast<long>(c.keys.size());
    bool back = instructions([&](const T::Frame& f, long i) {
      if (i == 0) T::moveMouse(400, 100);
      if (i >= 1 && i < last) T::tapKey(c.keys[i - 1]);
      if (i == last + 1) {
        seen = instLit(f);
        T::tapKey(kKeySpace);
      }
    });
    EXPECT_FALSE(overran);
    EXPECT_EQ(seen, c.lit) << c.keys.size() << " keys";
    EXPECT_EQ(back, c.back) << c.keys.size() << " keys";
    EXPECT_EQ(frames.size(), static_cast<std::size_t>(last + 2));
  }
}

// Enter keeps its meaning on the instructions screen: Back, even with Quit lit.
TEST_F(Buttons, InstructionsEnterIsBackEvenWithQuitLit) {
  bool back = instructions([](const T::Frame& f, long i) {
    if (i == 0) T::moveMouse(300, 565);  // Quit lit by the pointer
    if (i == 3) {
      EXPECT_EQ(instLit(f), "images/quit_on.bmp");
      T::tapKey(kKeyEnter);
    }
  });
  EXPECT_TRUE(back);
  EXPECT_EQ(frames.size(), 4u);
}

// Space and a click in one frame: the click decides.
TEST_F(Buttons, ClickWinsOverSpaceInTheSameFrame) {
  bool back = instructions([](const T::Frame&, long i) {
    if (i == 0) T::tapKey(kKeyLeft);  // Back lit
    if (i == 1) T::tapKey(kKeyLeft);  // Quit lit
    if (i == 3) {
      T::moveMouse(500, 565);  // click on Back, Space for Quit
      pressAndRelease({kKeySpace});
      T::clickMouse(1);
    }
  });
  EXPECT_TRUE(back);
  EXPECT_EQ(frames.size(), 4u);
}
