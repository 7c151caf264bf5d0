// SPDX-License-Identifier: Zlib
// Pixel drawing, noise and BMP output for the generator.
#include "assetgen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ag {

namespace {
// Bounds a value to 0..1; the drawing routines below use it to turn a distance in pixels into
// coverage.
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smooth(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
}  // namespace

// Overwrites all four floats of each pixel rather than blending, so it also resets alpha. Pixels
// lie in px as consecutive r, g, b, a.
void Canvas::fill(Col c, float a) {
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = a;
  }
}

// Source-over compositing on colour that is not premultiplied by alpha. On an empty pixel (a0 = 0)
// the result is c itself with alpha k, so soft edges carry no tint from the empty background; over
// an opaque pixel, k = 0.5 gives the plain average.
void Canvas::blend(int x, int y, Col c, float k) {
  // Callers may pass coordinates off the canvas: they are dropped here, before at() is reached.
  if (x < 0 || y < 0 || x >= w || y >= h || k <= 0) return;
  k = clamp01(k);
  float* p = at(x, y);
  float a0 = p[3];
  float a = k + a0 * (1 - k);
  // The sums below divide by a, so a vanishing result leaves the pixel as it was.
  if (a <= 1e-6f) return;
  p[0] = (c.r * k + p[0] * a0 * (1 - k)) / a;
  p[1] = (c.g * k + p[1] * a0 * (1 - k)) / a;
  p[2] = (c.b * k + p[2] * a0 * (1 - k)) / a;
  p[3] = a;
}

// Sums light instead of covering what is there. Neither k nor the result is clamped, so channels
// can pass 1 and overlapping lights keep adding up; to8 limits them when the file is written.
void Canvas::add(int x, int y, Col c, float k) {
  if (x < 0 || y < 0 || x >= w || y >= h || k <= 0) return;
  float* p = at(x, y);
  p[0] += c.r * k;
  p[1] += c.g * k;
  p[2] += c.b * k;
  // Any light added makes the pixel fully opaque, even on an empty canvas.
  p[3] = 1;
}

void verticalGradient(Canvas& c, int y0, int y1, Col top, Col bottom) {
  for (int y = std::max(0, y0); y < std::min(c.h, y1); ++y) {
    // t comes from the unclipped y0 and y1, so a band partly off the canvas keeps its slope.
    // Dividing by one less than the height lets the last row reach 1: for y0 = 0, y1 = 5 the rows
    // get 0, 0.25, 0.5, 0.75, 1. A one-row band uses 0, avoiding a division by zero.
    float t = (y1 - y0) > 1 ? float(y - y0) / float(y1 - y0 - 1) : 0;
    Col k = mix(top, bottom, t);
    for (int x = 0; x < c.w; ++x) c.blend(x, y, k, 1);
  }
}

void disc(Canvas& c, float cx, float cy, float r, Col col, float alpha) {
  // Visits only the box around the disc, with a margin for the soft edge, cut to the canvas.
  int x0 = std::max(0, int(cx - r - 2)), x1 = std::min(c.w - 1, int(cx + r + 2));
  int y0 = std::max(0, int(cy - r - 2)), y1 = std::min(c.h - 1, int(cy + r + 2));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Distances are measured from the pixel's centre, hence the half added to both coordinates.
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // The edge is a ramp one pixel wide centred on r: with r = 10, coverage is 1 at d = 9.5, 0.5
      // at d = 10 and 0 at d = 10.5.
      c.blend(x, y, col, alpha * clamp01(r - d + 0.5f));
    }
}

// r is the middle of the stroke, which spreads half of width to either side. With r = 20 and width
// = 4, coverage is full from 18.5 to 21.5 and gone at 17.5 and 22.5.
void ring(Canvas& c, float cx, float cy, float r, float width, Col col, float alpha) {
  int x0 = std::max(0, int(cx - r - width - 2)), x1 = std::min(c.w - 1, int(cx + r + width + 2));
  int y0 = std::max(0, int(cy - r - width - 2)), y1 = std::min(c.h - 1, int(cy + r + width + 2));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r);
      c.blend(x, y, col, alpha * clamp01(width * 0.5f - d + 0.5f));
    }
}

