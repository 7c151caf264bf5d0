// SPDX-License-Identifier: Zlib
// The player's controls: binding with swaps, reading and writing them by name, and handing them to
// the engine's key map and pad map.
#include "screens/bindings.h"

#include "facade/keyboard.h"
#include "facade/keys.h"

#include <vector>

namespace {

// Keeps one key and one pad control for each action, and turns them into the engine's key map and
// pad map. A fixed table supplies the defaults and names that the other functions look up by the
// action's number. Changes come through bindKey and bindPad, which swap rather than share, or
// through read, which takes named settings and then settles clashes. Both ways leave no two
// actions on one key or control, and applyPlay relies on that. applyPlay and applyMenus each
// rebuild both maps from nothing, so they can follow one another in either order.
struct ActionRow {
  const char* setting;
  const char* title;
  int key;
  int pad;
};

// In the order of Action; the keys are the ones play reads.
constexpr ActionRow kRows[] = {
    {"steer_up", "Steer up", kKeyUp, EngPadUp},
    {"steer_down", "Steer down", kKeyDown, EngPadDown},
    {"steer_left", "Steer left", kKeyLeft, EngPadLeft},
    {"steer_right", "Steer right", kKeyRight, EngPadRight},
    {"fire", "Fire", kKeySpace, EngPadA},
    {"switch_view", "Switch view", kKeyV, EngPadY},
    {"pause", "Pause", kKeyP, EngPadStart},
    {"end_game", "End the game", kKeyEsc, EngPadBack},
};
// Ties the number of rows to the enum, but not their order: a row moved without its Action would
// silently give two actions each other's defaults.
static_assert(sizeof kRows / sizeof kRows[0] == kActions);

// Controls that keep meaning their action in play beside the one bound, unless bound elsewhere.
struct Companion {
  int control;
  Action action;
};
// Applied before the player's own controls in applyPlay, so an entry here yields to a binding on
// the same control.
constexpr Companion kCompanions[] = {
    {EngPadLeftStickUp, Action::SteerUp},     {EngPadLeftStickDown, Action::SteerDown},
    {EngPadLeftStickLeft, Action::SteerLeft}, {EngPadLeftStickRight, Action::SteerRight},
    {EngPadRightTrigger, Action::Fire},       {EngPadB, Action::EndGame},
};

// The action must not be Action::Count, which would index one past the last row.
const ActionRow& row(Action a) { return kRows[static_cast<int>(a)]; }
Action actionAt(int i) { return static_cast<Action>(i); }
// 0 is excluded because the maps use it as the target that means nothing; a pad control, by
// contrast, may be 0.
bool validKey(int key) { return key > 0 && key < 256; }
bool validPad(int control) { return control >= 0 && control < EngPadControls; }

// One kind of binding (keys or pad controls) read from the settings: each action's value is
// taken when it names something usable; then every action that meets another goes back to its
// default, again until none meet. The defaults never meet one another, so this ends.
struct Reading {
  std::vector<std::string> problems;
  bool defaulted[kActions] = {};
};

// Each round sends at least one action to its default, and an action at its default is never moved
// again, so there are at most kActions rounds that change something. Example: fire and pause both
// on Q, steer_up on Space. Round one returns fire to Space and pause to P; now steer_up meets
// fire, and round two returns it to Up.
void settle(int (&bound)[kActions], int (*defaultOf)(Action), const char* (*nameOf)(int), const char* prefix,
            Reading& r) {
  for (;;) {
    bool meets[kActions] = {};
    bool any = false;
    for (int i = 0; i < kActions; ++i)
      for (int j = 0; j < kActions; ++j) {
        // An action already on its default keeps it; the one that strayed onto it gives way.
        if (i == j || bound[i] != bound[j] || bound[i] == defaultOf(actionAt(i))) continue;
        r.problems.push_back(prefix + std::string(row(actionAt(i)).setting) + " = " + nameOf(bound[i]) + " meets " +
                             prefix + row(actionAt(j)).setting);
        meets[i] = any = true;
        break;
      }
    if (!any) return;
    // Reset only after the whole scan: changing a binding during it would hide the clash from the
    // other action, which would then keep the disputed key.
    for (int i = 0; i < kActions; ++i)
      if (meets[i]) {
        bound[i] = defaultOf(actionAt(i));
        r.defaulted[i] = true;
      }
  }
}

std::string joinTitles(const bool (&which)[kActions]) {
  std::string s;
  for (int i = 0; i < kActions; ++i) {
    if (!which[i]) continue;
    if (!s.empty()) s += ", ";
    s += row(actionAt(i)).title;
  }
  return s;
}

}  // namespace

int Bindings::defaultKey(Action a) { return row(a).key; }
int Bindings::defaultPad(Action a) { return row(a).pad; }
const char* Bindings::settingName(Action a) { return row(a).setting; }
const char* Bindings::title(Action a) { return row(a).title; }

// Asked by both bindKey and read. None of the default keys is listed here, so falling back to a
// default can never land on a reserved key.
bool Bindings::reserved(int key) {
  switch (key) {
    case kKeyM:
    case kKeyMinus:
    case kKeyEquals:
    case kKeyPadMinus:  // the volume keys' twins on the keypad
    case kKeyPadPlus:
    case kKeyF3:
    case kKeyEnter: return true;  // the pause, the menus and the name entry take it
    default: return false;
  }
}

void Bindings::reset() {
  for (int i = 0; i < kActions; ++i) {
    keys_[i] = defaultKey(actionAt(i));
    pads_[i] = defaultPad(actionAt(i));
  }
}

