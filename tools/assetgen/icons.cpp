// SPDX-License-Identifier: Zlib
// The program's icon: the launcher's PNGs in the freedesktop icon-theme layout and the window's BMP,
// all from one drawing, so the menu and the window show the same picture.
#include "assetgen.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ag {

namespace {

const int kMaster = 512;  // drawn once this large, then averaged down to every size

// A dark rounded tile looking down the corridor: star sky, the corridor's frames converging on the
// far end, and the player's ship from behind with its engines lit.
Canvas drawIcon() {
  const float S = kMaster;
  Canvas c(kMaster, kMaster);
  const float x0 = S * 0.04f, y0 = S * 0.04f, side = S * 0.92f, rad = S * 0.18f;

  // The tile, its sky and its frames are drawn on their own layer and cut to the rounded shape.
  Canvas tile(kMaster, kMaster);
  verticalGradient(tile, 0, kMaster, rgb(4, 6, 18), pal::panel);
  Rng rng(0x1c0);
  starField(tile, rng, 260, 0.9f, false);
  const float vx = S * 0.5f, vy = S * 0.40f;  // the corridor's far end
  glow(tile, vx, vy, S * 0.30f, rgb(30, 70, 140), 0.8f, 2.5f);
  for (int i = 0; i < 5; ++i) {
    // Frames spaced as they would be in depth: each nearer one much larger.
    float k = 0.10f + 0.95f * std::pow(i / 4.0f, 1.6f);
    float hw = S * 0.46f * k, hh = S * 0.40f * k;
    float cx = vx, cy = vy + (S * 0.52f - vy) * k * 0.35f;
    Col col = mix(rgb(30, 90, 150), pal::cyan, k);
    roundRectOutline(tile, cx - hw, cy - hh, hw * 2, hh * 2, S * 0.03f * k, std::max(3.0f, S * 0.012f * k), col,
                     0.35f + 0.45f * k);
  }
  for (float dx : {-1.0f, 1.0f})
    for (float dy : {-1.0f, 1.0f})
      line(tile, vx, vy, vx + dx * S * 0.60f, vy + dy * S * 0.62f, S * 0.008f, pal::cyan, 0.35f);

  for (int y = 0; y < kMaster; ++y)
    for (int x = 0; x < kMaster; ++x) {
      // Coverage of the rounded tile at this pixel.
      float px = x + 0.5f, py = y + 0.5f;
      float qx = std::max(std::fabs(px - (x0 + side / 2)) - (side / 2 - rad), 0.0f);
      float qy = std::max(std::fabs(py - (y0 + side / 2)) - (side / 2 - rad), 0.0f);
      float d = std::hypot(qx, qy) - rad;
      float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      const float* t = tile.at(x, y);
      c.blend(x, y, {t[0], t[1], t[2]}, cover);
    }
  roundRectOutline(c, x0 + 3, y0 + 3, side - 6, side - 6, rad - 3, S * 0.016f, scale(pal::cyan, 0.8f), 0.9f);

  // The ship, seen from behind and a little above: a swept delta with a raised canopy.
  const float sx = S * 0.5f, sy = S * 0.70f;
  auto at = [&](float u, float v) { return std::vector<float>{sx + u * S, sy + v * S}; };
  auto poly = [&](std::initializer_list<std::pair<float, float>> pts, Col col, float a = 1) {
    std::vector<float> xy;
    for (auto [u, v] : pts) {
      auto p = at(u, v);
      xy.insert(xy.end(), p.begin(), p.end());
    }
    polygon(c, xy, col, a);
  };
  // Engine light under everything, so the hull stands against it.
  glow(c, sx - S * 0.085f, sy + S * 0.085f, S * 0.16f, pal::amber, 0.9f, 2.0f);
  glow(c, sx + S * 0.085f, sy + S * 0.085f, S * 0.16f, pal::amber, 0.9f, 2.0f);
  poly({{-0.36f, 0.07f}, {-0.05f, -0.16f}, {0.05f, -0.16f}, {0.36f, 0.07f}, {0.30f, 0.10f}, {-0.30f, 0.10f}},
       pal::gunmetal);  // wings
  poly({{-0.34f, 0.065f}, {-0.05f, -0.145f}, {0.0f, -0.15f}, {-0.02f, 0.02f}}, pal::steel);  // lit left wing
  poly({{0.34f, 0.065f}, {0.05f, -0.145f}, {0.0f, -0.15f}, {0.02f, 0.02f}}, scale(pal::steel, 0.75f));
  poly({{-0.11f, 0.11f}, {-0.06f, -0.20f}, {0.06f, -0.20f}, {0.11f, 0.11f}}, scale(pal::steel, 0.9f));  // body
  poly({{-0.045f, -0.04f}, {-0.03f, -0.15f}, {0.03f, -0.15f}, {0.045f, -0.04f}}, pal::cyan);           // canopy
  poly({{-0.02f, -0.06f}, {-0.015f, -0.14f}, {0.005f, -0.14f}, {0.0f, -0.06f}}, pal::ice, 0.8f);
  // Fins at the wing tips, in the friendly colour.
  poly({{-0.36f, 0.07f}, {-0.345f, -0.04f}, {-0.325f, 0.07f}}, pal::cyan);
  poly({{0.36f, 0.07f}, {0.345f, -0.04f}, {0.325f, 0.07f}}, pal::cyan);
  // Two engine nozzles burning amber to white.
  for (float u : {-0.085f, 0.085f}) {
    auto p = at(u, 0.085f);
    disc(c, p[0], p[1], S * 0.045f, rgb(40, 30, 30));
    disc(c, p[0], p[1], S * 0.034f, pal::amber);
    disc(c, p[0], p[1], S * 0.018f, rgb(255, 240, 200));
  }
  return c;
}

// Area-averaged downscale, with colours weighted by their alpha so that the rim stays clean.
Canvas shrink(const Canvas& src, int size) {
  Canvas out(size, size);
  const double f = static_cast<double>(src.w) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sum[4] = {0, 0, 0, 0}, area = 0;
      double sx0 = x * f, sx1 = (x + 1) * f, sy0 = y * f, sy1 = (y + 1) * f;
      for (int v = static_cast<int>(sy0); v < std::min<double>(src.h, std::ceil(sy1)); ++v)
        for (int u = static_cast<int>(sx0); u < std::min<double>(src.w, std::ceil(sx1)); ++u) {
          double wx = std::min<double>(u + 1, sx1) - std::max<double>(u, sx0);
          double wy = std::min<double>(v + 1, sy1) - std::max<double>(v, sy0);
          double w = wx * wy;
          if (w <= 0) continue;
          const float* p = src.at(u, v);
          for (int k = 0; k < 3; ++k) sum[k] += p[k] * p[3] * w;
          sum[3] += p[3] * w;
          area += w;
        }
      float* o = out.at(x, y);
      if (sum[3] > 1e-9) {
        for (int k = 0; k < 3; ++k) o[k] = static_cast<float>(sum[k] / sum[3]);
      }
      o[3] = area > 0 ? static_cast<float>(sum[3] / area) : 0;
    }
  return out;
}

