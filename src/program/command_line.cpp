// SPDX-License-Identifier: Zlib
// The command line: its switches, the help and the version.
#include "program/command_line.h"

#ifndef SC_VERSION
// Turns the arguments into an Options in one pass from left to right, and builds the texts for
// --help and --version. The parser prints nothing and acts on nothing: it fills in fields, or
// stops at the first mistake with a message for the caller. Both texts take in macros the build
// may define, with fallbacks here.
#define SC_VERSION "0"
#endif

namespace desktop {

bool parseCommandLine(int argc, const char* const* argv, Options& out, std::string& error) {
  // Starts from the defaults, so nothing of an earlier parse stays. After a mistake, `out` keeps
  // the switches read before it.
  out = Options{};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--fullscreen") {
      out.fullscreen = true;
    } else if (a == "--windowed") {
      // Not the same as leaving the switch out, which keeps the optional empty; of --fullscreen
      // and --windowed the later wins.
      out.fullscreen = false;
    } else if (a == "--mute") {
      out.mute = true;
    } else if (a == "--show-fps") {
      out.showFps = true;
    } else if (a == "--classic") {
      out.classic = true;
    } else if (a == "--replay" || a.rfind("--replay=", 0) == 0) {
      // The separate form takes the next argument whatever it looks like: "--replay --mute" names
      // a file "--mute". The 9 is the length of "--replay=", so "--replay=a" gives "a".
      const std::string file = a == "--replay" ? (i + 1 < argc && argv[i + 1] ? argv[++i] : "") : a.substr(9);
      if (file.empty()) {
        error = "--replay needs a file";
        return false;
      }
      out.replayFile = file;
    } else if (a == "--data" || a.rfind("--data=", 0) == 0) {
      std::string dir;
      if (a == "--data") {
        if (i + 1 >= argc || !argv[i + 1]) {
          error = "--data needs a folder";
          return false;
        }
        // Stepping i here keeps the folder from being read as an argument itself.
        dir = argv[++i];
      } else {
        dir = a.substr(7);
      }
      // Catches both "--data=" and an empty argument after --data.
      if (dir.empty()) {
        error = "--data needs a folder";
        return false;
      }
      out.dataDir = dir;
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown switch " + a;
      return false;
    } else {
      // An empty argument ends here too, as the test above needs a first character.
      error = "unexpected argument " + a;
      return false;
    }
  }
  return true;
}

// The art's folder relative to the program's, as the install lays them out (cmake/engine3dInstall.cmake).
#ifndef SC_DATA_FROM_BIN
#define SC_DATA_FROM_BIN "../share/starcorridor"
#endif

// SC_DATA_FROM_BIN is joined to its neighbours as adjacent literals, so it must be a string
// literal.
std::string usageText() {
  return "Usage: starcorridor [switches]\n"
         "A 3D arcade space shooter.\n"
         "\n"
         "  --fullscreen   start in full screen (for this run)\n"
         "  --windowed     start in a window (for this run)\n"
         "  --data DIR     take the game's art from DIR before any other folder\n"
         "  --mute         start with the sound off (for this run; M turns it on)\n"
         "  --show-fps     frame-rate counter in play (F3 shows or hides it); also prints\n"
         "                 \"fps N\" on stdout once a second\n"
         "  --classic      one frame a world step (25 a second), as the game first drew\n"
         "  --replay FILE  watch a recorded game (Esc leaves, P pauses, Space or Right held\n"
         "                 plays it at twice the speed), then exit\n"
         "  --version      print the version and exit\n"
         "  -h, --help     print this help and exit\n"
         "\n"
         "Art is looked for in: --data DIR, the folder the game starts in, $STARCORRIDOR_DATA,\n"
         "then " SC_DATA_FROM_BIN " beside the program.\n"
         "Settings: $XDG_CONFIG_HOME/starcorridor/settings.ini (~/.config/starcorridor/);\n"
         "the title menu's Options (or O) sets them and the controls of play.\n"
         "Scores: scores.dat beside the art when the game runs from its own writable art folder,\n"
         "else $XDG_DATA_HOME/starcorridor/scores.dat (~/.local/share/starcorridor/).\n"
         "Replays: last.replay beside scores.dat is the last game played; replays/ beside it\n"
         "holds the games behind the score table's entries (Space on the table watches one).\n";
}

std::string versionText() { return std::string("starcorridor ") + SC_VERSION + "\n"; }

}  // namespace desktop
