// SPDX-License-Identifier: Zlib
// The 2D layer: lines, rectangles, ovals, points, pictures and text over the canvas, all queued
// into one vertex stream and drawn in as few calls as the textures allow.
//
// Every fragment is the vertex colour times one texel: shapes and text share the text atlas (its
// first texel is white, its runs are coverage swizzled to white with alpha), pictures bring their
// own texture with a white vertex colour. Masked pictures are the only ones that test their texels,
// in a program of their own, so nothing else branches per fragment.
#include "gl/gl_internal.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine3d::gl {

namespace {
const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aCol;
uniform vec2 uScale;  // 2 / canvas size
out vec2 vUv;
out vec4 vCol;
void main() {
  gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
  vUv = aUv;
  vCol = aCol;
}
)";
const char* kPlainFs = R"(
in vec2 vUv;
in vec4 vCol;
uniform sampler2D uTex;
out vec4 oCol;
void main() { oCol = vCol * texture(uTex, vUv); }
)";
// The mask colour travels in the vertex colour; an exact match is cut out.
const char* kMaskedFs = R"(
in vec2 vUv;
in vec4 vCol;
uniform sampler2D uTex;
out vec4 oCol;
void main() {
  vec4 t = texture(uTex, vUv);
  if (all(lessThan(abs(t.rgb - vCol.rgb), vec3(0.5 / 255.0)))) discard;
  oCol = t;
}
)";

std::uint8_t u8(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Text runs start small and grow to this before the atlas starts over.
constexpr int kAtlasStartW = 1024, kAtlasStartH = 256, kAtlasMaxW = 2048, kAtlasMaxH = 1024;
constexpr std::size_t kMaxRuns = 4096;  // bounded even when every run is tiny
}  // namespace

bool Canvas2D::init(ShaderCompiler& compiler, int canvasW, int canvasH) {
  cw_ = canvasW;
  ch_ = canvasH;
  for (int p = 0; p < kPrograms; ++p) {
    prog_[p] = compiler.program(p == kPlain ? "2d" : "2d masked", kVs, p == kPlain ? kPlainFs : kMaskedFs);
    if (!prog_[p]) return false;
    locScale_[p] = glGetUniformLocation(prog_[p], "uScale");
    glUseProgram(prog_[p]);
    glUniform1i(glGetUniformLocation(prog_[p], "uTex"), 0);
    glUniform2f(locScale_[p], 2.f / cw_, 2.f / ch_);
  }

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vert), reinterpret_cast<void*>(offsetof(Vert, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vert), reinterpret_cast<void*>(offsetof(Vert, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vert), reinterpret_cast<void*>(offsetof(Vert, r)));
  glBindVertexArray(0);
  return true;
}

void Canvas2D::shutdown() {
  discard();
  for (GLuint& p : prog_) {
    if (p) glDeleteProgram(p);
    p = 0;
  }
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (atlas_) glDeleteTextures(1, &atlas_);
  vbo_ = vao_ = atlas_ = 0;
  vboBytes_ = 0;
  runs_.clear();
  last_ = {};
  pendingClear_ = fromClear_ = false;
}

// ---- the frame ---------------------------------------------------------------------------------

void Canvas2D::clear() {
  discard();
  pendingClear_ = true;
  fromClear_ = true;
}

void Canvas2D::canvasDrawnOver() {
  discard();
  pendingClear_ = false;
  fromClear_ = false;
  drawnSincePresent_ = true;
  last_.valid = false;  // the canvas no longer holds that frame
}

