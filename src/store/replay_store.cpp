// SPDX-License-Identifier: Zlib
// Where the replays are kept beside the score table, and how the replays behind the table's entries
// follow the table as games enter it.
#include "store/replay_store.h"

#include "facade/file_kind.h"
#include "store/replay_file.h"
#include "store/safe_write.h"
#include "store/score_file.h"
#include "world/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kEntries = kScoreEntries;
constexpr const char* kFolder = "replays";
constexpr const char* kIndex = "index";
constexpr std::size_t kIndexMax = 4096;  // eleven short lines; more is no index of ours
constexpr std::size_t kIndexLines = kEntries + 1;

std::string scoresFolder() { return safefile::folderOf(desktop::scoreFilePath()); }
std::string replaysFolder() { return scoresFolder() + "/" + kFolder; }

using Line = ReplayIndexLine;

std::string hexName(const char* name) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < static_cast<std::size_t>(kScoreNameBytes) && name[i]; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(name[i]));
    out += two;
  }
  return out.empty() ? "-" : out;
}

Line lineOf(const ScoreTable& t, int i, const std::string& id) { return {id, t.scores[i], hexName(t.names[i]), false}; }

// The entry `i` of the table is the one the line was written for: the same score and the same name.
bool sameEntry(const Line& l, const ScoreTable& t, int i) {
  return l.anonymous || (l.score == t.scores[i] && l.name == hexName(t.names[i]));
}

// An id is 16 hex digits: nothing else is ever taken for one, so no name from the index reaches
// outside the folder.
bool plainId(const std::string& id) {
  if (id.size() != 16) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
bool replayName(const std::string& name) {
  return name.size() == 23 && name.compare(16, 7, ".replay") == 0 && plainId(name.substr(0, 16));
}

// The index as it stands: a line "<id or -> <score> <name in hex>" per entry, best first, then
// perhaps the line of an entry that was about to drop off. Anything else reads as an anonymous line
// without a replay.
std::vector<Line> readIndex(int dirfd) {
  std::vector<Line> out;
  const int fd = safefile::openRegularAt(dirfd, kIndex, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return out;
  std::string text(kIndexMax, '\0');
  const ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::size_t at = 0;
  while (out.size() < kIndexLines && at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    const std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    char id[17] = {}, name[51] = {};
    unsigned long score = 0;
    Line l;
    if (std::sscanf(line.c_str(), "%16s %lu %50s", id, &score, name) == 3 && (plainId(id) || std::strcmp(id, "-") == 0) &&
        score <= 0xFFFFFFFFul)
      l = {plainId(id) ? id : "", static_cast<std::uint32_t>(score), name, false};
    out.push_back(l);
  }
  return out;
}

// Which line stands for each entry of the table: "" where none does. Each entry takes the first
// line below the one the entry above took that was written for it (its score and its name), so an
// index a step behind or ahead of the table (a game killed between writing the one and the other)
// still gives every entry its own replay or none, and never another's.
std::vector<std::string> align(const std::vector<Line>& lines, const ScoreTable& t) {
  std::vector<std::string> ids(kEntries);
  std::size_t from = 0;
  for (int i = 0; i < kEntries; ++i) {
    for (std::size_t j = from; j < lines.size(); ++j) {
      if (!sameEntry(lines[j], t, i)) continue;
      ids[i] = lines[j].id;
      from = j + 1;
      break;
    }
  }
  return ids;
}

std::string newId(const Replay& r) {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  char id[17];
  std::snprintf(id, sizeof id, "%08x%08x", static_cast<unsigned>(ts.tv_sec) ^ r.randStart,
                static_cast<unsigned>(ts.tv_nsec) ^ r.endRand ^ static_cast<unsigned>(::getpid()));
  return id;
}

std::string indexText(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& l : lines)
    text += (l.id.empty() ? "-" : l.id) + " " + std::to_string(l.score) + " " + (l.name.empty() ? "-" : l.name) + "\n";
  return text;
}

}  // namespace

std::string lastReplayPath() { return scoresFolder() + "/last.replay"; }

EntryReplays::~EntryReplays() {
  if (folder_ >= 0) ::close(folder_);
}

