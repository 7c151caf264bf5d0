// SPDX-License-Identifier: Zlib
// The OpenGL renderer: the SDL platform's window showing the canvas, which the 3D pass and the 2D layer draw into
// and which keeps its content across flips. The canvas is an offscreen framebuffer shown by one
// more pass; or, where the driver keeps the window's back buffer across swaps (a software
// rasterizer drawing into a window of the canvas's size), that back buffer itself, so that a frame
// costs no second pass (on a software rasterizer the pass is about as dear as a bare frame).
//
// The render scale: the 3D scene may be drawn into a smaller picture of the canvas (a fraction of
// the pixels the canvas covers on screen), scaled up into the canvas before the 2D is drawn over it
// at the canvas's own size. Automatic by default (AutoScale, render_scale.cpp): each paced frame's
// time in the renderer and the swap, against the display's refresh.
#include "gl/gl_internal.h"
#include "platform/sdl_platform.h"
#include "report/report.h"
#include "startup/startup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace engine3d {

namespace {

class GLRenderer final : public Renderer {
 public:
  explicit GLRenderer(SdlPlatform& window) : platform_(window) {}
  ~GLRenderer() override { close(); }

  std::string open(int width, int height) override {
    close();
    frames_ = 0;
    cw_ = width;
    ch_ = height;
    platform_.setOnExpose([](void* self) { static_cast<GLRenderer*>(self)->show(); }, this);
    const std::string why = initGL();
    if (!why.empty()) close();
    return why;
  }

  void canvasSize(int& width, int& height) const override {
    width = cw_;
    height = ch_;
  }

  // Before the platform closes the window: the GL objects go with its context.
  void close() override {
    platform_.setOnExpose(nullptr, nullptr);
    if (glReady_ && platform_.isOpen()) {
      canvas2d_.shutdown();
      renderer_.shutdown();
      textures_.release();
      if (fbo_) glDeleteFramebuffers(1, &fbo_);
      if (colour_) glDeleteTextures(1, &colour_);
      if (depth_) glDeleteRenderbuffers(1, &depth_);
      if (presentProg_) glDeleteProgram(presentProg_);
      if (presentVao_) glDeleteVertexArrays(1, &presentVao_);
      freeSceneTarget();
      fbo_ = colour_ = depth_ = presentProg_ = presentVao_ = 0;
      presentFilter_ = 0;
      glReady_ = false;
      keepsBackBuffer_ = direct_ = false;
    }
  }

  void cls() override {
    if (glReady_) canvas2d_.clear();  // anything queued is dropped; the clear itself waits
  }

  void renderWorld(const Scene& scene, float tween) override {
    if (!glReady_) return;
    times_.resume();
    if (frameStart_ < 0) frameStart_ = platform_.seconds();
    drew3d_ = true;
    canvas2d_.canvasDrawnOver();  // cleared by the camera's colour anyway
    int w = cw_, h = ch_;
    sceneSize(w, h);
    if (w < cw_ && sceneTarget(w, h)) {
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
      renderer_.render(scene, tween, textures_, w, h);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, direct_ ? 0 : fbo_);
      glBlitFramebuffer(0, 0, w, h, 0, 0, cw_, ch_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      bindCanvas();
      glViewport(0, 0, cw_, ch_);
      times_.charge(gl::PassTimes::kPresent);
      return;
    }
    freeSceneTarget();
    if (!direct_) attachDepth();  // the window has its own
    bindCanvas();
    renderer_.render(scene, tween, textures_);
  }

  void setRenderScale(float scale) override {
    if (scale == 0 && askedScale_ != 0) autoScale_.reset();  // automatic again: from the full size
    askedScale_ = scale;
  }
  float renderScale() const override {
    float most = 1;
    return sceneFraction(most);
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
    times_.resume();
    bindCanvas();
    canvas2d_.text(font, x, y, utf8, c);
    times_.charge(gl::PassTimes::k2D);
  }
  void image(const ImageInst& img, int x, int y) override {
    if (glReady_) canvas2d_.image(textures_, img, x, y);
  }

