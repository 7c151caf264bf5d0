// SPDX-License-Identifier: Zlib
// Textures: the sky, the shield bubble, the bonus spheres with their words and the space dust.
#include "assetgen.h"

#include <algorithm>
#include <cstdio>

namespace ag {

namespace {

const float kPi = 3.14159265358979f;

bool save24(Out& out, const std::string& rel, const Canvas& c) {
  bool ok = writeBmp24(out.path(rel), c);
  out.wrote(rel, ok);
  return ok;
}

// The sky box: every cube face shows this picture, so it tiles in both directions.
void sky(Out& out) {
  const int S = 1024;
  Canvas c(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float u = float(x) / S, v = float(y) / S;
      float n1 = fbm(u, v, 3, 5, 101);
      float n2 = fbm(u + 0.31f, v + 0.17f, 4, 4, 202);
      // Faint nebula: blue and violet veils, kept dark so ships stand out against them.
      float neb = std::max(0.0f, n1 - 0.45f) * 1.8f;
      float neb2 = std::max(0.0f, n2 - 0.5f) * 1.6f;
      Col col = pal::space;
      col = mix(col, rgb(30, 50, 110), std::min(1.0f, neb));
      col = mix(col, rgb(70, 30, 95), std::min(1.0f, neb2 * 0.8f));
      float* p = c.at(x, y);
      p[0] = col.r;
      p[1] = col.g;
      p[2] = col.b;
      p[3] = 1;
    }
  Rng rng(303);
  starField(c, rng, 2600, 1.0f, true);
  // A few bright stars with soft halos.
  for (int i = 0; i < 14; ++i) {
    float x = rng.range(0, S), y = rng.range(0, S);
    Col col = i % 3 == 0 ? rgb(255, 220, 190) : rgb(200, 225, 255);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) glow(c, x + dx * S, y + dy * S, 9, col, 0.45f, 2.5f);  // wraps
  }
  save24(out, "textures/starbg.bmp", c);
}

// The shield: a hexagon mesh, brighter at the cell edges, on black (drawn additively).
void shield(Out& out) {
  const int W = 256, H = 256;
  Canvas c(W, H);
  c.fill({0, 0, 0}, 1);
  // Hexagons with 8 cells across; the pattern repeats exactly across the width and height.
  const float cols = 8;
  const float hw = W / cols;             // cell width (flat to flat)
  const float r = hw / std::sqrt(3.0f);  // cell radius
  const float rowH = 1.5f * r;
  int rows = int(std::round(H / rowH));
  if (rows % 2) ++rows;
  float sy = H / (rows * rowH);  // squash so rows tile vertically
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float px = x + 0.5f, py = (y + 0.5f) / sy;
      // Distance to the nearest hexagon centre and to its edge.
      float best = 1e9f, second = 1e9f;
      int row0 = int(py / rowH);
      for (int rr = row0 - 1; rr <= row0 + 1; ++rr) {
        float cy = rr * rowH;
        float off = (rr & 1) ? hw * 0.5f : 0;
        int col0 = int((px - off) / hw);
        for (int cc = col0 - 1; cc <= col0 + 1; ++cc) {
          float cx = cc * hw + off;
          float d = std::hypot(px - cx, py - cy);
          if (d < best) {
            second = best;
            best = d;
          } else if (d < second) {
            second = d;
          }
        }
      }
      float edge = (second - best);  // 0 on the border between two cells
      float k = std::exp(-edge * edge / 6.0f);
      float inner = 0.12f + 0.1f * fbm(x / float(W), y / float(H), 4, 3, 404);
      Col col = mix(rgb(20, 90, 160), pal::cyan, k);
      float* p = c.at(x, y);
      float a = std::min(1.0f, k + inner);
      p[0] = col.r * a;
      p[1] = col.g * a;
      p[2] = col.b * a;
    }
  save24(out, "textures/shield.bmp", c);
}

