#include "world/step_keys.h"

#include "engine3d.h"

namespace {
StepKeys* current = nullptr;
}

StepKeys* useStepKeys(StepKeys* keys) {
  StepKeys* before = current;
  current = keys;
  return before;
}

int stepKeyDown(int code) { return current ? current->down(code) : engKeyDown(code); }
int stepKeyHit(int code) { return current ? current->hit(code) : engKeyHit(code); }
