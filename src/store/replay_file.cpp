// SPDX-License-Identifier: Zlib
// A replay's file: read whole without waiting on anything, written whole through the safe write.
#include "store/replay_file.h"

#include "facade/file_kind.h"
#include "store/messages.h"
#include "store/safe_write.h"
#include "world/replay.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readReplay(const std::string& path, Replay& out, std::string& error) {
  out = Replay{};
  auto refuse = [&](const std::string& why) {
    error = "cannot play the replay " + path + ": " + why;
    return false;
  };
  // Never waits on a named pipe; a folder opens, and is told apart by its kind.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const std::string what = ::fstat(fd, &st) == 0 ? "it is " + kindOf(st.st_mode) + ", not a file"
                                                   : std::string(std::strerror(errno));
    ::close(fd);
    return refuse(what);
  }
  if (static_cast<unsigned long long>(st.st_size) > kReplayMaxFile) {
    ::close(fd);
    return refuse("it is " + std::to_string(st.st_size) + " bytes, more than any replay");
  }
  // One byte more than its size tells a file that grew since it was looked at (then refused).
  std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t n = 0;
  int why = 0;
  while (n < bytes.size()) {
    const ssize_t r = ::read(fd, &bytes[n], bytes.size() - n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) why = errno;
    if (r <= 0) break;
    n += static_cast<std::size_t>(r);
  }
  ::close(fd);
  if (why) return refuse(std::strerror(why));
  bytes.resize(n);
  std::string damage;
  if (!decodeReplay(bytes, out, damage)) return refuse(damage);
  if (out.rules != kRulesVersion) {
    // The version is the file's own text: shown cleaned, on the one line.
    const std::string by = out.build.empty() ? "" : " by version " + desktop::printable(out.build);
    out = Replay{};
    return refuse("it was recorded" + by + " under other rules of play, which this version does not play");
  }
  return true;
}

bool writeReplay(const std::string& path, const Replay& r, std::string& error) {
  const std::string folderName = safefile::folderOf(path), base = safefile::baseOf(path);
  auto fail = [&](const std::string& why) {
    error = "cannot keep the replay " + path + ": " + why;
    return false;
  };
  safefile::Folder folder(folderName);
  if (folder.fd < 0) return fail(std::string("its folder ") + folderName + ": " + std::strerror(errno));
  struct stat st {};
  const bool exists = ::fstatat(folder.fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(st.st_mode)) return fail("it is " + kindOf(st.st_mode) + ", not a file");
  if (exists && safefile::noWriteBits(st)) return fail("it is read-only");
  int why = 0;
  switch (safefile::replaceAtomically(folder, base, encodeReplay(r), exists ? &st : nullptr, &why)) {
    case safefile::Replace::Done: return true;
    case safefile::Replace::NotAllowed: return fail("it may not be replaced");
    case safefile::Replace::NoTemporary: return fail("no file can be made in " + folderName);
    case safefile::Replace::Failed: break;
  }
  return fail(std::string("it could not be written whole: ") + std::strerror(why));
}
