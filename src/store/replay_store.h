// SPDX-License-Identifier: Zlib
// Where the replays are kept beside the score table, and how those behind the table's entries follow
// it as games enter it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Replay;
struct ScoreTable;

// Beside the score table: the last game as last.replay, and the games behind the table's entries as
// replays/<id>.replay, with replays/index naming, best first, each entry of the table as it was
// written (its score and name) and the id of its replay, or none (an id never changes as its entry
// moves down; one that drops off the table is deleted). scores.dat itself is never touched here: an
// entry is matched to its line by its score and name in the table's order, and one the index does
// not give has no replay. No symbolic link is followed: a replays/ or an index that is one is left
// alone, and no replay is kept there.
std::string lastReplayPath();

// One line of replays/index: the entry it was written for and the id of its replay ("" for none).
// An anonymous line (an older version's "-") stands for whatever entry is at its place.
struct ReplayIndexLine {
  std::string id;
  std::uint32_t score = 0;
  std::string name;  // the name's bytes as hex digits
  bool anonymous = true;
};

// The replays' part of entering a game into the table, made by enterScore under the table's lock in
// an order that a kill at any point leaves with every entry's own replay or none: begin() writes the
// game's replay under a new id, then an index for the table as it will be (which still names the
// entry that drops off); then the table is written; then end() writes the index for the table as it
// is and deletes the replays no line names. A table that could not be written keeps the index it had.
class EntryReplays {
 public:
  EntryReplays() = default;
  ~EntryReplays();
  EntryReplays(const EntryReplays&) = delete;
  EntryReplays& operator=(const EntryReplays&) = delete;
  // `before` is the table as read under the lock, `after` the one about to be written, with the new
  // entry at `rank`; `game` its replay (null: the entry has none). False with `error` (one line)
  // when the replay cannot be kept; the score is entered all the same.
  bool begin(const std::string& tablePath, const ScoreTable& before, int rank, const ScoreTable& after,
             const Replay* game, std::string& error);
  void end(bool written);

 private:
  bool writeIndex(const std::vector<ReplayIndexLine>& lines, std::string& error);
  int folder_ = -1;  // replays/, once begin() has it
  std::string dir_, newFile_;
  std::vector<ReplayIndexLine> before_, after_;
};

// The replay file behind each entry of the table, "" where an entry has none.
std::vector<std::string> entryReplays(const ScoreTable& table);
// What the title menu shows when nobody plays: the best entry's replay that can be played, else the
// demo game that comes with the art (demo.replay in the art folder); "" when there is neither.
std::string attractReplay();
