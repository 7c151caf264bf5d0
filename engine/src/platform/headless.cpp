// The headless backend: no window, no GPU. Time is virtual and moves only when the engine sleeps
// (timer waits, idle polling), so tests run as fast as the machine allows and are repeatable.
#include "core/internal.h"
#include "platform/sdl_pads.h"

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
  void flip(bool) override {}
  void releaseMesh(const MeshData&) override {}
  std::vector<std::uint8_t> readCanvas(int& w, int& h) override {
    w = h = 0;
    return {};
  }

 private:
  double clock_ = 0;
  int w_ = 0, h_ = 0;
  SdlPads pads_;
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace engine3d
