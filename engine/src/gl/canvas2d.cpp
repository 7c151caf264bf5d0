// The 2D layer: lines, rectangles, ovals, points, pictures and text over the canvas, all queued
// into one vertex stream and drawn in as few calls as the textures allow.
#include "gl/gl_internal.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine3d::gl {

namespace {
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aCol;
layout(location = 3) in float aMode;
uniform vec2 uScale;  // 2 / canvas size
out vec2 vUv;
out vec4 vCol;
flat out float vMode;
void main() {
  gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
  vUv = aUv;
  vCol = aCol;
  vMode = aMode;
}
)";
const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vCol;
flat in float vMode;
uniform sampler2D uTex;
out vec4 oCol;
void main() {
  if (vMode < 0.5) { oCol = vCol; return; }
  vec4 t = texture(uTex, vUv);
  if (vMode < 1.5) { oCol = t; return; }
  if (vMode < 2.5) {
    // the mask colour travels in the vertex colour; exact match is cut out
    if (all(lessThan(abs(t.rgb - vCol.rgb), vec3(0.5 / 255.0)))) discard;
    oCol = t;
    return;
  }
  oCol = vec4(vCol.rgb, vCol.a * t.a);
}
)";

std::uint8_t u8(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
}  // namespace

bool Canvas2D::init(int canvasW, int canvasH) {
  cw_ = canvasW;
  ch_ = canvasH;
  prog_ = compileProgram("2d", kVs, kFs);
  if (!prog_) return false;
  locScale_ = glGetUniformLocation(prog_, "uScale");
  glUseProgram(prog_);
  glUniform1i(glGetUniformLocation(prog_, "uTex"), 0);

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
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vert), reinterpret_cast<void*>(offsetof(Vert, mode)));
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasW_, atlasH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  atlasReset();
  return true;
}

void Canvas2D::shutdown() {
  discard();
  if (prog_) glDeleteProgram(prog_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (whiteTex_) glDeleteTextures(1, &whiteTex_);
  prog_ = vbo_ = vao_ = atlas_ = whiteTex_ = 0;
  vboBytes_ = 0;
  runs_.clear();
}

void Canvas2D::useTexture(GLuint tex) {
  if (segs_.empty() || (tex != 0 && segs_.back().tex != 0 && segs_.back().tex != tex)) {
    segs_.push_back({tex, verts_.size()});
  } else if (tex != 0 && segs_.back().tex == 0) {
    segs_.back().tex = tex;  // a run of solid shapes adopts the first texture that follows
  }
}

void Canvas2D::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                    std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, float mode) {
  const Vert q[6] = {{x0, y0, u0, v0, r, g, b, a, mode}, {x1, y0, u1, v0, r, g, b, a, mode},
                     {x1, y1, u1, v1, r, g, b, a, mode}, {x0, y0, u0, v0, r, g, b, a, mode},
                     {x1, y1, u1, v1, r, g, b, a, mode}, {x0, y1, u0, v1, r, g, b, a, mode}};
  verts_.insert(verts_.end(), q, q + 6);
}

void Canvas2D::tri(float ax, float ay, float bx, float by, float cx, float cy, Rgb c) {
  const std::uint8_t r = u8(c.r), g = u8(c.g), b = u8(c.b);
  verts_.push_back({ax, ay, 0, 0, r, g, b, 255, 0});
  verts_.push_back({bx, by, 0, 0, r, g, b, 255, 0});
  verts_.push_back({cx, cy, 0, 0, r, g, b, 255, 0});
}

void Canvas2D::plot(int x, int y, Rgb c) {
  useTexture(0);
  quad(x, y, x + 1, y + 1, 0, 0, 0, 0, u8(c.r), u8(c.g), u8(c.b), 255, 0);
}

