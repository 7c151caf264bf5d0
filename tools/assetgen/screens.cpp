// SPDX-License-Identifier: Zlib
// The 2D screens and buttons. The game masks exact magenta, so everything outside a shape is
// written as (255, 0, 255) and everything inside as solid colour.
#include "assetgen.h"

#include <algorithm>
#include <cstdio>

namespace ag {

namespace {

const float kPi = 3.14159265358979f;
const float kMask = 0.5f;  // coverage below this becomes magenta

bool saveMasked(Out& out, const std::string& rel, const Canvas& c) {
  bool ok = writeBmp24(out.path(rel), c, kMask);
  out.wrote(rel, ok);
  return ok;
}
// The same in 256 colours, for the large pictures of the screens around the menus (dark skies and
// panels of few colours), which keep the art small.
bool saveMasked8(Out& out, const std::string& rel, const Canvas& c) {
  bool ok = writeBmp8(out.path(rel), c, kMask);
  out.wrote(rel, ok);
  return ok;
}

TextStyle heading(int size) {
  TextStyle st;
  st.face = Face::SansBold;
  st.size = size;
  st.col = pal::ice;
  st.bottomCol = pal::cyan;
  st.outline = rgb(4, 10, 30);
  // Outline grows with the text but stays at least 2 pixels: size 76 gives 5, while size 22 would
  // give 1 and is raised to 2.
  st.outlineWidth = std::max(2, size / 14);
  return st;
}

// ---- title ---------------------------------------------------------------------------------------
void title(Out& out) {
  Canvas c(720, 120);
  // Starts at size 76 and shrinks until the name fits 680 pixels, leaving 20 on either side of the
  // 720 canvas.
  TextStyle st = heading(76);
  while (textWidth("STAR CORRIDOR", st) > 680) --st.size;
  st.outlineWidth = 5;
  st.glowCol = rgb(10, 40, 90);
  st.glowStrength = 1.2f;
  int th = textHeight(st);
  // Centres the text height within the top 100 rows, keeping rows 100 to 105 for the rule.
  drawText(c, "STAR CORRIDOR", 360, (100 - th) / 2, st, 0);
  // An amber rule under the name, tapering at both ends.
  for (int x = 80; x < 640; ++x) {
    // t climbs from 0 at x = 80 to 1 at x = 360 and falls again. Alpha is t * 6, so the mask cuts
    // the rule where t is below 1/12: over empty canvas it starts near x = 104, not at 80.
    float t = 1 - std::fabs((x - 360) / 280.0f);
    for (int y = 100; y < 106; ++y) {
      bool rim = y == 100 || y == 105;
      c.blend(x, y, rim ? rgb(60, 25, 5) : mix(pal::ember, pal::amber, t), std::min(1.0f, t * 6));
    }
  }
  saveMasked(out, "images/title.bmp", c);
}

// ---- round menu buttons --------------------------------------------------------------------------
// labelSize 0: the menu's sizes by radius and lines.
void roundButton(Out& out, const std::string& rel, int radius, const std::vector<std::string>& label, bool lit,
                 int labelSize = 0) {
  int S = radius * 2;
  Canvas c(S, S);
  float cx = S * 0.5f, cy = S * 0.5f;
  float r = radius - 3.0f;
  Col rim = lit ? pal::amber : pal::cyan;
  // Halo just outside the rim.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d < radius - 0.5f && d > r - 1) c.blend(x, y, scale(rim, lit ? 0.8f : 0.45f), 1);
    }
  // Face: a dark dome lit from above.
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d > 1) continue;
      float light = 0.5f + 0.5f * (-dy * 0.7f + std::sqrt(std::max(0.0f, 1 - d * d)) * 0.5f);
      Col base = lit ? rgb(60, 38, 20) : pal::panel;
      Col top = lit ? rgb(150, 90, 30) : rgb(40, 70, 130);
      c.blend(x, y, mix(base, top, std::clamp(light, 0.0f, 1.0f) * 0.8f), std::clamp((1 - d) * r + 0.5f, 0.0f, 1.0f));
    }
  ring(c, cx, cy, r - 2, 4, rim, 1);
  ring(c, cx, cy, r - 9, 1.5f, scale(rim, 0.6f), 1);
  // Tick marks on the rim, like a dial.
  for (int i = 0; i < 12; ++i) {
    float a = 2 * kPi * i / 12;
    line(c, cx + std::cos(a) * (r - 6), cy + std::sin(a) * (r - 6), cx + std::cos(a) * (r - 1), cy + std::sin(a) * (r - 1),
         1.5f, scale(rim, 0.5f), 1);
  }
  TextStyle st;
  st.face = Face::SansBold;
  st.size = labelSize > 0 ? labelSize : radius >= 70 ? 36 : (label.size() > 1 ? 17 : 22);
  st.col = lit ? rgb(255, 245, 220) : pal::ice;
  st.bottomCol = lit ? pal::amber : pal::cyan;
  st.outline = rgb(2, 6, 20);
  st.outlineWidth = 2;
  int lh = textHeight(st) - 2;
  int total = lh * int(label.size());
  for (size_t i = 0; i < label.size(); ++i) drawText(c, label[i], S / 2, S / 2 - total / 2 + int(i) * lh, st, 0);
  saveMasked(out, rel, c);
}

