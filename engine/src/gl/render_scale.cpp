// SPDX-License-Identifier: Zlib
// The automatic render scale (AutoScale in gl_internal.h). Frame times are averaged, so that one
// slow frame (a world step, a first upload) moves nothing; a step down comes after a run of frames
// over 90 % of the refresh period, a step up only after seconds of frames under half of it, which
// the step up (at most 1.38 times the pixels) keeps under the budget: no see-saw between two scales.
#include "gl/gl_internal.h"

#include <algorithm>

namespace engine3d::gl {

bool AutoScale::frame(double busy, double period, float most) {
  most = std::clamp(most, kLowest, 1.f);
  if (scale_ > most) scale_ = most;  // finer than the canvas draws nothing finer: not a step
  if (!(busy >= 0) || !(period > 0)) return false;
  average_ = average_ < 0 ? busy : average_ + 0.1 * (busy - average_);
  if (++frames_ < kSettle) return false;
  slow_ = average_ > 0.9 * period ? slow_ + 1 : 0;
  quick_ = average_ < 0.5 * period ? quick_ + 1 : 0;
  const float before = scale_;
  if (slow_ >= kSlowFrames && scale_ > kLowest)
    scale_ = std::max(kLowest, scale_ * kStep);
  else if (quick_ >= kQuickFrames && scale_ < most)
    scale_ = std::min(most, scale_ / kStep);
  if (scale_ == before) return false;
  average_ = -1;  // the new scale's frames are measured afresh
  frames_ = slow_ = quick_ = 0;
  return true;
}

}  // namespace engine3d::gl
