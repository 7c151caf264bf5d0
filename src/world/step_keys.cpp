// SPDX-License-Identifier: Zlib
#include "facade/keyboard.h"
#include "world/step_keys.h"

namespace {
// Borrowed, never deleted here: a source must outlive its use, or the next key read follows a
// dangling pointer.
StepKeys* current = nullptr;
}

StepKeys* useStepKeys(StepKeys* keys) {
  StepKeys* before = current;
  current = keys;
  return before;
}

int stepKeyDown(int code) { return current ? current->down(code) : keydown(code); }
int stepKeyHit(int code) { return current ? current->hit(code) : keyhit(code); }