// Adds light that is strongest at the centre and fades to nothing at r. A higher power draws it in
// towards the middle: halfway out, power 1 leaves half of strength and power 2 a quarter.
void glow(Canvas& c, float cx, float cy, float r, Col col, float strength, float power) {
  int x0 = std::max(0, int(cx - r - 1)), x1 = std::min(c.w - 1, int(cx + r + 1));
  int y0 = std::max(0, int(cy - r - 1)), y1 = std::min(c.h - 1, int(cy + r + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      // Beyond r the base 1 - d is negative, and pow would give NaN for a fractional power.
      if (d >= 1) continue;
      float k = std::pow(1 - d, power) * strength;
      c.add(x, y, col, k);
    }
}

namespace {
// Projects the point onto the segment and measures to the nearest spot on it. Clamping t stops the
// projection at the end points, which gives lines round ends; a segment of no length counts as a
// single point.
float segDist(float px, float py, float x0, float y0, float x1, float y1) {
  float dx = x1 - x0, dy = y1 - y0;
  float l2 = dx * dx + dy * dy;
  float t = l2 > 0 ? clamp01(((px - x0) * dx + (py - y0) * dy) / l2) : 0;
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}
}  // namespace

// Every pixel in the padded box is tested against the segment, so the cost of a long diagonal
// grows with its box rather than its length.
void line(Canvas& c, float x0, float y0, float x1, float y1, float width, Col col, float alpha) {
  int xa = std::max(0, int(std::min(x0, x1) - width - 2)), xb = std::min(c.w - 1, int(std::max(x0, x1) + width + 2));
  int ya = std::max(0, int(std::min(y0, y1) - width - 2)), yb = std::min(c.h - 1, int(std::max(y0, y1) + width + 2));
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      float d = segDist(x + 0.5f, y + 0.5f, x0, y0, x1, y1);
      c.blend(x, y, col, alpha * clamp01(width * 0.5f - d + 0.5f));
    }
}

// Same shape as line(), but the coverage scales added light, so crossings become brighter instead
// of being painted over.
void addLine(Canvas& c, float x0, float y0, float x1, float y1, float width, Col col, float k) {
  int xa = std::max(0, int(std::min(x0, x1) - width - 2)), xb = std::min(c.w - 1, int(std::max(x0, x1) + width + 2));
  int ya = std::max(0, int(std::min(y0, y1) - width - 2)), yb = std::min(c.h - 1, int(std::max(y0, y1) + width + 2));
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      float d = segDist(x + 0.5f, y + 0.5f, x0, y0, x1, y1);
      float cov = clamp01(width * 0.5f - d + 0.5f);
      if (cov > 0) c.add(x, y, col, k * cov);
    }
}

namespace {
float roundRectDist(float px, float py, float x, float y, float w, float h, float rad) {
  // Signed distance to a rounded rectangle (negative inside).
  float cx = x + w * 0.5f, cy = y + h * 0.5f;
  // Symmetry folds the point into one quadrant, and the half size is reduced by rad to leave an
  // inner box whose corners are the centres of the rounding arcs. rad should be at most half the
  // shorter side, or that box has a negative size.
  float qx = std::fabs(px - cx) - (w * 0.5f - rad), qy = std::fabs(py - cy) - (h * 0.5f - rad);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  // The first term counts outside the inner box, the second inside it, and subtracting rad moves
  // the zero line out to the real edge. For the centre of a 100 by 50 rectangle with rad 12, qx =
  // -38 and qy = -13, giving 0 - 13 - 12 = -25, the distance to the nearest side.
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - rad;
}
}  // namespace

