// SPDX-License-Identifier: Zlib
// The headless platform: no window (and with it the null renderer: no GPU). Time is virtual and
// moves only when the engine sleeps (timer waits, idle polling), so tests run as fast as the
// machine allows and are repeatable.
#include "platform/platform.h"
#include "platform/pacing.h"
#include "platform/sdl_pads.h"

#include <algorithm>

namespace engine3d {

namespace {
class HeadlessPlatform final : public Platform {
 public:
  bool headless() const override { return true; }
  std::string open(int, int, int, const std::string&) override {
    if (headlessPadsWanted()) pads_.start();
    return {};
  }
  void close() override { pads_.stop(); }
  // Scripted input is delivered by the core; SDL's pads come only when a test asked for them.
  void pump(Input& in) override { pads_.pumpAlone(in); }
  double seconds() override { return clock_; }
  void sleepUntil(double t) override {
    if (t > clock_) clock_ = t;
  }
  void message(const std::string&) override {}
  // Only with a virtual display (a test's) does a flip take time: its frame's drawing, then the
  // wait for the display's refresh, on the engine's clock so that scripted calls run on the way.
  void present(bool vwait, bool) override {
    const VirtualDisplay& d = virtualDisplay();
    if (d.period <= 0) return;
    if (pacer_.period() != d.period) pacer_.setPeriod(d.period);
    sleepUntilClock(clockNow() + drawTime(d));
    if (!vwait || unpacedFlips()) {
      pacer_.unpaced();
    } else {
      sleepUntilClock(pacer_.slotAfter(clockNow()));
    }
    shown_ = clock_;
  }
  double shownAt() override { return virtualDisplay().period > 0 ? shown_ : clock_; }
  double nextShown() override {
    const VirtualDisplay& d = virtualDisplay();
    if (d.period <= 0) return clock_;
    const double base = clock_ - clockNow();
    if (pacer_.period() != d.period) pacer_.setPeriod(d.period);
    return base + pacer_.peek(clockNow() + drawTime(d));
  }

 private:
  static double drawTime(const VirtualDisplay& d) { return d.drawTime ? std::max(0.0, d.drawTime(frameNumber())) : 0.0; }

  double clock_ = 0, shown_ = 0;
  FlipPacer pacer_;
  SdlPads pads_;
};
}  // namespace

std::unique_ptr<Platform> makeHeadlessPlatform() { return std::make_unique<HeadlessPlatform>(); }

}  // namespace engine3d
