// The real backend: an SDL window showing the 800 x 600 canvas, which is an offscreen framebuffer
// that the 3D pass and the 2D layer draw into and that keeps its content across flips.
#include "gl/gl_internal.h"
#include "platform/sdl_platform.h"

#include <SDL.h>

#include <cstdio>

namespace engine3d {

namespace {

// Owns the window, the GL objects and the two drawing layers. 2D calls mostly just queue in
// canvas2d_, while renderWorld drops that queue and draws the scene at once; flip then flushes the
// queue, copies the canvas to the window and presents it. Drawing calls do nothing until initGL
// has set glReady_. Between calls the code keeps two GL states standing: the canvas framebuffer is
// bound and alpha writes are masked off.
class GLBackend final : public Backend {
 public:
  ~GLBackend() override { close(); }
  bool headless() const override { return false; }

  bool open(int width, int height, int mode) override {
    close();
    cw_ = width > 0 ? width : 800;
    ch_ = height > 0 ? height : 600;
    if (!platform_.open(cw_, ch_, mode, cw_, ch_)) return false;
    // Both callbacks get this object as a raw pointer, so it must stay at the same address while
    // the platform can call them.
    platform_.setOnQuit([](void* self) { static_cast<GLBackend*>(self)->close(); }, this);
    platform_.setOnExpose([](void* self) { static_cast<GLBackend*>(self)->show(); }, this);
    if (!initGL()) {
      close();
      return false;
    }
    return true;
  }

  void close() override {
    if (!platform_.isOpen()) return;
    // GL deletes need a live context, so they come before platform_.close().
    if (glReady_) {
      canvas2d_.shutdown();
      renderer_.shutdown();
      textures_.release();
      if (fbo_) glDeleteFramebuffers(1, &fbo_);
      if (colour_) glDeleteRenderbuffers(1, &colour_);
      if (depth_) glDeleteRenderbuffers(1, &depth_);
      fbo_ = colour_ = depth_ = 0;
      glReady_ = false;
    }
    platform_.close();
  }

  void pump(Input& in) override { platform_.pump(in); }
  double seconds() override { return platform_.seconds(); }
  void sleepUntil(double t) override { platform_.sleepUntil(t); }
  void message(const std::string& text) override { platform_.message(text); }
  void setFullscreen(bool on) override { platform_.setFullscreen(on); }

  void cls() override {
    if (!glReady_) return;
    canvas2d_.discard();  // anything queued would be cleared anyway
    clearCanvas(0, 0, 0);
  }

  void renderWorld(const Scene& scene) override {
    if (!glReady_) return;
    canvas2d_.discard();  // cleared by the camera's colour anyway
    bindCanvas();
    renderer_.render(scene, textures_);
  }

  void line(int x1, int y1, int x2, int y2, Rgb c) override {
    if (glReady_) canvas2d_.line(x1, y1, x2, y2, c);
  }
  void rect(int x, int y, int w, int h, bool solid, Rgb c) override {
    if (glReady_) canvas2d_.rect(x, y, w, h, solid, c);
  }
  void oval(int x, int y, int w, int h, bool solid, Rgb c) override {
    if (glReady_) canvas2d_.oval(x, y, w, h, solid, c);
  }
  void plot(int x, int y, Rgb c) override {
    if (glReady_) canvas2d_.plot(x, y, c);
  }
  void text(const FontRec& font, int x, int y, const std::string& utf8, Rgb c) override {
    if (!glReady_) return;
    // Text can draw at once, unlike the shapes: when the atlas is full, or holds 4096 runs,
    // Canvas2D::text flushes the queue, and that must land in the canvas.
    bindCanvas();
    canvas2d_.text(font, x, y, utf8, c);
  }
  void image(const ImageInst& img, int x, int y) override {
    if (glReady_) canvas2d_.image(textures_, img, x, y);
  }

