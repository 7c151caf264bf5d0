// SPDX-License-Identifier: Zlib
// Particle images: glows on black, drawn additively by the game, so black must stay black.
#include "assetgen.h"

#include <algorithm>
#include <cstdio>

namespace ag {

namespace {

const float kPi = 3.14159265358979f;

// A radial glow: a hot core fading through `mid` to `edge` and black at the rim, optionally
// ragged by noise so that overlapping particles do not look stamped.
void flareImage(Canvas& c, Col core, Col mid, Col edge, float ragged, std::uint32_t seed, float coreSize = 0.25f) {
  float cx = c.w * 0.5f, cy = c.h * 0.5f, R = c.w * 0.5f;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float dx = (x + 0.5f - cx) / R, dy = (y + 0.5f - cy) / R;
      float d = std::sqrt(dx * dx + dy * dy);
      float ang = std::atan2(dy, dx);
      float n = fbm(ang / (2 * kPi) + 0.5f, d * 0.5f, 6, 3, seed);
      float dd = d * (1 + ragged * (n - 0.5f) * 1.6f);
      if (dd >= 1) continue;
      float e = 1 - dd;
      Col col;
      if (dd < coreSize) col = mix(core, mid, dd / coreSize);
      else col = mix(mid, edge, (dd - coreSize) / (1 - coreSize));
      float k = std::pow(e, 1.6f);
      float* p = c.at(x, y);
      p[0] += col.r * k;
      p[1] += col.g * k;
      p[2] += col.b * k;
      p[3] = 1;
    }
}

// Rays of light from the centre (a star-shaped spark).
void rays(Canvas& c, int n, float len, float width, Col col, float k, float rot = 0) {
  float cx = c.w * 0.5f, cy = c.h * 0.5f;
  for (int i = 0; i < n; ++i) {
    float a = rot + 2 * kPi * i / n;
    float ex = cx + std::cos(a) * len, ey = cy + std::sin(a) * len;
    for (int s = 0; s < 6; ++s) {
      float t = s / 6.0f;
      addLine(c, cx, cy, cx + (ex - cx) * (1 - t), cy + (ey - cy) * (1 - t), width * (1 - t * 0.8f), col, k * 0.3f);
    }
  }
}

// A billowing fire ball: ragged outline, hot centre, smoky rim.
void fireball(Canvas& c, std::uint32_t seed, float heat) {
  float cx = c.w * 0.5f, cy = c.h * 0.5f, R = c.w * 0.5f;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float u = float(x) / c.w, v = float(y) / c.h;
      float dx = (x + 0.5f - cx) / R, dy = (y + 0.5f - cy) / R;
      float d = std::sqrt(dx * dx + dy * dy);
      float n = fbm(u, v, 4, 4, seed);
      float body = 1 - d * (0.85f + 0.9f * (1 - n));
      if (body <= 0) continue;
      // Many of these overlap additively in a burst: keep them orange, white only at the heart.
      float t = std::min(1.0f, body * 1.6f * heat);
      Col col;
      if (t > 0.8f) col = mix(rgb(255, 190, 90), rgb(255, 240, 200), (t - 0.8f) / 0.2f);
      else if (t > 0.35f) col = mix(pal::ember, rgb(255, 190, 90), (t - 0.35f) / 0.45f);
      else col = mix(rgb(60, 15, 8), pal::ember, t / 0.35f);
      float k = std::min(1.0f, body * 1.8f) * 0.85f;
      float* p = c.at(x, y);
      p[0] += col.r * k;
      p[1] += col.g * k;
      p[2] += col.b * k;
      p[3] = 1;
    }
}

bool save(Out& out, const std::string& rel, const Canvas& c) {
  bool ok = writeBmp24(out.path(rel), c);
  out.wrote(rel, ok);
  return ok;
}

Canvas blank(int s) {
  Canvas c(s, s);
  c.fill({0, 0, 0}, 1);
  return c;
}

}  // namespace

