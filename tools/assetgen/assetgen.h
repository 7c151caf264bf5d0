// SPDX-License-Identifier: Zlib
// assetgen: writes every model, sprite, texture, screen and sound the game loads. Everything is drawn
// from code with a seeded generator of our own, so the same build always writes the same bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ag {

// ---- deterministic randomness ------------------------------------------------------------------
// A small PCG-style generator: no clock, no library state, identical on every run.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed * 6364136223846793005ULL + 1442695040888963407ULL) { next(); }
  std::uint32_t next() {
    std::uint64_t old = s_;
    s_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
  }
  float uni() { return (next() >> 8) * (1.0f / 16777216.0f); }      // [0, 1)
  float range(float a, float b) { return a + (b - a) * uni(); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint64_t s_;
};

// ---- colours and pictures ----------------------------------------------------------------------
struct Col {
  float r = 0, g = 0, b = 0;
};
inline Col rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
inline Col mix(Col a, Col b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Col scale(Col a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// The shared palette: every ship, effect and screen draws from these.
namespace pal {
inline const Col space = rgb(6, 8, 20);        // deep background
inline const Col panel = rgb(14, 22, 48);      // screen panels
inline const Col cyan = rgb(70, 220, 255);     // the player's side: friendly light
inline const Col ice = rgb(200, 245, 255);     // highlights
inline const Col amber = rgb(255, 170, 40);    // lit buttons, engines, fire
inline const Col ember = rgb(255, 90, 20);     // explosions, hostile fire
inline const Col hostile = rgb(230, 40, 60);   // enemy accents
inline const Col violet = rgb(190, 70, 255);   // the boss
inline const Col steel = rgb(150, 160, 175);   // hull metal
inline const Col gunmetal = rgb(60, 66, 80);   // dark hull metal
}  // namespace pal

// A floating-point RGBA picture, top row first. Colours are straight (not premultiplied).
struct Canvas {
  int w = 0, h = 0;
  std::vector<float> px;  // r, g, b, a per pixel
  Canvas(int w1, int h1) : w(w1), h(h1), px(static_cast<size_t>(w1) * h1 * 4, 0.0f) {}
  float* at(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
  const float* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
  void fill(Col c, float a = 1);
  // Paint colour c with coverage k (0..1) over the pixel: ordinary "over" compositing.
  void blend(int x, int y, Col c, float k);
  // Add light: for glows on black.
  void add(int x, int y, Col c, float k);
};

// Drawing helpers (coordinates in pixels, centres of pixels at +0.5).
void verticalGradient(Canvas& c, int y0, int y1, Col top, Col bottom);
void disc(Canvas& c, float cx, float cy, float r, Col col, float alpha = 1);
void ring(Canvas& c, float cx, float cy, float r, float width, Col col, float alpha = 1);
void glow(Canvas& c, float cx, float cy, float r, Col col, float strength, float power = 2);
void line(Canvas& c, float x0, float y0, float x1, float y1, float width, Col col, float alpha = 1);
void addLine(Canvas& c, float x0, float y0, float x1, float y1, float width, Col col, float k);
void roundRect(Canvas& c, float x, float y, float w, float h, float rad, Col col, float alpha = 1);
void roundRectOutline(Canvas& c, float x, float y, float w, float h, float rad, float width, Col col,
                      float alpha = 1);
void polygon(Canvas& c, const std::vector<float>& xy, Col col, float alpha = 1);
void starField(Canvas& c, Rng& rng, int count, float maxBright, bool wrap);
// Tileable value noise in [0, 1] with period `period` cells across the picture.
float tileNoise(float u, float v, int period, std::uint32_t seed);
float fbm(float u, float v, int period, int octaves, std::uint32_t seed);
void blurAlpha(Canvas& c, int radius);

// ---- text --------------------------------------------------------------------------------------
enum class Face { Sans, SansBold, Serif, SerifBold };
struct TextStyle {
  Face face = Face::SansBold;
  int size = 24;
  Col col = pal::ice;
  Col outline = {0, 0, 0};
  int outlineWidth = 0;  // pixels of dark rim drawn behind the glyphs
  Col glowCol = {0, 0, 0};
  float glowStrength = 0;  // a soft halo behind the glyphs
  Col bottomCol = {-1, 0, 0};  // when set (r >= 0) the glyphs fade vertically from col to this
};
bool initText();  // false (with a message) when no font can be found
void shutdownText();
int textWidth(const std::string& s, const TextStyle& st);
int textHeight(const TextStyle& st);
// Draws text with its top-left at (x, y); align -1 left, 0 centred on x, 1 right-aligned on x.
void drawText(Canvas& c, const std::string& s, int x, int y, const TextStyle& st, int align = -1);
// Same, but adds light (for textures that are drawn additively).
void addText(Canvas& c, const std::string& s, int x, int y, const TextStyle& st, int align, float k);

// ---- files -------------------------------------------------------------------------------------
// 24-bit BMP; pixels whose alpha is below maskBelow become exact magenta (255, 0, 255), the colour
// the game masks out. The rest is composited over `under`.
bool writeBmp24(const std::string& path, const Canvas& c, float maskBelow = -1, Col under = {0, 0, 0});
// The same as an 8-bit BMP of at most 256 colours (median cut; the mask colour exactly where
// masked): a third of the size, for large pictures of few colours.
bool writeBmp8(const std::string& path, const Canvas& c, float maskBelow = -1, Col under = {0, 0, 0});
// 32-bit BMP with an alpha channel (bit-field header, so loaders find the alpha mask).
bool writeBmp32(const std::string& path, const Canvas& c);

// ---- meshes ------------------------------------------------------------------------------------
struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float len(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 norm(V3 a) {
  float l = len(a);
  return l > 1e-9f ? a * (1.0f / l) : V3{0, 1, 0};
}

struct Mat {
  std::string name;
  Col diffuse;
  float alpha = 1;
  float power = 20;
  Col specular = {0.3f, 0.3f, 0.3f};
  Col emissive = {0, 0, 0};
  std::string texture;  // relative to the model's folder; empty for none
};

// A triangle soup with per-face normals (flat shading) and per-face materials. Front faces wind
// clockwise seen from outside in the left-handed space of the file, as the format expects.
class MeshBuilder {
 public:
  int material(const Mat& m);  // returns its index
  // A convex planar polygon; its winding is chosen so that its normal points away from `inside`.
  void poly(const std::vector<V3>& pts, V3 inside, int mat, const std::vector<float>* uv = nullptr);
  // A convex polygon whose normal must point along `out`.
  void polyFacing(const std::vector<V3>& pts, V3 out, int mat);
  size_t triangles() const { return tris_.size(); }
  void bounds(V3& lo, V3& hi) const;
  bool writeX(const std::string& path, const std::string& name) const;

  // Every later part is transformed by this: rotate (degrees: pitch about x, yaw about y, roll about
  // z, applied as yaw * pitch * roll) then translate. Reset with identity().
  void setTransform(V3 offset, float pitch = 0, float yaw = 0, float roll = 0, V3 scale = {1, 1, 1});
  void identity() { setTransform({0, 0, 0}); }
  V3 apply(V3 p) const;

  std::vector<Mat> mats;
  float uvScale = 0.5f;  // texture repeats per unit of the projected face coordinates

 private:
  struct Tri {
    V3 p[3];
    V3 n;
    float uv[6];
    bool hasUv;
    int mat;
  };
  std::vector<Tri> tris_;
  float m_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  V3 t_;
  V3 s_{1, 1, 1};
};

// Primitive parts (before the builder's transform).
void box(MeshBuilder& mb, V3 c, V3 half, int mat);
// A hull section lofted along z: each ring is an n-gon of radii (rx, ry) centred at (cx, cy, z).
struct Ring {
  float z, rx, ry, cx = 0, cy = 0;
};
void loft(MeshBuilder& mb, const std::vector<Ring>& rings, int sides, int mat, bool capFront = true,
          bool capBack = true, float phase = 0.5f, int capMat = -1);
// A flat plate from a convex outline in the x-z plane, `thick` thick, centred on y.
void plate(MeshBuilder& mb, const std::vector<std::pair<float, float>>& xz, float y, float thick, int mat);
// Mirror helper: a plate and its copy with x negated.
void plateMirrored(MeshBuilder& mb, const std::vector<std::pair<float, float>>& xz, float y, float thick,
                   int mat);
// A wedge: a box whose front face (at -z) is shrunk to (fx, fy) of the back's half sizes.
void wedge(MeshBuilder& mb, V3 c, V3 half, float fx, float fy, int mat);

// ---- the generators ----------------------------------------------------------------------------
struct Out {
  std::string root;  // the run folder
  std::vector<std::string> written;
  bool ok = true;
  std::string path(const std::string& rel) const { return root + "/" + rel; }
  void wrote(const std::string& rel, bool good) {
    written.push_back(rel);
    if (!good) ok = false;
  }
};
void makeModels(Out& out);
void makeModelTextures(Out& out);  // the textures the models name, beside them
void makeSprites(Out& out);
void makeTextures(Out& out);
void makeScreens(Out& out);
void makeSounds(Out& out);  // 16-bit mono WAV: the effects and the two looping music tracks
void makeIcons(Out& out);  // the launcher's PNGs under icons/ and the window's images/icon.bmp

}  // namespace ag
