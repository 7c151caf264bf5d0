// SPDX-License-Identifier: Zlib
// The frame-rate counter of play.
#pragma once

#include <memory>
#include <vector>

class Font;
class Master;

// The frame-rate counter of play: the frames presented in the last second of the engine's clock,
// drawn as "NN fps" at the bottom right while shown (F3 switches it), and printed for scripts as
// "fps N" on stdout once a second when asked to.
class FrameCounter {
 public:
  FrameCounter(bool shown, bool print);
  ~FrameCounter();
  FrameCounter(const FrameCounter&) = delete;
  FrameCounter& operator=(const FrameCounter&) = delete;

  void restart(int ms);      // play starts or goes on after a pause: frames before `ms` no longer count
  void presented(int ms);    // a frame of play was shown at `ms`; prints when a second is up
  int rate(int ms) const;    // frames presented in the second up to `ms`
  void toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }
  void draw(Master* m);  // when shown: the rate in the second up to the latest frame presented

 private:
  std::vector<int> times_;  // when the frames of the last second were shown, oldest first
  bool shown_, print_;
  int nextPrint_ = 0;
  std::unique_ptr<Font> font_;  // loaded when first drawn
};

