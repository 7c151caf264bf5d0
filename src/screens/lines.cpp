// SPDX-License-Identifier: Zlib
#include "screens/lines.h"

#include "facade/sound.h"

// Lays out and draws a page of evenly spaced lines and tracks the chosen one by pointer or step.
// lineAt inverts the spacing that Page::line draws with, so both must use the same kTop and
// kLineH.
int lineAt(int y, int lines) {
  const int i = (y - (kTop - kLineH / 2)) / kLineH;
  // Division rounds towards zero, so a y just above the first line would also give 0; the first
  // test rules that out.
  return y >= kTop - kLineH / 2 && i < lines ? i : -1;
}

void Page::begin() {
  m->cls();
  sky.draw(0, 0);
  title->draw(400, 60);
}

// The lit bar is drawn before the text, which would otherwise be covered.
void Page::line(int i, bool lit, const std::string& label, const std::string& value, const std::string& third) {
  const int y = kTop + i * kLineH;
  if (lit) {
    m->rect(kLeft - 14, y - kLineH / 2 + 2, kRight - kLeft + 28, kLineH - 4, 1, 70, 50, 10);
    m->rect(kLeft - 14, y - kLineH / 2 + 2, kRight - kLeft + 28, kLineH - 4, 0, 255, 200, 80);
  }
  const int r = lit ? 255 : 210, g = lit ? 200 : 210, b = lit ? 80 : 230;
  if (third.empty()) {
    m->text(kLeft, y, label.c_str(), font, 0, 1, r, g, b);
    if (!value.empty()) m->text(kRight - 100, y, value.c_str(), font, 1, 1, r, g, b);
  } else {
    m->text(kLeft, y, label.c_str(), font, 0, 1, r, g, b);
    m->text(420, y, value.c_str(), font, 1, 1, r, g, b);
    m->text(580, y, third.c_str(), font, 1, 1, r, g, b);
  }
}

void Page::hint(const std::string& text, int y) { m->text(400, y, text.c_str(), small, 1, 1, 170, 170, 190); }

// Off the lines the choice stays, so one is always lit.
void LineFocus::pointer(int x, int y) {
  const bool moved = seen && (x != lastX || y != lastY);
  seen = true;
  lastX = x;
  lastY = y;
  const int at = lineAt(y, lines);
  if (moved && at >= 0 && at != cur) {
    cur = at;
    sound(Sfx::Hover, 0);
  }
}

// Stops at both ends without wrapping or sound.
void LineFocus::step(int by) {
  const int to = cur + by;
  if (to < 0 || to >= lines) return;
  cur = to;
  sound(Sfx::Hover, 0);
}
