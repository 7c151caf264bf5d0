// Pieces of the OpenGL backend: shader helpers, GPU texture registry, the 2D batcher and the
// 3D scene renderer. All of them draw into the canvas framebuffer owned by GLBackend.
#pragma once

#include "core/internal.h"

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine3d::gl {

GLuint compileProgram(const char* name, const char* vs, const char* fs);

// GPU copies of shared pixel records. A record remembers its texture in `gpu`; the registry keeps
// a weak reference so that ids of a dead context or a freed record are never trusted.
class TextureRegistry {
 public:
  ~TextureRegistry();
  GLuint texture(const std::shared_ptr<TextureRec>& rec);
  GLuint image(const std::shared_ptr<ImageRec>& rec);
  void sweep();     // frees GPU copies of records nobody holds any more
  void release();   // all of them (context going away)

 private:
  struct Entry {
    std::weak_ptr<void> owner;
    const void* rec;
  };
  bool valid(GLuint id, const void* rec) const;
  std::unordered_map<GLuint, Entry> live_;
};

// 2D drawing in canvas pixels, batched into one streamed vertex buffer. Draw calls break only
// where the bound texture changes.
class Canvas2D {
 public:
  bool init(int canvasW, int canvasH);
  void shutdown();
  void line(int x1, int y1, int x2, int y2, Rgb c);
  void rect(int x, int y, int w, int h, bool solid, Rgb c);
  void oval(int x, int y, int w, int h, bool solid, Rgb c);
  void plot(int x, int y, Rgb c);
  void text(const FontRec& font, int x, int y, const std::string& utf8, Rgb c);
  void image(TextureRegistry& reg, const ImageInst& img, int x, int y);
  void flush();     // draws what is queued into the bound canvas framebuffer
  void discard() {
    verts_.clear();
    segs_.clear();
  }
  int drawCalls() const { return drawCalls_; }

 private:
  struct Vert {
    float x, y, u, v;
    std::uint8_t r, g, b, a;  // colour, or the mask colour of a masked image
    float mode;               // 0 solid, 1 image, 2 masked image, 3 text (alpha from the texture)
  };
  void useTexture(GLuint tex);  // 0: solid colour, joins any batch
  void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, float mode);
  void tri(float ax, float ay, float bx, float by, float cx, float cy, Rgb c);

  // Text runs rendered once into a shelf-packed atlas; when it fills up it starts over, so the
  // cache stays bounded however many different strings are drawn.
  struct Run {
    int x, y, w, h;
  };
  bool atlasPlace(int w, int h, int& x, int& y);
  void atlasReset();

  int cw_ = 0, ch_ = 0;  // set by init
  GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
  GLint locScale_ = -1;
  std::size_t vboBytes_ = 0;
  struct Segment {
    GLuint tex;
    std::size_t first;
  };
  std::vector<Segment> segs_;
  std::vector<Vert> verts_;
  int drawCalls_ = 0;

  GLuint atlas_ = 0;
  int atlasW_ = 2048, atlasH_ = 1024;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::unordered_map<std::string, Run> runs_;
  GLuint whiteTex_ = 0;
};

struct RenderStats {
  int drawCalls = 0;
  int sprites = 0;
  int meshes = 0;
};

class Renderer3D {
 public:
  bool init(int canvasW, int canvasH);
  void shutdown();
  void render(const Scene& scene, TextureRegistry& reg);  // into the bound canvas framebuffer
  void releaseMesh(std::uint64_t uid);
  void sweep();  // frees buffers of geometry nobody holds
  const RenderStats& stats() const { return stats_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    struct Part {
      GLsizei first = 0, count = 0;
    };
    std::vector<Part> parts;
    std::weak_ptr<MeshData> owner;
  };
  const GpuMesh* meshFor(const std::shared_ptr<MeshData>& m, bool flat);
  void freeGpuMesh(GpuMesh& g);

  struct Item;  // one thing to draw, defined in the source
  int cw_ = 0, ch_ = 0;  // set by init
  GLuint meshProg_ = 0, spriteProg_ = 0;
  GLuint spriteVao_ = 0, spriteVbo_ = 0, quadIbo_ = 0;
  std::size_t spriteVboBytes_ = 0, quadIboQuads_ = 0;
  GLuint whiteTex_ = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_, flatMeshes_;
  std::map<std::pair<std::uint64_t, bool>, std::uint64_t> ownSig_;  // contents of entities' own copies
  // When each camera was first seen, to pick the newest one.
  std::unordered_map<std::uint64_t, std::uint64_t> camSeen_;
  std::uint64_t camSeq_ = 0;
  RenderStats stats_;
  // uniform locations
  struct {
    GLint mvp, model, normalMat, view, colour, emissive, alpha, flags, ambient, nLights, lightPos,
        lightCol, fogOn, fogCol, fogRange, tex;
  } mu_{};
  struct {
    GLint proj, fogOn, fogCol, fogRange, tex, texAlpha, masked, blendMode;
  } su_{};
};

}  // namespace engine3d::gl
