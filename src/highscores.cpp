// The high-score table: scores.dat, the name entry after a game and the table screen.
//
// scores.dat is ten records, best first, little-endian, no header:
//   int32 name length L (0..25), L name bytes (no terminator), uint32 score.
#include "classes.h"
#include "desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kEntries = 10;
constexpr int kMaxName = 25;
constexpr std::size_t kMaxFile = kEntries * (8 + kMaxName);  // nothing after this is ever read

// Where the table lives (the run folder, or the user's data folder for an installed game); every
// reader and writer of the game takes the path from here.
const char* scoreFilePath() { return desktop::scoreFilePath().c_str(); }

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

bool writeAllAt(int fd, const char* p, std::size_t n, off_t at) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    at += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A table or folder that has been made read-only is left alone, whoever runs the game.
bool noWriteBits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

std::size_t nameLength(const char* name) { return strnlen(name, kMaxName); }

// The file a path names: a table kept elsewhere through a symbolic link is read, locked and
// rewritten where it lives, and the link stays.
std::string resolved(const char* path) {
  std::string target = path;
  if (char* real = ::realpath(path, nullptr)) {
    target = real;
    std::free(real);
  }
  return target;
}

void sleepMs(int ms) {
  struct timespec ts {0, ms * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Another game holds the lock only while it reads and writes a few hundred bytes. One that has
// hung with it is waited for this long; then the table is written anyway, which beats losing it.
constexpr int kLockWaitMs = 5000;

bool lockWithin(int fd, int ms) {
  for (int waited = 0;; waited += 10) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited >= ms) return false;
    sleepMs(10);
  }
}

