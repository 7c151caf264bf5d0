// SPDX-License-Identifier: Zlib
// The window side of the real backend: SDL events become the engine's keys, mouse and typed text;
// flips that wait for the vertical blank keep to a display rate even where the driver does not.
#include "common/gl_fixture.h"
#include "facade/keys.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, ...) would otherwise break its headers.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace t = engine3d::testing;

namespace {

class gl_render_window : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    openWindow();
    window_ = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window_, nullptr);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engFlushKeys();
  }
  void TearDown() override {
    engEnd();
    GlFixture::TearDown();
  }
  void key(SDL_Scancode sc, bool down, bool repeat = false, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void pressAltEnter() {
    key(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
    key(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
  }
  void typed(const char* s) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window_);
    std::strncpy(e.text.text, s, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  void motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.x = lastX_ = x;
    e.motion.y = lastY_ = y;
    SDL_PushEvent(&e);
  }
  void button(Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = b;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = lastX_;  // as SDL reports it: where the pointer is
    e.button.y = lastY_;
    SDL_PushEvent(&e);
  }
  // Waits until the X server has acted on every request made so far (a resize, say) and takes in
  // what it sent back: without a window manager the new size is then the window's. No clock: a
  // display whose window manager decides otherwise just leaves the old size.
  void settle() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) XSync(info.info.x11.display, False);
    SDL_PumpEvents();
  }
  SDL_Window* window_ = nullptr;
  int lastX_ = 0, lastY_ = 0;
};

TEST_F(gl_render_window, KeysUseTheEngineScanCodesAndCountPressesNotRepeats) {
  struct Case {
    SDL_Scancode sc;
    int code;
  };
  // The game's keys by their names (a wrong name fails here), then a spread of the others.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, kKeyEsc},  {SDL_SCANCODE_MINUS, kKeyMinus},       {SDL_SCANCODE_EQUALS, kKeyEquals},
      {SDL_SCANCODE_P, kKeyP},         {SDL_SCANCODE_RETURN, kKeyEnter},      {SDL_SCANCODE_A, kKeyA},
      {SDL_SCANCODE_V, kKeyV},         {SDL_SCANCODE_M, kKeyM},               {SDL_SCANCODE_SPACE, kKeySpace},
      {SDL_SCANCODE_KP_MINUS, kKeyPadMinus}, {SDL_SCANCODE_KP_PLUS, kKeyPadPlus}, {SDL_SCANCODE_UP, kKeyUp},
      {SDL_SCANCODE_LEFT, kKeyLeft},   {SDL_SCANCODE_RIGHT, kKeyRight},       {SDL_SCANCODE_DOWN, kKeyDown},
      {SDL_SCANCODE_1, 2},             {SDL_SCANCODE_0, 11},                  {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_F1, 59},           {SDL_SCANCODE_F12, 88},                {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},       {SDL_SCANCODE_DELETE, 211},
  };
  for (const Case& c : cases) {
    key(c.sc, true);
    key(c.sc, true, true);  // auto-repeat
    key(c.sc, true, true);
    EXPECT_EQ(engKeyDown(c.code), 1) << c.code;
    EXPECT_EQ(engKeyHit(c.code), 1) << c.code << ": one press, repeats not counted";
    key(c.sc, false);
    EXPECT_EQ(engKeyDown(c.code), 0) << c.code;
    EXPECT_EQ(engKeyHit(c.code), 0) << c.code;
  }
  key(SDL_SCANCODE_SPACE, true);
  key(SDL_SCANCODE_SPACE, false);
  key(SDL_SCANCODE_SPACE, true);
  key(SDL_SCANCODE_SPACE, false);
  EXPECT_EQ(engKeyHit(kKeySpace), 2) << "two taps between queries";
}

TEST_F(gl_render_window, AltEnterIsTheWindowsNotTheGames) {
  pressAltEnter();
  EXPECT_EQ(engKeyHit(kKeyEnter), 0);
  engFlip(0);
  pressAltEnter();  // and back
  EXPECT_EQ(engKeyHit(kKeyEnter), 0);
}

