// Keeps flips that wait for the vertical blank to the display's refresh slots where the driver
// returns from the swap at once (a virtual display), so menus run at the same speed everywhere.
// A driver that does wait leaves the swap at the slot already, and then nothing more is waited.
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
  // A waiting flip swapped at `now`: when it may return (now itself, or the next refresh slot).
  double slotAfter(double now) {
    if (last_ < 0 || now - last_ > 4 * period_) return last_ = now;  // after a pause: no catching up
    const double target = last_ + period_;
    // Close enough to the slot (sleeping would overshoot it): on time.
    return last_ = now < target - kSlack ? target : now;
  }

 private:
  static constexpr double kSlack = 0.002;
  double period_;
  double last_ = -1;
};

}  // namespace engine3d