// ---- rectangular buttons of the instructions screen ----------------------------------------------
void rectButton(Out& out, const std::string& rel, const std::string& label, bool lit) {
  Canvas c(100, 50);
  Col rim = lit ? pal::amber : pal::cyan;
  // Fills the whole canvas except the rounded corners, which keep zero alpha and so turn magenta.
  // The face on top leaves a 3 pixel rim visible.
  roundRect(c, 0, 0, 100, 50, 12, scale(rim, lit ? 0.8f : 0.45f));
  roundRect(c, 3, 3, 94, 44, 10, lit ? rgb(70, 42, 20) : pal::panel);
  // A sheen over the upper half, fading from 0.35 at row 3 to nearly 0 at row 24. It is a plain
  // rectangle that runs over the face's round corners, so the outline has to come after it.
  for (int y = 3; y < 25; ++y)
    for (int x = 4; x < 96; ++x) c.blend(x, y, lit ? rgb(150, 90, 30) : rgb(40, 70, 130), 0.35f * (1 - (y - 3) / 22.0f));
  roundRectOutline(c, 4, 4, 92, 42, 9, 3, rim);
  TextStyle st;
  st.face = Face::SansBold;
  st.size = 22;
  st.col = lit ? rgb(255, 245, 220) : pal::ice;
  st.bottomCol = lit ? pal::amber : pal::cyan;
  st.outline = rgb(2, 6, 20);
  st.outlineWidth = 2;
  drawText(c, label, 50, 25 - textHeight(st) / 2, st, 0);
  saveMasked(out, rel, c);
}

// ---- the instructions picture --------------------------------------------------------------------
void backdrop(Canvas& c, std::uint32_t seed) {
  // Writes pixels directly instead of blending, so it wipes the canvas and must run before other
  // drawing. It leaves alpha at 1, which means no pixel of a picture built on it falls below the
  // mask limit.
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float n = fbm(x / float(c.w), y / float(c.h), 3, 4, seed);
      // Noise up to 0.4 leaves plain space colour, and above that the tint grows: 0.6 goes 0.3 of
      // the way to blue.
      Col col = mix(pal::space, rgb(20, 30, 70), std::max(0.0f, n - 0.4f) * 1.5f);
      float* p = c.at(x, y);
      p[0] = col.r;
      p[1] = col.g;
      p[2] = col.b;
      p[3] = 1;
    }
  Rng rng(seed);
  // The stars share the seed with the noise, so one seed fixes the whole backdrop. Without wrap,
  // parts of stars beyond the border are dropped.
  starField(c, rng, 500, 0.7f, false);
}

