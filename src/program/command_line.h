// SPDX-License-Identifier: Zlib
// The installed program's command line.
#pragma once

#include <optional>
#include <string>

namespace desktop {

struct Options {
  bool help = false;
  bool version = false;
  std::optional<bool> fullscreen;  // --fullscreen / --windowed, for this run only
  std::string dataDir;             // --data DIR: tried before every other art folder
  bool mute = false;               // --mute: no sound for this run (the setting stays as it is)
  bool showFps = false;  // the frame-rate counter on from the start, and "fps N" lines on stdout
  bool classic = false;  // one frame a step
  std::string replayFile;  // --replay FILE: shows that replay and exits (made absolute by Startup::begin)
};

// Reads the switches; on a mistake returns false with `error` saying what was wrong.
bool parseCommandLine(int argc, const char* const* argv, Options& out, std::string& error);
std::string usageText();    // what --help prints
std::string versionText();  // what --version prints

}  // namespace desktop
