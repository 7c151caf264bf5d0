// SPDX-License-Identifier: Zlib
#include "facade/file_kind.h"

#include <sys/stat.h>

// Masks the permission bits out of `mode` and turns the file type left into a phrase that fits
// after "it is" in checkReadable's message.
std::string kindOf(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a named pipe";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    case S_IFREG: return "a file";
    default: return "not a file";
  }
}
