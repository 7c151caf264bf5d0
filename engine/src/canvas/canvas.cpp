// 2D drawing onto the canvas: colour, shapes, text (measured for centring), fonts and images.
// Each call goes to the backend and into the frame record the testing hooks hand out.
#include "canvas/canvas.h"
#include "core/engine.h"

#include <algorithm>

namespace engine3d {

namespace {
int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

FontRec* currentFont() {
  Engine& E = engine();
  if (!E.font) E.font = defaultFont();
  return E.font.get();
}
}  // namespace

std::string sanitizeUtf8(std::string_view s) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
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
    bool ok = n > 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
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

}  // namespace engine3d

using namespace engine3d;

void engColor(int r, int g, int b) { engine().color = Rgb{clampByte(r), clampByte(g), clampByte(b)}; }

void engLine(int x1, int y1, int x2, int y2) {
  Engine& E = engine();
  if (E.renderer) E.renderer->line(x1, y1, x2, y2, E.color);
  E.frame.lines.push_back({x1, y1, x2, y2, E.color.r, E.color.g, E.color.b});
}

void engRect(int x, int y, int w, int h, int solid) {
  Engine& E = engine();
  if (E.renderer) E.renderer->rect(x, y, w, h, solid != 0, E.color);
  E.frame.rects.push_back({x, y, w, h, solid != 0, E.color.r, E.color.g, E.color.b});
}

void engOval(int x, int y, int w, int h, int solid) {
  Engine& E = engine();
  if (E.renderer) E.renderer->oval(x, y, w, h, solid != 0, E.color);
}

void engPlot(int x, int y) {
  Engine& E = engine();
  if (E.renderer) E.renderer->plot(x, y, E.color);
}

void engText(int x, int y, const char* text, int centrex, int centrey) {
  Engine& E = engine();
  FontRec* font = currentFont();
  const std::string s = sanitizeUtf8(text ? text : "");
  if (font && (centrex || centrey)) {
    int w = 0, h = 0;
    measureText(*font, s, w, h);
    if (centrex) x -= w / 2;
    if (centrey) y -= h / 2;
  }
  if (font && E.renderer && !s.empty()) {
    if (E.textShadow) {
      // The outline: the same text in black at the eight neighbouring pixels, under the text.
      static constexpr int kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
      for (const auto& d : kRing) E.renderer->text(*font, x + d[0], y + d[1], s, Rgb{0, 0, 0});
    }
    E.renderer->text(*font, x, y, s, E.color);
  }
  E.frame.texts.push_back({x, y, s, font ? font->name : std::string(), font ? font->height : 0, E.color.r,
                           E.color.g, E.color.b, centrex != 0, centrey != 0, E.textShadow});
}

void engTextShadow(int on) { engine().textShadow = on != 0; }

// ---- fonts -------------------------------------------------------------------------------------

EngFont engLoadFont(const char* name, int height, int bold, int italic, int underline) {
  auto rec = loadFontRec(name ? name : "", height, bold != 0, italic != 0, underline != 0);
  if (!rec) return 0;
  return engine().fonts.add(std::move(rec));
}

void engSetFont(EngFont font) {
  if (auto* rec = engine().fonts.get(font)) engine().font = *rec;
}

void engFreeFont(EngFont font) {
  // The current font stays usable: the record is shared and lives on in the cache.
  engine().fonts.remove(font);
}

int engFontHeight() {
  FontRec* font = currentFont();
  return font ? fontLineHeight(*font) : 0;
}

int engStringWidth(const char* text) {
  FontRec* font = currentFont();
  if (!font) return 0;
  int w = 0, h = 0;
  measureText(*font, sanitizeUtf8(text ? text : ""), w, h);
  return w;
}

// ---- images ------------------------------------------------------------------------------------

EngImage engLoadImage(const char* file) {
  if (!file) return 0;
  auto rec = loadImageFile(file);
  if (!rec) return 0;
  ImageInst inst;
  inst.rec = std::move(rec);
  return engine().images.add(std::move(inst));
}

void engMaskImage(EngImage image, int r, int g, int b) {
  if (ImageInst* im = engine().images.get(image)) {
    im->masked = true;
    im->maskR = static_cast<std::uint8_t>(clampByte(r));
    im->maskG = static_cast<std::uint8_t>(clampByte(g));
    im->maskB = static_cast<std::uint8_t>(clampByte(b));
  }
}

void engMidHandle(EngImage image) {
  if (ImageInst* im = engine().images.get(image)) {
    im->handleX = im->rec->w / 2;
    im->handleY = im->rec->h / 2;
  }
}

void engDrawImage(EngImage image, int x, int y, [[maybe_unused]] int frame) {
  Engine& E = engine();
  ImageInst* im = E.images.get(image);
  if (!im) return;
  if (E.renderer) E.renderer->image(*im, x - im->handleX, y - im->handleY);
  E.frame.images.push_back({im->rec->file, x, y});
}

void engFreeImage(EngImage image) { engine().images.remove(image); }

int engImageWidth(EngImage image) {
  ImageInst* im = engine().images.get(image);
  return im ? im->rec->w : 0;
}

int engImageHeight(EngImage image) {
  ImageInst* im = engine().images.get(image);
  return im ? im->rec->h : 0;
}
