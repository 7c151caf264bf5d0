// SPDX-License-Identifier: Zlib
// The player's settings file, settings.ini.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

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
inline constexpr const char* kRenderScale = "render_scale";      // auto | 25 to 100 (% of the window's pixels)
// and each action's key and pad control by name: "fire = Space", "pad_fire = A" (src/screens/bindings.h)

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

}  // namespace desktop
