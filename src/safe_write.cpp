// Files written whole beside the old one and renamed over it, and the folder handle they are
// written through: what the score table and the replays share.
#include "safe_write.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

// Writes at explicit offsets, so the descriptor's own position plays no part. A short write
// carries on where it stopped: of 10 bytes at 0, a first write of 4 leaves 6 to go at 4. On false,
// some bytes may already be in the file.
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
  // A slash at 0 is the root itself; cutting there would give an empty path.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Looks at the mode bits alone, not at who is asking: 0444 is true, 0644 false, even for root.
bool noWriteBits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

int openRegularAt(int dfd, const std::string& name, int flags, mode_t mode) {
  // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; the type is then checked on
  // the open descriptor, so the answer is about this very file.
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

void removeLeftovers(const Folder& folder, const std::string& base) {
  const std::string prefix = base + ".tmp";
  // closedir also closes the descriptor under it, so the listing gets a duplicate and the folder's
  // own stays open.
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
      // For "scores.dat.tmp.4242.3" the pid is 4242. Only ESRCH proves that process gone; EPERM
      // means it runs under another user, and its file stays.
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
                          const struct stat* old) {
  static unsigned counter = 0;
  if (!folder.writable()) return Replace::NoTemporary;
  removeLeftovers(folder, base);
  std::string tmp;
  int fd = -1;
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    tmp = tempName(base, static_cast<long>(::getpid()), ++counter);
    fd = ::openat(folder.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another number.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Replace::NoTemporary;
  bool ok = writeAllAt(fd, data.data(), data.size(), 0);
  // The umask trimmed the mode at creation; this restores the old file's permissions before the
  // new one takes its name.
  if (ok && old) ok = ::fchmod(fd, old->st_mode & 07777) == 0;
  // Data reaches the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  int why = 0;
  // errno is saved before unlinkat can change it; a failure before the rename leaves 0 and ends as
  // Failed.
  if (ok && ::renameat(folder.fd, tmp.c_str(), folder.fd, base.c_str()) != 0) ok = false, why = errno;
  if (!ok) {
    ::unlinkat(folder.fd, tmp.c_str(), 0);
    // A folder that lets the player make files but not replace this one (a sticky folder and
    // another user's table): the table itself may still be writable.
    return why == EPERM || why == EACCES ? Replace::NotAllowed : Replace::Failed;
  }
  ::fsync(folder.fd);  // the rename itself made durable; the table is complete either way
  return Replace::Done;
}

}  // namespace safefile