TEST_F(gl_render_window, TypedTextReachesTheInputLineWithBackspaceAndEnter) {
  typed("ab");
  typed("\xc3\xa9");  // é
  key(SDL_SCANCODE_BACKSPACE, true);
  key(SDL_SCANCODE_BACKSPACE, false);
  typed("c");
  key(SDL_SCANCODE_RETURN, true);
  key(SDL_SCANCODE_RETURN, false);
  EXPECT_STREQ(engInput("Name: "), "abc");
  typed("x");
  key(SDL_SCANCODE_KP_ENTER, true);
  key(SDL_SCANCODE_KP_ENTER, false);
  EXPECT_STREQ(engInput(""), "x") << "the keypad's Enter ends a line too";
}

TEST_F(gl_render_window, MouseIsInCanvasPixelsWhateverTheWindowSize) {
  motion(200, 150);
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_LEFT, false);
  button(SDL_BUTTON_RIGHT, true);
  EXPECT_EQ(engMouseX(), 200);
  EXPECT_EQ(engMouseY(), 150);
  EXPECT_EQ(engMouseHit(1), 1);
  EXPECT_EQ(engMouseHit(2), 1) << "right is button 2";
  EXPECT_EQ(engMouseHit(3), 0);

  // Wider than the canvas's shape: it is centred at half scale with bars left and right.
  SDL_SetWindowSize(window_, 960, 300);
  settle();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != 960 || h != 300) GTEST_SKIP() << "this display did not resize the window";
  motion(480, 150);
  EXPECT_EQ(engMouseX(), 400);
  EXPECT_EQ(engMouseY(), 300);
  motion(10, 299);  // over the bar: held to the canvas edge
  EXPECT_EQ(engMouseX(), 0);
  EXPECT_EQ(engMouseY(), 598);
  // Half the height: half the scale.
  SDL_SetWindowSize(window_, 400, 300);
  settle();
  SDL_GetWindowSize(window_, &w, &h);
  ASSERT_EQ(std::make_pair(w, h), std::make_pair(400, 300));
  motion(100, 75);
  EXPECT_EQ(engMouseX(), 200);
  EXPECT_EQ(engMouseY(), 150);
  // The canvas itself is still 800 x 600.
  int cw = 0, ch = 0;
  t::readCanvas(&cw, &ch);
  EXPECT_EQ(cw, 800);
  EXPECT_EQ(ch, 600);
}

// A loop that only reads keys (the pause screen) must not leave a resized window blank.
TEST_F(gl_render_window, ResizedWindowShowsTheCanvasWithoutAFlip) {
  engColor(255, 0, 0);
  engRect(0, 0, 800, 600, 1);
  engFlip(0);
  SDL_SetWindowSize(window_, 960, 300);
  settle();
  engKeyHit(kKeyEsc);  // pumps the window's events, as a waiting loop does
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != 960 || h != 300) GTEST_SKIP() << "this display did not resize the window";
  settle();  // and what the resize brought about (the window shown again)
  engKeyHit(kKeyEsc);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // The software rasteriser swaps by copying, so the back buffer holds what was last shown; the
  // front buffer cannot be read back reliably through it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  std::uint8_t centre[4] = {}, bar[4] = {};
  glReadPixels(dw / 2, dh / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
  glReadPixels(dw / 16, dh / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bar);
  EXPECT_EQ(centre[0], 255) << "the canvas, scaled into the middle";
  EXPECT_EQ(bar[0], 0) << "a black bar at the side";
}

