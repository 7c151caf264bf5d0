// SPDX-License-Identifier: Zlib
// The line Master::input reads, beyond its prompt: where it stands, how much it takes, the screen
// drawn under it, and what it holds so far. A door of the facade: the rest of the
// game reaches the engine through src/facade/ alone.
#pragma once

#include <string>

void inputat(int x, int y);  // where the next line (and any text without a place) starts
// At most `chars` characters and `bytes` bytes (a letter goes in whole or not at all); 0: no limit.
void inputlimits(int chars, int bytes);
// `draw(self)` draws the program's own screen under the line in each of its frames, in place of the
// black band; null: the band again.
void inputbackdrop(void (*draw)(void* self), void* self);
std::string inputsofar();  // what the line being typed holds now (as the program ends during it)
