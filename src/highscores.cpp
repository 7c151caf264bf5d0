// The high-score table: scores.dat, the name entry after a game and the table screen.
//
// scores.dat is ten records, best first, little-endian, no header:
//   int32 name length L (0..25), L name bytes (no terminator), uint32 score.
#include "classes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kEntries = 10;
constexpr int kMaxName = 25;
const char* const kScoreFile = "scores.dat";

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

// Reads exactly n bytes; false when the file ends first or a read fails.
bool readAll(std::FILE* f, void* buf, std::size_t n) { return n == 0 || std::fread(buf, 1, n, f) == n; }

bool writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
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

// A table or folder that has been made read-only is left alone, whoever runs the game.
bool noWriteBits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

std::size_t nameLength(const char* name) { return strnlen(name, kMaxName); }

}  // namespace

ScoreTable readScores(const char* path) {
  ScoreTable t;
  setDefault(t, 0);
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return t;
  // A record that is cut short or has an impossible length ends the reading: the records before
  // it are kept and the rest stay default.
  for (int i = 0; i < kEntries; ++i) {
    unsigned char word[4];
    if (!readAll(f, word, 4)) break;
    std::int32_t len = static_cast<std::int32_t>(getLE32(word));
    if (len < 0 || len > kMaxName) break;
    char name[kMaxName + 1] = {};
    if (!readAll(f, name, static_cast<std::size_t>(len))) break;
    if (!readAll(f, word, 4)) break;
    std::memcpy(t.names[i], name, sizeof name);
    t.scores[i] = getLE32(word);
  }
  std::fclose(f);
  return t;
}

bool writeScores(const char* path, const ScoreTable& table) {
  std::string data;
  for (int i = 0; i < kEntries; ++i) {
    std::size_t len = nameLength(table.names[i]);
    putLE32(data, static_cast<std::uint32_t>(len));
    data.append(table.names[i], len);
    putLE32(data, table.scores[i]);
  }

  // A table kept elsewhere through a symbolic link is rewritten where it lives; the link stays.
  std::string target = path;
  if (char* real = ::realpath(path, nullptr)) {
    target = real;
    std::free(real);
  }
  const std::string folder = folderOf(target);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || noWriteBits(st)) return false;
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || noWriteBits(st))) return false;

  // Written whole beside the table and renamed over it, so that a crash or a full disk never
  // leaves a damaged or empty table behind.
  const std::string tmp = target + ".tmp";
  ::unlink(tmp.c_str());  // a leftover from a run that died mid-write
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = writeAll(fd, data.data(), data.size());
  if (ok && exists) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable; the table is already complete either way.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

int Space::sendhighscore(Master* m) {
  ScoreTable table = readScores(kScoreFile);
  // The score is 32 bits wide, as the table stores it.
  std::uint32_t sc = static_cast<std::uint32_t>(player->points());

  int f = -1;
  for (int i = 0; i < kEntries; ++i) {
    if (table.scores[i] < sc) {
      f = i;
      break;
    }
  }
  if (f < 0) return -1;

  for (int i = kEntries - 1; i > f; --i) {
    table.scores[i] = table.scores[i - 1];
    std::memcpy(table.names[i], table.names[i - 1], sizeof table.names[i]);
  }
  table.scores[f] = sc;

  Font* font = new Font("Arial", 18, 0, 0, 0);
  m->cls();
  m->flip(1);
  engFlushKeys();
  // The score it is for, above the line the name is typed on.
  char shown[40];
  std::snprintf(shown, sizeof shown, "Your score: %u", static_cast<unsigned>(sc));
  m->text(0, 0, shown, font, 0, 0, 255, 255, 255);
  engLocate(0, 30);
  char* typed = m->input("You have a high score!  Enter your name: ", font, 255, 255, 255);
  engLocate(0, 0);
  // Names are kept as raw bytes, at most the 25 the file holds; nothing typed is stored as "-".
  std::memset(table.names[f], 0, sizeof table.names[f]);
  std::size_t len = typed ? nameLength(typed) : 0;
  if (len == 0) {
    table.names[f][0] = '-';
  } else {
    std::memcpy(table.names[f], typed, len);
  }
  delete[] typed;
  delete font;

  // A table that cannot be written is not the player's problem: the old file stays as it was.
  writeScores(kScoreFile, table);
  return static_cast<int>(sc);
}

void Space::disphighscores(Master* m) {
  ScoreTable table = readScores(kScoreFile);
  char sctext[kEntries][12];
  for (int i = 0; i < kEntries; ++i) {
    if (table.scores[i] == 0) {
      sctext[i][0] = '\0';
    } else {
      std::snprintf(sctext[i], sizeof sctext[i], "%u", static_cast<unsigned>(table.scores[i]));
    }
  }

  m->flushhits();  // keys and clicks of the screen before (an Esc typed into the name) stay there
  m->keyhit(28);  // the Enter that ended the name entry must not close the table at once
  Font* scfont = new Font("Times", 20, 0, 0, 0);
  Font* scfont2 = new Font("Times", 30, 0, 0, 0);
  for (;;) {
    if (m->keyhit(28)) break;
    m->cls();
    m->text(400, 60, "High Scores:", scfont2, 1, 0, 255, 255, 255);
    for (int i = 0; i < kEntries; ++i) {
      int y = 100 + 25 * i;
      if (table.names[i][0] != '\0') m->text(140, y, table.names[i], scfont, 0, 0, 255, 255, 255);
      if (sctext[i][0] != '\0') m->text(480, y, sctext[i], scfont, 1, 0, 255, 255, 255);
    }
    m->text(375, 400, "Press Enter or Esc to continue.", scfont, 1, 0, 255, 255, 255);
    if (m->keyhit(1)) break;
    m->flip(1);
  }
  delete scfont;
  delete scfont2;
}
