// SPDX-License-Identifier: Zlib
// The score table screen: the ten best with their names, the entry just made in a band of its own,
// and the games behind the entries chosen with the arrows.
#include "screens/score_table.h"

#include "facade/facade.h"
#include "facade/keys.h"
#include "screens/screen_frame.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

int showscores(Master* m, Mouse<int>* mouse, const TableRows& rows, TableMarks& marks) {
  constexpr int kEntries = TableRows::kRows;
  char sctext[kEntries][12];
  for (int i = 0; i < kEntries; ++i) {
    if (rows.scores[i] == 0) {
      sctext[i][0] = '\0';
    } else {
      std::snprintf(sctext[i], sizeof sctext[i], "%u", static_cast<unsigned>(rows.scores[i]));
    }
  }

  // Keys and clicks of the screen before (an Esc typed into the name) stay there, and so does the
  // Enter that ended the name entry, which must not close the table at once.
  // The sound keys are play's and the menus' only (as the README's table of keys says).
  ScreenFrame frame(m, {.dropEnter = true, .soundKeys = false});
  Font scfont("Times", 20, 0, 0, 0), scfont2("Times", 30, 0, 0, 0);
  // The menus' sky, and the panel the heading and the rows stand in.
  Image sky("images/backdrop.bmp", false), panel("images/scorepanel.bmp", false);
  // The games behind the entries: the arrows light an entry that has one, passing over those
  // without, and Space (the pad's A) or a click on it watches its game once the table is closed.
  const bool anyReplay = std::any_of(std::begin(rows.games), std::end(rows.games), [](bool g) { return g; });
  int lit = marks.lit >= 0 && marks.lit < kEntries && rows.games[marks.lit] ? marks.lit : -1;
  marks.lit = -1;  // until a game is chosen to watch
  // From nothing lit, Down lights the first entry with a game and Up the last.
  auto stepLit = [&](int by) {
    for (int i = lit < 0 ? (by > 0 ? 0 : kEntries - 1) : lit + by; i >= 0 && i < kEntries; i += by)
      if (rows.games[i]) return lit = i;
    return lit;
  };
  // The entry this cycle's game made, where it is now.
  int fresh = -1;
  for (int i = std::max(marks.entered, 0); marks.entered >= 0 && i < kEntries && fresh < 0; ++i)
    if (rows.scores[i] == marks.enteredScore) fresh = i;
  int chosen = -1;
  auto rowAt = [](int y) { return y >= 100 && y < 100 + 25 * kEntries ? (y - 100) / 25 : -1; };
  for (;;) {
    if (m->keyhit(kKeyEnter)) break;
    int cx = 0, cy = 0;
    if (mouse->hitat(1, cx, cy)) {
      const int row = cx >= 100 && cx < 560 ? rowAt(cy) : -1;
      if (row >= 0 && rows.games[row]) chosen = marks.lit = row;
      break;  // a click elsewhere leaves as Enter does
    }
    const int up = m->keyhit(kKeyUp), down = m->keyhit(kKeyDown);
    for (int i = 0; i < down; ++i) stepLit(1);
    for (int i = 0; i < up; ++i) stepLit(-1);
    if (m->keyhit(kKeySpace) && lit >= 0) {
      chosen = marks.lit = lit;
      break;
    }
    m->cls();
    sky.draw(0, 0);
    panel.draw(96, 44);
    m->text(400, 60, "High Scores:", &scfont2, 1, 0, 255, 255, 255);
    if (fresh >= 0) {
      // The entry just made stands in a band of its own, under the arrows' light.
      const int y = 100 + 25 * fresh;
      m->rect(110, y - 2, 530, 25, 1, 16, 48, 72);
      m->rect(110, y - 2, 530, 25, 0, 70, 220, 255);
    }
    for (int i = 0; i < kEntries; ++i) {
      int y = 100 + 25 * i;
      const int g = i == lit ? 220 : 255, b = i == lit ? 60 : 255;
      if (i == lit) m->text(120, y, ">", &scfont, 0, 0, 255, g, b);
      if (!rows.names[i].empty()) m->text(140, y, rows.names[i].c_str(), &scfont, 0, 0, 255, g, b);
      if (sctext[i][0] != '\0') m->text(480, y, sctext[i], &scfont, 1, 0, 255, g, b);
    }
    m->text(375, 400, "Press Enter or Esc to continue.", &scfont, 1, 0, 255, 255, 255);
    if (anyReplay) m->text(375, 425, "Arrows choose a game, Space watches it again.", &scfont, 1, 0, 200, 200, 200);
    for (std::size_t i = 0; i < rows.notes.size(); ++i)
      m->text(400, 450 + 25 * static_cast<int>(i), rows.notes[i].c_str(), &scfont, 1, 0, 255, 170, 40);
    if (m->keyhit(kKeyEsc)) break;
    frame.flip();
  }
  return chosen;
}
