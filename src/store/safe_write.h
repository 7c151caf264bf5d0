// SPDX-License-Identifier: Zlib
// Files written whole beside the old one and renamed over it, so that a crash or a full disk
// never leaves a damaged or empty file behind: the score table, the replays and the settings are
// all written so. And the folders they go in, and the copies kept of damaged ones.
#pragma once

#include <cstddef>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace safefile {

// All of `n` bytes at offset `at`, through interruptions; false on an error or a full disk (errno
// says which).
bool writeAllAt(int fd, const char* p, std::size_t n, off_t at);
// fsync, renameat and unlinkat as every writer of the score table and the replays makes them, so that
// the tests can stop the program or fail the call at any one of them (see failAt).
bool syncFile(int fd);
bool renameIn(int dfd, const std::string& from, const std::string& to);
bool unlinkIn(int dfd, const std::string& name);
// The folder part of a path ("." for a bare name) and the name in it.
std::string folderOf(const std::string& path);
std::string baseOf(const std::string& path);
// A file or folder that has been made read-only is left alone, whoever runs the game.
bool noWriteBits(const struct stat& st);
// Opens a name of the folder `dfd` without waiting (a named pipe would wait for a writer) and
// keeps only regular files. With O_NOFOLLOW in `flags` a symbolic link is refused. -1 otherwise.
int openRegularAt(int dfd, const std::string& name, int flags, mode_t mode = 0);

// The folder a file is in, open for the *at calls: every name in it is taken from there, so a
// folder renamed or replaced meanwhile changes nothing of where the files go.
struct Folder {
  int fd = -1;
  explicit Folder(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  // The folder `name` of the open folder `dfd`, never where a symbolic link points.
  Folder(int dfd, const std::string& name)
      : fd(::openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {}
  ~Folder() {
    if (fd >= 0) ::close(fd);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  bool writable() const {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && !noWriteBits(st);
  }
};

// Temporaries are named <file>.tmp.<pid>.<n>, so that two games writing at once never share one.
std::string tempName(const std::string& base, long pid, unsigned n);
// What a writer that died between creating its temporary and renaming it left behind: the single
// temporary of earlier versions, and ours whose process is gone. Only regular files are touched.
void removeLeftovers(const Folder& folder, const std::string& base);
// Whether `name` is a temporary (of tempName) of a process that is gone.
bool staleTemporary(const std::string& name);

enum class Replace { Done, Failed, NotAllowed, NoTemporary };
// Writes `data` to a new temporary of `folder`, made durable, and renames it over `base`, taking
// the old file's permission bits when `old` is given, else `fresh`'s when that is (a new file is
// 0666 as the umask leaves it otherwise). NotAllowed: the rename was refused (a sticky folder and
// another user's file); NoTemporary: no file can be made in the folder. `why`, when given, is the
// errno of the step that failed (ENOSPC for a full disk).
Replace replaceAtomically(const Folder& folder, const std::string& base, const std::string& data,
                          const struct stat* old, int* why = nullptr, const mode_t* fresh = nullptr);

// Creates a folder and any missing parents (new ones private to the user); false with `error` set.
bool makeFolders(const std::string& dir, std::string& error);
// Keeps the file `name` of the folder open as `dirfd` under the first free name of
// <name><suffix>, <name><suffix>.1, <name><suffix>.2, ...: never over an earlier copy, and the file
// itself stays where it is. Returns the name it is kept under, "" when no copy could be made.
std::string keepAside(int dirfd, const std::string& name, const std::string& suffix);

// ---- for tests only ------------------------------------------------------------------------------
// Counts the writes, fsyncs, renames and unlinks above from now on; the `nth` of them (1 the next)
// does not happen: with `error` 0 the process ends there at once (_exit with status `exitStatus`, as
// a kill would leave the files), else the call fails with errno `error` (ENOSPC: the disk is full).
// nth 0 turns it off. steps() is how many have been counted since.
void failAt(long nth, int error = 0, int exitStatus = 86);
long steps();
// Each of those calls waits `ms` first, as on a slow disk.
void slowSteps(int ms);

}  // namespace safefile
