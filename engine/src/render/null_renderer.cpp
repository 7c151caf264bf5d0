// SPDX-License-Identifier: Zlib
// The null renderer, for the headless platform: a canvas of the size asked for that nothing is
// drawn into and nothing can be read back from.
#include "render/renderer.h"

namespace engine3d {

namespace {
class NullRenderer final : public Renderer {
 public:
  std::string open(int width, int height) override {
    w_ = width;
    h_ = height;
    return {};
  }
  void close() override {}
  void canvasSize(int& width, int& height) const override {
    width = w_;
    height = h_;
  }
  void cls() override {}
  void renderWorld(const Scene&, float) override {}
  void line(int, int, int, int, Rgb) override {}
  void rect(int, int, int, int, bool, Rgb) override {}
  void oval(int, int, int, int, bool, Rgb) override {}
  void plot(int, int, Rgb) override {}
  void text(const FontRec&, int, int, const std::string&, Rgb) override {}
  void image(const ImageInst&, int, int) override {}
  bool finishFrame(bool) override { return true; }
  void afterPresent(bool) override {}
  void setRenderScale(float scale) override { scale_ = scale; }
  float renderScale() const override { return scale_ > 0 ? scale_ : 1; }  // nothing is slow here
  void releaseMesh(const MeshData&) override {}
  std::vector<std::uint8_t> readCanvas(int& w, int& h) override {
    w = h = 0;
    return {};
  }

 private:
  int w_ = 0, h_ = 0;
  float scale_ = 0;
};
}  // namespace

std::unique_ptr<Renderer> makeNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace engine3d