void Canvas2D::line(int x1, int y1, int x2, int y2, Rgb c) {
  useTexture(0);
  if (x1 == x2 || y1 == y2) {  // the common case, exact to the pixel
    quad(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1, 0, 0, 0, 0,
         u8(c.r), u8(c.g), u8(c.b), 255, 0);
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
  if (w <= 0 || h <= 0) return;
  useTexture(0);
  const std::uint8_t r = u8(c.r), g = u8(c.g), b = u8(c.b);
  if (solid || w <= 2 || h <= 2) {
    quad(x, y, x + w, y + h, 0, 0, 0, 0, r, g, b, 255, 0);
    return;
  }
  quad(x, y, x + w, y + 1, 0, 0, 0, 0, r, g, b, 255, 0);
  quad(x, y + h - 1, x + w, y + h, 0, 0, 0, 0, r, g, b, 255, 0);
  quad(x, y + 1, x + 1, y + h - 1, 0, 0, 0, 0, r, g, b, 255, 0);
  quad(x + w - 1, y + 1, x + w, y + h - 1, 0, 0, 0, 0, r, g, b, 255, 0);
}

void Canvas2D::oval(int x, int y, int w, int h, bool solid, Rgb c) {
  if (w <= 0 || h <= 0) return;
  useTexture(0);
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
  useTexture(tex);
  const ImageRec& r = *img.rec;
  if (img.masked)
    quad(x, y, x + r.w, y + r.h, 0, 0, 1, 1, img.maskR, img.maskG, img.maskB, 255, 2);
  else
    quad(x, y, x + r.w, y + r.h, 0, 0, 1, 1, 255, 255, 255, 255, 1);
}

void Canvas2D::atlasReset() {
  runs_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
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

void Canvas2D::text(const FontRec& font, int x, int y, const std::string& utf8, Rgb c) {
  if (!font.ttf || utf8.empty() || !atlas_) return;
  char head[96];
  std::snprintf(head, sizeof head, "%p|%d|%d%d%d|", static_cast<void*>(font.ttf), font.height,
                font.bold, font.italic, font.underline);
  std::string key = head + font.path + '|' + utf8;

  auto it = runs_.find(key);
  if (it == runs_.end()) {
    if (runs_.size() >= 4096) {  // bounded even when every run is tiny
      flush();
      atlasReset();
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(font.ttf, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return;
    // Longer than the atlas is far beyond the canvas; keep what fits.
    int w = std::min(rgba->w, atlasW_), h = std::min(rgba->h, atlasH_);
    int ax = 0, ay = 0;
    if (!atlasPlace(w, h, ax, ay)) {
      flush();  // queued text still points into the atlas
      atlasReset();
      atlasPlace(w, h, ax, ay);
    }
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, ax, ay, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    SDL_FreeSurface(rgba);
    it = runs_.emplace(key, Run{ax, ay, w, h}).first;
  }
  const Run& r = it->second;
  useTexture(atlas_);
  const float iw = 1.f / atlasW_, ih = 1.f / atlasH_;
  quad(x, y, x + r.w, y + r.h, r.x * iw, r.y * ih, (r.x + r.w) * iw, (r.y + r.h) * ih, u8(c.r), u8(c.g),
       u8(c.b), 255, 3);
}

void Canvas2D::flush() {
  drawCalls_ = 0;
  if (verts_.empty()) {
    segs_.clear();
    return;
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, cw_, ch_);
  glUseProgram(prog_);
  glUniform2f(locScale_, 2.f / cw_, 2.f / ch_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = verts_.size() * sizeof(Vert);
  if (bytes > vboBytes_) {
    vboBytes_ = std::max(bytes, vboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, vboBytes_, nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, vboBytes_, nullptr, GL_STREAM_DRAW);  // orphan the old contents
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, verts_.data());
  glActiveTexture(GL_TEXTURE0);
  for (std::size_t i = 0; i < segs_.size(); ++i) {
    std::size_t first = segs_[i].first;
    std::size_t end = i + 1 < segs_.size() ? segs_[i + 1].first : verts_.size();
    if (end <= first) continue;
    glBindTexture(GL_TEXTURE_2D, segs_[i].tex ? segs_[i].tex : whiteTex_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    ++drawCalls_;
  }
  glBindVertexArray(0);
  verts_.clear();
  segs_.clear();
}

}  // namespace engine3d::gl