// A bonus: a glowing sphere with its word on a second sphere just like it. The glow is drawn from
// both sides, so it carries no lettering (the far side would show it mirrored); the word's sphere
// shows only the faces turned to the viewer, black elsewhere so that adding it changes nothing
// there. Two copies half a turn apart keep one word in front whichever way the bonus has turned.
void bonus(Out& out, const std::string& rel, const std::string& labelRel, const std::string& word, Col col) {
  const int W = 256, H = 128;
  // Kinds of one colour (500 and 1000) still differ in the grain of their glow.
  std::uint32_t seed = 505;
  for (char ch : word) seed = seed * 31u + static_cast<unsigned char>(ch);
  seed &= 0xFFFFu;
  Canvas c(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float v = (y + 0.5f) / H;
      float band = std::exp(-std::pow((v - 0.5f) / 0.3f, 2.0f));
      float n = fbm(x / float(W), v, 4, 3, seed);
      Col base = scale(col, 0.05f + 0.1f * band + 0.05f * n);  // dim: both faces add up
      float* p = c.at(x, y);
      p[0] = base.r;
      p[1] = base.g;
      p[2] = base.b;
      p[3] = 1;
    }
  // Thin rim lines above and below where the lettering runs.
  for (int x = 0; x < W; ++x)
    for (int y : {34, 35, 92, 93}) c.add(x, y, col, 0.5f);
  save24(out, rel, c);

  Canvas label(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) label.at(x, y)[3] = 1;
  TextStyle st;
  st.face = Face::SansBold;
  st.size = 40;
  // Shrink long words until a copy fits in under half the way round.
  while (textWidth(word, st) > W / 2 - 16 && st.size > 14) --st.size;
  st.col = mix(col, {1, 1, 1}, 0.6f);
  st.glowCol = col;
  st.glowStrength = 1.0f;
  const int th = textHeight(st);
  // u = 0.5 faces -z, the way the player looks at an unturned bonus; u = 0 faces away.
  addText(label, word, W / 2, H / 2 - th / 2, st, 0, 1.0f);
  addText(label, word, 0, H / 2 - th / 2, st, 0, 1.0f);
  save24(out, labelRel, label);
}

// Dust: a few grains and a wisp of haze; alpha carries the shape, the grains are pale.
void dust(Out& out, int index) {
  const int S = 64;
  Canvas c(S, S);
  Rng rng(600 + index);
  Col tint = mix(rgb(170, 185, 210), rgb(210, 190, 170), rng.uni());
  c.fill(tint, 0);
  // Haze: a soft irregular puff, very faint.
  float haze = 0.04f + 0.05f * rng.uni();
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float dx = (x + 0.5f - S / 2.0f) / (S / 2.0f), dy = (y + 0.5f - S / 2.0f) / (S / 2.0f);
      float d = std::sqrt(dx * dx + dy * dy);
      float n = fbm(x / float(S), y / float(S), 3, 3, 700 + index);
      float a = std::max(0.0f, 1 - d * (1.2f + (1 - n))) * haze * 2;
      c.at(x, y)[3] = a;
    }
  // Grains: small bright specks; some kinds are streaks of several.
  int grains = 2 + rng.below(5);
  bool streak = index % 3 == 2;
  float sx = rng.range(16, 48), sy = rng.range(16, 48);
  float ang = rng.range(0, 2 * kPi);
  for (int i = 0; i < grains; ++i) {
    float gx, gy;
    if (streak) {
      gx = sx + std::cos(ang) * (i - grains / 2.0f) * 6;
      gy = sy + std::sin(ang) * (i - grains / 2.0f) * 6;
    } else {
      gx = rng.range(10, 54);
      gy = rng.range(10, 54);
    }
    float rad = rng.range(2.0f, 4.0f);
    for (int y = int(gy - rad - 2); y <= int(gy + rad + 2); ++y)
      for (int x = int(gx - rad - 2); x <= int(gx + rad + 2); ++x) {
        if (x < 0 || y < 0 || x >= S || y >= S) continue;
        float d = std::hypot(x + 0.5f - gx, y + 0.5f - gy) / rad;
        float a = std::max(0.0f, 1 - d);
        float* p = c.at(x, y);
        p[3] = std::min(1.0f, p[3] + a * a * 0.9f);
        p[0] = std::min(1.0f, tint.r + a * 0.2f);
        p[1] = std::min(1.0f, tint.g + a * 0.2f);
        p[2] = std::min(1.0f, tint.b + a * 0.2f);
      }
  }
  std::string rel = "textures/spacedust" + std::to_string(index + 1) + ".bmp";
  bool ok = writeBmp32(out.path(rel), c);
  out.wrote(rel, ok);
}

