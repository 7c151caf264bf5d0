// SPDX-License-Identifier: Zlib
#include "facade/keyboard.h"

#include "engine3d.h"

// Forwards each call unchanged to the engine and keeps no state of its own.
int keydown(int code) { return engKeyDown(code); }
// Makes the same engine call as Master::keyhit, so a query through either uses up the hits for
// both; keyhitpending leaves them.
int keyhit(int code) { return engKeyHit(code); }
int keyhitpending(int code) { return engKeyHitPending(code); }

void keymap(int key, int actsAs) { engKeyMap(key, actsAs); }
void keymapreset() { engKeyMapReset(); }
void padmap(int control, int code) { engPadMap(control, code); }
int padmapped(int control) { return engPadMapped(control); }

const char* keyname(int code) { return engKeyName(code); }
int keyfromname(const char* name) { return engKeyFromName(name); }
const char* padname(int control) { return engPadControlName(control); }
int padfromname(const char* name) { return engPadControlFromName(name); }
