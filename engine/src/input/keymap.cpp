// SPDX-License-Identifier: Zlib
// The key map (which code the program reads for each key pressed), the fixed names of keys and
// the names of pad controls, in both directions.
#include "input/input.h"

#include <cstring>
#include <string>

namespace engine3d {

namespace {

struct KeyName {
  int code;
  const char* name;
};

// SDL's names of the keys the engine knows, as it gives them for the US layout, so that a name
// written on one machine reads back on another and headless tests see the names players see. The
// key between Left Shift and Z has no name of SDL's own.
constexpr KeyName kKeyNames[] = {
    {1, "Escape"},       {2, "1"},           {3, "2"},           {4, "3"},            {5, "4"},
    {6, "5"},            {7, "6"},           {8, "7"},           {9, "8"},            {10, "9"},
    {11, "0"},           {12, "-"},          {13, "="},          {14, "Backspace"},   {15, "Tab"},
    {16, "Q"},           {17, "W"},          {18, "E"},          {19, "R"},           {20, "T"},
    {21, "Y"},           {22, "U"},          {23, "I"},          {24, "O"},           {25, "P"},
    {26, "["},           {27, "]"},          {28, "Return"},     {29, "Left Ctrl"},   {30, "A"},
    {31, "S"},           {32, "D"},          {33, "F"},          {34, "G"},           {35, "H"},
    {36, "J"},           {37, "K"},          {38, "L"},          {39, ";"},           {40, "'"},
    {41, "`"},           {42, "Left Shift"}, {43, "\\"},         {44, "Z"},           {45, "X"},
    {46, "C"},           {47, "V"},          {48, "B"},          {49, "N"},           {50, "M"},
    {51, ","},           {52, "."},          {53, "/"},          {54, "Right Shift"}, {55, "Keypad *"},
    {56, "Left Alt"},    {57, "Space"},      {58, "CapsLock"},   {59, "F1"},          {60, "F2"},
    {61, "F3"},          {62, "F4"},         {63, "F5"},         {64, "F6"},          {65, "F7"},
    {66, "F8"},          {67, "F9"},         {68, "F10"},        {69, "Numlock"},     {70, "ScrollLock"},
    {71, "Keypad 7"},    {72, "Keypad 8"},   {73, "Keypad 9"},   {74, "Keypad -"},    {75, "Keypad 4"},
    {76, "Keypad 5"},    {77, "Keypad 6"},   {78, "Keypad +"},   {79, "Keypad 1"},    {80, "Keypad 2"},
    {81, "Keypad 3"},    {82, "Keypad 0"},   {83, "Keypad ."},   {86, "Non-US Backslash"},
    {87, "F11"},         {88, "F12"},        {141, "Keypad ="},  {156, "Keypad Enter"},
    {157, "Right Ctrl"}, {181, "Keypad /"},  {183, "PrintScreen"}, {184, "Right Alt"}, {197, "Pause"},
    {199, "Home"},       {200, "Up"},        {201, "PageUp"},    {203, "Left"},       {205, "Right"},
    {207, "End"},        {208, "Down"},      {209, "PageDown"},  {210, "Insert"},     {211, "Delete"},
    {219, "Left GUI"},   {220, "Right GUI"}, {221, "Application"},
};

// In the order of EngPadControl.
constexpr const char* kPadNames[] = {
    "A",           "B",            "X",           "Y",            "Back",         "Guide",
    "Start",       "LeftStick",    "RightStick",  "LeftShoulder", "RightShoulder", "DPadUp",
    "DPadDown",    "DPadLeft",     "DPadRight",   "LeftStickUp",  "LeftStickDown", "LeftStickLeft",
    "LeftStickRight", "RightStickUp", "RightStickDown", "RightStickLeft", "RightStickRight",
    "LeftTrigger", "RightTrigger",
};
static_assert(sizeof kPadNames / sizeof kPadNames[0] == EngPadControls);

bool sameName(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

const char* fixedKeyName(int code) {
  for (const KeyName& k : kKeyNames)
    if (k.code == code) return k.name;
  return "";
}

int fixedKeyFromName(const std::string& name) {
  if (name.empty()) return 0;
  for (const KeyName& k : kKeyNames)
    if (sameName(name, k.name)) return k.code;
  return 0;
}

int keyActsAs(const Input& in, int key) {
  if (!validKey(key)) return 0;
  const int m = in.keyMap[key];
  return m == 0 ? key : m < 0 ? 0 : m;
}

void keyPressed(Input& in, int key) {
  if (!validKey(key) || key == 0) return;
  if (!in.down[key]) {  // a press while held would be a repeat
    const int code = keyActsAs(in, key);
    if (code > 0) ++in.hits[code];
  }
  in.down[key] = true;
}

void keyReleased(Input& in, int key) {
  if (validKey(key)) in.down[key] = false;
}

bool keyHeld(const Input& in, int code) {
  if (!validKey(code) || code == 0) return false;
  if (in.padHeld[code] > 0) return true;
  if (in.keyMap[code] == 0 && in.down[code]) return true;
  for (int key = 1; key < 256; ++key)
    if (in.down[key] && in.keyMap[key] == code) return true;
  return false;
}

const char* padControlName(int control) { return control >= 0 && control < EngPadControls ? kPadNames[control] : ""; }

int padControlFromName(const std::string& name) {
  for (int c = 0; c < EngPadControls; ++c)
    if (sameName(name, kPadNames[c])) return c;
  return -1;
}

}  // namespace engine3d
