// Files written whole beside the old one and renamed over it, and the folder handle they are
// written through: what the score table and the replays share.
#include "store/safe_write.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

namespace {

long g_steps = 0, g_failAt = 0;
int g_error = 0, g_exitStatus = 86, g_slowMs = 0;

// One write, fsync, rename or unlink about to be made: false (with errno) where a test fails it.
bool step() {
  ++g_steps;
  if (g_slowMs > 0) {
    struct timespec ts {g_slowMs / 1000, (g_slowMs % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
  if (g_failAt == 0 || g_steps != g_failAt) return true;
  if (g_error == 0) ::_exit(g_exitStatus);
  errno = g_error;
  return false;
}

}  // namespace

void failAt(long nth, int error, int exitStatus) {
  g_steps = 0;
  g_failAt = nth;
  g_error = error;
  g_exitStatus = exitStatus;
}
long steps() { return g_steps; }
void slowSteps(int ms) { g_slowMs = ms; }

bool syncFile(int fd) { return step() && ::fsync(fd) == 0; }
bool renameIn(int dfd, const std::string& from, const std::string& to) {
  return step() && ::renameat(dfd, from.c_str(), dfd, to.c_str()) == 0;
}
bool unlinkIn(int dfd, const std::string& name) { return step() && ::unlinkat(dfd, name.c_str(), 0) == 0; }

bool writeAllAt(int fd, const char* p, std::size_t n, off_t at) {
  if (!step()) return false;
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

bool noWriteBits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

int openRegularAt(int dfd, const std::string& name, int flags, mode_t mode) {
  int fd = ::openat(dfd, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string tempName(const std::string& base, long pid, unsigned n) {
  return base + ".tmp." + std::to_string(pid) + "." + std::to_string(n);
}

bool staleTemporary(const std::string& name) {
  const std::size_t at = name.rfind(".tmp.");
  if (at == std::string::npos) return false;
  char* end = nullptr;
  const long pid = std::strtol(name.c_str() + at + 5, &end, 10);
  return pid > 0 && end && *end == '.' && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeLeftovers(const Folder& folder, const std::string& base) {
  const std::string prefix = base + ".tmp";
  const int dup = ::fcntl(folder.fd, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) return;
  DIR* d = ::fdopendir(dup);
  if (!d) {
    ::close(dup);
    return;
  }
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
    struct stat st {};
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(folder.fd, name.c_str(), 0);
  }
  ::closedir(d);
}

Replace replaceAtomically(const Folder& folder, const std::string& base, const std::string& data,
                          const struct stat* old, int* why) {
  static unsigned counter = 0;
  int ignored = 0;
  int& error = why ? *why : ignored;
  error = 0;
  if (!folder.writable()) return error = EACCES, Replace::NoTemporary;
  removeLeftovers(folder, base);
  std::string tmp;
  int fd = -1;
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    tmp = tempName(base, static_cast<long>(::getpid()), ++counter);
    fd = ::openat(folder.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return error = errno, Replace::NoTemporary;
  bool ok = writeAllAt(fd, data.data(), data.size(), 0);
  if (ok && old) ok = ::fchmod(fd, old->st_mode & 07777) == 0;
  if (ok) ok = syncFile(fd);
  if (!ok) error = errno;
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  bool renameRefused = false;
  if (ok && !renameIn(folder.fd, tmp, base)) ok = false, error = errno, renameRefused = true;
  if (!ok) {
    ::unlinkat(folder.fd, tmp.c_str(), 0);
    // A folder that lets the player make files but not replace this one (a sticky folder and
    // another user's table): the table itself may still be writable.
    return renameRefused && (error == EPERM || error == EACCES) ? Replace::NotAllowed : Replace::Failed;
  }
  syncFile(folder.fd);  // the rename itself made durable; the table is complete either way
  return Replace::Done;
}

}  // namespace safefile
