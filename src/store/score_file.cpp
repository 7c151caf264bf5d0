// SPDX-License-Identifier: Zlib
// The high-score table: scores.dat, the name entry after a game and the table screen.
//
// scores.dat is ten records, best first, little-endian, no header:
//   int32 name length L (0..25), L name bytes (no terminator), uint32 score.
#include "store/score_file.h"

#include "facade/file_kind.h"
#include "store/messages.h"
#include "store/replay_store.h"
#include "store/safe_write.h"
#include "world/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <algorithm>
#include <climits>
#include <cstdint>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

using safefile::baseOf;
using safefile::Folder;
using safefile::folderOf;
using safefile::noWriteBits;
using safefile::openRegularAt;
using safefile::replaceAtomically;
using safefile::Replace;
using safefile::writeAllAt;

constexpr int kEntries = kScoreEntries;
constexpr int kMaxName = kScoreNameBytes;
// What is read of a file: a damaged one may be longer than a table, and its records are looked for
// up to its end.
constexpr std::size_t kReadMax = 4096;
static_assert(kEntries * (8 + kMaxName) <= kReadMax, "the longest table there is, read whole");

void setDefault(ScoreTable& t, int from) {
  for (int i = from; i < kEntries; ++i) {
    t.scores[i] = 0;
    std::memset(t.names[i], 0, sizeof t.names[i]);
    t.names[i][0] = '-';
  }
}

std::uint32_t getLE32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void putLE32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