// Opens without waiting (a named pipe would wait for a writer) and keeps only regular files.
int openRegular(const std::string& path, int flags, mode_t mode = 0) {
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Temporaries are named <table>.tmp.<pid>.<n>, so that two games writing at once never share one.
std::string tempName(const std::string& target, long pid, unsigned n) {
  return target + ".tmp." + std::to_string(pid) + "." + std::to_string(n);
}

// What a writer that died between creating its temporary and renaming it left behind: the single
// temporary of earlier versions, and ours whose process is gone. Only regular files are touched.
void removeLeftovers(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string prefix = baseOf(target) + ".tmp";
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (struct dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    bool stale = name.size() == prefix.size();
    if (!stale && name[prefix.size()] == '.') {
      char* end = nullptr;
      const long pid = std::strtol(name.c_str() + prefix.size() + 1, &end, 10);
      stale = pid > 0 && end && *end == '.' && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    }
    if (!stale) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(d);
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

enum class Replace { Done, Failed, NoTemporary };

// Written whole beside the table and renamed over it, so that a crash or a full disk never leaves
// a damaged or empty table behind.
Replace replaceAtomically(const std::string& target, const std::string& data, const struct stat* old) {
  static unsigned counter = 0;
  const std::string folder = folderOf(target);
  struct stat fst {};
  if (::stat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode) || noWriteBits(fst)) return Replace::NoTemporary;
  removeLeftovers(target);
  std::string tmp;
  int fd = -1;
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    tmp = tempName(target, static_cast<long>(::getpid()), ++counter);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Replace::NoTemporary;
  bool ok = writeAllAt(fd, data.data(), data.size(), 0);
  if (ok && old) ok = ::fchmod(fd, old->st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return Replace::Failed;
  }
  // Make the rename itself durable; the table is already complete either way.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return Replace::Done;
}

// Where no new file can be made beside it (a folder without write permission), the table itself is
// rewritten. The file is grown first, so a disk without room for the longer table fails before
// any old byte is touched; what follows only overwrites space the file already has.
bool rewriteInPlace(const std::string& target, const std::string& data) {
  int fd = openRegular(target, O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  const std::size_t had = ok ? static_cast<std::size_t>(st.st_size) : 0;
  if (ok && data.size() > had) {
    ok = writeAllAt(fd, data.data() + had, data.size() - had, static_cast<off_t>(had)) && ::fsync(fd) == 0;
    if (!ok) {
      if (::ftruncate(fd, static_cast<off_t>(had)) != 0) {
        // nothing more to do: the old bytes were never touched
      }
      ::close(fd);
      return false;
    }
  }
  if (ok) ok = writeAllAt(fd, data.data(), std::min(had, data.size()), 0);
  if (ok && data.size() < had) ok = ::ftruncate(fd, static_cast<off_t>(data.size())) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

// The lock two games share around read-insert-write: a file beside the table. Where none can be
// made (a read-only folder) the table file itself is locked, which is sound there because nothing
// can be renamed over it. -1 when neither can be had.
int lockTable(const std::string& target) {
  const std::string lockName = target + ".lock";
  int fd = openRegular(lockName, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
  if (fd < 0) fd = openRegular(lockName, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) fd = openRegular(target, O_RDONLY);
  if (fd < 0) return -1;
  if (!lockWithin(fd, kLockWaitMs)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

ScoreTable readScores(const char* path) {
  ScoreTable t;
  setDefault(t, 0);
  int fd = openRegular(path, O_RDONLY);
  if (fd < 0) return t;
  unsigned char buf[kMaxFile];
  std::size_t got = 0;
  while (got < sizeof buf) {
    ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A record that is cut short or has an impossible length ends the reading: the records before
  // it are kept and the rest stay default.
  std::size_t at = 0;
  for (int i = 0; i < kEntries; ++i) {
    if (got - at < 4) break;
    std::int32_t len = static_cast<std::int32_t>(getLE32(buf + at));
    if (len < 0 || len > kMaxName) break;
    const std::size_t n = static_cast<std::size_t>(len);
    if (got - at < 8 + n) break;
    std::memset(t.names[i], 0, sizeof t.names[i]);
    std::memcpy(t.names[i], buf + at + 4, n);
    t.scores[i] = getLE32(buf + at + 4 + n);
    at += 8 + n;
  }
  return t;
}

bool writeScores(const char* path, const ScoreTable& table) {
  const std::string data = encode(table);
  const std::string target = resolved(path);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || noWriteBits(st))) return false;
  switch (replaceAtomically(target, data, exists ? &st : nullptr)) {
    case Replace::Done: return true;
    case Replace::Failed: return false;
    case Replace::NoTemporary: break;
  }
  return exists && rewriteInPlace(target, data);
}

int rankOf(const ScoreTable& table, std::uint32_t score) {
  for (int i = 0; i < kEntries; ++i)
    if (table.scores[i] < score) return i;
  return -1;
}

int enterScore(const char* path, std::uint32_t score, const char* name) {
  const std::string target = resolved(path);
  const int lock = lockTable(target);
  ScoreTable table = readScores(path);
  const int f = rankOf(table, score);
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
    // A table that cannot be written stays as it was, and the table screen says the score was lost.
    if (!writeScores(path, table)) desktop::scoreNotSaved();
  }
  if (lock >= 0) ::close(lock);  // closing lets the lock go
  return f;
}

int Space::sendhighscore(Master* m) {
  // The score is 32 bits wide, as the table stores it.
  const std::uint32_t sc = static_cast<std::uint32_t>(player->points());
  if (rankOf(readScores(scoreFilePath()), sc) < 0) return -1;

  Font* font = new Font("Arial", 18, 0, 0, 0);
  m->cls();
  m->flip(1);
  engFlushKeys();
  // The score it is for, above the line the name is typed on.
  char shown[40];
  std::snprintf(shown, sizeof shown, "Your score: %u", static_cast<unsigned>(sc));
  m->text(0, 0, shown, font, 0, 0, 255, 255, 255);
  engLocate(0, 30);
  engInputLimit(kMaxName);  // the field takes no more than the table keeps, and stays on the screen
  char* typed = m->input("You have a high score!  Enter your name: ", font, 255, 255, 255);
  engInputLimit(0);
  engLocate(0, 0);
  std::string name = typed ? typed : "";
  delete[] typed;
  delete font;

  // Entered into the table as it is now: another game may have written its own entry meanwhile.
  return enterScore(scoreFilePath(), sc, name.c_str()) >= 0 ? static_cast<int>(sc) : -1;
}

void Space::disphighscores(Master* m) {
  ScoreTable table = readScores(scoreFilePath());
  const std::string lost = desktop::takeScoreProblem();
  char sctext[kEntries][12];
  for (int i = 0; i < kEntries; ++i) {
    if (table.scores[i] == 0) {
      sctext[i][0] = '\0';
    } else {
      std::snprintf(sctext[i], sizeof sctext[i], "%u", static_cast<unsigned>(table.scores[i]));
    }
  }

  m->flushhits();  // keys and clicks of the screen before (an Esc typed into the name) stay there
  m->keyhit(kKeyEnter);  // the Enter that ended the name entry must not close the table at once
  Font* scfont = new Font("Times", 20, 0, 0, 0);
  Font* scfont2 = new Font("Times", 30, 0, 0, 0);
  for (;;) {
    if (m->keyhit(kKeyEnter)) break;
    if (mouse->hit(1)) break;  // a click leaves as Enter does
    m->cls();
    m->text(400, 60, "High Scores:", scfont2, 1, 0, 255, 255, 255);
    for (int i = 0; i < kEntries; ++i) {
      int y = 100 + 25 * i;
      if (table.names[i][0] != '\0') m->text(140, y, table.names[i], scfont, 0, 0, 255, 255, 255);
      if (sctext[i][0] != '\0') m->text(480, y, sctext[i], scfont, 1, 0, 255, 255, 255);
    }
    m->text(375, 400, "Press Enter or Esc to continue.", scfont, 1, 0, 255, 255, 255);
    if (!lost.empty()) m->text(400, 450, lost.c_str(), scfont, 1, 0, 255, 170, 40);
    if (m->keyhit(kKeyEsc)) break;
    m->flip(1);
  }
  delete scfont;
  delete scfont2;
}