// The render scale is a fraction of the window's pixels where the canvas shows: in a window larger
// than the canvas, the full scale is the canvas's own size (drawn as ever, not finer, not through a
// smaller picture), and a fraction of that draws the scene coarser, scaled up.
TEST_F(gl_render_window, TheRenderScaleIsOfTheWindowsPixelsAndNeverFinerThanTheCanvas) {
  struct Reset {
    ~Reset() { engRenderScale(0); }
  } reset;
  EngEntity cam = engCreateCamera(0);
  engCameraRange(cam, 0.1f, 100);
  EngEntity cube = engCreateCube(0);
  engPositionEntity(cube, 0, 0, 10, 0);
  engScaleEntity(cube, 2, 2, 1, 0);
  engEntityFX(cube, 1);
  auto frame = [] {
    engRenderWorld(0);
    engFlip(0);
    return GlCanvas::read();
  };
  ASSERT_FLOAT_EQ(engRenderScale(1), 1);
  const GlCanvas own = frame();
  SDL_SetWindowSize(window_, 1000, 750);
  settle();
  engKeyHit(kKeyEsc);  // takes in the resize
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != 1000 || h != 750) GTEST_SKIP() << "this display did not resize the window";
  settle();
  engKeyHit(kKeyEsc);
  EXPECT_FLOAT_EQ(engRenderScale(1), 0.8f) << "800 of the window's 1000 pixels across: the canvas's own size";
  EXPECT_TRUE(frame().px == own.px) << "drawn at the canvas's size, as in a window of its size";
  EXPECT_FLOAT_EQ(engRenderScale(0.8f), 0.8f);
  EXPECT_TRUE(frame().px == own.px);
  EXPECT_FLOAT_EQ(engRenderScale(0.4f), 0.4f);
  EXPECT_FALSE(frame().px == own.px) << "half the canvas's size, scaled up";
  EXPECT_FLOAT_EQ(engRenderScale(0), 0.8f) << "automatic: from the full size, held to the canvas's";
}

// Where the canvas is the window's own back buffer (a window of its size, on a driver that keeps
// that buffer across swaps), a resize away and back must not lose the picture: a still screen or
// the pause draws nothing new and relies on the canvas holding it.
TEST_F(gl_render_window, ThePictureOutlastsTheWindowLeavingAndRegainingTheCanvasSize) {
  auto pixel = [](int x, int y) {
    int w = 0, h = 0;
    const auto px = t::readCanvas(&w, &h);
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return std::vector<int>{px[i], px[i + 1], px[i + 2]};
  };
  engColor(0, 0, 255);
  engRect(0, 0, 800, 600, 1);
  engColor(255, 0, 0);
  engRect(100, 100, 50, 50, 1);
  engFlip(0);
  engFlip(0);  // nothing new: kept as it is
  SDL_SetWindowSize(window_, 960, 300);
  settle();
  engKeyHit(kKeyEsc);  // takes in the resize
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != 960 || h != 300) GTEST_SKIP() << "this display did not resize the window";
  engFlip(0);
  EXPECT_EQ(pixel(120, 120), (std::vector<int>{255, 0, 0})) << "kept while the window is another size";
  EXPECT_EQ(pixel(400, 400), (std::vector<int>{0, 0, 255}));
  SDL_SetWindowSize(window_, 800, 600);
  settle();
  engKeyHit(kKeyEsc);
  engFlip(0);
  // Drawn over without a clear, as the pause draws its picture over the last frame.
  engColor(0, 255, 0);
  engRect(300, 300, 20, 20, 1);
  engFlip(0);
  engFlip(0);
  EXPECT_EQ(pixel(120, 120), (std::vector<int>{255, 0, 0})) << "kept back at the canvas's size";
  EXPECT_EQ(pixel(400, 400), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixel(310, 310), (std::vector<int>{0, 255, 0}));
  // And what the window shows is the canvas.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  std::uint8_t shown[4] = {};
  glReadPixels(120, 600 - 1 - 120, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shown);
  EXPECT_EQ(shown[0], 255);
  EXPECT_EQ(shown[2], 0);
}