void roundRect(Canvas& c, float x, float y, float w, float h, float rad, Col col, float alpha) {
  for (int py = std::max(0, int(y) - 1); py <= std::min(c.h - 1, int(y + h) + 1); ++py)
    for (int px = std::max(0, int(x) - 1); px <= std::min(c.w - 1, int(x + w) + 1); ++px) {
      float d = roundRectDist(px + 0.5f, py + 0.5f, x, y, w, h, rad);
      // With sides on whole coordinates the outermost pixel centres lie half a pixel inside, so d
      // = -0.5 and straight sides come out solid; only the corners are softened.
      c.blend(px, py, col, alpha * clamp01(0.5f - d));
    }
}

// The stroke is centred on the rectangle's edge and reaches width / 2 beyond it, so the loops
// start further out than those of roundRect.
void roundRectOutline(Canvas& c, float x, float y, float w, float h, float rad, float width, Col col,
                      float alpha) {
  for (int py = std::max(0, int(y - width) - 1); py <= std::min(c.h - 1, int(y + h + width) + 1); ++py)
    for (int px = std::max(0, int(x - width) - 1); px <= std::min(c.w - 1, int(x + w + width) + 1); ++px) {
      float d = std::fabs(roundRectDist(px + 0.5f, py + 0.5f, x, y, w, h, rad));
      c.blend(px, py, col, alpha * clamp01(width * 0.5f - d + 0.5f));
    }
}

// xy holds x, y pairs; the last point joins back to the first, and fewer than three points draw
// nothing.
void polygon(Canvas& c, const std::vector<float>& xy, Col col, float alpha) {
  // 4x4 supersampled even-odd fill.
  size_t n = xy.size() / 2;
  if (n < 3) return;
  float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
  for (size_t i = 0; i < n; ++i) {
    minx = std::min(minx, xy[2 * i]);
    maxx = std::max(maxx, xy[2 * i]);
    miny = std::min(miny, xy[2 * i + 1]);
    maxy = std::max(maxy, xy[2 * i + 1]);
  }
  for (int y = std::max(0, int(miny) - 1); y <= std::min(c.h - 1, int(maxy) + 1); ++y)
    for (int x = std::max(0, int(minx) - 1); x <= std::min(c.w - 1, int(maxx) + 1); ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction.
          float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
          bool in = false;
          // j trails i by one vertex and starts at the last, which supplies the closing edge.
          for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // Each edge crossed to the right of the sample flips `in`. Comparing with > on both
            // ends counts a vertex shared by two edges consistently, and it rejects horizontal
            // edges before the division by yj - yi.
            if (((yi > py) != (yj > py)) && (px < (xj - xi) * (py - yi) / (yj - yi) + xi)) in = !in;
          }
          inside += in;
        }
      // Blends once per pixel with the share of samples hit: 8 of 16 gives half of alpha.
      if (inside) c.blend(x, y, col, alpha * inside / 16.0f);
    }
}

// Each star takes four values from rng in a fixed order: x, y, brightness, tint. Adding, removing
// or reordering a draw changes every later star for the same seed.
void starField(Canvas& c, Rng& rng, int count, float maxBright, bool wrap) {
  for (int i = 0; i < count; ++i) {
    float x = rng.range(0, float(c.w)), y = rng.range(0, float(c.h));
    float b = rng.uni();
    b = b * b * b * maxBright;  // most stars faint, a few bright
    float tint = rng.uni();
    Col col = tint < 0.2f ? rgb(255, 220, 180) : (tint < 0.5f ? rgb(190, 215, 255) : rgb(240, 240, 255));
    float rad = 1.0f + b * 2.2f;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        int px = int(x) + dx, py = int(y) + dy;
        // The remainder keeps the sign of px, so the width is added and the remainder taken again:
        // on a canvas 256 wide, -1 becomes 255. Without wrap, add() drops whatever falls off the
        // canvas.
        if (wrap) {
          px = (px % c.w + c.w) % c.w;
          py = (py % c.h + c.h) % c.h;
        }
        // Uses the position before wrapping, so the part of a star that reappears at the opposite
        // edge keeps its proper falloff.
        float d = std::hypot(int(x) + dx + 0.5f - x, int(y) + dy + 0.5f - y);
        float k = std::exp(-d * d / (0.35f * rad * rad));
        // The constant 0.25 keeps even the faintest star visible.
        c.add(px, py, col, (0.25f + b) * k);
      }
  }
}

