// SPDX-License-Identifier: Zlib
// The facade over the engine for everything that is not a scene entity: Master (the engine and the
// display, 2D drawing, text, typed input, key hits, the frame's update, render and flip), Image,
// Font, Timer and Mouse<int>. Each operation is one to three engine calls.
#pragma once

#include "engine3d.h"
#include "facade/random.h"

using gfx_mode = int;

class Entity;
class Font;

class Master {
 public:
  Master(int xres, int yres, int coldepth, gfx_mode mode, bool is3d);
  ~Master();
  Master(const Master&) = delete;
  Master& operator=(const Master&) = delete;

  void setGfxMode(int xres, int yres, int coldepth, int mode, bool is3d);
  int keyhit(int keyh);
  // Forgets every key and mouse-button hit not yet asked for: a new screen starts with none.
  void flushhits();
  void update(float elapsed);
  void render(float tween);
  void flip(int vwait);
  void ambientLight(float r, float g, float b);
  void colour(int r, int g, int b);
  void cls();
  void line(int x1, int y1, int x2, int y2, int r, int g, int b);
  void rect(int x, int y, int w, int h, int s, int r, int g, int b);
  void oval(int x, int y, int w, int h, int s, int r, int g, int b);
  void putpixel(int x, int y, int r, int g, int b);
  void text(int x, int y, const char* t, Font* font1, int xcentre, int ycentre, int r, int g, int b);
  // Texts drawn while this is on get a one-pixel dark outline, so that they read over fire.
  void textshadow(bool on);
  // Returns a new[] copy of the typed line; the caller delete[]s it.
  char* input(const char* pr, Font* fnt, int r, int g, int b);
  [[noreturn]] void error(const char* msg);
  int addToList(Entity* entity1);
};

class Image {
 public:
  Image(const char* fname, bool c1);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  void draw(int x, int y);
  void centre();
  EngImage handle() const { return img; }

 private:
  EngImage img;
};

class Font {
 public:
  Font(const char* fnt, int h, int bold, int italic, int underline);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  EngFont font();
  // Measures in this font, in pixels (it becomes the current font, as Master::text makes it).
  int width(const char* text);
  int height();

 private:
  EngFont f1;
};

class Timer {
 public:
  explicit Timer(int fps);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void wait();
  // Without waiting: the ticks due now (0 while the next is to come), and in `fraction` how far
  // time is through the current tick (engTimerPending).
  int pending(float* fraction);
  // As pending, for when the next frame begun now will be seen (engTimerPendingAtFlip).
  int pendingAtFlip(float* fraction);
  // true stops the schedule (a pause); false lets it go on from there (engHoldTimer).
  void hold(bool on);

 private:
  EngTimer t;
};

// The engine's clock: milliseconds since it started (virtual on the headless backend).
int millisecs();

template <class T>
class Mouse {
 public:
  T x() { return static_cast<T>(engMouseX()); }
  T y() { return static_cast<T>(engMouseY()); }
  int hit(int b) { return engMouseHit(b); }
  // As hit, and where the last of those clicks was pressed: the pointer may have moved on since.
  int hitat(int b, T& hx, T& hy) {
    int ix = 0, iy = 0;
    const int n = engMouseHitAt(b, &ix, &iy);
    hx = static_cast<T>(ix);
    hy = static_cast<T>(iy);
    return n;
  }
  bool inbox(T x1, T y1, T w, T h) { return inBox<T, T>(x1, y1, x1 + w, y1 + h, x(), y()); }
  template <class R>
  bool incirc(T x1, T y1, R r) {
    return inCirc_p<T, R, T>(x1, y1, r, x(), y());
  }
};