  void flip(bool vwait) override {
    if (!glReady_) return;
    bindCanvas();
    // Queued 2D must reach the canvas before the blit, or it would show one flip late.
    canvas2d_.flush();
    blitToWindow();
    platform_.present(vwait);
    // blitToWindow leaves the window as the draw target, so the canvas is bound again for the next
    // frame.
    bindCanvas();
    // Counting before the test puts the first sweep at the 120th flip, about every two seconds at
    // 60 flips a second.
    if (++frames_ % 120 == 0) {  // let go of GPU copies whose records are gone
      textures_.sweep();
      renderer_.sweep();
    }
  }

 private:
  // Shows what the canvas holds now, without pacing; 2D still queued stays queued.
  void show() {
    // The expose callback is registered before initGL runs, so it may arrive while there is no
    // canvas to show.
    if (!glReady_) return;
    blitToWindow();
    platform_.swapOnly();
    bindCanvas();
  }

  void blitToWindow() {
    int vx, vy, vw, vh;
    platform_.canvasViewport(vx, vy, vw, vh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);  // the bars
    // A viewport of canvas size copies pixel for pixel; any other, such as 1600 x 1200 for an 800
    // x 600 canvas, is scaled with linear filtering.
    const bool exact = vw == cw_ && vh == ch_;
    glBlitFramebuffer(0, 0, cw_, ch_, vx, vy, vx + vw, vy + vh, GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  }

 public:
  void releaseMesh(const MeshData& mesh) override {
    if (glReady_) renderer_.releaseMesh(mesh.uid);
  }

  std::vector<std::uint8_t> readCanvas(int& w, int& h) override {
    w = h = 0;
    if (!glReady_) return {};
    bindCanvas();
    // Draws what is still queued, so the pixels include 2D calls made since the last flip.
    canvas2d_.flush();
    std::vector<std::uint8_t> px(std::size_t(cw_) * ch_ * 4), out(px.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, cw_, ch_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const std::size_t row = std::size_t(cw_) * 4;
    // Rows are copied in reverse to put the top first: with a height of 600, output row 0 comes
    // from GL row 599.
    for (int y = 0; y < ch_; ++y)  // GL's first row is the bottom one
      std::copy(px.begin() + std::size_t(ch_ - 1 - y) * row, px.begin() + std::size_t(ch_ - y) * row,
                out.begin() + std::size_t(y) * row);
    w = cw_;
    h = ch_;
    return out;
  }

 private:
  bool initGL() {
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // epoxy reports the version as ten times major plus minor, so 33 is 3.3.
    if (!ver || epoxy_gl_version() < 33) {
      std::fprintf(stderr, "engine3d: OpenGL 3.3 is needed, the driver offers %s\n", ver ? ver : "none");
      return false;
    }
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, cw_, ch_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, cw_, ch_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      std::fprintf(stderr, "engine3d: the canvas framebuffer is not usable\n");
      return false;
    }
    if (!canvas2d_.init(cw_, ch_) || !renderer_.init(cw_, ch_)) return false;
    // Set only once both layers are up, because close() and the drawing calls take it to mean that
    // everything exists.
    glReady_ = true;
    clearCanvas(0, 0, 0);
    // Everything after a clear leaves the canvas opaque: it is read back and shown as is.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    return true;
  }

  void bindCanvas() { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

  void clearCanvas(float r, float g, float b) {
    bindCanvas();
    glViewport(0, 0, cw_, ch_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // glClear obeys the write masks, and Canvas2D::draw leaves depth writes off; without this line
    // the depth buffer would keep its old values. Alpha is opened above for the same reason, so
    // the clear can store 1, and is masked again afterwards.
    glDepthMask(GL_TRUE);
    glClearColor(r, g, b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  }

  SdlPlatform platform_;
  gl::TextureRegistry textures_;
  gl::Canvas2D canvas2d_;
  gl::Renderer3D renderer_;
  bool glReady_ = false;
  int cw_ = 800, ch_ = 600;
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  long frames_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeGLBackend() { return std::make_unique<GLBackend>(); }

}  // namespace engine3d