// The engine tells the program (engOnClose) and leaves the ending to it, as the game's facade ends.
TEST_F(gl_render_window, ClosingTheWindowIsToldToTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child opens its own display
  EXPECT_EXIT(
      {
        engOnClose(
            [](void*) {
              std::fprintf(stderr, "closed: %d\n", engWindowClosed());
              std::exit(0);
            },
            nullptr);
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        engKeyHit(kKeyEsc);
        std::_Exit(3);  // not reached when the close is told
      },
      ::testing::ExitedWithCode(0), "closed: 1\n$");
}

// The pacing itself is checked on its own clock (FlipPacer); here the window only has to go on
// flipping in both ways.
TEST_F(gl_render_window, WaitingAndUnpacedFlipsBothPresent) {
  t::setUnpacedFlips(false);  // a setting that outlives reset(): other tests turn it on
  for (int i = 0; i < 3; ++i) engFlip(1);
  t::setUnpacedFlips(true);
  for (int i = 0; i < 3; ++i) engFlip(1);
  t::setUnpacedFlips(false);
  int cw = 0;
  t::readCanvas(&cw);
  EXPECT_EQ(cw, 800);
}

// ---- the window's edges: destroyed, fullscreen without a window manager, pulled huge -----------

// The X side of the window, through a connection of the test's own (as another program sees it).
class XPeer {
 public:
  XPeer() : d_(XOpenDisplay(nullptr)) {}
  ~XPeer() {
    if (d_) XCloseDisplay(d_);
  }
  XPeer(const XPeer&) = delete;
  XPeer& operator=(const XPeer&) = delete;
  Display* display() const { return d_; }
  static Window idOf(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
  }
  bool geometry(Window w, int& x, int& y, int& width, int& height) const {
    Window root = 0, child = 0;
    unsigned uw = 0, uh = 0, border = 0, depth = 0;
    if (!XGetGeometry(d_, w, &root, &x, &y, &uw, &uh, &border, &depth)) return false;
    XTranslateCoordinates(d_, w, root, 0, 0, &x, &y, &child);
    width = static_cast<int>(uw);
    height = static_cast<int>(uh);
    return true;
  }
  bool windowManager() const {
    const Atom check = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d_, DefaultRootWindow(d_), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &n, &after, &data) == Success && n == 1;
    if (data) XFree(data);
    return found;
  }
  // Windows shown on the screen now (top level, mapped).
  int shownWindows() const {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned count = 0;
    int n = 0;
    if (!XQueryTree(d_, DefaultRootWindow(d_), &root, &parent, &kids, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d_, kids[i], &a) && a.map_state == IsViewable) ++n;
    }
    if (kids) XFree(kids);
    return n;
  }

 private:
  Display* d_;
};

// What a loop drawing between ticks asks: no tick due while the period runs, the fraction rising
// through it, then the tick that engWaitTimer hands over at once.
TEST_F(gl_render_window, TheTimerSaysWithoutWaitingHowFarTheCurrentTickHasGone) {
  const EngTimer timer = engCreateTimer(5);
  ASSERT_EQ(engWaitTimer(timer), 1);
  float fraction = -1, last = -1;
  int frames = 0, due = 0;
  while ((due = engTimerPending(timer, &fraction)) == 0) {
    EXPECT_GE(fraction, last) << "the fraction only grows within a tick";
    EXPECT_LT(fraction, 1);
    last = fraction;
    engFlip(1);  // paced to the display: the loop does not spin
    ++frames;
  }
  EXPECT_EQ(due, 1);
  EXPECT_GT(last, 0.5f) << "the frames went on up to the tick";
  EXPECT_GE(frames, 3) << "a fifth of a second holds several frames at any display rate";
  const int ms = engMilliSecs();
  EXPECT_EQ(engWaitTimer(timer), 1) << "the tick that was due, handed over at once";
  EXPECT_LT(engMilliSecs() - ms, 100);
  EXPECT_EQ(engTimerPending(timer, nullptr), 0) << "taken: the next one is still to come";
}