std::uint8_t byteOf(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void putBE32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  putBE32(png, static_cast<std::uint32_t>(data.size()));
  std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uLong crc = crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start));
  putBE32(png, static_cast<std::uint32_t>(crc));
}

// 8-bit RGBA PNG, straight alpha, no ancillary chunks (no time stamp: the bytes depend on the
// picture alone).
bool writePng(const std::string& path, const Canvas& c) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(c.w * 4 + 1) * c.h);
  for (int y = 0; y < c.h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < c.w; ++x) {
      const float* p = c.at(x, y);
      for (int k = 0; k < 4; ++k) raw.push_back(byteOf(p[k]));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  packed.resize(packedSize);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  putBE32(ihdr, static_cast<std::uint32_t>(c.w));
  putBE32(ihdr, static_cast<std::uint32_t>(c.h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, standard filters, no interlace
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

void makeIcons(Out& out) {
  const Canvas master = drawIcon();
  for (int size : {48, 128, 256}) {
    const std::string dir = "icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(out.path(dir), ec);
    const std::string rel = dir + "/starcorridor.png";
    const Canvas icon = shrink(master, size);
    out.wrote(rel, !ec && writePng(out.path(rel), icon));
    // The window shows the launcher's 128-pixel picture.
    if (size == 128) out.wrote("images/icon.bmp", writeBmp32(out.path("images/icon.bmp"), icon));
  }
}

}  // namespace ag
