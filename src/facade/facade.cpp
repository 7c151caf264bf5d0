// SPDX-License-Identifier: Zlib
// The facade over the engine for the display, 2D drawing, text, input and timing.
#include "facade/facade.h"

#include <cstdlib>
#include <cstring>

namespace {
// Drawing operations take an optional colour: a negative blue keeps the last colour set.
inline void colourRule(int r, int g, int b) {
  if (b >= 0) engColor(r, g, b);
}

// Closing the window ends the game there and then, with status 0: the sound stops and the window
// goes, and exit's handlers still enter a finished game's score.
void endClosedGame(void*) {
  engEnd();
  std::exit(0);
}
}  // namespace

Master::Master(int xres, int yres, int coldepth, gfx_mode mode, bool is3d) {
  engBegin();
  engOnClose(endClosedGame, nullptr);
  engAppTitle("Star Corridor");  // the window's and the error box's
  setGfxMode(xres, yres, coldepth, mode, is3d);
}

Master::~Master() {
  engClearWorld(1, 1, 1);
  engEnd();
}

void Master::setGfxMode(int xres, int yres, int coldepth, int mode, bool is3d) {
  const int opened = is3d ? engGraphics3D(xres, yres, coldepth, mode) : engGraphics(xres, yres, coldepth, mode);
  // A display that cannot be opened is a run-time error, in the engine's words for why.
  if (!opened) engRuntimeError(engLastError());
}

int Master::keyhit(int keyh) { return engKeyHit(keyh); }
void Master::flushhits() { engFlushKeys(); }
void Master::update(float elapsed) { engUpdateWorld(elapsed); }
void Master::render(float tween) { engRenderWorld(tween); }
void Master::flip(int vwait) { engFlip(vwait); }
void Master::ambientLight(float r, float g, float b) { engAmbientLight(r, g, b); }
void Master::colour(int r, int g, int b) { engColor(r, g, b); }
void Master::cls() { engCls(); }

void Master::line(int x1, int y1, int x2, int y2, int r, int g, int b) {
  colourRule(r, g, b);
  engLine(x1, y1, x2, y2);
}

void Master::rect(int x, int y, int w, int h, int s, int r, int g, int b) {
  colourRule(r, g, b);
  engRect(x, y, w, h, s);
}

void Master::oval(int x, int y, int w, int h, int s, int r, int g, int b) {
  colourRule(r, g, b);
  engOval(x, y, w, h, s);
}

void Master::putpixel(int x, int y, int r, int g, int b) {
  colourRule(r, g, b);
  engPlot(x, y);
}

void Master::text(int x, int y, const char* t, Font* font1, int xcentre, int ycentre, int r, int g, int b) {
  colourRule(r, g, b);
  // Without a font the engine's current one is used.
  if (font1) engSetFont(font1->font());
  engText(x, y, t ? t : "", xcentre, ycentre);
}

void Master::textshadow(bool on) { engTextShadow(on ? 1 : 0); }

char* Master::input(const char* pr, Font* fnt, int r, int g, int b) {
  colourRule(r, g, b);
  if (fnt) engSetFont(fnt->font());
  const char* typed = engInput(pr ? pr : "");
  // The engine owns its line only until the next call: hand the caller its own copy.
  const std::size_t n = typed ? std::strlen(typed) : 0;
  char* copy = new char[n + 1];
  if (n) std::memcpy(copy, typed, n);
  copy[n] = '\0';
  return copy;
}

void Master::error(const char* msg) {
  engRuntimeError(msg ? msg : "An unknown execption has occoured and caused the program to terminate.");
}

int Master::addToList([[maybe_unused]] Entity* entity1) { return 0; }

// ---- Image ---------------------------------------------------------------------------------------
Image::Image(const char* fname, bool c1) {
  img = engLoadImage(fname);
  engMaskImage(img, 255, 0, 255);
  if (c1) centre();
}

Image::~Image() { engFreeImage(img); }
void Image::draw(int x, int y) { engDrawImage(img, x, y, 0); }
void Image::centre() { engMidHandle(img); }

// ---- Font ----------------------------------------------------------------------------------------
Font::Font(const char* fnt, int h, int bold, int italic, int underline) {
  f1 = engLoadFont(fnt, h, bold, italic, underline);
}
Font::~Font() { engFreeFont(f1); }
EngFont Font::font() { return f1; }
int Font::width(const char* text) {
  engSetFont(f1);
  return engStringWidth(text ? text : "");
}
int Font::height() {
  engSetFont(f1);
  return engFontHeight();
}

// ---- Timer ---------------------------------------------------------------------------------------
Timer::Timer(int fps) { t = engCreateTimer(fps); }
Timer::~Timer() { engFreeTimer(t); }
void Timer::wait() { engWaitTimer(t); }
int Timer::pending(float* fraction) { return engTimerPending(t, fraction); }
int Timer::pendingAtFlip(float* fraction) { return engTimerPendingAtFlip(t, fraction); }
void Timer::hold(bool on) { engHoldTimer(t, on ? 1 : 0); }

int millisecs() { return engMilliSecs(); }