// A window destroyed outright counts as closed: the program is told, and one that draws on
// regardless draws into nothing, without a fault.
TEST_F(gl_render_window, AWindowDestroyedOutrightIsAClose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool told : {true, false}) {
    EXPECT_EXIT(
        {
          if (told)
            engOnClose(
                [](void*) {
                  std::fprintf(stderr, "closed\n");
                  std::exit(0);
                },
                nullptr);
          XPeer peer;
          const Window id = XPeer::idOf(window_);
          if (!peer.display() || !id) std::_Exit(4);
          XDestroyWindow(peer.display(), id);  // as `xdotool windowclose` does
          XSync(peer.display(), False);
          for (int i = 0; i < 500; ++i) {  // drawing on goes to a window that is no more
            engCls();
            engFlip(0);
            engKeyHit(kKeyEsc);
          }
          std::fprintf(stderr, "went on: %d\n", engWindowClosed());
          std::exit(5);
        },
        ::testing::ExitedWithCode(told ? 0 : 5), told ? "closed\n$" : "went on: 1\n$")
        << told;
  }
}

// Without a window manager nobody acts on a fullscreen request: the window itself must cover the
// display, show the whole canvas (the display along its top included), and come back after.
TEST_F(gl_render_window, AltEnterWithoutAWindowManagerCoversTheDisplayAndComesBack) {
  XPeer peer;
  const Window id = XPeer::idOf(window_);
  ASSERT_TRUE(peer.display() && id) << "needs an X display";
  if (peer.windowManager()) GTEST_SKIP() << "a window manager runs here";
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  int x0 = 0, y0 = 0, w0 = 0, h0 = 0;
  ASSERT_TRUE(peer.geometry(id, x0, y0, w0, h0));

  auto drawAndShow = [&] {
    engColor(255, 0, 0);
    engRect(0, 0, 800, 20, 1);  // where the display's texts are
    engColor(0, 255, 0);
    engRect(0, 580, 800, 20, 1);
    engFlip(0);
  };
  auto expectWholeCanvas = [&](const char* when) {
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(peer.geometry(id, x, y, w, h)) << when;
    int sw = 0, sh = 0;
    SDL_GetWindowSize(window_, &sw, &sh);
    EXPECT_EQ(std::make_pair(sw, sh), std::make_pair(w, h)) << when << ": the engine draws for the window's real size";
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::uint8_t top[4] = {}, bottom[4] = {};
    const int scaledH = std::min(h, w * 600 / 800), bar = (h - scaledH) / 2;
    glReadPixels(w / 2, h - bar - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);  // GL counts rows from the bottom
    glReadPixels(w / 2, bar + 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
    EXPECT_EQ(top[0], 255) << when << ": the canvas's top row is shown";
    EXPECT_EQ(bottom[1], 255) << when << ": the canvas's bottom row is shown";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  };
  auto altEnter = [&] {
    pressAltEnter();
    EXPECT_EQ(engKeyHit(kKeyEnter), 0);
    for (int i = 0; i < 3; ++i) drawAndShow();
  };

  altEnter();
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(peer.geometry(id, x, y, w, h));
  EXPECT_EQ(std::make_tuple(x, y, w, h), std::make_tuple(display.x, display.y, display.w, display.h))
      << "covers the display";
  expectWholeCanvas("fullscreen");
  altEnter();
  ASSERT_TRUE(peer.geometry(id, x, y, w, h));
  EXPECT_EQ(std::make_tuple(x, y, w, h), std::make_tuple(x0, y0, w0, h0)) << "back where it was";
  expectWholeCanvas("windowed again");
}

TEST_F(gl_render_window, AWindowPulledHugeIsHeldToTheDisplay) {
  XPeer peer;
  const Window id = XPeer::idOf(window_);
  ASSERT_TRUE(peer.display() && id) << "needs an X display";
  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  XResizeWindow(peer.display(), id, 32767, 32767);  // as `xdotool windowsize` does
  XSync(peer.display(), False);
  for (int i = 0; i < 5; ++i) {
    engCls();
    engFlip(0);  // the swap of a drawable that size fails inside the driver
    engKeyHit(kKeyEsc);
  }
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(peer.geometry(id, x, y, w, h));
  EXPECT_LE(w, display.w);
  EXPECT_LE(h, display.h);
  int cw = 0, ch = 0;
  t::readCanvas(&cw, &ch);
  EXPECT_EQ(std::make_pair(cw, ch), std::make_pair(800, 600)) << "the canvas keeps its size";
}

TEST_F(gl_render_window, TheWindowIsTitledByTheProgram) {
  engEnd();
  engAppTitle("A window of its own");
  engBegin();
  ASSERT_EQ(engGraphics3D(640, 480, 32, 1), 1);
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "A window of its own");
  int cw = 0, ch = 0;
  t::readCanvas(&cw, &ch);
  EXPECT_EQ(std::make_pair(cw, ch), std::make_pair(640, 480)) << "the canvas is the size asked for";
  window_ = w;
}

