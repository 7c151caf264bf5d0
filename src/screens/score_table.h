// SPDX-License-Identifier: Zlib
// The score table screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Master;
template <class T>
class Mouse;

// What the table shows: its entries best first, and what the player should know of it.
struct TableRows {
  static constexpr int kRows = 10;
  std::string names[kRows];          // as the table holds them; "" is drawn as nothing
  std::uint32_t scores[kRows] = {};  // 0 is drawn as no score
  bool games[kRows] = {};            // a game to watch again behind the entry
  std::vector<std::string> notes;    // a line each, under the table
};

// What the table shows marked: the entry the cycle's game made (its rank as entered and its score,
// to find it by should another game's entry have moved it down; -1 for none), and the entry lit by
// the arrows (-1 for none), kept when a game watched from the table brings it back.
struct TableMarks {
  int entered = -1;
  std::uint32_t enteredScore = 0;
  int lit = -1;
};

// Shows the table until Enter, Esc or a click: the entry whose game the player chose to watch again
// (Space on the lit entry, a click on one), -1 when none was. `marks.lit` is that entry, or -1.
int showscores(Master* m, Mouse<int>* mouse, const TableRows& rows, TableMarks& marks);