bool Canvas2D::finishFrame(const TextureRegistry& reg) {
  const bool comparable = fromClear_ && pendingClear_;  // a clear, then only what is queued
  const bool same = comparable && last_.valid && last_.atlasGen == atlasGen_ &&
                    last_.texGen == reg.generation() && last_.verts == verts_ && last_.segs == segs_;
  const bool nothing = !pendingClear_ && verts_.empty() && !drawnSincePresent_;
  if (same || nothing) {
    discard();
    pendingClear_ = fromClear_ = false;
    return false;
  }
  if (comparable) {
    // Kept for the next frame to compare against; the vectors swap, so nothing is allocated.
    last_.valid = true;
    last_.atlasGen = atlasGen_;
    last_.texGen = reg.generation();
    last_.verts.swap(verts_);
    last_.segs.swap(segs_);
    draw(last_.verts, last_.segs);
    verts_.clear();
    segs_.clear();
  } else {
    last_.valid = false;
    flush();
  }
  fromClear_ = false;
  drawnSincePresent_ = false;
  return true;
}

void Canvas2D::flush() {
  if (pendingClear_ || !verts_.empty()) last_.valid = false;  // the canvas no longer holds that frame
  draw(verts_, segs_);
  verts_.clear();
  segs_.clear();
  // What reaches the canvas outside finishFrame makes this frame unlike any other.
  fromClear_ = false;
}

void Canvas2D::draw(const std::vector<Vert>& verts, const std::vector<Segment>& segs) {
  drawCalls_ = 0;
  if (pendingClear_) {
    glViewport(0, 0, cw_, ch_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);  // depth is the 3D pass's, which clears its own
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);  // the canvas stays opaque
    pendingClear_ = false;
    drawnSincePresent_ = true;
  }
  if (verts.empty()) return;
  drawnSincePresent_ = true;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, cw_, ch_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = verts.size() * sizeof(Vert);
  if (bytes > vboBytes_) vboBytes_ = std::max(bytes, vboBytes_ * 2);
  glBufferData(GL_ARRAY_BUFFER, vboBytes_, nullptr, GL_STREAM_DRAW);  // orphans the old contents
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, verts.data());
  glActiveTexture(GL_TEXTURE0);
  int bound = -1;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const std::size_t first = segs[i].first;
    const std::size_t end = i + 1 < segs.size() ? segs[i + 1].first : verts.size();
    if (end <= first) continue;
    if (segs[i].prog != bound) {
      bound = segs[i].prog;
      glUseProgram(prog_[bound]);
    }
    glBindTexture(GL_TEXTURE_2D, segs[i].tex);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    ++drawCalls_;
  }
  glBindVertexArray(0);
}

// ---- queueing ----------------------------------------------------------------------------------

void Canvas2D::use(GLuint tex, int prog) {
  if (segs_.empty() || segs_.back().tex != tex || segs_.back().prog != prog)
    segs_.push_back({tex, prog, verts_.size()});
}

bool Canvas2D::useSolid() {
  if (!atlas_ && !atlasCreate(kAtlasStartW, kAtlasStartH)) return false;
  use(atlas_, kPlain);
  return true;
}

void Canvas2D::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                    std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const Vert q[6] = {{x0, y0, u0, v0, r, g, b, a}, {x1, y0, u1, v0, r, g, b, a}, {x1, y1, u1, v1, r, g, b, a},
                     {x0, y0, u0, v0, r, g, b, a}, {x1, y1, u1, v1, r, g, b, a}, {x0, y1, u0, v1, r, g, b, a}};
  verts_.insert(verts_.end(), q, q + 6);
}

// Shapes sample the atlas's white texel at (0, 0).
void Canvas2D::solidQuad(float x0, float y0, float x1, float y1, Rgb c) {
  quad(x0, y0, x1, y1, 0, 0, 0, 0, u8(c.r), u8(c.g), u8(c.b), 255);
}

void Canvas2D::tri(float ax, float ay, float bx, float by, float cx, float cy, Rgb c) {
  const std::uint8_t r = u8(c.r), g = u8(c.g), b = u8(c.b);
  verts_.push_back({ax, ay, 0, 0, r, g, b, 255});
  verts_.push_back({bx, by, 0, 0, r, g, b, 255});
  verts_.push_back({cx, cy, 0, 0, r, g, b, 255});
}