// Mode 1 is the game's resizable window, mode 2 a window held to the canvas's size, mode 3 the
// whole display; Alt+Enter goes to full screen and back from each, and the window comes back as
// it was opened.
TEST_F(gl_render_window, EachModeOpensItsKindOfWindow) {
  struct Case {
    int mode;
    bool resizable, full;
  };
  for (const Case c : {Case{1, true, false}, Case{2, false, false}, Case{3, true, true}, Case{0, true, false}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    engEnd();
    engBegin();
    ASSERT_EQ(engGraphics3D(640, 480, 32, c.mode), 1);
    window_ = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window_, nullptr);
    settle();
    auto resizable = [&] { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_RESIZABLE) != 0; };
    EXPECT_EQ(resizable(), c.resizable);
    EXPECT_EQ(engFullscreen(), c.full ? 1 : 0);
    for (int toggle = 0; toggle < 2; ++toggle) {
      pressAltEnter();
      engFlip(0);
      settle();
      EXPECT_EQ(engFullscreen(), (c.full != (toggle == 0)) ? 1 : 0) << "after Alt+Enter " << toggle + 1;
    }
    EXPECT_EQ(resizable(), c.resizable) << "after going full screen and back";
    int cw = 0, ch = 0;
    t::readCanvas(&cw, &ch);
    EXPECT_EQ(std::make_pair(cw, ch), std::make_pair(640, 480));
    if (c.full) engSetFullscreen(0);  // not carried into the next window
  }
}

// The processes a process started (SDL shows its message box from one).
std::vector<pid_t> childrenOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> kids;
  for (pid_t k; in >> k;) kids.push_back(k);
  return kids;
}

// While the run-time error box is open the program is already ending; SIGTERM must end it then
// (SDL otherwise turns it into a quit event the box never reads), and the box with it.
TEST(gl_render_errorbox, SigtermEndsTheProgramWhileTheErrorBoxIsOpen) {
  XPeer peer;
  ASSERT_NE(peer.display(), nullptr);
  const int before = peer.shownWindows();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engBegin();
    engGraphics3D(320, 240, 32, 1);
    engRuntimeError("a fatal error, shown in a box");
    _exit(3);
  }
  // Ends what is left of the child and its box, whatever happened.
  auto cleanUp = [&] {
    for (pid_t k : childrenOf(child)) kill(k, SIGKILL);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  };
  std::vector<pid_t> box;
  for (int i = 0; i < 400 && (box.empty() || peer.shownWindows() < before + 2); ++i) {
    box = childrenOf(child);  // the window and the box are both up
    usleep(50 * 1000);
  }
  if (box.empty() || peer.shownWindows() < before + 2) {
    cleanUp();
    FAIL() << "the error box never showed";
  }
  kill(child, SIGTERM);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 200 && done == 0; ++i) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) usleep(50 * 1000);
  }
  if (done == 0) {
    cleanUp();
    FAIL() << "SIGTERM did not end the program while its error box was open";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  bool boxGone = false;
  for (int i = 0; i < 100 && !boxGone; ++i) {
    boxGone = kill(box.front(), 0) != 0;
    if (!boxGone) usleep(50 * 1000);
  }
  if (!boxGone) kill(box.front(), SIGKILL);
  EXPECT_TRUE(boxGone) << "the box went with the program";
}


