// SPDX-License-Identifier: Zlib
// What the canvas module offers: the 2D state (colour, current font, the font and image handles,
// the text outline), text as engText draws it, and UTF-8 cleaning. It draws through the renderer
// it is handed; the frame record is the caller's.
#pragma once

#include "assets/assets.h"
#include "handles/handles.h"
#include "render/renderer.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine3d {

// The canvas module's state: what engColor, engSetFont, engTextShadow and the 2D loads set.
struct CanvasState {
  Rgb color;
  std::shared_ptr<FontRec> font;  // current font; null until first needed
  Slots<std::shared_ptr<FontRec>> fonts;
  Slots<ImageInst> images;
  bool textShadow = false;  // engTextShadow: a dark ring around each text
};
CanvasState& canvas();

inline int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The current font: the default one (the system's sans face at 16 pixels) until one is set; null
// when no font at all can be had.
FontRec* currentFont();

std::string sanitizeUtf8(std::string_view s);  // invalid bytes become U+FFFD

// Text as engText draws it: cleaned of invalid bytes, centred on (x, y) by its measure where asked,
// in the current font and colour, over a dark ring when the outline is on; nothing is drawn
// without a renderer. Where it went, for the frame record.
struct PlacedText {
  int x, y;
  std::string text;
  const FontRec* font;  // null: no font could be had
};
PlacedText drawText(Renderer* renderer, int x, int y, const char* text, bool centreX, bool centreY);
// The width of text in the current font, cleaned as it would be drawn; 0 without a font.
int textWidth(const char* text);

}  // namespace engine3d