void makeSprites(Out& out) {
  // Engine exhaust, shared by the player and the enemies: amber fire.
  {
    Canvas a = blank(64);
    flareImage(a, rgb(255, 255, 240), rgb(255, 190, 80), rgb(200, 60, 10), 0.3f, 11, 0.3f);
    save(out, "images/flare1.bmp", a);
    Canvas b = blank(64);
    flareImage(b, rgb(255, 230, 150), rgb(255, 130, 30), rgb(150, 30, 5), 0.5f, 12, 0.2f);
    save(out, "images/flare2.bmp", b);
    Canvas c = blank(64);
    flareImage(c, rgb(255, 200, 120), rgb(230, 80, 20), rgb(90, 20, 20), 0.7f, 13, 0.15f);
    save(out, "images/flare3.bmp", c);
  }
  // The boss's exhaust: violet plasma.
  {
    const Col cores[6] = {rgb(255, 240, 255), rgb(255, 220, 255), rgb(240, 230, 255),
                          rgb(255, 255, 255), rgb(255, 200, 240), rgb(230, 210, 255)};
    const Col mids[6] = {pal::violet, rgb(240, 80, 220), rgb(140, 90, 255), rgb(200, 120, 255), rgb(255, 70, 160), rgb(110, 70, 240)};
    for (int i = 0; i < 6; ++i) {
      Canvas c = blank(64);
      flareImage(c, cores[i], mids[i], scale(mids[i], 0.35f), 0.3f + 0.08f * i, 20 + i, 0.2f + 0.02f * i);
      save(out, "images/bflare" + std::to_string(i + 1) + ".bmp", c);
    }
  }
  // Player missiles by gun level: cyan, green-white, gold; each hotter than the last.
  {
    struct M {
      Col core, mid;
      int rays;
    };
    const M ms[3] = {{rgb(230, 255, 255), pal::cyan, 4}, {rgb(240, 255, 230), rgb(90, 255, 140), 6},
                     {rgb(255, 255, 230), rgb(255, 200, 50), 8}};
    for (int i = 0; i < 3; ++i) {
      Canvas c = blank(64);
      flareImage(c, ms[i].core, ms[i].mid, scale(ms[i].mid, 0.3f), 0.1f, 30 + i, 0.3f);
      rays(c, ms[i].rays, 27, 3, ms[i].mid, 0.8f, kPi / 4);
      glow(c, 32, 32, 10, ms[i].core, 0.8f);
      save(out, "images/missile" + std::to_string(i + 1) + ".bmp", c);
    }
  }
  // Enemy fire: hostile red, a tight hot ball.
  {
    Canvas c = blank(64);
    flareImage(c, rgb(255, 240, 200), rgb(255, 60, 40), rgb(120, 10, 10), 0.15f, 40, 0.25f);
    glow(c, 32, 32, 12, rgb(255, 220, 180), 0.7f);
    save(out, "images/emissile.bmp", c);
  }
  // Boss shots: violet plasma with sparks.
  for (int i = 0; i < 3; ++i) {
    Canvas c = blank(64);
    const Col mid[3] = {pal::violet, rgb(255, 70, 200), rgb(150, 110, 255)};
    flareImage(c, rgb(255, 235, 255), mid[i], scale(mid[i], 0.3f), 0.45f, 50 + i, 0.25f);
    rays(c, 5 + i, 28, 2.5f, mid[i], 0.7f, 0.4f * i);
    save(out, "images/bmissile" + std::to_string(i + 1) + ".bmp", c);
  }
  // Kill bursts: four fire balls of different shape and heat.
  for (int i = 0; i < 4; ++i) {
    Canvas c = blank(128);
    fireball(c, 60 + i, 1.0f - 0.12f * i);
    save(out, "images/exp" + std::to_string(i + 1) + ".bmp", c);
  }
  // Ram bursts: white-blue flash with a shock ring (the player's hull taking a hit).
  for (int i = 0; i < 2; ++i) {
    Canvas c = blank(128);
    flareImage(c, rgb(255, 255, 255), i ? rgb(255, 200, 120) : rgb(160, 210, 255), rgb(40, 60, 120), 0.4f, 70 + i, 0.2f);
    Canvas r(128, 128);
    ring(r, 64, 64, 50, 7, {1, 1, 1}, 1);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        float a = r.at(x, y)[3] * (0.5f + 0.5f * fbm(x / 128.0f, y / 128.0f, 8, 2, 80 + i));
        c.add(x, y, i ? pal::amber : pal::ice, a * 0.6f);
      }
    save(out, "images/hitexp" + std::to_string(i + 1) + ".bmp", c);
  }
  // The spark where a missile strikes.
  {
    Canvas c = blank(64);
    glow(c, 32, 32, 30, rgb(255, 200, 120), 0.6f, 3);
    rays(c, 8, 30, 2.5f, rgb(255, 230, 170), 1.0f, 0.2f);
    glow(c, 32, 32, 8, rgb(255, 255, 255), 1.0f);
    save(out, "images/missileexp.bmp", c);
  }
  // Bonus glitter: small four-pointed sparkles in each bonus's colour.
  {
    const Col cols[7] = {rgb(255, 210, 60), rgb(80, 140, 255), rgb(255, 70, 60), rgb(255, 150, 30),
                         pal::cyan, rgb(200, 90, 255), rgb(90, 255, 120)};
    for (int i = 0; i < 7; ++i) {
      Canvas c = blank(32);
      glow(c, 16, 16, 12, cols[i], 0.7f, 2.5f);
      rays(c, 4, 13, 2.0f, mix(cols[i], {1, 1, 1}, 0.4f), 1.2f);
      rays(c, 4, 8, 1.5f, cols[i], 0.6f, kPi / 4);
      glow(c, 16, 16, 4, {1, 1, 1}, 1.0f);
      save(out, "images/bonusglitter" + std::to_string(i + 1) + ".bmp", c);
    }
  }
}

}  // namespace ag
