// SPDX-License-Identifier: Zlib
// The installed game's start-up: the command line, the art, the score table's place, the settings,
// and keeping what the player changes.
#include "program/startup.h"

#include "facade/sound.h"
#include "facade/window.h"
#include "program/art.h"
#include "program/user_folders.h"
#include "store/messages.h"
#include "store/safe_write.h"
#include "store/score_file.h"
#include "world/player.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace desktop {

namespace {

constexpr const char* kProgram = "starcorridor";

// The one start-up whose window is open, for the engine's full-screen notice, which carries no
// context of its own. Everything else reaches the start-up through the screens (as their Choices).
Startup* g_startup = nullptr;

// render_scale as the file holds it: "auto" (any case) is 0, a whole percent from 25 to 100 is
// itself; anything else is automatic too, said once, since the player wrote something else.
int renderScaleSetting(const Settings& settings) {
  const std::optional<std::string> v = settings.get(kRenderScale);
  if (!v) return 0;
  std::string lower;
  for (char c : *v) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "auto") return 0;
  if (!v->empty() && v->size() <= 3 && v->find_first_not_of("0123456789") == std::string::npos) {
    const int percent = std::atoi(v->c_str());
    if (percent >= 25 && percent <= 100) return percent;
  }
  warn(std::string(kRenderScale) + " = " + printable(*v, 40) +
       " is neither auto nor a percentage from 25 to 100; auto is used");
  return 0;
}

}  // namespace

int Startup::begin(int argc, const char* const* argv) {
  std::string error;
  if (!parseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, error.c_str(), usageText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(versionText().c_str(), stdout);
    return 0;
  }

  // The art: the first folder on the list that has it.
  char buf[4096];
  const std::string start = ::getcwd(buf, sizeof buf) ? buf : ".";
  // The game changes into its art folder: a replay named from here is found from here.
  if (!options.replayFile.empty() && options.replayFile[0] != '/') options.replayFile = start + "/" + options.replayFile;
  const std::vector<Candidate> tried = artCandidates(options.dataDir, start, std::getenv("STARCORRIDOR_DATA"),
                                                     executablePath());
  const Candidate* chosen = nullptr;
  for (const auto& c : tried) {
    if (hasArt(c.dir)) {
      chosen = &c;
      break;
    }
  }
  if (!chosen) {
    std::string msg = std::string(kProgram) + ": cannot find the game's art (a folder with ships/ in it). Tried:\n";
    for (const auto& c : tried) msg += "  " + c.dir + "  (" + c.why + ")\n";
    msg += "Run it from its art folder, install it, or name the folder with --data DIR or STARCORRIDOR_DATA.\n";
    std::fputs(msg.c_str(), stderr);
    return 1;
  }
  if (!options.dataDir.empty() && chosen != &tried.front())
    warn("no game art in " + tried.front().dir + " (--data); using " + chosen->dir);
  // The game reads its files by their names relative to the working folder.
  std::error_code ec;
  const bool fromStart = fs::equivalent(chosen->dir, start, ec);
  if (!fromStart && ::chdir(chosen->dir.c_str()) != 0) {
    warn("cannot enter " + chosen->dir + ": " + std::strerror(errno));
    return 1;
  }

  // The score table stays beside the art when the game runs from its own writable art folder, as it
  // always has; an installed game keeps it in the player's data folder.
  if (fromStart && ::access(".", W_OK) == 0) {
    setScoreFilePath("scores.dat");
  } else {
    const std::string home = userDataHome();
    const std::string dir = home.empty() ? "" : home + "/starcorridor";
    if (!safefile::makeFolders(dir, error)) warn("no folder for the score table: " + error);
    setScoreFilePath(dir.empty() ? "scores.dat" : dir + "/scores.dat");
  }

  const std::string config = userConfigHome();
  settings.load(config.empty() ? "" : config + "/starcorridor/settings.ini");
  view_ = settings.get(kView).value_or("chase") == "cockpit" ? 1 : 0;
  return -1;
}

Startup::~Startup() {
  if (g_startup != this) return;
  onfullscreen(nullptr);
  g_startup = nullptr;
}

void Startup::beforeWindow() {
  g_startup = this;
  appicon("images/icon.bmp");
  setfullscreen(options.fullscreen.value_or(settings.getBool(kFullscreen, false)));
  renderScale_ = renderScaleSetting(settings);
  setrenderscale(renderScale_);
  onfullscreen([](int on) {
    if (g_startup && g_startup->settings.setBool(kFullscreen, on != 0)) g_startup->settings.saveChanged();
  });
  soundOn_ = settings.getBool(kSound, true);
  volume_ = settings.getInt(kVolume, 0, 100, 100);
  setsoundvolume(volume_);
  seteffectsvolume(settings.getInt(kEffectsVolume, 0, 100, 100));
  setmusicvolume(settings.getInt(kMusicVolume, 0, 100, 100));
  setsoundon(soundOn_ && !options.mute);
  if (options.mute) soundOn_ = false;  // from here on, the state the player sees
}

void Startup::soundChanged() {
  bool changed = false;
  if (soundon() != soundOn_) {
    soundOn_ = soundon();
    changed |= settings.setBool(kSound, soundOn_);
  }
  if (soundvolume() != volume_) {
    volume_ = soundvolume();
    changed |= settings.set(kVolume, std::to_string(volume_));
  }
  if (changed) settings.saveChanged();
}

void Startup::afterWindow() {
  // A value that names no key comes back in the message: it reaches it cleaned and cut short (no
  // key's or control's name has a control byte, or is anywhere near that long).
  const std::string problem = bindings_.read([this](const std::string& key) -> std::optional<std::string> {
    const std::optional<std::string> v = settings.get(key);
    return v ? std::optional<std::string>(printable(*v)) : std::nullopt;
  });
  if (!problem.empty()) warn(problem);
}

void Startup::setView(int view) {
  view_ = view == 1 ? 1 : 0;
  if (settings.set(kView, view_ == 1 ? "cockpit" : "chase")) settings.saveChanged();
}

void Startup::setFlag(const char* key, bool on) {
  if (settings.setBool(key, on)) settings.saveChanged();
}

void Startup::levelsChanged() {
  bool changed = settings.set(kEffectsVolume, std::to_string(effectsvolume()));
  changed |= settings.set(kMusicVolume, std::to_string(musicvolume()));
  if (changed) settings.saveChanged();
}

void Startup::bindingsChanged() {
  bool changed = false;
  bindings_.write([&](const std::string& key, const std::string& value) { changed |= settings.set(key, value); });
  if (changed) settings.saveChanged();
}

void Startup::setClassic(bool on) { setFlag(kClassic, on); }
void Startup::setShowFps(bool on) { setFlag(kShowFps, on); }
void Startup::setFullscreen(bool on) { setFlag(kFullscreen, on); }

void Startup::setRenderScale(int percent) {
  renderScale_ = percent;
  if (settings.set(kRenderScale, percent ? std::to_string(percent) : "auto")) settings.saveChanged();
}

bool Startup::classic() const { return options.classic || settings.getBool(kClassic, false); }
bool Startup::showFps() const { return options.showFps || settings.getBool(kShowFps, false); }

void Startup::gameStarts(PlShip* player) {
  if (player) player->setview(view_);
}

void Startup::watch(PlShip* player) {
  if (!player || player->view == view_) return;
  view_ = player->view;
  if (settings.set(kView, view_ == 1 ? "cockpit" : "chase")) settings.saveChanged();
}

}  // namespace desktop
