// SPDX-License-Identifier: Zlib
// How many of each thing the world has room for, and how many kinds of each there are: the slot
// arrays are sized by these, and every loop and draw over them reads them here.
#pragma once

// The world's slot arrays (a free slot is a null pointer; a full array skips what was to be made).
inline constexpr int kEnemySlots = 20;
inline constexpr int kBonusSlots = 5;
inline constexpr int kEnemyMissileSlots = 14;  // the enemies' and the boss's shots
inline constexpr int kExplosionSlots = 25;     // and as many flash lights, one a burst
inline constexpr int kRockGroupSlots = 30;     // of which 6 a level are used
inline constexpr int kDustSlots = 1150;
inline constexpr int kMissileSlots = 12;  // the player's missiles in flight

// The kinds. The levels run from 1 to kLevels, and each brings its share of the enemy kinds into
// play: kEnemyKinds * level / kLevels of them may spawn there (3 a level of the fifteen), so a new
// kind is in play by the last level at the latest.
inline constexpr int kLevels = 5;
inline constexpr int kEnemyKinds = 15;
inline constexpr int kGunBonus = 8;               // the gun upgrade; 0 to 7 are the ordinary kinds
inline constexpr int kBonusKinds = kGunBonus + 1;
inline constexpr int kDustImages = 10;

// Of `kinds` enemy kinds, those that may spawn at `level`: kinds 0 to the result less one.
constexpr int kindsInPlay(int kinds, int level) { return kinds * level / kLevels; }
constexpr int enemyKindsAt(int level) { return kindsInPlay(kEnemyKinds, level); }
