// SPDX-License-Identifier: Zlib
// Game controllers as keys: each control the program mapped acts as that key, and a stick or
// trigger deflected far enough acts as a key held.
#include "input/input.h"

#include <algorithm>

namespace engine3d {

namespace {

// Of an axis's travel: pressed past this, let go below the lower mark.
constexpr int kPressAt = 32767 * 40 / 100, kReleaseBelow = 32767 * 30 / 100;

bool validControl(int c) { return c >= 0 && c < EngPadControls; }

PadState* find(Input& in, int id) {
  for (auto& p : in.pads)
    if (p.id == id) return &p;
  return nullptr;
}

PadState& findOrPlug(Input& in, int id) {
  if (PadState* p = find(in, id)) return *p;
  in.pads.push_back(PadState{});
  in.pads.back().id = id;
  return in.pads.back();
}

void set(Input& in, PadState& pad, int control, bool held) {
  if (pad.held[control] == held) return;
  pad.held[control] = held;
  const int code = in.padMap[control];
  if (code <= 0 || code >= 256) return;
  if (held) {
    if (!keyHeld(in, code)) ++in.hits[code];  // a second way of holding the same key is no new press
    ++in.padHeld[code];
  } else {
    --in.padHeld[code];
  }
  in.changed = true;
}

// Past the mark one way is one control, the other way another (for a trigger, only the first).
void direction(Input& in, PadState& pad, int control, int value) {
  const bool was = pad.held[control];
  set(in, pad, control, was ? value >= kReleaseBelow : value > kPressAt);
}

}  // namespace

void padPlugged(Input& in, int id) {
  findOrPlug(in, id);
  in.changed = true;
}

void padUnplugged(Input& in, int id) {
  PadState* p = find(in, id);
  if (!p) return;
  for (int c = 0; c < EngPadControls; ++c) set(in, *p, c, false);
  in.pads.erase(in.pads.begin() + (p - in.pads.data()));
  in.changed = true;
}

void padButton(Input& in, int id, int control, bool held) {
  if (validControl(control) && control <= EngPadRight) set(in, findOrPlug(in, id), control, held);
}

void padAxis(Input& in, int id, int axis, int value) {
  if (axis < 0 || axis >= kPadAxes) return;
  PadState& pad = findOrPlug(in, id);
  value = std::clamp(value, -32768, 32767);
  // SDL's y axes grow downwards.
  switch (axis) {
    case kPadLeftX:
      direction(in, pad, EngPadLeftStickLeft, -value);
      direction(in, pad, EngPadLeftStickRight, value);
      break;
    case kPadLeftY:
      direction(in, pad, EngPadLeftStickUp, -value);
      direction(in, pad, EngPadLeftStickDown, value);
      break;
    case kPadRightX:
      direction(in, pad, EngPadRightStickLeft, -value);
      direction(in, pad, EngPadRightStickRight, value);
      break;
    case kPadRightY:
      direction(in, pad, EngPadRightStickUp, -value);
      direction(in, pad, EngPadRightStickDown, value);
      break;
    case kPadLeftTrigger: direction(in, pad, EngPadLeftTrigger, value); break;
    case kPadRightTrigger: direction(in, pad, EngPadRightTrigger, value); break;
  }
}

void padRemap(Input& in, int control, int code) {
  if (!validControl(control) || code < 0 || code >= 256) return;
  const int old = in.padMap[control];
  if (old == code) return;
  // Held controls move to the new key as held, without a hit: the press was the old key's.
  for (const PadState& p : in.pads) {
    if (!p.held[control]) continue;
    if (old > 0) --in.padHeld[old];
    if (code > 0) ++in.padHeld[code];
  }
  in.padMap[control] = code;
}

}  // namespace engine3d
