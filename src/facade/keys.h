// SPDX-License-Identifier: Zlib
// Scan codes of the keys the game reads, in the engine's scheme (PC set 1; extended keys + 128).
// Every query and every scripted key press names its key from here.
#pragma once

inline constexpr int kKeyEsc = 1;
inline constexpr int kKeyMinus = 12;   // sound volume down
inline constexpr int kKeyEquals = 13;  // sound volume up (the + key without Shift)
inline constexpr int kKeyO = 24;  // the title menu's Options
inline constexpr int kKeyP = 25;
inline constexpr int kKeyEnter = 28;
inline constexpr int kKeyA = 30;
inline constexpr int kKeyV = 47;
inline constexpr int kKeyM = 50;  // sound on and off
inline constexpr int kKeySpace = 57;
inline constexpr int kKeyF3 = 61;  // the frame-rate counter on and off
inline constexpr int kKeyPadMinus = 74;
inline constexpr int kKeyPadPlus = 78;
inline constexpr int kKeyUp = 200;
inline constexpr int kKeyLeft = 203;
inline constexpr int kKeyRight = 205;
inline constexpr int kKeyDown = 208;
