// The headless backend: no window, no GPU. Time is virtual and moves only when the engine sleeps
// (timer waits, idle polling), so tests run as fast as the machine allows and are repeatable.
#include "core/internal.h"
#include "platform/pacing.h"
#include "platform/sdl_pads.h"

#include <algorithm>

namespace engine3d {

namespace {
class HeadlessBackend final : public Backend {
 public:
  bool headless() const override { return true; }
  std::string open(int width, int height, int, const std::string&) override {
    w_ = width;
    h_ = height;
    if (headlessPadsWanted()) pads_.start();
    return {};
  }
  void close() override { pads_.stop(); }
  void canvasSize(int& width, int& height) const override {
    width = w_;
    height = h_;
  }
  // Scripted input is delivered by the core; SDL's pads come only when a test asked for them.
  void pump(Input& in) override { pads_.pumpAlone(in); }
  double seconds() override { return clock_; }
  void sleepUntil(double t) override {
    if (t > clock_) clock_ = t;
  }
  void message(const std::string&) override {}
  void cls() override {}
  void renderWorld(const Scene&, float) override {}
  void line(int, int, int, int, Rgb) override {}
  void rect(int, int, int, int, bool, Rgb) override {}
  void oval(int, int, int, int, bool, Rgb) override {}
  void plot(int, int, Rgb) override {}
  void text(const FontRec&, int, int, const std::string&, Rgb) override {}
  void image(const ImageInst&, int, int) override {}
  // Only with a virtual display (a test's) does a flip take time: its frame's drawing, then the
  // wait for the display's refresh, on the engine's clock so that scripted calls run on the way.
  void flip(bool vwait) override {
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
  void releaseMesh(const MeshData&) override {}
  std::vector<std::uint8_t> readCanvas(int& w, int& h) override {
    w = h = 0;
    return {};
  }

 private:
  static double drawTime(const VirtualDisplay& d) { return d.drawTime ? std::max(0.0, d.drawTime(frameNumber())) : 0.0; }

  double clock_ = 0, shown_ = 0;
  int w_ = 0, h_ = 0;
  FlipPacer pacer_;
  SdlPads pads_;
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace engine3d