void Canvas2D::plot(int x, int y, Rgb c) {
  if (!useSolid()) return;
  solidQuad(x, y, x + 1, y + 1, c);
}

void Canvas2D::line(int x1, int y1, int x2, int y2, Rgb c) {
  if (!useSolid()) return;
  if (x1 == x2 || y1 == y2) {  // the common case, exact to the pixel
    solidQuad(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1, c);
    return;
  }
  // A one-pixel-wide band between the pixel centres, reaching half a pixel past each end.
  float ax = x1 + 0.5f, ay = y1 + 0.5f, bx = x2 + 0.5f, by = y2 + 0.5f;
  float dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
  dx /= len;
  dy /= len;
  float ex = dx * 0.5f, ey = dy * 0.5f;   // along
  float nx = -dy * 0.5f, ny = dx * 0.5f;  // across
  float p0x = ax - ex + nx, p0y = ay - ey + ny, p1x = bx + ex + nx, p1y = by + ey + ny;
  float p2x = bx + ex - nx, p2y = by + ey - ny, p3x = ax - ex - nx, p3y = ay - ey - ny;
  tri(p0x, p0y, p1x, p1y, p2x, p2y, c);
  tri(p0x, p0y, p2x, p2y, p3x, p3y, c);
}

void Canvas2D::rect(int x, int y, int w, int h, bool solid, Rgb c) {
  if (w <= 0 || h <= 0 || !useSolid()) return;
  if (solid || w <= 2 || h <= 2) {
    solidQuad(x, y, x + w, y + h, c);
    return;
  }
  solidQuad(x, y, x + w, y + 1, c);
  solidQuad(x, y + h - 1, x + w, y + h, c);
  solidQuad(x, y + 1, x + 1, y + h - 1, c);
  solidQuad(x + w - 1, y + 1, x + w, y + h - 1, c);
}

void Canvas2D::oval(int x, int y, int w, int h, bool solid, Rgb c) {
  if (w <= 0 || h <= 0 || !useSolid()) return;
  const float cx = x + w * 0.5f, cy = y + h * 0.5f, rx = w * 0.5f, ry = h * 0.5f;
  const int n = std::clamp(static_cast<int>((rx + ry) * 1.5f), 12, 256);
  const float step = 6.2831853f / n;
  for (int i = 0; i < n; ++i) {
    float a0 = i * step, a1 = (i + 1) * step;
    float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    float ox0 = cx + rx * c0, oy0 = cy + ry * s0, ox1 = cx + rx * c1, oy1 = cy + ry * s1;
    if (solid) {
      tri(cx, cy, ox0, oy0, ox1, oy1, c);
    } else {
      float irx = std::max(0.f, rx - 1), iry = std::max(0.f, ry - 1);
      float ix0 = cx + irx * c0, iy0 = cy + iry * s0, ix1 = cx + irx * c1, iy1 = cy + iry * s1;
      tri(ox0, oy0, ox1, oy1, ix1, iy1, c);
      tri(ox0, oy0, ix1, iy1, ix0, iy0, c);
    }
  }
}

void Canvas2D::image(TextureRegistry& reg, const ImageInst& img, int x, int y) {
  if (!img.rec) return;
  GLuint tex = reg.image(img.rec);
  if (!tex) return;
  const ImageRec& r = *img.rec;
  if (img.masked) {
    use(tex, kMasked);
    quad(x, y, x + r.w, y + r.h, 0, 0, 1, 1, img.maskR, img.maskG, img.maskB, 255);
  } else {
    use(tex, kPlain);
    quad(x, y, x + r.w, y + r.h, 0, 0, 1, 1, 255, 255, 255, 255);
  }
}

// ---- text --------------------------------------------------------------------------------------

