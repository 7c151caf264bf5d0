// SPDX-License-Identifier: Zlib
#include "facade/typing.h"

#include "engine3d.h"

// Passes line-input settings straight to the engine and copies the typed text out as a string.
void inputat(int x, int y) { engLocate(x, y); }
void inputlimits(int chars, int bytes) {
  engInputLimit(chars);
  engInputBytes(bytes);
}
void inputbackdrop(void (*draw)(void* self), void* self) { engInputBackdrop(draw, self); }
std::string inputsofar() {
  const char* typed = engInputSoFar();
  // Building a std::string from null is undefined, so null becomes empty.
  return typed ? typed : "";
}
