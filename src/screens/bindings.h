// SPDX-License-Identifier: Zlib
// The controls the player chooses: which key and which pad control means each of the game's
// actions. Play itself reads the actions by their default keys (src/facade/keys.h); bindings only map the
// player's keys onto those through the engine's key map and pad map, so no rule of play changes.
#pragma once

#include <functional>
#include <optional>
#include <string>

enum class Action { SteerUp, SteerDown, SteerLeft, SteerRight, Fire, SwitchView, Pause, EndGame, Count };
inline constexpr int kActions = static_cast<int>(Action::Count);

class Bindings {
 public:
  Bindings() { reset(); }  // the defaults

  // The key play reads for the action (today's key, and the default binding), the default pad
  // control, the name of its line in the settings ("fire"; the pad's is "pad_fire") and its name on
  // screen ("Fire").
  static int defaultKey(Action a);
  static int defaultPad(Action a);
  static const char* settingName(Action a);
  static std::string padSettingName(Action a) { return std::string("pad_") + settingName(a); }
  static const char* title(Action a);
  // Keys the game takes on every screen (sound on and off, the volume, the frame counter) and
  // Enter (the pause, the menus, the name entry), which no action may have. Alt+Enter never
  // reaches the game as a key: the engine switches full screen.
  static bool reserved(int key);

  int key(Action a) const { return keys_[index(a)]; }
  int pad(Action a) const { return pads_[index(a)]; }
  // The action bound to the key or pad control, Action::Count for none.
  Action actionOfKey(int key) const;
  Action actionOfPad(int control) const;

  enum class Bound {
    Done,      // bound; when the key was another action's, that action took this one's old key
    Reserved,  // a key the game reserves: nothing changed
    Invalid,   // no key or control: nothing changed
  };
  Bound bindKey(Action a, int key);
  Bound bindPad(Action a, int control);
  void reset();
  bool operator==(const Bindings&) const = default;

  // Reads the bindings from settings lines by key and control names (`fire = Space`, `pad_fire = A`)
  // through `get` (a line's value, or none). What is missing keeps its default. A name that is no
  // key, a reserved key, or a key (or control) given to two actions leaves the actions concerned
  // at their defaults (and any other action those defaults would meet), so the result always has
  // one key and one control for each action and never two actions on one. Returns "" when every
  // line read, else one line saying what was wrong and what is used instead.
  std::string read(const std::function<std::optional<std::string>(const std::string&)>& get);
  // Writes every action's key and control by name through `set(setting, value)`.
  void write(const std::function<void(const std::string&, const std::string&)>& set) const;

  // Play: each action's key acts as the action's default key, and a default key no action has now
  // does nothing; the pad's controls likewise, with the left stick steering, the right trigger
  // firing and B ending the game beside the controls bound (unless bound to another action).
  void applyPlay() const;
  // The menus: every key as itself, and the pad as the menus use it (the d-pad and stick move, A
  // and Start press, Back and B go back, the right trigger presses, Y switches the view).
  static void applyMenus();

 private:
  static int index(Action a) { return static_cast<int>(a); }
  int keys_[kActions] = {};
  int pads_[kActions] = {};
};
