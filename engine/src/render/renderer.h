// SPDX-License-Identifier: Zlib
// The renderer interface: the 3D pass, the 2D calls, the GPU's copies of textures and meshes, the
// frame's finish around the platform's present, and the canvas read back. Two implementations:
// OpenGL (gl/gl_renderer.cpp), into the window of the SDL platform, and the null one
// (render/null_renderer.cpp), which draws nothing. The window itself is the platform's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine3d {

// What it draws, by reference only: the interface stands below the scene and the assets' records,
// so that a module drawing through it (the canvas) is not rebuilt with them.
struct FontRec;
struct ImageInst;
struct MeshData;
struct Scene;
class Platform;

struct Rgb {
  int r = 255, g = 255, b = 255;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Readies drawing into the platform's open window for a canvas of width x height. Returns "" when
  // ready, else the reason it is not.
  virtual std::string open(int width, int height) = 0;
  virtual void close() = 0;
  // The canvas as opened: smaller than asked where the driver cannot hold the size asked for.
  virtual void canvasSize(int& width, int& height) const = 0;

  // Drawing into the canvas; coordinates are canvas pixels, already resolved.
  virtual void cls() = 0;
  virtual void renderWorld(const Scene& scene, float tween) = 0;  // tween as engRenderWorld
  virtual void line(int x1, int y1, int x2, int y2, Rgb c) = 0;
  virtual void rect(int x, int y, int w, int h, bool solid, Rgb c) = 0;
  virtual void oval(int x, int y, int w, int h, bool solid, Rgb c) = 0;
  virtual void plot(int x, int y, Rgb c) = 0;
  virtual void text(const FontRec& font, int x, int y, const std::string& utf8, Rgb c) = 0;  // top-left
  virtual void image(const ImageInst& img, int x, int y) = 0;  // top-left of the picture

  // A flip is finishFrame, the platform's present(vwait, whether it changed), afterPresent.
  // finishFrame readies the window's back buffer and says whether the picture changed.
  virtual bool finishFrame(bool vwait) = 0;
  virtual void afterPresent(bool changed) = 0;

  // The 3D scene's resolution as a fraction of the window's pixels where the canvas shows (0:
  // chosen from the measured frame time; else 0.25 to 1), and the fraction drawn at now.
  virtual void setRenderScale(float /*scale*/) {}
  virtual float renderScale() const { return 1; }

  virtual void releaseMesh(const MeshData& mesh) = 0;  // an entity's own copy was freed
  // Whether decoded pixels should wait packed (packPixels) until the renderer first needs them.
  virtual bool packsWaitingPixels() const { return false; }
  virtual std::vector<std::uint8_t> readCanvas(int& w, int& h) = 0;
};

std::unique_ptr<Renderer> makeNullRenderer();  // render/null_renderer.cpp
// OpenGL into the window of a platform made by makeSdlPlatform; null for any other platform.
std::unique_ptr<Renderer> makeGLRenderer(Platform& window);  // gl/gl_renderer.cpp

}  // namespace engine3d