// The fill lets 12 percent of the backdrop through. The heading and its rule take the top 38
// pixels, so callers must start their rows below that.
void panel(Canvas& c, int x, int y, int w, int h, const std::string& head) {
  roundRect(c, x, y, w, h, 12, rgb(12, 20, 44), 0.88f);
  roundRectOutline(c, x, y, w, h, 12, 2, scale(pal::cyan, 0.7f));
  TextStyle st = heading(22);
  st.outlineWidth = 2;
  drawText(c, head, x + 16, y + 8, st);
  line(c, x + 16, y + 38, x + w - 16, y + 38, 1.5f, scale(pal::amber, 0.8f));
}

TextStyle body(int size = 17, Col col = rgb(215, 228, 240)) {
  TextStyle st;
  st.face = Face::Sans;
  st.size = size;
  st.col = col;
  return st;
}

TextStyle key() {
  TextStyle st;
  st.face = Face::SansBold;
  st.size = 17;
  st.col = pal::amber;
  return st;
}

void keyCap(Canvas& c, int x, int y, const std::string& label) {
  TextStyle st = key();
  // Width follows the label with 7 pixels on either side, but is at least 28 so that single
  // characters get even caps. instructions repeats this formula to step to the next cap, so the
  // two must change together.
  int w = std::max(28, textWidth(label, st) + 14);
  roundRect(c, x, y, w, 22, 5, rgb(40, 46, 70));
  roundRectOutline(c, x, y, w, 22, 5, 1.5f, scale(pal::amber, 0.8f));
  drawText(c, label, x + w / 2, y + 11 - textHeight(st) / 2, st, 0);
}

// A lit ball of radius 9 over a glow of radius 14. The glow goes first and is additive, so the
// canvas should already be opaque.
void bonusIcon(Canvas& c, float x, float y, Col col) {
  glow(c, x, y, 14, col, 0.5f, 2);
  for (int yy = int(y) - 10; yy <= int(y) + 10; ++yy)
    for (int xx = int(x) - 10; xx <= int(x) + 10; ++xx) {
      float dx = (xx + 0.5f - x) / 9, dy = (yy + 0.5f - y) / 9;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d > 1) continue;
      // The -(dx + dy) term puts the light at the upper left, and the root term raises the middle,
      // giving about 0.8 at the centre. Points with d > 1 were skipped, so the root never gets a
      // negative number.
      float light = std::clamp(0.35f + 0.65f * (std::sqrt(1 - d * d) * 0.7f - (dx + dy) * 0.25f), 0.0f, 1.0f);
      c.blend(xx, yy, mix(scale(col, 0.25f), mix(col, {1, 1, 1}, 0.4f), light), std::clamp((1 - d) * 9 + 0.5f, 0.0f, 1.0f));
    }
}