bool EntryReplays::begin(const std::string& tablePath, const ScoreTable& before, int rank, const ScoreTable& after,
                         const Replay* game, std::string& error) {
  const std::string dir = safefile::folderOf(tablePath) + "/" + kFolder;
  auto fail = [&](const std::string& why) {
    error = "the replay is not kept: " + why;
    return false;
  };
  safefile::Folder scores(safefile::folderOf(tablePath));
  if (scores.fd < 0) return fail(safefile::folderOf(tablePath) + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstatat(scores.fd, kFolder, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (!game) return true;  // no replays kept here yet, and none to keep
    // Nothing is made inside a folder without write permission, whoever runs the game.
    if (!scores.writable()) return fail(safefile::folderOf(tablePath) + " is read-only");
    if (::mkdirat(scores.fd, kFolder, 0700) != 0 && errno != EEXIST) return fail(dir + ": " + std::strerror(errno));
  } else if (!S_ISDIR(st.st_mode)) {
    // A link may point anywhere: nothing there is written or deleted.
    return fail(dir + " is " + kindOf(st.st_mode) + ", not a folder");
  }
  folder_ = ::openat(scores.fd, kFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_ < 0) return fail(dir + ": " + std::strerror(errno));
  dir_ = dir;
  const bool indexThere = ::fstatat(folder_, kIndex, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (indexThere && !S_ISREG(st.st_mode)) {
    ::close(folder_);
    folder_ = -1;
    return fail(dir + "/" + kIndex + " is " + kindOf(st.st_mode) + ", not a file");
  }
  const std::vector<std::string> had = align(readIndex(folder_), before);
  for (int i = 0; i < kEntries; ++i) before_.push_back(lineOf(before, i, had[i]));
  for (int i = 0; i < kEntries; ++i) after_.push_back(lineOf(after, i, i < rank ? had[i] : i > rank ? had[i - 1] : ""));
  // The game's replay under a name of its own; then the index as the table will be, which still
  // names the entry that drops off (the table is not written yet); only then the table.
  if (game) {
    safefile::Folder in(folder_, ".");
    std::string id = newId(*game);
    for (int tries = 0; tries < 100 && ::fstatat(folder_, (id + ".replay").c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; ++tries)
      id = newId(*game);
    int why = 0;
    if (safefile::replaceAtomically(in, id + ".replay", encodeReplay(*game), nullptr, &why) != safefile::Replace::Done)
      return fail(dir + "/" + id + ".replay cannot be written: " + std::strerror(why));
    newFile_ = id + ".replay";
    after_[rank].id = id;
  }
  std::vector<Line> next = after_;
  if (!had[kEntries - 1].empty()) next.push_back(before_[kEntries - 1]);
  if (!writeIndex(next, error)) {
    if (!newFile_.empty()) safefile::unlinkIn(folder_, newFile_);
    newFile_.clear();
    ::close(folder_);
    folder_ = -1;
    return false;
  }
  return true;
}

bool EntryReplays::writeIndex(const std::vector<Line>& lines, std::string& error) {
  safefile::Folder in(folder_, ".");
  int why = 0;
  if (safefile::replaceAtomically(in, kIndex, indexText(lines), nullptr, &why) == safefile::Replace::Done) return true;
  error = "the replay is not kept: " + dir_ + "/" + kIndex + " cannot be written: " + std::strerror(why);
  return false;
}

void EntryReplays::end(bool written) {
  if (folder_ < 0) return;
  std::string error;
  // The index as the table now is; the files no line of it names (the entry that dropped off, a
  // game's that did not get in, what a killed game left) go.
  const std::vector<Line>& now = written ? after_ : before_;
  if (!writeIndex(now, error)) return;
  const int dup = ::fcntl(folder_, F_DUPFD_CLOEXEC, 0);
  DIR* d = dup >= 0 ? ::fdopendir(dup) : nullptr;
  if (!d) {
    if (dup >= 0) ::close(dup);
    return;
  }
  std::vector<std::string> gone;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    bool unused = replayName(name);
    for (const Line& l : now) unused = unused && l.id + ".replay" != name;
    if (unused || ((replayName(name.substr(0, 23)) || name.rfind("index.tmp", 0) == 0) && safefile::staleTemporary(name)))
      gone.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : gone) {
    struct stat st {};
    if (::fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      safefile::unlinkIn(folder_, name);
  }
}

std::vector<std::string> entryReplays(const ScoreTable& table) {
  std::vector<std::string> out(kEntries);
  const std::string dir = replaysFolder();
  safefile::Folder scores(scoresFolder());
  if (scores.fd < 0) return out;
  safefile::Folder folder(scores.fd, kFolder);
  if (folder.fd < 0) return out;
  const std::vector<std::string> ids = align(readIndex(folder.fd), table);
  for (int i = 0; i < kEntries; ++i) {
    if (ids[i].empty() || table.scores[i] == 0) continue;
    struct stat st {};
    const std::string name = ids[i] + ".replay";
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) out[i] = dir + "/" + name;
  }
  return out;
}

std::string attractReplay() {
  const std::vector<std::string> kept = entryReplays(readScores(desktop::scoreFilePath().c_str()));
  Replay r;
  std::string error;
  for (const std::string& path : kept)
    if (!path.empty() && readReplay(path, r, error)) return path;
  return readReplay("demo.replay", r, error) ? "demo.replay" : "";
}