// Value noise: random values at whole lattice points, blended in between. The lattice repeats
// every `period` cells, so u = 0 and u = 1 give the same value and the result tiles; period must
// be positive.
float tileNoise(float u, float v, int period, std::uint32_t seed) {
  auto hash = [&](int x, int y) {
    x = (x % period + period) % period;
    y = (y % period + period) % period;
    // Unsigned arithmetic is needed here, as the products are meant to wrap around.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // 24 bits are what a float holds exactly, so the quotient lies in 0..1 with both ends
    // possible.
    return ((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
  };
  float x = u * period, y = v * period;
  // floor, unlike a plain cast, also rounds down for negative coordinates, keeping fx and fy in
  // 0..1.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - xi, fy = y - yi;
  // Eases the weights so that their slope is zero at lattice points; straight weights would show
  // creases along the cell borders.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = hash(xi, yi), b = hash(xi + 1, yi), c = hash(xi, yi + 1), d = hash(xi + 1, yi + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Sums layers of tileNoise, each with twice the cells and half the weight of the one before.
// Periods stay whole numbers, so the sum tiles as well. Needs at least one octave, since norm is
// otherwise zero.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * tileNoise(u, v, period << o, seed + o * 17);
    norm += amp;
    amp *= 0.5f;
  }
  // Dividing by the total weight brings the result back to 0..1; four octaves weigh 0.5 + 0.25 +
  // 0.125 + 0.0625 = 0.9375.
  return sum / norm;
}

// Box blur of the alpha channel alone, leaving colour as it is. It averages along rows into tmp
// and then along columns of tmp, so a pixel costs two runs of 2 * radius + 1 samples instead of a
// full square. Samples past an edge repeat the edge pixel.
void blurAlpha(Canvas& c, int radius) {
  std::vector<float> tmp(size_t(c.w) * c.h), src(size_t(c.w) * c.h);
  for (int i = 0; i < c.w * c.h; ++i) src[i] = c.px[size_t(i) * 4 + 3];
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float s = 0;
      for (int k = -radius; k <= radius; ++k) s += src[size_t(y) * c.w + std::clamp(x + k, 0, c.w - 1)];
      tmp[size_t(y) * c.w + x] = s / (2 * radius + 1);
    }
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float s = 0;
      for (int k = -radius; k <= radius; ++k) s += tmp[size_t(std::clamp(y + k, 0, c.h - 1)) * c.w + x];
      c.px[(size_t(y) * c.w + x) * 4 + 3] = s / (2 * radius + 1);
    }
}

// ---- BMP ---------------------------------------------------------------------------------------
namespace {
void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
// Least significant byte first, as BMP requires, whatever the byte order of the machine.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
// Clamping comes before the conversion, so over-bright sums from add() saturate at 255 instead of
// wrapping.
std::uint8_t to8(float v) { return std::uint8_t(std::lround(clamp01(v) * 255.0f)); }

bool save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write; it also flushes buffered data,
  // so a full disk may only show up here.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) std::fprintf(stderr, "assetgen: failed writing %s\n", path.c_str());
  return ok;
}

// A pixel as the 24-bit file holds it: exact magenta where masked, else composited over `under`
// and never the mask colour by chance.
std::uint32_t rgbAt(const Canvas& c, int x, int y, float maskBelow, Col under) {
  const float* p = c.at(x, y);
  // A negative maskBelow turns masking off.
  if (maskBelow >= 0 && p[3] < maskBelow) return 0xFF00FFu;
  // With masking on, a pixel that passes the threshold is written solid and `under` has no effect,
  // so soft edges turn into hard ones.
  const float a = maskBelow >= 0 ? 1.0f : clamp01(p[3]);
  const std::uint32_t r = to8(p[0] * a + under.r * (1 - a)), bl = to8(p[2] * a + under.b * (1 - a));
  std::uint32_t g = to8(p[1] * a + under.g * (1 - a));
  if (r == 255 && g == 0 && bl == 255) g = 1;
  return (r << 16) | (g << 8) | bl;
}

