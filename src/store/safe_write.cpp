// SPDX-License-Identifier: Zlib
// Files written whole beside the old one and renamed over it, and the folder handle they are
// written through: what the score table and the replays share.
#include "store/safe_write.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

namespace {

// With g_failAt at 0, step() only counts and lets each call through. The count restarts at every
// failAt(), so a test can number its calls from 1.
long g_steps = 0, g_failAt = 0;
int g_error = 0, g_exitStatus = 86, g_slowMs = 0;

// One write, fsync, rename or unlink about to be made: false (with errno) where a test fails it.
bool step() {
  ++g_steps;
  if (g_slowMs > 0) {
    // Whole seconds and the rest are split because nanosleep takes less than a second in its
    // second field: 1500 ms is 1 s and 500000000 ns. An interrupted sleep writes the time left
    // back into ts, and the loop goes on with that.
    struct timespec ts {g_slowMs / 1000, (g_slowMs % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
  // Only an exact match fails, so the calls after the chosen one go through and the caller's
  // handling of the failure runs normally.
  if (g_failAt == 0 || g_steps != g_failAt) return true;
  // _exit runs no exit handlers or destructors, so nothing tidies the files before the process
  // ends.
  if (g_error == 0) ::_exit(g_exitStatus);
  errno = g_error;
  return false;
}

bool isFolder(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

// The whole write is one step however many pwrite calls it takes. A short write moves p, at and n
// together, so the next round goes on just after the last byte stored.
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
  // The root is its own folder: "/scores.dat" gives "/", where cutting at the slash would give an
  // empty path.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode bits are read rather than asking the system for access, since root would be granted it
// even with no write bit set.
bool noWriteBits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

int openRegularAt(int dfd, const std::string& name, int flags, mode_t mode) {
  int fd = ::openat(dfd, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  // The type is checked on the descriptor already open, so the file checked is the one the caller
  // gets, even if the name is replaced meanwhile.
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
  // Signal 0 sends nothing and only asks whether the process exists. For "index.tmp.812.3" that is
  // 812. Just ESRCH counts as gone: EPERM means the process runs under another user, and its
  // temporary may be in use.
  return pid > 0 && end && *end == '.' && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeLeftovers(const Folder& folder, const std::string& base) {
  const std::string prefix = base + ".tmp";
  // closedir() closes the descriptor it was given, so the scan works on a duplicate and folder.fd
  // stays open for the caller.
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
    // A name that is exactly the prefix carries no pid to ask about, so it counts as stale at
    // once.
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
                          const struct stat* old, int* why, const mode_t* fresh) {
  // Shared by all calls in the process, so two replacements of the same file never try the same
  // temporary name.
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
    fd = ::openat(folder.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fresh ? *fresh : 0666);
    // Only a name already taken is worth another try; any other error would come back for the next
    // name too.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return error = errno, Replace::NoTemporary;
  bool ok = writeAllAt(fd, data.data(), data.size(), 0);
  // The umask trims the mode given to openat, so the bits are set again here, before the rename,
  // and the file never appears under its final name with the wrong ones.
  if (ok && (old || fresh)) ok = ::fchmod(fd, old ? old->st_mode & 07777 : *fresh) == 0;
  // The data must reach the disk before the rename, or a crash could leave the final name on a
  // file without its contents.
  if (ok) ok = syncFile(fd);
  if (!ok) error = errno;
  // Closing can report a late write error, which still stops the rename. An earlier error is kept,
  // as the first cause.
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

bool makeFolders(const std::string& dir, std::string& error) {
  if (dir.empty()) {
    error = "there is no home folder";
    return false;
  }
  std::string sofar;
  std::size_t pos = 0;
  while (pos <= dir.size()) {
    std::size_t next = dir.find('/', pos);
    if (next == std::string::npos) next = dir.size();
    // Each round takes a longer prefix: "/a/b" gives "", "/a" and "/a/b", so a parent is there
    // before its child.
    sofar = dir.substr(0, next);
    pos = next + 1;
    if (sofar.empty()) continue;  // the root
    // Nothing is made inside a folder without write permission, even by root (who may write there).
    struct stat st {};
    if (::lstat(sofar.c_str(), &st) != 0 && errno == ENOENT) {
      const std::string parent = folderOf(sofar);
      if (::stat(parent.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = parent + " is read-only";
        return false;
      }
    }
    // EEXIST also covers a plain file or a link in the way; the check after the loop settles
    // whether the full path is a folder.
    if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) {
      error = sofar + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!isFolder(dir)) {
    error = dir + " is not a folder";
    return false;
  }
  return true;
}

namespace {

// Unlike writeAllAt it writes at the file's own position and is not counted as a step.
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

// A copy byte for byte, where the file system takes no second name for a file.
bool copyInto(int dirfd, const std::string& from, const std::string& to) {
  const int in = ::openat(dirfd, from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::openat(dirfd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!writeAll(out, buf, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  // The copy is made durable before its name is returned, since the caller may go on to replace
  // the original.
  if (ok) ok = ::fsync(out) == 0;
  if (::close(out) != 0) ok = false;
  ::close(in);
  // A partial copy is removed, so its name is never mistaken for a whole one.
  if (!ok) ::unlinkat(dirfd, to.c_str(), 0);
  return ok;
}


}  // namespace

std::string keepAside(int dirfd, const std::string& name, const std::string& suffix) {
  for (int n = 0; n < 1000; ++n) {
    const std::string to = name + suffix + (n ? "." + std::to_string(n) : "");
    // A second name for the same file: the file stays where it is until it is replaced whole.
    if (::linkat(dirfd, name.c_str(), dirfd, to.c_str(), 0) == 0) return to;
    if (errno == EEXIST) continue;
    struct stat st {};
    // link can fail for another reason although the name is taken, as on a file system without
    // hard links; then the next number is tried.
    if (::fstatat(dirfd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    return copyInto(dirfd, name, to) ? to : "";
  }
  return "";
}

}  // namespace safefile
