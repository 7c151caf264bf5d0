// SPDX-License-Identifier: Zlib
// Where a world step reads its keys: the keyboard and pads through the engine, or a source put in
// their place (a replay being played, a recorder noting what the step read). The step asks the
// same keys in the same order either way; only the answers come from elsewhere.
#pragma once

class StepKeys {
 public:
  virtual ~StepKeys() = default;
  virtual int down(int code) = 0;  // as engKeyDown
  virtual int hit(int code) = 0;   // as engKeyHit: hits since this key's last query
};

// The source the step reads from from now on; null is the engine itself. Returns the one before.
StepKeys* useStepKeys(StepKeys* keys);

// The step's key reads: the engine's answer unless a source is in use.
int stepKeyDown(int code);
int stepKeyHit(int code);