void instructions(Out& out) {
  Canvas c(800, 600);
  backdrop(c, 808);
  TextStyle h = heading(40);
  h.glowCol = rgb(10, 40, 90);
  h.glowStrength = 1.0f;
  drawText(c, "HOW TO PLAY", 400, 10, h, 0);
  drawText(c, "Hold the corridor: shoot down the enemy fleet and dodge rams, rocks and enemy fire.", 400, 62,
           body(16, rgb(190, 205, 225)), 0);

  // Controls.
  panel(c, 16, 92, 376, 252, "CONTROLS");
  // One row of the controls list: the caps are drawn side by side, then the text.
  struct K {
    std::vector<std::string> keys;
    std::string what;
  };
  const K ks[] = {{{"\xe2\x86\x90", "\xe2\x86\x92", "\xe2\x86\x91", "\xe2\x86\x93"}, "Arrow keys steer"},
                  {{"Space"}, "Fire"},
                  {{"V"}, "Switch view: chase / cockpit"},
                  {{"P"}, "Pause"},
                  {{"Enter", "Esc"}, "Resume after a pause"},
                  {{"Esc"}, "End the game"},
                  {{"M"}, "Sound on / off"},
                  {{"-", "="}, "Volume down / up"}};
  // Eight rows of 26 pixels put the last cap at 317 to 339, just inside the panel, which ends at
  // 344. A ninth row would need a taller panel.
  int y = 135;
  for (const auto& k : ks) {
    int x = 32;
    for (const auto& cap : k.keys) {
      keyCap(c, x, y, cap);
      x += std::max(28, textWidth(cap, key()) + 14) + 4;
    }
    // Texts line up at x = 168, which is exactly where four caps of the smallest width end: 32 + 4
    // * 32 + 8. Wider rows push their text further right instead of overlapping.
    drawText(c, k.what, std::max(x + 8, 168), y + 1, body());
    y += 26;
  }

  // Bonuses.
  panel(c, 408, 92, 376, 436, "BONUSES");
  struct B {
    std::string word, what;
    Col col;
  };
  const B bs[] = {{"500", "500 points", rgb(255, 210, 60)},
                  {"1000", "1000 points", rgb(255, 210, 60)},
                  {"SLOW", "Slower missiles", rgb(80, 140, 255)},
                  {"FAST", "Faster missiles", rgb(255, 70, 60)},
                  {"RAPID", "Rapid fire", rgb(255, 150, 30)},
                  {"SHIELD", "Shield up, or up for longer", pal::cyan},
                  {"HULL", "Repairs 15 hull points", rgb(90, 255, 120)},
                  {"RESET", "Missile speed back to normal", rgb(200, 220, 230)},
                  {"GUN", "Stronger gun (up to level 3)", rgb(200, 90, 255)}};
  // Nine rows of 42 start at 140, so the last begins at 476 in a panel that ends at 528.
  y = 140;
  for (const auto& b : bs) {
    bonusIcon(c, 434, y + 11, b.col);
    TextStyle w = key();
    w.col = mix(b.col, {1, 1, 1}, 0.3f);
    drawText(c, b.word, 456, y + 1, w);
    drawText(c, b.what, 540, y + 1, body());
    y += 42;
  }

  // Levels and the boss.
  panel(c, 16, 352, 376, 176, "LEVELS AND THE BOSS");
  const char* lines[] = {"Five levels: each brings faster, tougher",
                         "enemies, more rocks and more bonuses.",
                         "Large rocks burst into small ones when hit.",
                         "Every 165th kill calls up the boss: beat it",
                         "for 10000 points.",
                         "The game ends when your hull reaches 0%."};
  y = 398;
  // The count must match the entries in lines.
  for (int i = 0; i < 6; ++i) {
    drawText(c, lines[i], 32, y, body(16));
    // The wider step follows the lines that finish a sentence, setting the points apart. Rows land
    // at 398, 417, 440, 463, 482 and 505, within the panel's end at 528.
    y += (i == 1 || i == 2 || i == 4) ? 23 : 19;
  }
  // The strip from y 540 to 590 stays clear: the Quit and Back buttons are drawn there.
  saveMasked(out, "images/instructions.bmp", c);
}

// ---- the screens around the menus -----------------------------------------------------------------
// The options, controls, name entry and score table screens stand on the instructions' sky, and
// what they draw on it is in the same panels and lettering.
constexpr std::uint32_t kSkySeed = 808;  // the instructions' own

void sky(Out& out) {
  Canvas c(800, 600);
  backdrop(c, kSkySeed);
  saveMasked8(out, "images/backdrop.bmp", c);
}

// An amber rule tapering at both ends, as under the title.
void rule(Canvas& c, int x0, int x1, int y, int thick) {
  const float mid = (x0 + x1) * 0.5f, half = (x1 - x0) * 0.5f;
  for (int x = x0; x < x1; ++x) {
    float t = 1 - std::fabs((x - mid) / half);
    for (int yy = y; yy < y + thick; ++yy) c.blend(x, yy, mix(pal::ember, pal::amber, t), std::min(1.0f, t * 6));
  }
}

// The score table's panel: its heading (drawn by the game) above the rule, the ten rows below it.
// Drawn with its top left at (96, 44); the game's texts keep their own places over it.
void scorePanel(Out& out) {
  Canvas c(560, 314);
  roundRect(c, 0, 0, 560, 314, 14, rgb(12, 20, 44));
  roundRectOutline(c, 0, 0, 560, 314, 14, 2, scale(pal::cyan, 0.7f));
  roundRectOutline(c, 5, 5, 550, 304, 10, 1, scale(pal::cyan, 0.3f));
  rule(c, 90, 470, 51, 2);  // under "High Scores:" at y 60, above the first row at y 100
  saveMasked8(out, "images/scorepanel.bmp", c);
}

