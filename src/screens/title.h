// SPDX-License-Identifier: Zlib
// The title menu and its star streaks.
#pragma once

#include <functional>

class Choices;
class Master;
template <class T>
class Mouse;

// Nobody at the title menu this long: it shows a game behind it.
inline constexpr int kAttractAfterMs = 20000;
// The star streaks a title menu has room for.
inline constexpr int kStreaks = 700;

// ---- the title screen's star streaks -----------------------------------------------------------
class BeginAnim {
 public:
  BeginAnim();
  ~BeginAnim();
  void draw(Master* m);
  bool move();

  float x = 0, y = 0, z = 0, len = 0;
};

// What the title menu opens besides its own buttons, and where it finds the games it may show.
struct TitleDoors {
  Choices* choices = nullptr;          // the player's settings: Options is shown only with them
  std::function<bool()> instructions;  // the instructions screen; false when the player quits there
  std::function<bool()> scores;        // the score table; true when a game was chosen there to watch
  std::function<bool()> demo;          // nobody plays: true when there is a game to show behind the menu
};
// Runs the title menu until the player decides: -1 to quit, 1 to play, 2 to watch the game that the
// table or the demo chose.
int titlemenu(Master* master, Mouse<int>* mouse, const TitleDoors& doors);
