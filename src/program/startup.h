// SPDX-License-Identifier: Zlib
// The installed game's start-up, and the owner of the player's settings while it runs.
// runGame(argc, argv) uses it; runGame() does not, so the tests run in whatever folder they choose.
#pragma once

#include "program/command_line.h"
#include "screens/bindings.h"
#include "screens/choices.h"
#include "store/settings.h"

class PlShip;

namespace desktop {

// Everything the main program does before and around play for the installed game, and the one owner
// of the player's settings while it runs: the screens are given it as their Choices and tell it
// what the player changed, which it keeps in the settings file at once.
class Startup : public Choices {
 public:
  Startup() = default;
  ~Startup() override;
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
  // Once the window is open (key names come from its keyboard layout): the player's controls,
  // with one line on stderr when the file's could not all be used.
  void afterWindow();

  // What the screens changed, kept at once.
  void soundChanged() override;  // M, - or = (the screens' ScreenFrame), or the options screen
  void levelsChanged() override;
  int view() const override { return view_; }
  void setView(int view) override;
  // The frame loop and the counter as the settings and the command line say now.
  bool classic() const override;
  void setClassic(bool on) override;
  bool showFps() const override;
  void setShowFps(bool on) override;
  void setFullscreen(bool on) override;  // also kept by the engine's own notice when Alt+Enter switches it
  int renderScale() const override { return renderScale_; }
  void setRenderScale(int percent) override;
  Bindings& bindings() override { return bindings_; }
  void bindingsChanged() override;

  Settings settings;
  Options options;

 private:
  void setFlag(const char* key, bool on);
  Bindings bindings_;
  int view_ = 0;  // 0 chase, 1 cockpit
  int renderScale_ = 0;  // percent; 0 automatic
  // The sound as last kept: only what the player changes is written (--mute is for the run).
  bool soundOn_ = true;
  int volume_ = 100;
};

}  // namespace desktop