// At most one action can match once bindings are settled, so the first match is the answer.
Action Bindings::actionOfKey(int key) const {
  for (int i = 0; i < kActions; ++i)
    if (keys_[i] == key) return actionAt(i);
  return Action::Count;
}

Action Bindings::actionOfPad(int control) const {
  for (int i = 0; i < kActions; ++i)
    if (pads_[i] == control) return actionAt(i);
  return Action::Count;
}

// All refusals come before the first write, so a refused key leaves the bindings as they were.
Bindings::Bound Bindings::bindKey(Action a, int key) {
  if (a == Action::Count || !validKey(key)) return Bound::Invalid;
  if (reserved(key)) return Bound::Reserved;
  const Action other = actionOfKey(key);
  // The other action takes the key being given up, so none is left without one: with Fire on Space
  // and Pause on P, binding Fire to P puts Pause on Space. Binding an action to its own key finds
  // itself here and changes nothing.
  if (other != Action::Count) keys_[index(other)] = keys_[index(a)];
  keys_[index(a)] = key;
  return Bound::Done;
}

Bindings::Bound Bindings::bindPad(Action a, int control) {
  if (a == Action::Count || !validPad(control)) return Bound::Invalid;
  const Action other = actionOfPad(control);
  if (other != Action::Count) pads_[index(other)] = pads_[index(a)];
  pads_[index(a)] = control;
  return Bound::Done;
}

// Values are stored as they come, duplicates included, and settled only once all are in; checking
// line by line would make a valid swap of two keys look like a clash.
std::string Bindings::read(const std::function<std::optional<std::string>(const std::string&)>& get) {
  // Actions whose line is missing or refused below simply keep what this sets.
  reset();
  Reading keys, pads;
  for (int i = 0; i < kActions; ++i) {
    const Action a = actionAt(i);
    if (const auto v = get(settingName(a))) {
      const int key = keyfromname(v->c_str());
      if (!validKey(key)) {
        keys.problems.push_back(std::string(settingName(a)) + " = " + *v + " names no key");
        keys.defaulted[i] = true;
      } else if (reserved(key)) {
        keys.problems.push_back(std::string(settingName(a)) + " = " + *v + " is a key the game keeps for itself");
        keys.defaulted[i] = true;
      } else {
        keys_[i] = key;
      }
    }
    if (const auto v = get(padSettingName(a))) {
      const int control = padfromname(v->c_str());
      if (!validPad(control)) {
        pads.problems.push_back(padSettingName(a) + " = " + *v + " names no pad control");
        pads.defaulted[i] = true;
      } else {
        pads_[i] = control;
      }
    }
  }
  settle(keys_, defaultKey, keyname, "", keys);
  settle(pads_, defaultPad, padname, "pad_", pads);
  if (keys.problems.empty() && pads.problems.empty()) return "";

  std::string msg = "controls: ";
  bool first = true;
  for (const auto* list : {&keys.problems, &pads.problems})
    for (const std::string& p : *list) {
      if (!first) msg += "; ";
      msg += p;
      first = false;
    }
  // Every problem recorded also marks an action as defaulted, so the list of titles is never empty
  // here.
  if (!keys.problems.empty()) msg += "; default keys for " + joinTitles(keys.defaulted);
  if (!pads.problems.empty()) msg += "; default pad controls for " + joinTitles(pads.defaulted);
  return msg;
}

void Bindings::write(const std::function<void(const std::string&, const std::string&)>& set) const {
  for (int i = 0; i < kActions; ++i) {
    const Action a = actionAt(i);
    set(settingName(a), keyname(keys_[i]));
    set(padSettingName(a), padname(pads_[i]));
  }
}

// Call again after a change of bindings, since the maps hold copies of them.
void Bindings::applyPlay() const {
  keymapreset();
  // All defaults are silenced before any key is mapped. In one loop, a swap would break: with Fire
  // on P and Pause on Space, silencing P for Pause would undo Fire's mapping.
  for (int i = 0; i < kActions; ++i) keymap(defaultKey(actionAt(i)), 0);
  for (int i = 0; i < kActions; ++i) keymap(keys_[i], defaultKey(actionAt(i)));

  for (int c = 0; c < EngPadControls; ++c) padmap(c, 0);
  for (const Companion& c : kCompanions) padmap(c.control, defaultKey(c.action));
  // Last, so that a chosen control overrides its companion use: Fire bound to B first gets Esc
  // from the table, then Space here.
  for (int i = 0; i < kActions; ++i) padmap(pads_[i], defaultKey(actionAt(i)));
}

// Ignores the player's bindings, so the menus stay usable whatever was bound.
void Bindings::applyMenus() {
  keymapreset();
  struct Use {
    int control, key;
  };
  constexpr Use kPad[] = {
      {EngPadUp, kKeyUp},         {EngPadDown, kKeyDown},           {EngPadLeft, kKeyLeft},
      {EngPadRight, kKeyRight},   {EngPadLeftStickUp, kKeyUp},      {EngPadLeftStickDown, kKeyDown},
      {EngPadLeftStickLeft, kKeyLeft}, {EngPadLeftStickRight, kKeyRight},
      {EngPadA, kKeySpace},       {EngPadRightTrigger, kKeySpace},  // presses the lit button
      {EngPadY, kKeyV},           {EngPadStart, kKeyEnter},         {EngPadBack, kKeyEsc},
      {EngPadB, kKeyEsc},
  };
  // Clears what play, or the controls screen's wait for a new control, left on controls the table
  // does not name.
  for (int c = 0; c < EngPadControls; ++c) padmap(c, 0);
  for (const Use& u : kPad) padmap(u.control, u.key);
}