// Another user's table that its owner lets others write: the player may rewrite it, but never
// replace it (that would take it from its owner).
bool sharedByItsOwner(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

std::size_t nameLength(const char* name) { return strnlen(name, kMaxName); }

void sleepMs(int ms) {
  struct timespec ts {0, ms * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Another game holds the lock only while it writes the table and its replays, a few files made
// durable: on a slow disk that may take seconds. One that has hung with it (stopped, or of an older
// version that does not say who it is) is waited for kLockWaitMs; one that is still running, up to
// kLockBusyMs. Then the table is written anyway, which beats losing it (but no replay is kept).
constexpr int kLockWaitMs = 5000;
constexpr int kLockBusyMs = 60000;

// Who holds the lock, for the games that wait for it: a read lock of byte 0 (fcntl's, which tells its
// owner's pid, beside flock's, which the games of every version share).
void sayHolder(int fd) {
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  ::fcntl(fd, F_SETLK, &fl);
}

// The holder is a game that is still at work: its process is there and not stopped.
bool holderAtWork(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  if (::fcntl(fd, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK || fl.l_pid <= 0) return false;
  char path[64], buf[512];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(fl.l_pid));
  const int st = ::open(path, O_RDONLY | O_CLOEXEC);
  if (st < 0) return false;
  const ssize_t n = ::read(st, buf, sizeof buf - 1);
  ::close(st);
  if (n <= 0) return false;
  buf[n] = '\0';
  const char* close = std::strrchr(buf, ')');  // the state follows the program's name
  const char state = close && close[1] == ' ' ? close[2] : '?';
  return state == 'R' || state == 'S' || state == 'D';
}

bool lockWithin(int fd, int ms) {
  for (int waited = 0;; waited += 10) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      sayHolder(fd);
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited >= ms && (waited >= kLockBusyMs || !holderAtWork(fd))) return false;
    sleepMs(10);
  }
}

std::string encode(const ScoreTable& table) {
  std::string data;
  for (int i = 0; i < kEntries; ++i) {
    std::size_t len = nameLength(table.names[i]);
    putLE32(data, static_cast<std::uint32_t>(len));
    data.append(table.names[i], len);
    putLE32(data, table.scores[i]);
  }
  return data;
}

// ---- reading ----------------------------------------------------------------------------------

// The bytes of a file, up to kReadMax + 1 (one more than that says it is longer).
std::string readBytes(int fd) {
  std::string got(kReadMax + 1, '\0');
  std::size_t n = 0;
  while (n < got.size()) {
    ssize_t r = ::read(fd, &got[n], got.size() - n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    n += static_cast<std::size_t>(r);
  }
  got.resize(n);
  return got;
}

struct Parsed {
  ScoreTable table;
  bool damaged = false;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

  // A record at `at`: its name length, or -1 when none fits there.
  long recordAt(std::size_t at) const {
    if (at > size_ || size_ - at < 4) return -1;
    const std::int32_t len = static_cast<std::int32_t>(getLE32(p_ + at));
    if (len < 0 || len > kMaxName) return -1;
    if (size_ - at < 8 + static_cast<std::size_t>(len)) return -1;
    return len;
  }
  std::uint32_t scoreAt(std::size_t at, long len) const { return getLE32(p_ + at + 4 + len); }
  // The game never writes a zero byte into a name: a record found again that has one is not one.
  bool plainName(std::size_t at, long len) const {
    return std::memchr(p_ + at + 4, 0, static_cast<std::size_t>(len)) == nullptr;
  }

  // How many records follow one another from `at` to the very end of the file, best first and
  // none above `cap`, at most `most` of them; -1 when they do not.
  int chainToEnd(std::size_t at, int most, std::uint32_t cap) const {
    int n = 0;
    while (at < size_) {
      const long len = recordAt(at);
      if (len < 0 || n == most || scoreAt(at, len) > cap || !plainName(at, len)) return -1;
      cap = scoreAt(at, len);
      at += 8 + static_cast<std::size_t>(len);
      ++n;
    }
    return n;
  }

  void take(ScoreTable& t, int i, std::size_t at, long len) const {
    std::memset(t.names[i], 0, sizeof t.names[i]);
    std::memcpy(t.names[i], p_ + at + 4, static_cast<std::size_t>(len));
    t.scores[i] = scoreAt(at, len);
  }

  Parsed parse() const {
    Parsed r;
    setDefault(r.table, 0);
    if (size_ == 0) return r;  // an empty file held nothing
    std::size_t at = 0;
    int i = 0;
    while (i < kEntries && at < size_) {
      const long len = recordAt(at);
      if (len >= 0) {
        take(r.table, i++, at, len);
        at += 8 + static_cast<std::size_t>(len);
        continue;
      }
      // A record that cannot be read: the records after it are found again where a run of them,
      // in order, reaches exactly to the end of the file. The damaged one itself is kept when its
      // place is that of a record whose score fits between its neighbours (only its length was hit).
      r.damaged = true;
      const std::uint32_t cap = i ? r.table.scores[i - 1] : UINT32_MAX;
      bool found = false;
      for (std::size_t from = at + 1; from + 8 <= size_ && !found; ++from) {
        const int n = chainToEnd(from, kEntries - i, cap);
        if (n <= 0) continue;
        found = true;
        const std::size_t gap = from - at;
        const long firstLen = recordAt(from);
        if (gap >= 8 && gap - 8 <= kMaxName && n < kEntries - i) {
          const long guessed = static_cast<long>(gap - 8);
          const std::uint32_t sc = scoreAt(at, guessed);
          if (sc <= cap && sc >= scoreAt(from, firstLen) && plainName(at, guessed)) take(r.table, i++, at, guessed);
        }
        for (std::size_t q = from; q < size_;) {
          const long next = recordAt(q);
          take(r.table, i++, q, next);
          q += 8 + static_cast<std::size_t>(next);
        }
        at = size_;
      }
      if (!found) break;
    }
    // Fewer than ten records: some were lost. Bytes after the tenth cost no record (a rewrite in
    // place cut short before its end leaves them) and go with the next rewrite.
    if (i < kEntries) r.damaged = true;
    return r;
  }

 private:
  const unsigned char* p_;
  std::size_t size_;
};

Parsed readTable(const char* path) {
  // The table is read where a link points (only writing refuses links).
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    Parsed none;
    setDefault(none.table, 0);
    return none;
  }
  const std::string bytes = readBytes(fd);
  ::close(fd);
  return Reader(bytes).parse();
}

// ---- writing ----------------------------------------------------------------------------------

// Where no new file can be made beside it (a folder without write permission), the table itself is
// rewritten. The file is grown first, so a disk without room for the longer table fails before
// any old byte is touched; what follows only overwrites space the file already has, and the file
// ends exactly where the new table does.
bool rewriteInPlace(const Folder& folder, const std::string& base, const std::string& data) {
  int fd = openRegularAt(folder.fd, base, O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  const std::size_t had = ok ? static_cast<std::size_t>(st.st_size) : 0;
  if (ok && data.size() > had) {
    ok = writeAllAt(fd, data.data() + had, data.size() - had, static_cast<off_t>(had)) && safefile::syncFile(fd);
    if (!ok) {
      if (::ftruncate(fd, static_cast<off_t>(had)) != 0) {
        // nothing more to do: the old bytes were never touched
      }
      ::close(fd);
      return false;
    }
  }
  if (ok) ok = writeAllAt(fd, data.data(), std::min(had, data.size()), 0);
  if (ok && data.size() != had) ok = ::ftruncate(fd, static_cast<off_t>(data.size())) == 0;
  if (ok) ok = safefile::syncFile(fd) && ::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) == data.size();
  if (::close(fd) != 0) ok = false;
  return ok;
}

// The lock two games share around read-insert-write: a file beside the table. Where none can be
// made (a read-only folder, which is never written to, whoever runs the game) the table file
// itself is locked, which is sound there because nothing can be renamed over it. No link is
// followed. -1 when neither can be had.
int lockTable(const Folder& folder, const std::string& base) {
  const std::string lockName = base + ".lock";
  int fd = -1;
  if (folder.writable()) fd = openRegularAt(folder.fd, lockName, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
  if (fd < 0) fd = openRegularAt(folder.fd, lockName, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) fd = openRegularAt(folder.fd, base, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (!lockWithin(fd, kLockWaitMs)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The table's name as the player is told it: the path as the game uses it, made absolute.
std::string shown(const std::string& path) {
  char buf[4096];
  if (!path.empty() && path[0] != '/' && ::getcwd(buf, sizeof buf)) return std::string(buf) + "/" + path;
  return path;
}

// A finished game's score not yet in the table. The program may end before it gets there (the
// window closed during the GAME OVER picture, a signal, the display gone), and it ends through
// exit(): the score is entered then, under the name typed so far or "-", with the game's replay.
struct Pending {
  bool armed = false;
  std::uint32_t score = 0;
  std::string path;
  const void* owner = nullptr;
  Replay game;
  bool hasGame = false;
  std::string (*typed)() = nullptr;
};
Pending g_pending;

void enterPendingAtExit() {
  if (!g_pending.armed) return;
  g_pending.armed = false;
  // At the name entry, the name as typed so far (the display went away under it).
  const std::string name = g_pending.typed ? g_pending.typed() : "";
  enterScore(g_pending.path.c_str(), g_pending.score, name.c_str(), g_pending.hasGame ? &g_pending.game : nullptr);
}

}  // namespace

void dropPendingScore(const void* owner) {
  if (g_pending.owner == owner) g_pending.armed = false;
}

void keepPendingScore(const void* owner, std::uint32_t score, const Replay* game, std::string (*typed)()) {
  static const bool registered = std::atexit(enterPendingAtExit) == 0;
  (void)registered;
  g_pending = Pending{true, score, desktop::scoreFilePath(), owner, game ? *game : Replay{}, game != nullptr, typed};
}

ScoreTable readScores(const char* path, bool* damaged) {
  Parsed p = readTable(path);
  if (damaged) *damaged = p.damaged;
  return p.table;
}

bool writeScores(const char* path, const ScoreTable& table, std::string* why) {
  std::string ignored;
  std::string& because = why ? *why : ignored;
  const std::string data = encode(table);
  const std::string folderName = folderOf(path), base = baseOf(path);
  Folder folder(folderName);
  if (folder.fd < 0) {
    because = shown(folderName) + " cannot be written";
    return false;
  }
  struct stat st {};
  const bool exists = ::fstatat(folder.fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    // A link may point anywhere, even at another user's file: the table is only written as a
    // plain file of its own.
    if (S_ISLNK(st.st_mode)) because = shown(path) + " is a symbolic link";
    else if (!S_ISREG(st.st_mode)) because = shown(path) + " is " + kindOf(st.st_mode) + ", not a file";
    else if (noWriteBits(st)) because = shown(path) + " is read-only";
    else if (st.st_uid != ::geteuid() && !sharedByItsOwner(st)) because = shown(path) + " belongs to another user";
    if (!because.empty()) return false;
  }
  const bool theirs = exists && st.st_uid != ::geteuid();

  // A damaged table is never written over before a copy of it is kept.
  if (exists && readTable(path).damaged) {
    // Nothing is added to a folder made read-only, whoever runs the game.
    const std::string kept = folder.writable() ? safefile::keepAside(folder.fd, base, ".damaged") : "";
    if (kept.empty()) {
      because = shown(path) + " is damaged and no copy of it can be kept in " + shown(folderName);
      return false;
    }
    desktop::scoreNotice("The score table was damaged: what could be read is kept, the old file is " + kept + ".");
  }

  int error = 0;
  if (!theirs) {
    switch (replaceAtomically(folder, base, data, exists ? &st : nullptr, &error)) {
      case Replace::Done: return true;
      case Replace::Failed: because = shown(path) + " cannot be written: " + std::strerror(error); return false;
      case Replace::NotAllowed:
      case Replace::NoTemporary: break;
    }
  }
  errno = 0;
  if (exists && rewriteInPlace(folder, base, data)) return true;
  if (exists && errno != 0) error = errno;
  because = exists ? shown(path) + " cannot be written" : shown(folderName) + " cannot be written";
  // What the system said, where it is more than a permission (a full disk, a read-only file system).
  if (error != 0 && error != EACCES && error != EPERM) because += std::string(": ") + std::strerror(error);
  return false;
}

int rankOf(const ScoreTable& table, std::uint32_t score) {
  for (int i = 0; i < kEntries; ++i)
    if (table.scores[i] < score) return i;
  return -1;
}

int enterScore(const char* path, std::uint32_t score, const char* name, const Replay* game) {
  Folder folder(folderOf(path));
  const int lock = folder.fd >= 0 ? lockTable(folder, baseOf(path)) : -1;
  ScoreTable table = readScores(path);
  const ScoreTable before = table;
  int f = rankOf(table, score);
  if (f >= 0) {
    for (int i = kEntries - 1; i > f; --i) {
      table.scores[i] = table.scores[i - 1];
      std::memcpy(table.names[i], table.names[i - 1], sizeof table.names[i]);
    }
    table.scores[f] = score;
    // Names are kept as raw bytes, at most the 25 the file holds; nothing typed is stored as "-".
    std::memset(table.names[f], 0, sizeof table.names[f]);
    const std::size_t len = name ? nameLength(name) : 0;
    if (len == 0) {
      table.names[f][0] = '-';
    } else {
      std::memcpy(table.names[f], name, len);
    }
    // The replays follow the table only under its lock: without it another game may be writing them.
    EntryReplays replays;
    std::string replayError;
    if (lock < 0 && game) replayError = "the replay is not kept: the score table's lock could not be had";
    else if (lock >= 0 && !replays.begin(path, before, f, table, game, replayError) && !game) replayError.clear();
    if (!replayError.empty()) std::fprintf(stderr, "starcorridor: %s\n", replayError.c_str());
    // A table that cannot be written stays as it was, and the table screen says the score was lost
    // and what stood in the way.
    std::string why;
    const bool written = writeScores(path, table, &why);
    replays.end(written);
    if (!written) {
      desktop::scoreNotSaved(why);
      f = -1;
    }
  }
  if (lock >= 0) ::close(lock);  // closing lets the lock go
  return f;
}

// ---- the table's place and what the table screen says of it -----------------------------------

namespace desktop {

namespace {

std::string g_scoreFile = "scores.dat";
std::string g_scoreProblem;

}  // namespace

const std::string& scoreFilePath() { return g_scoreFile; }
void setScoreFilePath(const std::string& path) { g_scoreFile = path; }

namespace {

std::string absoluteTable() {
  std::string file = g_scoreFile;
  char buf[4096];
  if (!file.empty() && file[0] != '/' && ::getcwd(buf, sizeof buf)) file = std::string(buf) + "/" + file;
  return file;
}

void addProblem(const std::string& line) {
  if (g_scoreProblem.find(line) != std::string::npos) return;  // said once is enough
  if (!g_scoreProblem.empty()) g_scoreProblem += "\n";
  g_scoreProblem += line;
}

}  // namespace

void scoreNotSaved() {
  const std::string file = absoluteTable();
  warn("the score could not be saved: " + file + " cannot be written");
  addProblem("Your score could not be saved: " + safefile::folderOf(file) + " cannot be written.");
}

void scoreNotSaved(const std::string& why) {
  warn("the score could not be saved to " + absoluteTable() + ": " + why);
  addProblem("Your score could not be saved: " + why + ".");
}

void scoreNotice(const std::string& text) {
  warn(text);
  addProblem(text);
}

std::string takeScoreProblem() {
  std::string p;
  p.swap(g_scoreProblem);
  return p;
}

}  // namespace desktop
