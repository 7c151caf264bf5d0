// SPDX-License-Identifier: Zlib
// Lettering: faces found through fontconfig, glyphs rasterised by SDL_ttf, composited by us.
#include "assetgen.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace ag {

namespace {
// Turns strings into pixels on a Canvas. initText has to succeed first, since it stores a font
// path for each face in g_files; font then opens each face and size on demand and keeps the handle
// in g_fonts. Drawing goes through render, which reduces a string to a coverage Mask, and drawText
// blends that mask over the picture while addText adds it as light. The handles stay open until
// shutdownText.
std::map<Face, std::string> g_files;
std::map<std::pair<Face, int>, TTF_Font*> g_fonts;

// Returns fontconfig's nearest match, which may be another family than the one asked for. The
// result is empty only when the pattern does not parse or no match with a file comes back.
std::string findFace(const char* pattern) {
  std::string file;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return file;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  if (match) {
    FcChar8* f = nullptr;
    // The string belongs to match, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f) file = reinterpret_cast<char*>(f);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

TTF_Font* font(Face face, int size) {
  auto key = std::make_pair(face, size);
  auto it = g_fonts.find(key);
  if (it != g_fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(g_files[face].c_str(), size);
  if (!f) std::fprintf(stderr, "assetgen: cannot open font %s: %s\n", g_files[face].c_str(), TTF_GetError());
  // A failed open is cached as null too, so the error prints once per face and size and callers
  // must test the result.
  g_fonts[key] = f;
  return f;
}

// The glyph coverage of a string, w x h, 0..1.
struct Mask {
  // Zero width means there is nothing to draw; the drawing functions return early on it.
  int w = 0, h = 0;
  std::vector<float> a;
};
Mask render(const std::string& s, const TextStyle& st) {
  Mask m;
  TTF_Font* f = font(st.face, st.size);
  if (!f || s.empty()) return m;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), white);
  if (!surf) return m;
  // RGBA32 fixes the byte order on any endianness, so byte 3 of each pixel is alpha.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surf);
  if (!conv) return m;
  m.w = conv->w;
  m.h = conv->h;
  m.a.resize(size_t(m.w) * m.h);
  SDL_LockSurface(conv);
  for (int y = 0; y < m.h; ++y) {
    // Rows are stepped by pitch, which can be larger than w * 4.
    const auto* row = static_cast<const std::uint8_t*>(conv->pixels) + y * conv->pitch;
    for (int x = 0; x < m.w; ++x) m.a[size_t(y) * m.w + x] = row[x * 4 + 3] / 255.0f;
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return m;
}

// Negative align puts the left edge at x, zero the centre, positive the right edge: x = 128, w =
// 60, align = 0 gives 98.
int originX(int x, int w, int align) { return align < 0 ? x : (align == 0 ? x - w / 2 : x - w); }

float dilated(const Mask& m, int x, int y, int r) {
  float best = 0;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      // The extra r rounds out the disc: for r = 2 the limit is 6, so (2, 1) counts and (2, 2)
      // does not.
      if (dx * dx + dy * dy > r * r + r) continue;
      int sx = x + dx, sy = y + dy;
      if (sx < 0 || sy < 0 || sx >= m.w || sy >= m.h) continue;
      best = std::max(best, m.a[size_t(sy) * m.w + sx]);
    }
  return best;
}

// Weighted average over every second pixel, to save time; r = 7 takes 8 x 8 samples.
float blurred(const Mask& m, int x, int y, int r) {
  float s = 0, n = 0;
  for (int dy = -r; dy <= r; dy += 2)
    for (int dx = -r; dx <= r; dx += 2) {
      float wgt = std::max(0.0f, 1.0f - std::hypot(float(dx), float(dy)) / (r + 1));
      int sx = x + dx, sy = y + dy;
      // Counted before the bounds test, so samples outside the mask weigh in as empty and the glow
      // fades out past its edge.
      n += wgt;
      if (sx < 0 || sy < 0 || sx >= m.w || sy >= m.h) continue;
      s += wgt * m.a[size_t(sy) * m.w + sx];
    }
  return n > 0 ? s / n : 0;
}

Col glyphColour(const TextStyle& st, int y, int h) {
  // A negative red in bottomCol switches the gradient off; the height test avoids dividing by
  // zero.
  if (st.bottomCol.r < 0 || h <= 1) return st.col;
  return mix(st.col, st.bottomCol, float(y) / float(h - 1));
}
}  // namespace

bool initText() {
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "assetgen: SDL_ttf failed to start: %s\n", TTF_GetError());
    return false;
  }
  if (!FcInit()) {
    std::fprintf(stderr, "assetgen: fontconfig failed to start\n");
    return false;
  }
  const std::pair<Face, const char*> wanted[] = {{Face::Sans, "Liberation Sans:style=Regular"},
                                                 {Face::SansBold, "Liberation Sans:style=Bold"},
                                                 {Face::Serif, "Liberation Serif:style=Regular"},
                                                 {Face::SerifBold, "Liberation Serif:style=Bold"}};
  for (auto& [face, pattern] : wanted) {
    std::string f = findFace(pattern);
    if (f.empty()) {
      std::fprintf(stderr, "assetgen: no font found for \"%s\" (install fonts-liberation)\n", pattern);
      return false;
    }
    g_files[face] = f;
  }
  return true;
}