// Hull panels, multiplied with each material's colour: light grey plates with dark seams,
// a bright edge beside each seam and a few rivets. Tiles in both directions.
void panels(Out& out) {
  const int S = 128;
  Canvas c(S, S);
  Rng rng(900);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float n = fbm(x / float(S), y / float(S), 8, 3, 901);
      float g = 0.86f + 0.1f * n;
      float* p = c.at(x, y);
      p[0] = p[1] = p[2] = g;
      p[3] = 1;
    }
  // Plates: two rows, each cut at its own places, some a shade darker.
  const int rows[2] = {0, 64};
  const int cuts[2][3] = {{0, 44, 92}, {22, 70, 108}};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 3; ++k) {
      int x0 = cuts[r][k], x1 = cuts[r][(k + 1) % 3] + (k == 2 ? S : 0);
      float shade = (r + k) % 2 ? 0.93f : 1.0f;
      for (int y = rows[r]; y < rows[r] + 64; ++y)
        for (int x = x0; x < x1; ++x) {
          float* p = c.at(x % S, y);
          for (int i = 0; i < 3; ++i) p[i] *= shade;
        }
      for (int y = rows[r]; y < rows[r] + 64; ++y) {
        c.blend(x0 % S, y, {0.62f, 0.62f, 0.65f}, 1);
        c.blend((x0 + 1) % S, y, {1, 1, 1}, 0.6f);
      }
      for (int i = 0; i < 3; ++i) {  // rivets along the seam
        float ry = rows[r] + 10 + i * 22;
        disc(c, float(x0 + 4), ry, 1.2f, {0.55f, 0.55f, 0.58f});
      }
    }
  for (int r = 0; r < 2; ++r)
    for (int x = 0; x < S; ++x) {
      c.blend(x, rows[r], {0.62f, 0.62f, 0.65f}, 1);
      c.blend(x, rows[r] + 1, {1, 1, 1}, 0.6f);
    }
  // A few small access hatches.
  for (int i = 0; i < 4; ++i) {
    float hx = rng.range(8, 100), hy = rng.range(8, 100);
    roundRectOutline(c, hx, hy, 14, 9, 2, 1, {0.6f, 0.6f, 0.62f});
  }
  save24(out, "ships/panel.bmp", c);
}

// Rock grain: mottled, with pits, multiplied with the rock colours.
void rockGrain(Out& out) {
  const int S = 128;
  Canvas c(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float u = x / float(S), v = y / float(S);
      float n = fbm(u, v, 4, 5, 950);
      float pits = fbm(u, v, 16, 2, 951);
      float g = 0.72f + 0.4f * n - (pits > 0.68f ? (pits - 0.68f) * 2.2f : 0);
      g = std::clamp(g, 0.3f, 1.0f);
      float* p = c.at(x, y);
      p[0] = g;
      p[1] = g * 0.97f;
      p[2] = g * 0.93f;
      p[3] = 1;
    }
  save24(out, "ships/rock.bmp", c);
}

}  // namespace

void makeModelTextures(Out& out) {
  panels(out);
  rockGrain(out);
}

void makeTextures(Out& out) {
  sky(out);
  shield(out);
  bonus(out, "textures/bonus500.bmp", "textures/bonuslabel500.bmp", "500", rgb(255, 210, 60));
  bonus(out, "textures/bonus1000.bmp", "textures/bonuslabel1000.bmp", "1000", rgb(255, 210, 60));
  bonus(out, "textures/bonusslow.bmp", "textures/bonuslabelslow.bmp", "SLOW", rgb(80, 140, 255));
  bonus(out, "textures/bonusfast.bmp", "textures/bonuslabelfast.bmp", "FAST", rgb(255, 70, 60));
  bonus(out, "textures/bonusrapidfire.bmp", "textures/bonuslabelrapidfire.bmp", "RAPID", rgb(255, 150, 30));
  bonus(out, "textures/bonusshield.bmp", "textures/bonuslabelshield.bmp", "SHIELD", pal::cyan);
  bonus(out, "textures/bonushull.bmp", "textures/bonuslabelhull.bmp", "HULL", rgb(90, 255, 120));
  bonus(out, "textures/bonusreset.bmp", "textures/bonuslabelreset.bmp", "RESET", rgb(200, 220, 230));
  bonus(out, "textures/bonusgun.bmp", "textures/bonuslabelgun.bmp", "GUN", rgb(200, 90, 255));
  for (int i = 0; i < 10; ++i) dust(out, i);
}

}  // namespace ag
