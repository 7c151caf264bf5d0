// SPDX-License-Identifier: Zlib
// Where the game finds its art.
#include "program/art.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

// The art's folder relative to the program's, as the install lays them out (cmake/engine3dInstall.cmake).
#ifndef SC_DATA_FROM_BIN
#define SC_DATA_FROM_BIN "../share/starcorridor"
#endif

namespace fs = std::filesystem;

namespace desktop {

std::vector<Candidate> artCandidates(const std::string& dataDir, const std::string& startDir, const char* envDir,
                                     const std::string& exePath) {
  std::vector<Candidate> c;
  auto fromStart = [&](const std::string& d) { return d[0] == '/' ? d : (fs::path(startDir) / d).lexically_normal().string(); };
  if (!dataDir.empty()) c.push_back({fromStart(dataDir), "--data"});
  c.push_back({startDir, "the folder it was started in"});
  if (envDir && *envDir) c.push_back({fromStart(envDir), "$STARCORRIDOR_DATA"});
  if (!exePath.empty() && exePath[0] == '/') {
    fs::path share = fs::path(exePath).parent_path() / SC_DATA_FROM_BIN;
    c.push_back({share.lexically_normal().string(), "beside the executable"});
  }
  return c;
}

bool hasArt(const std::string& dir) {
  std::error_code ec;
  return fs::is_directory(dir + "/ships", ec);
}

// Linux names the running program's file in /proc.
std::string executablePath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return buf;
}

}  // namespace desktop