// Coverage only (one byte a texel), read as white with that alpha. ES has no swizzle: there the
// atlas holds the white and the alpha itself, four bytes a texel.
bool Canvas2D::atlasCreate(int w, int h) {
  if (atlas_) glDeleteTextures(1, &atlas_);
  atlas_ = 0;
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  if (kOpenGLES)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (kOpenGLES) {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
  } else {
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    const std::uint8_t white = 255;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &white);
  }
  atlasW_ = w;
  atlasH_ = h;
  atlasReset();
  return true;
}

void Canvas2D::atlasReset() {
  runs_.clear();
  shelfX_ = 2;  // after the white texel
  shelfY_ = shelfH_ = 0;
  ++atlasGen_;
}

bool Canvas2D::atlasPlace(int w, int h, int& x, int& y) {
  if (shelfX_ + w > atlasW_) {  // next shelf
    shelfY_ += shelfH_ + 1;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h > atlasH_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

// Makes room for a run of w x h: grows the atlas while it may, else starts it over. Either way
// the queued text points into the old contents, so it is drawn first.
void Canvas2D::atlasMakeRoom() {
  flush();
  if (atlasW_ < kAtlasMaxW || atlasH_ < kAtlasMaxH) {
    const bool wider = atlasW_ < kAtlasMaxW && atlasW_ <= atlasH_ * 2;
    atlasCreate(wider ? atlasW_ * 2 : atlasW_, wider ? atlasH_ : std::min(atlasH_ * 2, kAtlasMaxH));
  } else {
    atlasReset();
  }
}

void Canvas2D::text(const FontRec& font, int x, int y, const std::string& utf8, Rgb c) {
  if (!font.ttf || utf8.empty()) return;
  if (!atlas_ && !atlasCreate(kAtlasStartW, kAtlasStartH)) return;
  char head[96];
  std::snprintf(head, sizeof head, "%p|%d|%d%d%d|", static_cast<void*>(font.ttf), font.height,
                font.bold, font.italic, font.underline);
  std::string key = head + font.path + '|' + utf8;

  auto it = runs_.find(key);
  if (it == runs_.end()) {
    if (runs_.size() >= kMaxRuns) atlasMakeRoom();
    SDL_Surface* s = TTF_RenderUTF8_Blended(font.ttf, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return;
    // Longer than the atlas is far beyond the canvas; keep what fits.
    const int w = std::min(argb->w, kAtlasMaxW - 2), h = std::min(argb->h, kAtlasMaxH);
    int ax = 0, ay = 0;
    while (!atlasPlace(w, h, ax, ay)) {
      const bool atMost = atlasW_ >= kAtlasMaxW && atlasH_ >= kAtlasMaxH;
      atlasMakeRoom();
      if (atMost) {
        atlasPlace(w, h, ax, ay);  // an empty atlas of the largest size holds any run
        break;
      }
    }
    const int texel = kOpenGLES ? 4 : 1;
    coverage_.resize(std::size_t(w) * h * texel);
    SDL_LockSurface(argb);
    for (int row = 0; row < h; ++row) {
      const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                               std::size_t(row) * argb->pitch);
      std::uint8_t* dst = coverage_.data() + std::size_t(row) * w * texel;
      if (kOpenGLES) {
        for (int col = 0; col < w; ++col, dst += 4) {
          dst[0] = dst[1] = dst[2] = 255;
          dst[3] = static_cast<std::uint8_t>(src[col] >> 24);
        }
      } else {
        for (int col = 0; col < w; ++col) dst[col] = static_cast<std::uint8_t>(src[col] >> 24);
      }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, ax, ay, w, h, kOpenGLES ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, coverage_.data());
    it = runs_.emplace(std::move(key), Run{ax, ay, w, h}).first;
  }
  const Run& r = it->second;
  use(atlas_, kPlain);
  const float iw = 1.f / atlasW_, ih = 1.f / atlasH_;
  quad(x, y, x + r.w, y + r.h, r.x * iw, r.y * ih, (r.x + r.w) * iw, (r.y + r.h) * ih, u8(c.r), u8(c.g),
       u8(c.b), 255);
}

}  // namespace engine3d::gl
