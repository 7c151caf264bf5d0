// SPDX-License-Identifier: Zlib
// What the player chooses on the screens, and who keeps it.
#pragma once

class Bindings;

// The player's settings as the screens show and change them, kept by the installed game's start-up
// (desktop::Startup), which writes each change to the settings file at once. A plain run and the
// tests' own screens have none: what they change lasts for the run.
class Choices {
 public:
  virtual ~Choices() = default;
  virtual void soundChanged() = 0;   // the switch or the volume (the sound keys, the options screen)
  virtual void levelsChanged() = 0;  // the effects' and the music's volume
  virtual int view() const = 0;      // 0 chase, 1 cockpit: the view the next game starts in
  virtual void setView(int view) = 0;
  virtual bool classic() const = 0;  // one frame a step
  virtual void setClassic(bool on) = 0;
  virtual bool showFps() const = 0;  // the frame-rate counter on at the start of play
  virtual void setShowFps(bool on) = 0;
  virtual void setFullscreen(bool on) = 0;
  // The 3D scene's resolution in percent of the window's pixels (25 to 100); 0, automatic.
  virtual int renderScale() const = 0;
  virtual void setRenderScale(int percent) = 0;
  // The player's keys and pad controls, as the controls screen binds them; bindingsChanged() after.
  virtual Bindings& bindings() = 0;
  virtual void bindingsChanged() = 0;
};
