// SPDX-License-Identifier: Zlib
// The keyboard and the pads beyond Master::keyhit: a key held, the hits taken in but not yet asked
// for, the key map and the pad map (a pad's control acts as a key), and the names the player sees
// and the settings keep. The pad's controls are the engine's EngPad* numbers. A door of the
// facade: the rest of the game reaches the engine through src/facade/ alone.
#pragma once

#include "engine3d.h"

int keydown(int code);        // 1 while the key (or a control mapped onto it) is held
int keyhit(int code);         // as Master::keyhit, for what holds no Master (the step's keys)
int keyhitpending(int code);  // the hits taken in since the key's last query, which stay

// From now on the key acts as `actsAs` (0: as nothing, itself: as itself); every key as itself again.
void keymap(int key, int actsAs);
void keymapreset();
// From now on the pad's control acts as the key `code` (0: as nothing); the key it acts as now.
void padmap(int control, int code);
int padmapped(int control);

// The names of keys and pad controls, and back: "" and -1 for none.
const char* keyname(int code);
int keyfromname(const char* name);
const char* padname(int control);
int padfromname(const char* name);