// The name entry: a bar across the top for the score and the line the name is typed on (both
// drawn by the game from the left edge), and the heading in the middle of the sky.
void entryPictures(Out& out) {
  Canvas bar(800, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 800; ++x) bar.blend(x, y, mix(rgb(16, 26, 56), rgb(10, 16, 36), y / 63.0f), 1);
  line(bar, 0, 59.5f, 800, 59.5f, 2, scale(pal::cyan, 0.7f));
  rule(bar, 0, 800, 62, 2);
  saveMasked8(out, "images/entrybar.bmp", bar);

  Canvas c(640, 160);
  TextStyle h = heading(60);
  h.glowCol = rgb(10, 40, 90);
  h.glowStrength = 1.0f;
  while (textWidth("NEW HIGH SCORE", h) > 600) --h.size;
  drawText(c, "NEW HIGH SCORE", 320, 8, h, 0);
  const int under = 8 + textHeight(h) + 6;
  rule(c, 60, 580, under, 5);
  TextStyle b = body(20, pal::amber);
  b.face = Face::SansBold;
  drawText(c, "Type your name, then press Enter", 320, under + 22, b, 0);
  saveMasked8(out, "images/newhighscore.bmp", c);
}

// ---- pause and cross-hair ------------------------------------------------------------------------
void pausePicture(Out& out) {
  Canvas c(360, 140);
  // The nested shapes go from the outside in: a cyan slab, a dark one 4 pixels smaller on all
  // sides, then a thin line inside that. Just the outer corners stay empty and become magenta.
  roundRect(c, 0, 0, 360, 140, 18, scale(pal::cyan, 0.6f));
  roundRect(c, 4, 4, 352, 132, 15, rgb(10, 18, 40));
  roundRectOutline(c, 8, 8, 344, 124, 12, 2, scale(pal::cyan, 0.8f));
  TextStyle h = heading(54);
  drawText(c, "PAUSED", 180, 16, h, 0);
  TextStyle b = body(18, pal::amber);
  b.face = Face::SansBold;
  drawText(c, "Enter or Esc to resume", 180, 96, b, 0);
  saveMasked(out, "images/pause.bmp", c);
}

void crossHair(Out& out) {
  Canvas c(64, 64);
  Col g = pal::cyan;
  ring(c, 32, 32, 20, 2.5f, g);
  // Four arms at right angles run from 10 to 28 pixels out, crossing the ring at 20. The space
  // between the arms and the central dot stays empty, so it is saved as magenta.
  for (int i = 0; i < 4; ++i) {
    float a = kPi / 2 * i;
    line(c, 32 + std::cos(a) * 10, 32 + std::sin(a) * 10, 32 + std::cos(a) * 28, 32 + std::sin(a) * 28, 2.5f, g);
  }
  disc(c, 32, 32, 2.0f, pal::amber);
  saveMasked(out, "images/aim.bmp", c);
}

}  // namespace

void makeScreens(Out& out) {
  title(out);
  for (bool lit : {false, true}) {
    std::string on = lit ? "_on" : "";
    roundButton(out, "images/playc" + on + ".bmp", 75, {"PLAY"}, lit);
    roundButton(out, "images/quitc" + on + ".bmp", 50, {"QUIT"}, lit);
    roundButton(out, "images/highscc" + on + ".bmp", 50, {"HIGH", "SCORES"}, lit);
    roundButton(out, "images/instc" + on + ".bmp", 50, {"HOW TO", "PLAY"}, lit);
    // Options: smaller, for the title menu's free lower left corner.
    roundButton(out, "images/optionsc" + on + ".bmp", 40, {"OPTIONS"}, lit, 12);
    rectButton(out, "images/quit" + on + ".bmp", "QUIT", lit);
    rectButton(out, "images/back" + on + ".bmp", "BACK", lit);
  }
  instructions(out);
  sky(out);
  scorePanel(out);
  entryPictures(out);
  pausePicture(out);
  crossHair(out);
}

}  // namespace ag