void shutdownText() {
  // Fonts must be closed before TTF_Quit.
  for (auto& [k, f] : g_fonts)
    if (f) TTF_CloseFont(f);
  g_fonts.clear();
  TTF_Quit();
  FcFini();
}

int textWidth(const std::string& s, const TextStyle& st) {
  TTF_Font* f = font(st.face, st.size);
  int w = 0, h = 0;
  if (f) TTF_SizeUTF8(f, s.c_str(), &w, &h);
  return w;
}

int textHeight(const TextStyle& st) {
  TTF_Font* f = font(st.face, st.size);
  return f ? TTF_FontHeight(f) : 0;
}

void drawText(Canvas& c, const std::string& s, int x, int y, const TextStyle& st, int align) {
  Mask m = render(s, st);
  if (m.w == 0) return;
  int ox = originX(x, m.w, align);
  // The glow samples up to 7 pixels away, so a margin of 8 holds it; a wider outline enlarges the
  // margin.
  int pad = std::max(st.outlineWidth, st.glowStrength > 0 ? 8 : 0);
  // Glow, outline, then glyphs: each layer covers the one before.
  if (st.glowStrength > 0) {
    for (int yy = -pad; yy < m.h + pad; ++yy)
      for (int xx = -pad; xx < m.w + pad; ++xx) {
        float g = blurred(m, xx, yy, 7) * st.glowStrength;
        if (g > 0.002f) c.blend(ox + xx, y + yy, st.glowCol, std::min(1.0f, g));
      }
  }
  if (st.outlineWidth > 0) {
    for (int yy = -pad; yy < m.h + pad; ++yy)
      for (int xx = -pad; xx < m.w + pad; ++xx) {
        float o = dilated(m, xx, yy, st.outlineWidth);
        if (o > 0) c.blend(ox + xx, y + yy, st.outline, o);
      }
  }
  for (int yy = 0; yy < m.h; ++yy)
    for (int xx = 0; xx < m.w; ++xx) {
      float a = m.a[size_t(yy) * m.w + xx];
      if (a > 0) c.blend(ox + xx, y + yy, glyphColour(st, yy, m.h), a);
    }
}

void addText(Canvas& c, const std::string& s, int x, int y, const TextStyle& st, int align, float k) {
  Mask m = render(s, st);
  if (m.w == 0) return;
  int ox = originX(x, m.w, align);
  for (int yy = -8; yy < m.h + 8; ++yy)
    for (int xx = -8; xx < m.w + 8; ++xx) {
      float a = (xx >= 0 && yy >= 0 && xx < m.w && yy < m.h) ? m.a[size_t(yy) * m.w + xx] : 0;
      float g = st.glowStrength > 0 ? blurred(m, xx, yy, 6) * st.glowStrength : 0;
      // The second modulo handles negative columns: -5 on a 256 wide canvas becomes 251. Text
      // centred on x = 0 thus continues at the right edge.
      int px = ((ox + xx) % c.w + c.w) % c.w;  // textures wrap around the sphere
      // Rows do not wrap; those off the canvas are dropped.
      if (y + yy < 0 || y + yy >= c.h) continue;
      if (g > 0) c.add(px, y + yy, st.glowCol, g * k);
      if (a > 0) c.add(px, y + yy, glyphColour(st, yy, m.h), a * k);
    }
}

}  // namespace ag