  bool finishFrame(bool vwait) override {
    if (!glReady_) return false;
    times_.resume();
    bindCanvas();
    // A still screen (the same picture again) costs no drawing and no present, only the pacing.
    const bool changed = canvas2d_.finishFrame(textures_);
    times_.charge(gl::PassTimes::k2D);
    if (changed && platform_.drawable()) showCanvas();
    // The frame is finished before the wait for its slot, so the swap after it only shows it: a
    // driver that draws at the swap would otherwise put it on screen late by its drawing time.
    if (changed && platform_.drawable() && platform_.waitsBeforeSwap(vwait)) glFinish();
    busy_ = -1;
    if (changed && drew3d_ && askedScale_ == 0 && vwait && !unpacedFlips() && frameStart_ >= 0) {
      // The automatic scale's measure: the frame's drawing done (a software rasterizer draws at
      // the finish), then its swap.
      if (software_ && !platform_.waitsBeforeSwap(vwait)) glFinish();
      busy_ = platform_.seconds() - frameStart_;
    }
    times_.charge(gl::PassTimes::kPresent);
    return changed;
  }

  void afterPresent(bool changed) override {
    if (!glReady_) return;
    times_.resume();
    if (changed) afterSwap();
    bindCanvas();
    compiler_.releaseWhenIdle();
    if (++frames_ % 120 == 0) {  // let go of GPU copies whose records are gone
      textures_.sweep();
      renderer_.sweep();
      returnFreeHeap();  // startup/
    }
    if (busy_ >= 0) {
      float most = 1;
      sceneFraction(most);
      autoScale_.frame(busy_ + platform_.swapSeconds(), platform_.refreshPeriod(), most);
    }
    busy_ = frameStart_ = -1;
    times_.charge(gl::PassTimes::kPresent);
    times_.report(frames_, drew3d_);
    drew3d_ = false;
  }

 private:
  // Shows what the canvas holds now, without pacing; 2D still queued stays queued. Before the first
  // flip there is nothing to show: the first frame is on its way, and presenting an empty canvas
  // would only hold it up.
  void show() {
    if (!glReady_ || !platform_.drawable() || frames_ == 0) return;
    showCanvas();
    platform_.swapOnly();
    afterSwap();
    bindCanvas();
  }

