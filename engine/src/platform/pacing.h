// SPDX-License-Identifier: Zlib
// Keeps flips that wait for the vertical blank to the display's refresh slots where the driver
// returns from the swap at once (a virtual display), so menus run at the same speed everywhere.
// A driver that does wait leaves the swap at the slot already, and then nothing more is waited.
// Where it does not, the wait comes before the swap (holdsSwap false), so that a frame goes on
// screen at its slot however long it took to draw, as a waiting driver would show it.
#pragma once

namespace engine3d {

class FlipPacer {
 public:
  explicit FlipPacer(double period = 1.0 / 60) : period_(period) {}
  double period() const { return period_; }
  void setPeriod(double period) {
    period_ = period;
    last_ = -1;
  }
  // A flip that does not wait: the next waiting one starts a new rhythm.
  void unpaced() { last_ = -1; }
  // When a waiting flip asked at `now` would be shown, without taking the slot (slotAfter does).
  double peek(double now) const {
    if (last_ < 0 || now - last_ > 4 * period_) return now;
    const double target = last_ + period_;
    return now < target - kSlack ? target : now;
  }
  // Whether the driver's swap was seen to wait for the refresh itself (true until seen otherwise).
  bool holdsSwap() const { return holds_; }
  void driverHolds(bool holds) { holds_ = holds; }
  // A waiting flip swapped at `now`: when it may return (now itself, or the next refresh slot).
  double slotAfter(double now) {
    if (last_ < 0 || now - last_ > 4 * period_) return last_ = now;  // after a pause: no catching up
    const double target = last_ + period_;
    // Close enough to the slot (sleeping would overshoot it): on time.
    if (now < target - kSlack) return last_ = target;
    // A frame late by less than a slot is shown when it is done, and the rhythm stays where it
    // was: one slow frame (a world step before it) costs the next one none of its time.
    last_ = now < target + period_ ? target : now;
    return now;
  }

 private:
  static constexpr double kSlack = 0.002;
  double period_;
  double last_ = -1;
  bool holds_ = true;
};

}  // namespace engine3d