// The colours of a picture cut down to `most` by median cut: each step splits the box of the most
// pixels along its widest channel at its median pixel; each colour is then its box's mean.
struct ColourCount {
  std::uint32_t rgb;
  // How many pixels have this colour; it weights both the cuts and the means.
  std::uint32_t n;
};
// Takes its own copy of the colours because it sorts them in place. Returns at most `most`
// entries, and fewer when there are fewer distinct colours.
std::vector<std::uint32_t> medianCut(std::vector<ColourCount> colours, std::size_t most) {
  struct Box {
    // Half-open range: `to` is one past the last colour.
    std::size_t from, to;  // into colours
    std::uint64_t pixels;
  };
  auto channel = [](std::uint32_t rgb, int ch) { return int((rgb >> (16 - 8 * ch)) & 0xFF); };
  std::vector<Box> boxes;
  std::uint64_t all = 0;
  for (const auto& c : colours) all += c.n;
  boxes.push_back({0, colours.size(), all});
  while (boxes.size() < most) {
    // An index equal to boxes.size() means that no box with two or more colours has been found
    // yet.
    std::size_t pick = boxes.size();
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].to - boxes[i].from > 1 && (pick == boxes.size() || boxes[i].pixels > boxes[pick].pixels)) pick = i;
    if (pick == boxes.size()) break;  // every box is one colour
    Box b = boxes[pick];
    int wide = 0, widest = -1;
    for (int ch = 0; ch < 3; ++ch) {
      int lo = 255, hi = 0;
      for (std::size_t i = b.from; i < b.to; ++i) {
        lo = std::min(lo, channel(colours[i].rgb, ch));
        hi = std::max(hi, channel(colours[i].rgb, ch));
      }
      if (hi - lo > widest) widest = hi - lo, wide = ch;
    }
    // Reorders only this box's slice, so the ranges of the other boxes stay valid. The stable sort
    // keeps ties in their earlier order, which makes the palette repeatable.
    std::stable_sort(colours.begin() + long(b.from), colours.begin() + long(b.to),
                     [&](const ColourCount& x, const ColourCount& y) { return channel(x.rgb, wide) < channel(y.rgb, wide); });
    // Moves colours to the lower side while it holds no more than half the pixels. Counts 5, 3, 2
    // are cut after the first, 5 against 5. The loop stops before the last colour, so the upper
    // side is not left empty.
    std::uint64_t half = 0;
    std::size_t cut = b.from;
    while (cut < b.to - 1 && half + colours[cut].n <= b.pixels / 2) half += colours[cut++].n;
    // When the first colour alone exceeds half, as with counts 8, 1, 1, it still goes to the lower
    // side, which would otherwise be empty and the box would not shrink.
    if (cut == b.from) half += colours[cut++].n;
    boxes[pick] = {b.from, cut, half};
    boxes.push_back({cut, b.to, b.pixels - half});
  }
  std::vector<std::uint32_t> out;
  for (const Box& b : boxes) {
    double sum[3] = {0, 0, 0};
    for (std::size_t i = b.from; i < b.to; ++i)
      for (int ch = 0; ch < 3; ++ch) sum[ch] += double(channel(colours[i].rgb, ch)) * colours[i].n;
    std::uint32_t rgb = 0;
    for (int ch = 0; ch < 3; ++ch) rgb = (rgb << 8) | std::uint32_t(std::lround(sum[ch] / double(b.pixels)));
    // A mean can land on the mask colour although no member had it; one step of green keeps them
    // apart.
    out.push_back(rgb == 0xFF00FFu ? 0xFF01FFu : rgb);
  }
  return out;
}
}  // namespace

