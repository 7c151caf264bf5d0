// SPDX-License-Identifier: Zlib
// Pieces of the OpenGL backend: shader helpers, GPU texture registry, the 2D batcher and the
// 3D scene renderer. All of them draw into the canvas framebuffer owned by GLRenderer (gl_renderer.cpp).
#pragma once

#include "assets/assets.h"
#include "render/renderer.h"
#include "scene/scene.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2: OpenGL ES 3.0 as the browser offers it
// Desktop names that ES lacks, so that the desktop's branches still compile (never used there).
#define GL_BGRA 0x80E1
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46
#else
#include <epoxy/gl.h>
#endif

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine3d::gl {

// What differs between desktop OpenGL 3.3 and OpenGL ES 3.0 (WebGL 2 in the browser build), in
// one place: the shaders' first lines, and what ES lacks (texture swizzles, BGRA uploads).
#ifdef __EMSCRIPTEN__
inline constexpr bool kOpenGLES = true;
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr bool kOpenGLES = false;
inline constexpr const char* kShaderHeader = "#version 330 core\n";
#endif
// The bound texture made w x h for drawing into, as the canvas is: in the window's own byte order
// on the desktop (an unsized format with BGRA data lets the driver keep it that way, so a copy to
// the window needs no swizzle); ES takes RGBA alone.
inline void canvasTexImage(int w, int h) {
  if (kOpenGLES)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}
// Whether the context is one the renderer can draw with (desktop 3.3 core, or ES 3.0).
bool contextIsEnough();
// Whether the driver's shader compiler can be told to let go of its memory.
bool canReleaseCompiler();

// Builds the renderer's shader programs. Programs are built when first needed; once none has been
// built for a while, the compiler's own tables (several megabytes on Mesa) are let go. One per
// renderer, handed to the parts that build programs.
class ShaderCompiler {
 public:
  // 0 (and one line on stderr naming the program) when the driver refuses it. The sources start
  // after the version line, which kShaderHeader gives them.
  GLuint program(const char* name, const char* vs, const char* fs);
  void releaseWhenIdle();  // called at every flip

 private:
  static constexpr int kQuietFlips = 30;  // flips without a build after which the compiler goes
  int flipsSinceBuilt_ = kQuietFlips;
  bool held_ = false;
};

// The part of a texture a sprite must cover, in texture coordinates: outside it every sample is
// exactly nothing (fully transparent, or black where the sprite adds its light), so a quad cut to
// it draws the same picture with fewer fragments.
struct SpriteArea {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// GPU copies of shared pixel records. A record remembers its texture in `gpu`; the registry keeps
// a weak reference so that ids of a dead context or a freed record are never trusted.
class TextureRegistry {
 public:
  ~TextureRegistry();
  GLuint texture(const std::shared_ptr<TextureRec>& rec);
  // For a texture made by texture(): the area a sprite in that blend mode needs (1 alpha, 3 add;
  // any other mode, the whole texture).
  SpriteArea spriteArea(GLuint id, int blend) const;
  GLuint image(const std::shared_ptr<ImageRec>& rec);
  void sweep();     // frees GPU copies of records nobody holds any more
  void release();   // all of them (context going away)
  // Changes whenever a texture is made or deleted, so that an id seen before names the same pixels.
  std::uint64_t generation() const { return generation_; }

 private:
  struct Entry {
    std::weak_ptr<void> owner;
    const void* rec;
    SpriteArea alpha, added;  // where the texels are not transparent; and not black either
  };
  bool valid(GLuint id, const void* rec) const;
  std::unordered_map<GLuint, Entry> live_;
  std::uint64_t generation_ = 0;
};

// 2D drawing in canvas pixels, batched into one streamed vertex buffer. Draw calls break only
// where the texture or the program (plain or masked picture) changes.
//
// A clear is kept pending until something is drawn, so that a frame which is a clear followed by
// exactly what the last shown frame drew leaves the canvas as it is: finishFrame tells the backend
// whether there is anything new to show.
class Canvas2D {
 public:
  bool init(ShaderCompiler& compiler, int canvasW, int canvasH);
  void shutdown();
  void line(int x1, int y1, int x2, int y2, Rgb c);
  void rect(int x, int y, int w, int h, bool solid, Rgb c);
  void oval(int x, int y, int w, int h, bool solid, Rgb c);
  void plot(int x, int y, Rgb c);
  void text(const FontRec& font, int x, int y, const std::string& utf8, Rgb c);
  void image(TextureRegistry& reg, const ImageInst& img, int x, int y);

  void clear();            // to black, done when something next reaches the canvas
  void canvasDrawnOver();  // the 3D pass is about to draw the whole canvas itself
  void flush();            // draws what is queued into the bound canvas framebuffer
  // At a flip: draws the frame into the bound canvas and returns true, or returns false when the
  // canvas already holds exactly this frame (nothing new to show).
  bool finishFrame(const TextureRegistry& reg);
  void discard() {
    verts_.clear();
    segs_.clear();
  }
  int drawCalls() const { return drawCalls_; }

 private:
  struct Vert {
    float x, y, u, v;
    std::uint8_t r, g, b, a;  // colour, or the mask colour of a masked picture
    bool operator==(const Vert&) const = default;
  };
  enum { kPlain = 0, kMasked = 1, kPrograms = 2 };
  struct Segment {
    GLuint tex;
    int prog;
    std::size_t first;
    bool operator==(const Segment&) const = default;
  };
  void use(GLuint tex, int prog);
  bool useSolid();
  void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  void solidQuad(float x0, float y0, float x1, float y1, Rgb c);
  void tri(float ax, float ay, float bx, float by, float cx, float cy, Rgb c);
  void draw(const std::vector<Vert>& verts, const std::vector<Segment>& segs);

  // Text runs rendered once into a shelf-packed coverage atlas that grows as needed; at its
  // largest, when it fills up it starts over, so the cache stays bounded however many different
  // strings are drawn. Its texel (0, 0) is white: shapes draw with it.
  struct Run {
    int x, y, w, h;
  };
  bool atlasCreate(int w, int h);
  bool atlasPlace(int w, int h, int& x, int& y);
  void atlasReset();
  void atlasMakeRoom();

  int cw_ = 0, ch_ = 0;  // set by init
  GLuint prog_[kPrograms] = {};
  GLint locScale_[kPrograms] = {-1, -1};
  GLuint vao_ = 0, vbo_ = 0;
  std::size_t vboBytes_ = 0;
  std::vector<Segment> segs_;
  std::vector<Vert> verts_;
  int drawCalls_ = 0;

  bool pendingClear_ = false;
  bool fromClear_ = false;          // this frame began with a clear and nothing has been drawn yet
  bool drawnSincePresent_ = true;   // the canvas changed since the last finishFrame
  struct Shown {                    // the last frame drawn from a clear
    bool valid = false;
    std::uint64_t atlasGen = 0, texGen = 0;
    std::vector<Vert> verts;
    std::vector<Segment> segs;
  } last_;

  GLuint atlas_ = 0;
  int atlasW_ = 0, atlasH_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::uint64_t atlasGen_ = 0;  // changes whenever texels already handed out may change
  std::unordered_map<std::string, Run> runs_;
  std::vector<std::uint8_t> coverage_;
};

// Where a frame's time goes, pass by pass, for the frame-cost benchmark: with ENGINE3D_PASS_TIMES
// set in the environment, each pass is finished (glFinish) before the clocks are read, and every
// flip writes one line to stderr with the wall and process CPU time of each pass. Finishing each
// pass costs a little of the overlap a frame would have; off (the default), nothing is added
// beyond a test of one flag.
class PassTimes {
 public:
  enum Pass { kSetup, kClear, kBackdrop, kMeshes, kGlowSprites, kAlphaSprites, k2D, kPresent, kPasses };
  static const char* name(Pass p);
  bool on() const { return on_; }
  void open();  // reads the environment
  // The renderer was entered: what came before is not the renderer's.
  void resume() {
    if (on_) now(wall0_, cpu0_);
  }
  // Finishes what was asked of the driver and charges the time since the last mark to `p`.
  void charge(Pass p);
  // After the present: the line for frame `frame` (3d: the 3D pass ran), and a new frame begins.
  void report(long frame, bool drew3d);

 private:
  static void now(double& wall, double& cpu);
  bool on_ = false;
  double wall0_ = 0, cpu0_ = 0, frameWall_ = -1, frameCpu_ = 0;
  double wall_[kPasses] = {}, cpu_[kPasses] = {};
};

// The automatic render scale: the fraction of the window's pixels the 3D scene is drawn at,
// lowered while frames keep the renderer busy longer than the display's refresh allows, raised
// again while they leave most of it unused. Fed with each paced frame of the 3D world.
class AutoScale {
 public:
  static constexpr float kLowest = 0.25f;
  static constexpr float kStep = 0.85f;     // a step down; up is its inverse
  static constexpr int kSettle = 10;        // frames after a change before the next is considered
  static constexpr int kSlowFrames = 10;    // running over the budget: a step down
  static constexpr int kQuickFrames = 180;  // well under it (3 s at 60 Hz): a step up
  float scale() const { return scale_; }
  // A frame that kept the renderer and the swap `busy` seconds, on a display refreshed every
  // `period` seconds, where no finer fraction than `most` can be drawn (the canvas's own size):
  // true when the scale changed.
  bool frame(double busy, double period, float most);
  void reset() { *this = AutoScale{}; }

 private:
  float scale_ = 1;
  double average_ = -1;
  int frames_ = 0, slow_ = 0, quick_ = 0;
};

struct RenderStats {
  int drawCalls = 0;
  int sprites = 0;
  int meshes = 0;
};

class Renderer3D {
 public:
  bool init(ShaderCompiler& compiler, int canvasW, int canvasH);
  void shutdown();
  // Into the bound framebuffer, every entity blended `tween` of the way from the previous step to
  // now (Scene::drawnLocal): the canvas, or a smaller picture of it (targetW x targetH, of the
  // canvas's shape; 0, the canvas's size) that is scaled up into it.
  void render(const Scene& scene, float tween, TextureRegistry& reg, int targetW = 0, int targetH = 0);
  void releaseMesh(std::uint64_t uid);
  void sweep();  // frees buffers of geometry nobody holds
  const RenderStats& stats() const { return stats_; }
  void timeWith(PassTimes* times) { times_ = times; }  // the passes charged to it when it is on

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    struct Part {
      GLsizei first = 0, count = 0;
    };
    std::vector<Part> parts;
    std::weak_ptr<MeshData> owner;
    std::uint64_t upload = 0;  // which upload this is: buffers and ids may be reused by the next
  };
  const GpuMesh* meshFor(const std::shared_ptr<MeshData>& m, bool flat);
  const GpuMesh* uploadedMesh(const Node& nd, const Affine& w, const Vec3& eye, std::shared_ptr<MeshData>& mesh);
  float sphereRadiusPx(const Vec3& eye, float r) const;
  void freeGpuMesh(GpuMesh& g);

  // One program per (fog, blend mode, mask): fragments never branch on them.
  static constexpr int kVariants = 12;
  static int variant(bool fog, int blend, bool masked);
  struct MeshProgram {
    GLuint id = 0;
    GLint mvp = -1, model = -1, view = -1, normalMat = -1, colour = -1, emissive = -1, alpha = -1, flags = -1,
          ambient = -1, nLights = -1, lightPos = -1, lightCol = -1, fogCol = -1, fogRange = -1;
    std::uint64_t frame = 0;  // the frame whose shared uniforms it holds
    bool failed = false;      // the driver would not build this variant
  };
  struct SpriteProgram {
    GLuint id = 0;
    GLint proj = -1, fogCol = -1, fogRange = -1;
    std::uint64_t frame = 0;
  };
  bool buildVariant(int v, bool fog, int blend, bool masked);
  const MeshProgram* useMeshProgram(bool fog, int blend, bool masked);
  const SpriteProgram* useSpriteProgram(bool fog, int blend, bool masked);

  // One thing to draw in the opaque or the blended pass: a mesh part or a whole sprite batch.
  struct Item {
    float depth;  // eye-space distance along the view, for sorting
    std::uint32_t node = 0;
    const GpuMesh* gpu = nullptr;
    const SubMesh* part = nullptr;
    int partIndex = 0;
    int spriteBatch = -1;
    int blend = 1;
    bool backdrop = false;  // a mesh around the eye (a sky box)
  };
  // The backdrop as last drawn (the canvas cleared, then the opaque meshes around the eye): while
  // nothing it is drawn from changes (the camera, the meshes, their looks), a frame starts from a
  // copy of it instead of the clear and the draw. A sky box fills the canvas with filtered texels,
  // the dearest pass on a software rasterizer; its copy costs about half of it.
  struct BackdropCopy {
    GLuint fbo = 0, colour = 0, depth = 0;
    GLuint canvas = 0;  // the framebuffer it is a copy for
    int w = 0, h = 0;
    bool withDepth = false;                 // the depth is copied too (else drawn again)
    bool refused = false;                   // the driver would not make or copy it: drawn every frame
    std::vector<std::uint32_t> held, last;  // what the copy shows; what the last frame drew
    bool valid = false;
  };
  struct SpriteRef {
    float depth;
    std::uint32_t node;
    Vec3 eye;  // centre in eye space
    float sx, sy;
  };
  struct SpriteBatchKey {
    const TextureRec* tex;
    int blend;
    bool noFog;
    bool operator==(const SpriteBatchKey&) const = default;
  };
  struct SpriteBatchKeyHash {
    std::size_t operator()(const SpriteBatchKey& k) const;
  };
  struct SpriteBatch {
    SpriteBatchKey key{};
    std::shared_ptr<TextureRec> tex;
    std::vector<SpriteRef> sprites;
    std::size_t firstVertex = 0, quads = 0;  // the quads drawn: those the view may show
    double depthSum = 0;
    bool fogFree = false;  // every corner nearer than the fog's start
  };
  struct SpriteVert {
    float x, y, z, u, v;
    std::uint8_t r, g, b, a;
  };

  // The passes, in the order render() runs them.
  void gather(const Scene& scene, float tween);
  bool cameraAndFog(const Scene& scene);
  void lights(const Scene& scene);
  void collect(const Scene& scene);
  void opaqueMeshes(const Scene& scene, TextureRegistry& reg);
  void clearCanvas();
  std::size_t backdropKey(const Scene& scene, TextureRegistry& reg, std::vector<std::uint32_t>& key) const;
  bool backdropCopyFor(GLuint canvas);
  void freeBackdropCopy();
  void spriteBatches(TextureRegistry& reg);  // from what gather and collect found
  void blendedFarToNear(const Scene& scene, TextureRegistry& reg);
  void drawMeshPart(const Scene& scene, const Item& it, TextureRegistry& reg);
  bool aroundEye(const Affine& world, const MeshData& mesh) const;
  PassTimes::Pass passOf(const Item& it) const;
  void timeAs(int pass);

  ShaderCompiler* compiler_ = nullptr;  // set by init: variants are built as first drawn
  int cw_ = 0, ch_ = 0;                 // set by init: the canvas, whose shape the view has
  int tw_ = 0, th_ = 0;                 // what this frame draws into
  PassTimes* times_ = nullptr;
  int chargedAs_ = -1;  // the pass the items drawn since the last charge belong to
  MeshProgram meshProg_[kVariants];
  SpriteProgram spriteProg_[kVariants];
  GLuint spriteVao_ = 0, spriteVbo_ = 0, quadIbo_ = 0;
  std::size_t spriteVboBytes_ = 0, quadIboQuads_ = 0;
  GLuint whiteTex_ = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_, flatMeshes_;
  std::map<std::pair<std::uint64_t, bool>, std::uint64_t> ownSig_;  // contents of entities' own copies
  // When each camera was first seen, to pick the newest one.
  std::unordered_map<std::uint64_t, std::uint64_t> camSeen_, camSeenNow_;
  std::uint64_t camSeq_ = 0;
  RenderStats stats_;

  // What the passes hand on to each other; kept between frames so that a steady scene allocates
  // nothing.
  std::uint64_t frame_ = 0;
  std::vector<Affine> world_;
  std::vector<Look> look_;           // alpha and sprite turn and size, as this frame draws them
  std::vector<std::uint8_t> shown_;  // 0 not resolved yet, 1 shown, 2 hidden
  std::uint32_t cam_ = 0;
  float view_[16] = {}, proj_[16] = {}, projView_[16] = {};
  Affine viewAffine_;
  bool fogOn_ = false;
  float fogCol_[3] = {}, fogRange_[2] = {};
  float ambient_[3] = {};
  std::vector<float> lightPos_, lightCol_;
  struct PointLight {
    float d2;
    std::uint32_t node;
  };
  std::vector<PointLight> points_;
  std::vector<Item> opaque_, blended_, opaqueRest_;  // opaque_: the backdrop's parts first
  BackdropCopy backdrop_;
  std::vector<std::uint32_t> backdropKey_;
  GLuint canvasFbo_ = 0;  // the framebuffer this frame draws into
  float clear_[3] = {};   // the camera's clear colour
  std::uint64_t uploads_ = 0;
  std::vector<SpriteBatch> batches_;  // the first batchCount_ are this frame's
  std::size_t batchCount_ = 0;
  std::unordered_map<SpriteBatchKey, int, SpriteBatchKeyHash> batchOf_;
  std::vector<SpriteVert> spriteVerts_;
  std::size_t spriteTotal_ = 0;
};

}  // namespace engine3d::gl
