// SPDX-License-Identifier: Zlib
// The 2D half of engine3d.h: colour, shapes, text, fonts and images. Each call draws through the
// renderer (none before the display opens) and goes into the frame record the testing hooks hand
// out; the canvas module keeps the state.
#include "canvas/canvas.h"
#include "core/engine.h"

using namespace engine3d;

// Each part is clamped to 0 to 255, so 300 is stored as 255 and -5 as 0. The colour holds for
// later shapes and text until the next call or engBegin.
void engColor(int r, int g, int b) { canvas().color = Rgb{clampByte(r), clampByte(g), clampByte(b)}; }

void engLine(int x1, int y1, int x2, int y2) {
  Engine& E = engine();
  const Rgb c = canvas().color;
  if (E.renderer) E.renderer->line(x1, y1, x2, y2, c);
  // Recorded with or without a renderer, so a test can check the line before a display opens. The
  // colour goes in by value: a later engColor does not change this entry.
  E.frame.lines.push_back({x1, y1, x2, y2, c.r, c.g, c.b});
}

void engRect(int x, int y, int w, int h, int solid) {
  Engine& E = engine();
  const Rgb c = canvas().color;
  if (E.renderer) E.renderer->rect(x, y, w, h, solid != 0, c);
  E.frame.rects.push_back({x, y, w, h, solid != 0, c.r, c.g, c.b});
}

void engOval(int x, int y, int w, int h, int solid) {
  Engine& E = engine();
  if (E.renderer) E.renderer->oval(x, y, w, h, solid != 0, canvas().color);
}

void engPlot(int x, int y) {
  Engine& E = engine();
  if (E.renderer) E.renderer->plot(x, y, canvas().color);
}

// drawText does the cleaning, centring and drawing, and hands back where the text went. At x =
// 100, a centred text 41 pixels wide is drawn and recorded at 100 - 41 / 2 = 80.
void engText(int x, int y, const char* text, int centrex, int centrey) {
  Engine& E = engine();
  PlacedText t = drawText(E.renderer.get(), x, y, text, centrex != 0, centrey != 0);
  const CanvasState& C = canvas();
  // The record gets the cleaned text and the shifted position, not the arguments. Without a font
  // the entry is still made, with an empty name and height 0.
  E.frame.texts.push_back({t.x, t.y, std::move(t.text), t.font ? t.font->name : std::string(),
                           t.font ? t.font->height : 0, C.color.r, C.color.g, C.color.b, centrex != 0, centrey != 0,
                           C.textShadow});
}

void engTextShadow(int on) { canvas().textShadow = on != 0; }

// ---- fonts -------------------------------------------------------------------------------------

EngFont engLoadFont(const char* name, int height, int bold, int italic, int underline) {
  auto rec = loadFontRec(name ? name : "", height, bold != 0, italic != 0, underline != 0);
  if (!rec) return 0;
  return canvas().fonts.add(std::move(rec));
}

void engSetFont(EngFont font) {
  // A handle that finds no font leaves the current one in place.
  if (auto* rec = canvas().fonts.get(font)) canvas().font = *rec;
}

void engFreeFont(EngFont font) {
  // The current font stays usable: the record is shared and lives on in the cache.
  canvas().fonts.remove(font);
}

int engFontHeight() {
  // With no font set yet, this call makes the default font current.
  FontRec* font = currentFont();
  return font ? fontLineHeight(*font) : 0;
}

int engStringWidth(const char* text) { return textWidth(text); }

// ---- images ------------------------------------------------------------------------------------

EngImage engLoadImage(const char* file) {
  if (!file) return 0;
  auto rec = loadImageFile(file);
  if (!rec) return 0;
  // Mask and handle point are kept in the instance, not in the picture's record, so two loads of
  // one file can be set up differently.
  ImageInst inst;
  inst.rec = std::move(rec);
  return canvas().images.add(std::move(inst));
}

void engMaskImage(EngImage image, int r, int g, int b) {
  if (ImageInst* im = canvas().images.get(image)) {
    im->masked = true;
    // Clamped before the cast, which would otherwise wrap 256 round to 0.
    im->maskR = static_cast<std::uint8_t>(clampByte(r));
    im->maskG = static_cast<std::uint8_t>(clampByte(g));
    im->maskB = static_cast<std::uint8_t>(clampByte(b));
  }
}

void engMidHandle(EngImage image) {
  if (ImageInst* im = canvas().images.get(image)) {
    // Whole pixels, rounded down: a picture 33 wide gets 16, so engDrawImage at x = 100 puts its
    // left edge at 84.
    im->handleX = im->rec->w / 2;
    im->handleY = im->rec->h / 2;
  }
}

void engDrawImage(EngImage image, int x, int y, [[maybe_unused]] int frame) {
  Engine& E = engine();
  ImageInst* im = canvas().images.get(image);
  if (!im) return;
  if (E.renderer) E.renderer->image(*im, x - im->handleX, y - im->handleY);
  // The record keeps the caller's x and y, before the handle point is taken off, unlike engText,
  // which records the shifted place.
  E.frame.images.push_back({im->rec->file, x, y});
}

void engFreeImage(EngImage image) { canvas().images.remove(image); }

int engImageWidth(EngImage image) {
  ImageInst* im = canvas().images.get(image);
  // The size comes from the loaded picture, so it needs no renderer; an unknown handle gives 0.
  return im ? im->rec->w : 0;
}

int engImageHeight(EngImage image) {
  ImageInst* im = canvas().images.get(image);
  return im ? im->rec->h : 0;
}
