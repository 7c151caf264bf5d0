// SPDX-License-Identifier: Zlib
// The high-score file, scores.dat: ten records, best first, little-endian, no header:
//   int32 name length L (0..25), L name bytes (no terminator), uint32 score.
#pragma once

#include <cstdint>
#include <string>

struct Replay;

inline constexpr int kScoreEntries = 10;    // the table keeps the ten best
inline constexpr int kScoreNameBytes = 25;  // of a name, the file keeps this many bytes at most

// The table of ten entries, best first, as scores.dat holds it.
struct ScoreTable {
  std::uint32_t scores[kScoreEntries];
  char names[kScoreEntries][kScoreNameBytes + 1];  // and a terminating zero
};
// Reads `path`; anything missing is filled with the default entries ("-", 0), and so is anything
// that is not a regular file (a named pipe is not waited on). Of a damaged file every record that
// can still be read is kept; `damaged`, when given, says whether the file was not read whole.
ScoreTable readScores(const char* path, bool* damaged = nullptr);
// Writes through a temporary file of this writer's own in the same folder, renamed over `path`;
// where the folder takes no new file, or the table is another user's that it shares with the
// player, rewrites the table in place. A table that is a symbolic link or another user's unshared
// file is never written. A damaged table is first kept beside it as `path`.damaged (numbered
// .1, .2, ... after the first), and not written when that cannot be done. False on failure, in
// which case the old file is left as it was and `why`, when given, says what stood in the way.
bool writeScores(const char* path, const ScoreTable& table, std::string* why = nullptr);
// The rank (0 to 9) `score` would take in `table`, -1 when it earns no place.
int rankOf(const ScoreTable& table, std::uint32_t score);
// Enters `score` under `name` (empty: "-") into the table at `path` as it stands now, holding the
// lock that games writing at the same time share (the file `path`.lock beside it), and with it the
// game's replay `game` behind the entry (EntryReplays in store/replay_store.h), the other entries' replays moving
// with them. Returns the rank it took, or -1 when it earns no place or the table could not be
// written (it is left as it was, and the table screen says why).
int enterScore(const char* path, std::uint32_t score, const char* name, const Replay* game = nullptr);
// A finished game's score that earns a place is kept for the table from the end of play: should
// the program end before the name entry has put it in (a close, a signal, the display gone), it
// is entered as it ends, with the game's replay `game` behind it, under the name `typed` gives then
// (what the entry's field holds so far; "-" when it gives nothing). `owner` is what it is kept for
// (the world it was played in): dropPendingScore with the same owner drops it, once the entry has
// been made or will not be.
void keepPendingScore(const void* owner, std::uint32_t score, const Replay* game, std::string (*typed)());
void dropPendingScore(const void* owner);

namespace desktop {

// The one place the score table is read from and written to: "scores.dat" in the working folder
// unless the start-up chose another.
const std::string& scoreFilePath();
void setScoreFilePath(const std::string& path);
// A score that could not be written: remembered until the table screen has shown it once.
void scoreNotSaved();
// As above, saying what stood in the way (a path, or what is wrong with the table).
void scoreNotSaved(const std::string& why);
// Something the player should know about the table itself (it was damaged and what was kept):
// shown once on the table screen beside any lost score.
void scoreNotice(const std::string& text);
// The messages for the table screen, once, one per line: "" when there is nothing to say.
std::string takeScoreProblem();

}  // namespace desktop