// The window icon is read as every picture is: a damaged or hostile one (a header claiming a
// billion pixels in 1 KB, a FIFO that no one writes to, one larger than an icon can be) is one
// line naming it, and a window without an icon, opened at once.
class gl_render_icon : public GlFixture {};

TEST_F(gl_render_icon, OnlyAnIconThatReadsWholeIsSetAndNoneHoldsUpTheWindow) {
  char tmpl[] = "/tmp/sc_icon_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  };
  auto le32 = [](std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
  };
  // A 24-bit picture's header, w x h, and `pixels` bytes after it.
  auto bmp = [&](std::uint32_t w, std::uint32_t h, std::size_t pixels) {
    std::string s = "BM" + le32(static_cast<std::uint32_t>(54 + pixels)) + le32(0) + le32(54) + le32(40) + le32(w) +
                    le32(h) + std::string("\1\0\x18\0", 4) + le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) +
                    le32(0);
    return s + std::string(pixels, '\x40');
  };
  const std::string fifo = dir + "/fifo.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string file;
    const char* why;  // empty: the icon is set
  } cases[] = {
      {"the game's icon", std::string(SC_RUN_DIR) + "/images/icon.bmp", ""},
      {"1 x 1,073,741,824 in 1 KB", write("tall.bmp", bmp(1, 1073741824u, 970)), "claims 1 x 1073741824 pixels"},
      {"a FIFO", fifo, "not a regular file"},
      {"larger than an icon", write("large.bmp", bmp(1100, 1000, 3300000)), "more than the 1048576 it may have"},
  };
  for (const auto& c : cases) {
    engine3d::testing::reset();
    engine3d::testing::setUnpacedFlips(true);
    engAppIcon(c.file.c_str());
    // Should the window's start wait on the FIFO, a writer comes after 15 s to let it go on, and
    // the time taken shows it.
    std::atomic<bool> done{false};
    std::thread unblock([&] {
      for (int i = 0; i < 150 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (done) return;
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    });
    ::testing::internal::CaptureStderr();
    const auto t0 = std::chrono::steady_clock::now();
    openWindow();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string err = ::testing::internal::GetCapturedStderr();
    done = true;
    unblock.join();
    EXPECT_LT(secs, 10.0) << c.what;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) && info.subsystem == SDL_SYSWM_X11)
      XSync(info.info.x11.display, False);  // what the window was given has reached the server
    XPeer x;
    ASSERT_NE(x.display(), nullptr);
    const Window w = XPeer::idOf(SDL_GL_GetCurrentWindow());
    ASSERT_NE(w, 0u) << c.what;
    const Atom icon = XInternAtom(x.display(), "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x.display(), w, icon, 0, 4, False, AnyPropertyType, &type, &format, &n, &after, &data);
    std::vector<long> head(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + (data ? n : 0));
    if (data) XFree(data);
    if (*c.why == 0) {
      EXPECT_EQ(err, "") << c.what;
      ASSERT_GE(head.size(), 2u) << c.what << ": no icon set";
      EXPECT_EQ(head[0], 128) << c.what;
      EXPECT_EQ(head[1], 128) << c.what;
    } else {
      EXPECT_TRUE(head.empty()) << c.what << ": an icon was set";
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
      EXPECT_NE(err.find("cannot load the window icon " + c.file + ": "), std::string::npos) << c.what << ": " << err;
      EXPECT_NE(err.find(c.why), std::string::npos) << c.what << ": " << err;
    }
    engEnd();
  }
  engAppIcon(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
