// The game as an installed desktop program: its command line, where it finds its art, where the
// score table and the settings live, and the settings store. runGame(argc, argv) uses all of it;
// runGame() uses none of it, so the tests run in whatever folder they choose.
#pragma once

#include "screens/bindings.h"

#include <optional>
#include <string>
#include <vector>

class PlShip;

namespace desktop {

// ---- command line ----------------------------------------------------------------------------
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

// ---- art lookup --------------------------------------------------------------------------------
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

// ---- the user's folders ------------------------------------------------------------------------
// $XDG_DATA_HOME or $XDG_CONFIG_HOME when set to an absolute path, else the default under the home
// folder ("" when there is no home folder either).
std::string userDataHome();
std::string userConfigHome();
// Creates a folder and any missing parents (new ones private to the user); false with `error` set.
bool makeFolders(const std::string& dir, std::string& error);

// ---- the score table's place --------------------------------------------------------------------
// The one place the score table is read from and written to: "scores.dat" in the working folder
// unless the start-up chose another.
const std::string& scoreFilePath();
void setScoreFilePath(const std::string& path);
// A score that could not be written: remembered until the table screen has shown it once.
void scoreNotSaved();
// As above, saying what stood in the way (a path, or what is wrong with the table).
void scoreNotSaved(const std::string& why);
// Something the player should know about the table itself (it was damaged and what was kept):
// shown once on the table screen beside any lost score.
void scoreNotice(const std::string& text);
// The messages for the table screen, once, one per line: "" when there is nothing to say.
std::string takeScoreProblem();

// ---- messages ------------------------------------------------------------------------------------
// Text from a file as a message may show it: control bytes, malformed UTF-8 and the C1 controls
// written as \xNN (so no newline, escape sequence or bell reaches the terminal), and at most `most`
// bytes of it, cut where a character ends and followed by "..." and how long it was.
std::string printable(const std::string& text, std::size_t most = 64);

// ---- files kept aside ---------------------------------------------------------------------------
// Keeps the file `name` of the folder open as `dirfd` under the first free name of
// <name><suffix>, <name><suffix>.1, <name><suffix>.2, ...: never over an earlier copy, and the file
// itself stays where it is. Returns the name it is kept under, "" when no copy could be made.
std::string keepAside(int dirfd, const std::string& name, const std::string& suffix);

// ---- settings --------------------------------------------------------------------------------------
// settings.ini: "key = value" lines; blank lines and lines starting with # or ; are comments.
// Keys the game reads now:
inline constexpr const char* kFullscreen = "fullscreen";  // on | off
inline constexpr const char* kView = "view";              // chase | cockpit
inline constexpr const char* kSound = "sound";            // on | off
inline constexpr const char* kVolume = "volume";          // 0 to 100 (%)
inline constexpr const char* kShowFps = "show_fps";       // on | off: the frame-rate counter at start
inline constexpr const char* kClassic = "classic";        // on | off: one frame a step
inline constexpr const char* kEffectsVolume = "effects_volume";  // 0 to 100 (%), under the volume
inline constexpr const char* kMusicVolume = "music_volume";      // 0 to 100 (%), under the volume
// and each action's key and pad control by name: "fire = Space", "pad_fire = A" (src/bindings.h)

class Settings {
 public:
  // Reads the file. A missing file is an empty store; one that cannot be read is ignored with one
  // line on stderr, and so is each line of it that is not a setting (the other lines are used).
  // A file that is a symbolic link or belongs to another user is read but never written.
  // Returns whether the file was read whole.
  bool load(const std::string& path);
  // Parses text as the file would hold it. The lines that read are kept; false with `error`
  // naming each bad line (one a line), or why nothing of it could be used.
  bool parse(const std::string& text, std::string& error);

  std::optional<std::string> get(const std::string& key) const;
  // on/off, yes/no, true/false, 1/0 in any case; anything else is `fallback`.
  bool getBool(const std::string& key, bool fallback) const;
  // A whole number, held to lo..hi; anything that is not a number is `fallback`.
  int getInt(const std::string& key, int lo, int hi, int fallback) const;
  // Sets the key (a new key goes at the end); true when that changed the value.
  bool set(const std::string& key, const std::string& value);
  bool setBool(const std::string& key, bool on) { return set(key, on ? "on" : "off"); }

  // Writes every line back, unknown keys and comments included, through a new file renamed over
  // the old one. A damaged file it replaces is kept beside it as settings.ini.damaged (then
  // .damaged.1, .damaged.2, ...: an earlier copy is never overwritten).
  bool save(std::string& error);
  // save() for a setting the player changed: says once on stderr when it cannot.
  void saveChanged();

  std::string text() const;  // the file as save() writes it
  const std::string& path() const { return path_; }

 private:
  struct Line {
    std::string raw;  // as read (comments, blanks) or as written
    std::string key, value;  // empty key: not a setting
  };
  std::vector<Line> lines_;
  std::string path_;
  bool damaged_ = false;   // the file on disk is not what lines_ holds: keep it before replacing
  bool readOnly_ = false;  // it could not be read: never write over it
  std::string notOurs_;    // why the file is never written (a link, another user's), or ""
  bool toldFailure_ = false;
};

// ---- start-up --------------------------------------------------------------------------------------
// Everything the main program does before and around play for the installed game, and the one owner
// of the player's settings while it runs: the screens reach it through Space::desk and tell it what
// the player changed.
class Startup {
 public:
  Startup() = default;
  ~Startup();
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  // Parses the command line, finds the art and changes into its folder, loads the settings and
  // places the score table. Returns -1 to go on and play, else the exit status to end with (after
  // printing help, the version, or what went wrong).
  int begin(int argc, const char* const* argv);

  // Before the window opens: its icon, whether it opens full screen, and the sound as the player
  // left it (or none with --mute).
  void beforeWindow();
  // A new game is about to be played: the camera view the player chose last time.
  void gameStarts(PlShip* player);
  // After each step of play: remembers the view when the player switched it.
  void watch(PlShip* player);
  // After M, - or = changed the sound (the screens' ScreenFrame calls it): keeps what the player
  // changed.
  void soundChanged();

  // Once the window is open (key names come from its keyboard layout): the player's controls,
  // with one line on stderr when the file's could not all be used.
  void afterWindow();
  // What the options screen changed, kept at once.
  void setView(int view);  // 0 chase, 1 cockpit: the view the next game starts in
  int view() const { return view_; }
  void setFlag(const char* key, bool on);  // full screen is kept by the engine's own callback
  void levelsChanged();                    // the effects' and the music's volume
  void bindingsChanged();                  // `bindings` as the controls screen left them
  // The frame loop and the counter as the settings and the command line say now.
  bool classic() const;
  bool showFps() const;

  Settings settings;
  Options options;
  Bindings bindings;

 private:
  int view_ = 0;  // 0 chase, 1 cockpit
  // The sound as last kept: only what the player changes is written (--mute is for the run).
  bool soundOn_ = true;
  int volume_ = 100;
};

// The view the player's ship shows: 0 chase, 1 cockpit, as the V key switches them.
void applyView(PlShip* player, int view);

}  // namespace desktop