// Converts every pixel once into rgb, and both the colour count and the written indices come from
// that array. Returns false if the file could not be written.
bool writeBmp8(const std::string& path, const Canvas& c, float maskBelow, Col under) {
  std::vector<std::uint32_t> rgb(std::size_t(c.w) * c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) rgb[std::size_t(y) * c.w + x] = rgbAt(c, x, y, maskBelow, under);
  std::vector<std::uint32_t> sorted = rgb;
  // Sorting brings equal colours together, so each run's length is its pixel count. It also leaves
  // `colours` in ascending order, which the binary search in indexOf relies on.
  std::sort(sorted.begin(), sorted.end());
  std::vector<ColourCount> colours;
  bool masked = false;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (sorted[i] == 0xFF00FFu) masked = true;
    else colours.push_back({sorted[i], std::uint32_t(j - i)});
    i = j;
  }
  // One of the 256 entries is held back for the mask colour when the picture uses it.
  std::vector<std::uint32_t> palette = medianCut(colours, masked ? 255 : 256);
  if (masked) palette.push_back(0xFF00FFu);  // the mask colour exactly, and only where masked
  // Each colour to its nearest palette entry (the mask colour to its own).
  auto nearest = [&](std::uint32_t v) {
    if (v == 0xFF00FFu) return std::uint8_t(palette.size() - 1);
    long best = -1;
    std::size_t at = 0;
    // The mask entry is last and left out of the search, so no drawn colour can be mapped to it.
    for (std::size_t i = 0; i + (masked ? 1 : 0) < palette.size(); ++i) {
      long d = 0;
      for (int sh = 0; sh <= 16; sh += 8) {
        const long e = long((v >> sh) & 0xFF) - long((palette[i] >> sh) & 0xFF);
        d += e * e;
      }
      if (best < 0 || d < best) best = d, at = i;
    }
    return std::uint8_t(at);
  };
  std::vector<std::uint32_t> keys;
  std::vector<std::uint8_t> index;
  // The palette search runs once per distinct colour rather than per pixel; index runs parallel to
  // keys.
  for (const auto& cc : colours) keys.push_back(cc.rgb), index.push_back(nearest(cc.rgb));
  auto indexOf = [&](std::uint32_t v) {
    if (v == 0xFF00FFu) return std::uint8_t(palette.size() - 1);
    // The search finds an exact match, since every unmasked pixel value was collected into keys.
    return index[std::size_t(std::lower_bound(keys.begin(), keys.end(), v) - keys.begin())];
  };

  // Rows are padded to a multiple of four bytes: a width of 5 gives 8 & ~3 = 8, and a width of 8
  // stays 8.
  const int row = (c.w + 3) & ~3;
  // Pixels follow 14 + 40 bytes of headers and four bytes per palette entry; a full palette puts
  // them at 54 + 1024 = 1078.
  const std::uint32_t dataSize = std::uint32_t(row) * c.h, offset = 54 + 4 * std::uint32_t(palette.size());
  std::vector<std::uint8_t> b;
  b.reserve(offset + dataSize);
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + dataSize);
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, std::uint32_t(c.w));
  put32(b, std::uint32_t(c.h));  // bottom-up
  put16(b, 1);
  put16(b, 8);
  put32(b, 0);  // BI_RGB
  put32(b, dataSize);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, std::uint32_t(palette.size()));
  put32(b, 0);
  // Palette entries are stored blue, green, red, then a zero byte.
  for (std::uint32_t p : palette) {
    b.push_back(p & 0xFF);
    b.push_back((p >> 8) & 0xFF);
    b.push_back((p >> 16) & 0xFF);
    b.push_back(0);
  }
  // The positive height in the header means the bottom row comes first.
  for (int y = c.h - 1; y >= 0; --y) {
    for (int x = 0; x < c.w; ++x) b.push_back(indexOf(rgb[std::size_t(y) * c.w + x]));
    for (int k = c.w; k < row; ++k) b.push_back(0);
  }
  return save(path, b);
}

