// Where the replays are kept beside the score table, and how the replays behind the table's entries
// follow the table as games enter it.
#include "classes.h"
#include "desktop.h"
#include "replay.h"
#include "safe_write.h"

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

constexpr int kEntries = 10;
constexpr const char* kIndex = "index";
constexpr std::size_t kIndexMax = 1024;  // ten short lines; more is no index of ours

std::string scoresFolder() { return safefile::folderOf(desktop::scoreFilePath()); }
std::string replaysFolder() { return scoresFolder() + "/replays"; }

struct Kept {
  std::string id;  // "" where the entry has no replay
  std::uint32_t score = 0;
  std::string name;  // the entry's name as hex digits of its bytes
};

std::string hexName(const char* name) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < 25 && name[i]; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(name[i]));
    out += two;
  }
  return out;
}
bool sameEntry(const Kept& k, const ScoreTable& t, int i) {
  return !k.id.empty() && k.score == t.scores[i] && k.name == hexName(t.names[i]);
}

// An id is 16 hex digits: nothing else is ever taken for one, so no name from the index reaches
// outside the folder.
bool plainId(const std::string& id) {
  if (id.size() != 16) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The index as it stands: a line "<id> <score> <name in hex>" or "-" per entry, best first. Anything else reads
// as an entry without a replay.
std::vector<Kept> readIndex(int dirfd) {
  std::vector<Kept> out(kEntries);
  const int fd = safefile::openRegularAt(dirfd, kIndex, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return out;
  std::string text(kIndexMax, '\0');
  const ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::size_t at = 0;
  for (int i = 0; i < kEntries && at < text.size(); ++i) {
    const std::size_t nl = text.find('\n', at);
    const std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    char id[17] = {}, name[51] = {};
    unsigned long score = 0;
    if (std::sscanf(line.c_str(), "%16s %lu %50s", id, &score, name) == 3 && plainId(id) && score <= 0xFFFFFFFFul)
      out[i] = {id, static_cast<std::uint32_t>(score), name};
  }
  return out;
}

std::string newId(const Replay& r) {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  char id[17];
  std::snprintf(id, sizeof id, "%08x%08x", static_cast<unsigned>(ts.tv_sec) ^ r.randStart,
                static_cast<unsigned>(ts.tv_nsec) ^ r.endRand ^ static_cast<unsigned>(::getpid()));
  return id;
}

}  // namespace

std::string lastReplayPath() { return scoresFolder() + "/last.replay"; }

bool keepEntryReplay(std::uint32_t score, const Replay& r, std::string& error) {
  // The table as the game's entry left it: the new entry is the last of its score (an equal score
  // already there stays above it).
  const ScoreTable table = readScores(desktop::scoreFilePath().c_str());
  int rank = -1;
  for (int i = 0; i < kEntries; ++i)
    if (table.scores[i] == score) rank = i;
  if (rank < 0) return true;  // it did not get in after all (the table could not be written)
  const std::string dir = replaysFolder();
  if (!desktop::makeFolders(dir, error)) return false;
  safefile::Folder folder(dir);
  if (folder.fd < 0) {
    error = "cannot keep the replay in " + dir + ": " + std::strerror(errno);
    return false;
  }
  const std::vector<Kept> old = readIndex(folder.fd);
  // The others follow the table: each keeps its id where an entry of its score is found again, in
  // order, as the entries moved down past the new one.
  std::vector<Kept> now(kEntries);
  std::size_t from = 0;
  for (int i = 0; i < kEntries; ++i) {
    if (i == rank) continue;
    for (std::size_t j = from; j < old.size(); ++j) {
      if (sameEntry(old[j], table, i)) {
        now[i] = old[j];
        from = j + 1;
        break;
      }
      if (old[j].score < table.scores[i]) break;
    }
  }
  now[rank] = {newId(r), score, hexName(table.names[rank])};
  if (!writeReplay(dir + "/" + now[rank].id + ".replay", r, error)) return false;
  std::string text;
  for (const Kept& k : now)
    text += k.id.empty() ? "-\n" : k.id + " " + std::to_string(k.score) + " " + (k.name.empty() ? "-" : k.name) + "\n";
  struct stat st {};
  const bool exists = ::fstatat(folder.fd, kIndex, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    error = "cannot keep the replays' index " + dir + "/" + kIndex + ": it is " + desktop::kindOf(st.st_mode);
    return false;
  }
  if (safefile::replaceAtomically(folder, kIndex, text, exists ? &st : nullptr) != safefile::Replace::Done) {
    error = "cannot write the replays' index " + dir + "/" + kIndex;
    return false;
  }
  // The replays of entries that dropped off, or that the table no longer has.
  if (DIR* d = ::opendir(dir.c_str())) {
    std::vector<std::string> gone;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() != 23 || name.compare(16, 7, ".replay") != 0 || !plainId(name.substr(0, 16))) continue;
      bool used = false;
      for (const Kept& k : now) used = used || k.id == name.substr(0, 16);
      if (!used) gone.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : gone) {
      struct stat gs {};
      if (::fstatat(folder.fd, name.c_str(), &gs, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(gs.st_mode))
        ::unlinkat(folder.fd, name.c_str(), 0);
    }
  }
  return true;
}

std::vector<std::string> entryReplays(const ScoreTable& table) {
  std::vector<std::string> out(kEntries);
  const std::string dir = replaysFolder();
  safefile::Folder folder(dir);
  if (folder.fd < 0) return out;
  const std::vector<Kept> kept = readIndex(folder.fd);
  for (int i = 0; i < kEntries; ++i) {
    if (!sameEntry(kept[i], table, i) || table.scores[i] == 0) continue;
    struct stat st {};
    const std::string name = kept[i].id + ".replay";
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
