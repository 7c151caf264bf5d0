// SPDX-License-Identifier: Zlib
// A world's cycle, and the world's seams to the screens around play: each hands over to its screen
// in src/screens/ with what the store and the cycle hold for it.
#include "program/cycle.h"

#include "facade/facade.h"
#include "facade/typing.h"
#include "screens/gameover.h"
#include "screens/instructions.h"
#include "screens/name_entry.h"
#include "screens/title.h"
#include "store/replay_store.h"
#include "store/score_file.h"
#include "world/player.h"
#include "world/world.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

std::vector<Cycle*> g_cycles;  // one a world; the main program has one at a time

// The cycle a seam works in: its world's, or one of its own for as long as the seam runs.
class CycleOf {
 public:
  explicit CycleOf(Space* world) : found_(Cycle::of(world)) {
    if (!found_) own_.emplace(world);
  }
  Cycle* operator->() { return found_ ? found_ : &*own_; }

 private:
  Cycle* found_;
  std::optional<Cycle> own_;
};

static_assert(TableRows::kRows == kScoreEntries, "the table screen shows every entry");

}  // namespace

Cycle::Cycle(Space* world1, Choices* choices1) : world(world1), choices(choices1) { g_cycles.push_back(this); }

Cycle::~Cycle() {
  g_cycles.erase(std::remove(g_cycles.begin(), g_cycles.end(), this), g_cycles.end());
  dropPendingScore(world);
}

Cycle* Cycle::of(const Space* world) {
  for (Cycle* c : g_cycles)
    if (c->world == world) return c;
  return nullptr;
}

void Cycle::gameover(Master* m) {
  const std::uint32_t sc = static_cast<std::uint32_t>(world->player->points());
  // The table's own rule, so that this says so exactly when the name entry will ask.
  const bool best = !watched && rankOf(readScores(desktop::scoreFilePath().c_str()), sc) >= 0;
  if (best) keepPendingScore(world, sc, played, inputsofar);  // a close during the picture keeps it
  showgameover(m, sc, best);
}

// ---- the world's seams -----------------------------------------------------------------------

int Space::drstart(Master* master) {
  CycleOf cycle(this);
  TitleDoors doors;
  doors.choices = cycle->choices;
  doors.instructions = [&] { return drawinstr(master); };
  doors.scores = [&] {
    disphighscores(master);
    return !cycle->watchFile.empty();
  };
  doors.demo = [&] {
    cycle->watchFile = attractReplay();
    cycle->watchDemo = !cycle->watchFile.empty();
    return cycle->watchDemo;
  };
  return titlemenu(master, mouse, doors);
}

bool Space::drawinstr(Master* master) { return showinstructions(master, mouse, CycleOf(this)->choices); }

int Space::sendhighscore(Master* m) {
  CycleOf cycle(this);
  // The score is 32 bits wide, as the table stores it.
  const std::uint32_t sc = static_cast<std::uint32_t>(player->points());
  if (rankOf(readScores(desktop::scoreFilePath().c_str()), sc) < 0) return -1;
  keepPendingScore(this, sc, cycle->played, inputsofar);  // until the name is in
  const std::string name = entername(m, sc, kScoreNameBytes);
  // Entered into the table as it is now: another game may have written its own entry meanwhile.
  dropPendingScore(this);
  const int f = enterScore(desktop::scoreFilePath().c_str(), sc, name.c_str(), cycle->played);
  if (f >= 0) cycle->marks.entered = f, cycle->marks.enteredScore = sc;  // the table shows it marked
  return f >= 0 ? static_cast<int>(sc) : -1;
}

void Space::disphighscores(Master* m) {
  CycleOf cycle(this);
  const std::string path = desktop::scoreFilePath();
  bool damaged = false;
  const ScoreTable table = readScores(path.c_str(), &damaged);
  // A damaged table is said so once a run, however often it is shown.
  static std::string toldDamaged;
  if (damaged && toldDamaged != path) {
    toldDamaged = path;
    desktop::scoreNotice("The score table is damaged: what could be read of it is shown.");
  }
  TableRows rows;
  for (std::string all = desktop::takeScoreProblem(); !all.empty();) {
    const std::size_t nl = all.find('\n');
    rows.notes.push_back(all.substr(0, nl));
    all = nl == std::string::npos ? "" : all.substr(nl + 1);
  }
  // The games behind the entries, which Space or a click on the lit one watches once the table is closed.
  const std::vector<std::string> replays = entryReplays(table);
  for (int i = 0; i < kScoreEntries; ++i) {
    rows.names[i] = table.names[i];
    rows.scores[i] = table.scores[i];
    rows.games[i] = !replays[i].empty();
  }
  const int chosen = showscores(m, mouse, rows, cycle->marks);
  if (chosen >= 0) cycle->watchFile = replays[chosen];
}
