// SPDX-License-Identifier: Zlib
#include "assets/asset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine3d {

namespace {

// Turns a path into a file stamp or into the file's whole contents, and turns doubtful text into
// something a message can show. Both file functions accept regular files only and report failure
// as false plus a reason, leaving the stamp as it was. The stamping path asks about the name
// alone; the reading path opens first and then checks, stamps and reads through that one
// descriptor. The text helper is independent of them and keeps no state.
FileStamp stampOf(const struct stat& st) {
  return {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<long long>(st.st_size)};
}

bool regular(const struct stat& st, std::string& why) {
  if (S_ISREG(st.st_mode)) return true;
  why = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
  return false;
}

// Closes the descriptor on each way out of readAsset; copying is deleted because two owners would
// close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool stampAsset(const std::string& path, FileStamp& stamp, std::string& why) {
  if (path.empty()) {
    why = "no file name";
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!regular(st, why)) return false;
  stamp = stampOf(st);
  return true;
}

bool readAsset(const std::string& path, std::vector<std::uint8_t>& bytes, FileStamp& stamp, std::string& why,
               long long maxBytes) {
  if (path.empty()) {
    why = "no file name";
    return false;
  }
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so the type and size checked belong to the file that
  // is read even if the name is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!regular(st, why)) return false;
  if (st.st_size > maxBytes) {
    why = "too large (" + std::to_string(static_cast<long long>(st.st_size)) + " bytes)";
    return false;
  }
  // Taken before the bytes, so a write during the read leaves the older time here and a later
  // stamp differs.
  stamp = stampOf(st);
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) break;  // the file shrank while being read: what is there is what it holds
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

std::string printableText(const std::string& text, std::size_t most) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < most) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length of the UTF-8 character that starts here, 0 where none does.
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // The bounds test comes first because the loop below reads up to text[i + n - 1]. C0 and C1
    // could only start overlong forms, and lead bytes above F4 lie beyond Unicode's range.
    if (n > 1 && (i + n > text.size() || c == 0xC0 || c == 0xC1 || c > 0xF4)) n = 0;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 0;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F.
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || c1 || c < 0x20 || c == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
      // Only one byte is consumed, so the rest is judged afresh: C2 85 comes out as \xc2 and then,
      // as a stray continuation byte, \x85.
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  if (i < text.size()) out += "...";
  return out;
}

}  // namespace engine3d
