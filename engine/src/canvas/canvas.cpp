// SPDX-License-Identifier: Zlib
// The 2D state and text: measured for centring, cleaned of invalid UTF-8, outlined on request.
#include "canvas/canvas.h"

namespace engine3d {

namespace {
// Never destroyed, as the rest of the engine's state: a process may exit without engEnd.
CanvasState& g_canvas = *new CanvasState;
}  // namespace

CanvasState& canvas() { return g_canvas; }

FontRec* currentFont() {
  CanvasState& C = canvas();
  if (!C.font) C.font = defaultFont();
  return C.font.get();
}

// Copies well-formed UTF-8 unchanged and puts U+FFFD in place of each byte that fits no valid
// sequence. For C3 28, the lead C3 wants a second byte of at least 80, so it becomes EF BF BD; the
// scan then moves on one byte and keeps 28 as "(".
std::string sanitizeUtf8(std::string_view s) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Stays 0 for bytes that can't start a sequence: stray continuations, C0 and C1 (overlong
    // only) and anything above F4.
    std::size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    }
    // The length test comes first so that the loop never reads past the end. A sequence cut short,
    // such as E2 82 at the end of the text, gives two marks, one for each byte.
    bool ok = n > 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      // Only the second byte has a narrowed range; later ones take the full 80 to BF.
      const unsigned l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      ok = d >= l && d <= h;
    }
    if (ok) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += kReplacement;
      ++i;  // one mark per bad byte, then resynchronise
    }
  }
  return out;
}

PlacedText drawText(Renderer* renderer, int x, int y, const char* text, bool centreX, bool centreY) {
  const CanvasState& C = canvas();
  FontRec* font = currentFont();
  PlacedText placed{x, y, sanitizeUtf8(text ? text : ""), font};
  const std::string& s = placed.text;
  if (font && (centreX || centreY)) {
    int w = 0, h = 0;
    measureText(*font, s, w, h);
    if (centreX) placed.x -= w / 2;
    if (centreY) placed.y -= h / 2;
  }
  if (font && renderer && !s.empty()) {
    if (C.textShadow) {
      // The outline: the same text in black at the eight neighbouring pixels, under the text.
      static constexpr int kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
      for (const auto& d : kRing) renderer->text(*font, placed.x + d[0], placed.y + d[1], s, Rgb{0, 0, 0});
    }
    renderer->text(*font, placed.x, placed.y, s, C.color);
  }
  return placed;
}

int textWidth(const char* text) {
  FontRec* font = currentFont();
  if (!font) return 0;
  int w = 0, h = 0;
  measureText(*font, sanitizeUtf8(text ? text : ""), w, h);
  return w;
}

}  // namespace engine3d
