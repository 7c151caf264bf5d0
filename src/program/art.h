// SPDX-License-Identifier: Zlib
// Where the installed program finds its art.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// A folder the game may take its art from, and why it is on the list.
struct Candidate {
  std::string dir;
  std::string why;  // "--data", "the folder it was started in", "$STARCORRIDOR_DATA", "beside the executable"
};
// The folders to try, in order: --data DIR, the starting folder, $STARCORRIDOR_DATA, then
// the art folder the install puts beside the executable (../share/starcorridor by default; left out
// when the executable is unknown).
std::vector<Candidate> artCandidates(const std::string& dataDir, const std::string& startDir, const char* envDir,
                                     const std::string& exePath);
bool hasArt(const std::string& dir);  // holds a ships/ folder
// The running program's own file, or "" where the system cannot tell.
std::string executablePath();

}  // namespace desktop