// Applies the same masking and compositing rules as rgbAt, written out here a second time, so a
// change to one belongs in the other.
bool writeBmp24(const std::string& path, const Canvas& c, float maskBelow, Col under) {
  // Three bytes per pixel rounded up to a multiple of four: a width of 5 gives 18 & ~3 = 16, one
  // byte of padding.
  int row = (c.w * 3 + 3) & ~3;
  std::uint32_t dataSize = std::uint32_t(row) * c.h;
  std::vector<std::uint8_t> b;
  b.reserve(54 + dataSize);
  b.push_back('B');
  b.push_back('M');
  put32(b, 54 + dataSize);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, std::uint32_t(c.w));
  put32(b, std::uint32_t(c.h));  // bottom-up
  put16(b, 1);
  put16(b, 24);
  put32(b, 0);  // BI_RGB
  put32(b, dataSize);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  for (int y = c.h - 1; y >= 0; --y) {
    for (int x = 0; x < c.w; ++x) {
      const float* p = c.at(x, y);
      std::uint8_t r, g, bl;
      if (maskBelow >= 0 && p[3] < maskBelow) {
        r = 255, g = 0, bl = 255;
      } else {
        float a = maskBelow >= 0 ? 1.0f : clamp01(p[3]);
        r = to8(p[0] * a + under.r * (1 - a));
        g = to8(p[1] * a + under.g * (1 - a));
        bl = to8(p[2] * a + under.b * (1 - a));
        // A drawn pixel must never be mistaken for the mask colour.
        if (r == 255 && g == 0 && bl == 255) g = 1;
      }
      b.push_back(bl);
      b.push_back(g);
      b.push_back(r);
    }
    for (int k = c.w * 3; k < row; ++k) b.push_back(0);
  }
  return save(path, b);
}

// Keeps the alpha channel: colour is stored as the canvas holds it, with no mask colour and no
// background mixed in.
bool writeBmp32(const std::string& path, const Canvas& c) {
  const std::uint32_t header = 14 + 108;  // file header + BITMAPV4HEADER
  std::uint32_t dataSize = std::uint32_t(c.w) * c.h * 4;
  std::vector<std::uint8_t> b;
  b.reserve(header + dataSize);
  b.push_back('B');
  b.push_back('M');
  put32(b, header + dataSize);
  put32(b, 0);
  put32(b, header);
  put32(b, 108);
  put32(b, std::uint32_t(c.w));
  put32(b, std::uint32_t(c.h));
  put16(b, 1);
  put16(b, 32);
  // This mode makes the channel masks below part of the format. They match the pixel bytes written
  // at the end: blue, green, red, alpha in memory is alpha in the top byte of a little-endian
  // word.
  put32(b, 3);  // BI_BITFIELDS
  put32(b, dataSize);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  put32(b, 0x00ff0000);  // red mask
  put32(b, 0x0000ff00);  // green
  put32(b, 0x000000ff);  // blue
  put32(b, 0xff000000);  // alpha
  put32(b, 0x73524742);  // 'sRGB' colour space
  // The nine end point values and three gamma values are zero but must be present, as they fill
  // the header up to its declared 108 bytes: 40 + 16 + 4 + 36 + 12.
  for (int i = 0; i < 9; ++i) put32(b, 0);  // end points
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);  // gamma
  // Bottom row first again; four bytes per pixel keep each row aligned without padding.
  for (int y = c.h - 1; y >= 0; --y)
    for (int x = 0; x < c.w; ++x) {
      const float* p = c.at(x, y);
      b.push_back(to8(p[2]));
      b.push_back(to8(p[1]));
      b.push_back(to8(p[0]));
      b.push_back(to8(p[3]));
    }
  return save(path, b);
}

}  // namespace ag
