// SPDX-License-Identifier: Zlib
// One cycle of the main program: a world, its title menu, its game and its scores.
#pragma once

#include "screens/score_table.h"

#include <string>

class Choices;
class Master;
class Space;
struct Replay;

// What a world's menu, game and scores carry beside the world itself, which knows nothing of it:
// the player's settings the screens change, the record of the game played, the marks of the score
// table and the game chosen there or by the title menu's demo to watch. The world's seams
// (Space::drstart, drawinstr, sendhighscore and disphighscores, defined with this) find it by their
// world; a world without one (as the tests make) gets one for as long as one of its seams runs.
class Cycle {
 public:
  explicit Cycle(Space* world, Choices* choices = nullptr);
  // The world's seams act alone again; a score kept for its name entry is dropped.
  ~Cycle();
  Cycle(const Cycle&) = delete;
  Cycle& operator=(const Cycle&) = delete;

  // The cycle of `world`, or null.
  static Cycle* of(const Space* world);

  // After the ship is lost: the last frame stays with "GAME OVER" and the score over it, and the
  // score that earns a place is kept for the table from here on (unless the game is a replay).
  void gameover(Master* m);

  Space* const world;
  Choices* const choices;          // the installed game's settings; null for a plain run
  const Replay* played = nullptr;  // the record of the game played in this world, kept behind its entry
  bool watched = false;            // a replay being watched: nothing of it reaches the score table
  TableMarks marks;
  // A replay the screens chose to show (the table's entry, the title menu's demo): the main
  // program shows it once this world is gone.
  std::string watchFile;
  bool watchDemo = false;
};