  // Readies the window's back buffer to be swapped in, with what the canvas holds.
  void showCanvas() {
    if (direct_) {
      if (canBeDirect()) return;  // drawn there already
      // The window is no longer the canvas's size. Its back buffer keeps its old size and content
      // until it is next swapped (see afterSwap): the picture is taken into the offscreen canvas,
      // and one swap more lets the driver make the buffer the window's new size.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
      glBlitFramebuffer(0, 0, cw_, ch_, 0, 0, cw_, ch_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      direct_ = false;
      platform_.swapOnly();
    }
    blitToWindow();
    // The window is the canvas's size (again): it holds the picture now, and holds the next ones.
    if (canBeDirect()) direct_ = true;
  }

  // The driver learns the window's size at the first use of its back buffer after a swap, and a
  // new size comes with an empty buffer. Used at once, at the size it had, the buffer keeps the
  // picture until the next swap, whenever the window is resized meanwhile.
  void afterSwap() {
    if (!direct_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::uint8_t px[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  }

  bool canBeDirect() const {
    if (!keepsBackBuffer_ || !platform_.drawable()) return false;
    int dw = 0, dh = 0;
    platform_.drawableSize(dw, dh);
    return dw == cw_ && dh == ch_;
  }

  // The canvas drawn into the window as one textured quad: on a software rasterizer this is the
  // cheapest way to show it (no blit machinery, no extra pass), and the same picture: texel for
  // pixel when the window is the canvas's size, filtered when it is scaled.
  void blitToWindow() {
    int vx, vy, vw, vh;
    platform_.canvasViewport(vx, vy, vw, vh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    int dw = 0, dh = 0;
    platform_.drawableSize(dw, dh);
    if (vx > 0 || vy > 0 || vw < dw || vh < dh) {  // the bars; a canvas that fills the window hides all
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    const GLint filter = vw == cw_ && vh == ch_ ? GL_NEAREST : GL_LINEAR;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    if (filter != presentFilter_) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      presentFilter_ = filter;
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(vx, vy, vw, vh);
    glUseProgram(presentProg_);
    glBindVertexArray(presentVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);  // never sampled while it is drawn into
    glViewport(0, 0, cw_, ch_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  }

 public:
  bool packsWaitingPixels() const override { return true; }

  void releaseMesh(const MeshData& mesh) override {
    if (glReady_) renderer_.releaseMesh(mesh.uid);
  }

  std::vector<std::uint8_t> readCanvas(int& w, int& h) override {
    w = h = 0;
    if (!glReady_) return {};
    bindCanvas();
    canvas2d_.flush();
    std::vector<std::uint8_t> px(std::size_t(cw_) * ch_ * 4), out(px.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, cw_, ch_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const std::size_t row = std::size_t(cw_) * 4;
    for (int y = 0; y < ch_; ++y)  // GL's first row is the bottom one
      std::copy(px.begin() + std::size_t(ch_ - 1 - y) * row, px.begin() + std::size_t(ch_ - y) * row,
                out.begin() + std::size_t(y) * row);
    w = cw_;
    h = ch_;
    return out;
  }

 private:
  std::string initGL() {
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!ver || !gl::contextIsEnough())
      return std::string("OpenGL 3.3 is needed, the driver offers ") + (ver ? ver : "none");
    // A canvas larger than the driver's framebuffers is cut to their limit; the window is kept
    // within the largest viewport.
    GLint maxRb = 0, maxTex = 0, dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    const int maxSide = std::min(maxRb, maxTex);
    const int maxW = std::min(maxSide, dims[0]), maxH = std::min(maxSide, dims[1]);
    if (maxW > 0 && maxH > 0 && (cw_ > maxW || ch_ > maxH)) {
      reportf("engine3d: the driver takes canvases of at most %d x %d; the %d x %d canvas is cut to that", maxW, maxH,
              cw_, ch_);
      cw_ = std::min(cw_, maxW);
      ch_ = std::min(ch_, maxH);
    }
    platform_.setCanvas(cw_, ch_);
    platform_.setDriverLimit(dims[0], dims[1]);
    // The canvas is a texture so that showing it is one plain draw.
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    gl::canvasTexImage(cw_, ch_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    presentFilter_ = GL_NEAREST;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      return "the driver cannot make a " + std::to_string(cw_) + " x " + std::to_string(ch_) + " canvas";
    times_.open();
    renderer_.timeWith(&times_);
    if (!canvas2d_.init(compiler_, cw_, ch_) || !renderer_.init(compiler_, cw_, ch_) || !initPresent())
      return "the driver cannot build the shaders";
    glReady_ = true;
    keepsBackBuffer_ = keepsBackBuffer(platform_);  // startup/: the canvas may be the back buffer
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string rasterizer = name ? name : "";
    software_ = rasterizer.find("llvmpipe") != std::string::npos || rasterizer.find("softpipe") != std::string::npos;
    direct_ = canBeDirect();
    bindCanvas();
    glViewport(0, 0, cw_, ch_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Everything after a clear leaves the canvas opaque: it is read back and shown as is.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    return {};
  }

  // A quad over the whole viewport, its corners made from the vertex number: no buffers.
  bool initPresent() {
    static const char* vs = R"(
out vec2 vUv;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vUv = c;
  gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);
}
)";
    static const char* fs = R"(
in vec2 vUv;
uniform sampler2D uCanvas;
out vec4 oCol;
void main() { oCol = texture(uCanvas, vUv); }
)";
    presentProg_ = compiler_.program("present", vs, fs);
    if (!presentProg_) return false;
    glUseProgram(presentProg_);
    glUniform1i(glGetUniformLocation(presentProg_, "uCanvas"), 0);
    glGenVertexArrays(1, &presentVao_);
    return true;
  }

  // The offscreen canvas's depth buffer only comes with its first 3D frame: 2D screens never need it.
  void attachDepth() {
    if (depth_) return;
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, cw_, ch_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }

  void bindCanvas() { glBindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : fbo_); }

  // The fraction of the canvas's pixels on screen (of the canvas's own, where the window shows it
  // smaller) the 3D scene is drawn at now; `most`, the fraction at which that is the canvas's size.
  float sceneFraction(float& most) const {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    if (platform_.isOpen()) platform_.canvasViewport(vx, vy, vw, vh);
    most = vw > cw_ ? static_cast<float>(cw_) / static_cast<float>(vw) : 1.f;
    return std::min(askedScale_ > 0 ? askedScale_ : autoScale_.scale(), most);
  }
  // The size the 3D scene is drawn at: the canvas's, or smaller in its shape.
  void sceneSize(int& w, int& h) const {
    float most = 1;
    const float s = sceneFraction(most);
    if (s >= most) return;
    w = std::clamp(static_cast<int>(std::lround(s / most * static_cast<float>(cw_))), 1, cw_);
    h = std::clamp(static_cast<int>(std::lround(static_cast<double>(w) * ch_ / cw_)), 1, ch_);
  }
  // The smaller picture's framebuffer, of w x h: false (drawn at the canvas's size) when the driver
  // will not make it.
  bool sceneTarget(int w, int h) {
    if (sceneFbo_ && sceneW_ == w && sceneH_ == h) return true;
    freeSceneTarget();
    glGenTextures(1, &sceneColour_);
    glBindTexture(GL_TEXTURE_2D, sceneColour_);
    gl::canvasTexImage(w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    bindCanvas();
    if (!complete) {
      freeSceneTarget();
      return false;
    }
    sceneW_ = w;
    sceneH_ = h;
    return true;
  }
  void freeSceneTarget() {
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColour_) glDeleteTextures(1, &sceneColour_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    sceneFbo_ = sceneColour_ = sceneDepth_ = 0;
    sceneW_ = sceneH_ = 0;
  }

  SdlPlatform& platform_;
  gl::ShaderCompiler compiler_;
  gl::TextureRegistry textures_;
  gl::Canvas2D canvas2d_;
  gl::Renderer3D renderer_;
  gl::PassTimes times_;
  bool drew3d_ = false;  // since the last flip
  bool glReady_ = false;
  bool keepsBackBuffer_ = false;  // the driver's back buffer comes back from a swap as it was
  bool direct_ = false;           // the canvas is the window's back buffer
  int cw_ = 1, ch_ = 1;
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;  // colour_ is a texture
  GLuint presentProg_ = 0, presentVao_ = 0;
  GLint presentFilter_ = 0;
  long frames_ = 0;
  // The render scale: asked for (0, automatic), the automatic choice, the smaller picture.
  float askedScale_ = 0;
  gl::AutoScale autoScale_;
  GLuint sceneFbo_ = 0, sceneColour_ = 0, sceneDepth_ = 0;
  int sceneW_ = 0, sceneH_ = 0;
  bool software_ = false;
  double frameStart_ = -1, busy_ = -1;  // this frame's first 3D call; its time, when measured
};

}  // namespace

std::unique_ptr<Renderer> makeGLRenderer(Platform& window) {
  auto* sdl = dynamic_cast<SdlPlatform*>(&window);
  return sdl ? std::make_unique<GLRenderer>(*sdl) : nullptr;
}

}  // namespace engine3d
