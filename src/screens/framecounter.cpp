// SPDX-License-Identifier: Zlib
// The frame-rate counter: a sliding second of presented frames on the engine's clock.
#include "screens/frame_counter.h"

#include "facade/facade.h"

#include <algorithm>
#include <cstdio>
#include <string>

FrameCounter::FrameCounter(bool shown, bool print) : shown_(shown), print_(print) {}

FrameCounter::~FrameCounter() = default;

void FrameCounter::restart(int ms) {
  times_.clear();
  nextPrint_ = ms + 1000;
}

int FrameCounter::rate(int ms) const {
  // Frames shown in (ms - 1000, ms]: the times are in order, so the first one inside is found by halving.
  const auto from = std::upper_bound(times_.begin(), times_.end(), ms - 1000);
  return static_cast<int>(times_.end() - from);
}

void FrameCounter::presented(int ms) {
  times_.erase(times_.begin(), std::upper_bound(times_.begin(), times_.end(), ms - 1000));  // the last second only
  times_.push_back(ms);
  if (!print_ || ms < nextPrint_) return;
  std::printf("fps %d\n", rate(ms));
  std::fflush(stdout);  // read by scripts as it comes, not when the buffer fills
  nextPrint_ += 1000;
  if (nextPrint_ <= ms) nextPrint_ = ms + 1000;  // a frame that came late starts a new rhythm
}

void FrameCounter::draw(Master* m) {
  if (!shown_) return;
  if (!font_) font_ = std::make_unique<Font>("Arial", 14, 1, 0, 0);
  // Up to the latest frame shown, not to now: the frame being drawn is not shown yet.
  const std::string text = std::to_string(times_.empty() ? 0 : rate(times_.back())) + " fps";
  const int x = 796 - font_->width(text.c_str()), y = 598 - font_->height();
  m->textshadow(true);  // over bright explosions too
  m->text(x, y, text.c_str(), font_.get(), 0, 0, 255, 255, 160);
  m->textshadow(false);
}
