// SPDX-License-Identifier: Zlib
// SDL window, events, clock and flip pacing for the OpenGL backend.
#include "platform/sdl_platform.h"

#include "assets/asset_file.h"
#include "assets/bmp.h"
#include "input/input.h"
#include "platform/x11_window.h"
#include "report/report.h"

#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace engine3d {

namespace {

struct KeyPair {
  SDL_Scancode sdl;
  int code;
};

// PC set 1 codes; keys behind the 0xE0 prefix get 128 added.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},            {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},            {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},            {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},            {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},           {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},      {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},         {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},           {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},           {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},           {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},           {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},           {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},       {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},           {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},           {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},           {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},           {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},   {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},       {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},   {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},           {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},           {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},           {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},       {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},       {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},       {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},          {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},          {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},          {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},          {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},          {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},        {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},        {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},        {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},        {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},        {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},        {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},   {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},         {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_KP_EQUALS, 141},  {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},      {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},      {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},         {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},       {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},        {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},   {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},     {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},       {SDL_SCANCODE_APPLICATION, 221},
};

// Why no real display could be had, from what the environment names.
std::string noDisplayReason() {
  const char* x = SDL_getenv("DISPLAY");
  const char* wl = SDL_getenv("WAYLAND_DISPLAY");
  if (x && *x)
    return std::string("cannot connect to the X display \"") + x + "\" named by DISPLAY: is its server running?";
  if (wl && *wl)
    return std::string("cannot connect to the Wayland display \"") + wl + "\" named by WAYLAND_DISPLAY";
  return "no display found (DISPLAY and WAYLAND_DISPLAY are not set): run it from a desktop session";
}

bool drawsNowhere(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                    std::strcmp(driver, "evdev") == 0);
}

// While the run-time error box is open the program is already ending, but SDL turns SIGINT and
// SIGTERM into a quit event that the box never reads. Here they end it at once, and with it the
// box, which SDL shows from a child process of this thread.
void endAtOnce(int sig) {
  const int fd = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    long pid = 0;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] >= '0' && buf[i] <= '9') {
        pid = pid * 10 + (buf[i] - '0');
      } else {
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
        pid = 0;
      }
    }
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// A hangup (the terminal the game was started from has gone) is a close like SIGTERM, which SDL
// turns into a quit event: the program ends as a closed window does, with its work kept.
[[maybe_unused]] void hangupIsAClose(int) { ::kill(::getpid(), SIGTERM); }

int mouseButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

}  // namespace

int scanCodeOf(int sdlScancode) {
  static const auto table = [] {
    std::vector<int> t(SDL_NUM_SCANCODES, 0);
    for (const auto& k : kKeys) t[k.sdl] = k.code;
    return t;
  }();
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return table[sdlScancode];
}

namespace {
SDL_Scancode sdlScancodeOf(int code) {
  for (const auto& k : kKeys)
    if (k.code == code) return k.sdl;
  return SDL_SCANCODE_UNKNOWN;
}
}  // namespace

std::string layoutKeyName(int code) {
  const SDL_Scancode sc = sdlScancodeOf(code);
  if (sc == SDL_SCANCODE_UNKNOWN || !SDL_WasInit(SDL_INIT_VIDEO)) return "";
  // The keyboard's own symbol for the key where it has one ("Q" for the key right of Tab on an
  // AZERTY keyboard's "A"), else the key's place.
  const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(sc));
  if (!name || !*name) name = SDL_GetScancodeName(sc);
  return name ? name : "";
}

int layoutKeyFromName(const std::string& name) {
  if (name.empty() || !SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  if (key != SDLK_UNKNOWN)
    if (const int code = scanCodeOf(SDL_GetScancodeFromKey(key)); code > 0) return code;
  return scanCodeOf(SDL_GetScancodeFromName(name.c_str()));
}

std::string SdlPlatform::keyName(int code) { return layoutKeyName(code); }
int SdlPlatform::keyFromName(const std::string& name) { return layoutKeyFromName(name); }

SdlPlatform::~SdlPlatform() { close(); }

std::string SdlPlatform::open(int canvasW, int canvasH, int mode, const std::string& title) {
  close();
  canvasW_ = std::max(1, canvasW);
  canvasH_ = std::max(1, canvasH);
  title_ = title;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* x = SDL_getenv("DISPLAY");
    const char* wl = SDL_getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wl && *wl)) return noDisplayReason();
    return std::string("cannot start the video system: ") + SDL_GetError();
  }
#ifndef __EMSCRIPTEN__  // a page has no terminal to hang up
  if (struct sigaction old {}; ::sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
    ::signal(SIGHUP, hangupIsAClose);
#endif
  // With no display to show on, SDL falls back to drivers that draw nowhere: the game would run
  // unseen. Those are only for whoever asks for them by name.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((!asked || !*asked) && drawsNowhere(SDL_GetCurrentVideoDriver())) return noDisplayReason();
  // Hold the GL library (and so the driver) for the life of the process: reopening the display
  // then costs no reload, and the driver's own lifetime allocations stay attributable to it.
  static const bool glHeld = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)glHeld;
#ifdef __EMSCRIPTEN__
  // WebGL 2, which is OpenGL ES 3.0 (the renderer's shaders say so in their first line).
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // For 3D drawn straight into the window where the canvas is its back buffer; untouched (and so
  // not resident) otherwise.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  // The window is as large as the canvas, within what the displays show (in a page, the canvas is
  // as large as the page makes it, whatever the browser's window).
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (int d = 0, n = onPage() ? 0 : SDL_GetNumVideoDisplays(); d < n; ++d) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(d, &b) != 0) continue;
    minX = std::min(minX, b.x);
    minY = std::min(minY, b.y);
    maxX = std::max(maxX, b.x + b.w);
    maxY = std::max(maxY, b.y + b.h);
  }
  limitW_ = maxX > minX ? maxX - minX : 0;
  limitH_ = maxY > minY ? maxY - minY : 0;
  const int w = limitW_ ? std::min(canvasW_, limitW_) : canvasW_;
  const int h = limitH_ ? std::min(canvasH_, limitH_) : canvasH_;
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (mode == 2 ? 0 : SDL_WINDOW_RESIZABLE);
  WindowSetup& setup = windowSetup();
  if (mode == 3) setup.fullscreen = true;
  // Opened as a window and then switched, so that the switch can be ours where no window manager
  // would act on SDL's.
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    std::string why = std::string("cannot open a window: ") + SDL_GetError();
    close();
    return why;
  }
  if (!setup.icon.empty() && !onPage()) setIcon(setup.icon);  // a page has its own
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    std::string why = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    close();
    return why;
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  x11::watch(window_);
  if (limitW_ && limitH_) SDL_SetWindowMaximumSize(window_, limitW_, limitH_);
  const bool full = setup.fullscreen;
  setup.fullscreen = false;
  if (full) switchFullscreen(true);

  SDL_DisplayMode dm;
  int display = SDL_GetWindowDisplayIndex(window_);
  pacer_.setPeriod(SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &dm) == 0 && dm.refresh_rate > 0
                       ? 1.0 / dm.refresh_rate
                       : 1.0 / 60);
  swapInterval_ = -1;
  SDL_StartTextInput();
  padsTried_ = false;  // the controllers start once the first frame is shown (see present)
  return {};
}

// The icon is read as every picture is (without blocking, regular files only, its size checked
// against the file before anything is allocated) and held to what a window icon can be. One that
// cannot be read is no reason not to play: the window keeps the desktop's default.
void SdlPlatform::setIcon(const std::string& file) {
  std::vector<std::uint8_t> bytes;
  FileStamp stamp;
  Picture pic;
  std::string why;
  SDL_Surface* icon = nullptr;
  try {
    if (readAsset(file, bytes, stamp, why, kMaxIconBytes) &&
        decodeBmp(bytes.data(), bytes.size(), pic, why, static_cast<std::uint64_t>(kMaxIconSide) * kMaxIconSide)) {
      if (pic.w > kMaxIconSide || pic.h > kMaxIconSide)
        why = "the icon is " + std::to_string(pic.w) + " x " + std::to_string(pic.h) + " pixels, more than " +
              std::to_string(kMaxIconSide) + " a side";
      else if (!(icon = SDL_CreateRGBSurfaceWithFormatFrom(pic.rgba.data(), pic.w, pic.h, 32, pic.w * 4,
                                                           SDL_PIXELFORMAT_RGBA32)))
        why = SDL_GetError();
    }
  } catch (const std::bad_alloc&) {
    why = "not enough memory for its pixels";
  } catch (const std::length_error&) {
    why = "not enough memory for its pixels";
  }
  if (!icon) {
    reportf("engine3d: cannot load the window icon %s: %s", file.c_str(), why.c_str());
    return;
  }
  SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
}

void SdlPlatform::close() {
  pads_.stop();
  const bool gone = x11::gone();
  if (context_) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (window_) {
    SDL_StopTextInput();
    // A window destroyed under us is only forgotten: SDL's own destroy would name it to the server.
    if (!gone) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  x11::unwatch();
  coverFull_ = false;
  // The video subsystem stays up once started: SDL unloads the X libraries it opened when it
  // quits, and reopening a display later (another engBegin) is cheaper with them loaded.
}

void SdlPlatform::setDriverLimit(int maxW, int maxH) {
  if (maxW > 0) limitW_ = limitW_ ? std::min(limitW_, maxW) : maxW;
  if (maxH > 0) limitH_ = limitH_ ? std::min(limitH_, maxH) : maxH;
  if (window_ && limitW_ && limitH_) SDL_SetWindowMaximumSize(window_, limitW_, limitH_);
  keepWithinLimits();
}

void SdlPlatform::keepWithinLimits() {
  if (!drawable() || !limitW_ || !limitH_) return;
  if (x11::holdWithin(window_, limitW_, limitH_)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // A drawable larger than the driver or the display takes fails in the swap (a window pulled to
  // 32767 x 32767 ends the program there): hold the window to the limit instead.
  if (w > limitW_ || h > limitH_) SDL_SetWindowSize(window_, std::min(w, limitW_), std::min(h, limitH_));
}

bool SdlPlatform::drawable() const { return window_ && !x11::gone(); }

double SdlPlatform::seconds() {
  if (counterPeriod_ == 0) {
    counterBase_ = SDL_GetPerformanceCounter();
    counterPeriod_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  }
  return static_cast<double>(SDL_GetPerformanceCounter() - counterBase_) * counterPeriod_;
}

void SdlPlatform::sleepUntil(double t) {
  for (;;) {
    double left = t - seconds();
    if (left <= 0) return;
    if (left > 0.002)
      SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));  // the bulk, leaving a little slack
    else
      SDL_Delay(0);  // yield for the last moment rather than overshoot by a whole tick
  }
}

void SdlPlatform::message(const std::string& text) {
  if (!drawable()) return;
  ::signal(SIGINT, endAtOnce);
  ::signal(SIGTERM, endAtOnce);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_.c_str(), text.c_str(), window_);
}

void SdlPlatform::drawableSize(int& w, int& h) const {
  w = canvasW_;
  h = canvasH_;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

void SdlPlatform::canvasViewport(int& x, int& y, int& w, int& h) const {
  int dw = 0, dh = 0;
  drawableSize(dw, dh);
  double s = std::min(static_cast<double>(dw) / canvasW_, static_cast<double>(dh) / canvasH_);
  w = std::max(1, static_cast<int>(canvasW_ * s + 0.5));
  h = std::max(1, static_cast<int>(canvasH_ * s + 0.5));
  x = (dw - w) / 2;
  y = (dh - h) / 2;
}

void SdlPlatform::mapMouse(int wx, int wy, int& cx, int& cy) const {
  int ww = canvasW_, wh = canvasH_;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  double s = std::min(static_cast<double>(ww) / canvasW_, static_cast<double>(wh) / canvasH_);
  if (s <= 0) s = 1;
  double ox = (ww - canvasW_ * s) / 2, oy = (wh - canvasH_ * s) / 2;
  cx = std::clamp(static_cast<int>((wx - ox) / s), 0, canvasW_ - 1);
  cy = std::clamp(static_cast<int>((wy - oy) / s), 0, canvasH_ - 1);
}

bool SdlPlatform::fullscreen() const {
  return coverFull_ || (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}

bool SdlPlatform::switchFullscreen(bool on) {
  if (!drawable()) return false;
  if (on == fullscreen()) return true;
  if (x11::hasWindowManager(window_)) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  } else if (on) {
    // Nobody would act on SDL's request (it then believes the window covers the display while it
    // does not, and draws cropped): cover the display ourselves, and go back to where it was after.
    SDL_Rect b;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &b) != 0) return false;
    SDL_GetWindowPosition(window_, &savedX_, &savedY_);
    SDL_GetWindowSize(window_, &savedW_, &savedH_);
    SDL_SetWindowPosition(window_, b.x, b.y);
    SDL_SetWindowSize(window_, b.w, b.h);
    coverFull_ = true;
  } else {
    SDL_SetWindowSize(window_, savedW_, savedH_);
    SDL_SetWindowPosition(window_, savedX_, savedY_);
    coverFull_ = false;
  }
  windowSetup().fullscreen = on;
  return true;
}

void SdlPlatform::toggleFullscreen() {
  const bool full = fullscreen();
  if (switchFullscreen(!full) && windowSetup().onFullscreen) windowSetup().onFullscreen(full ? 0 : 1);
}

void SdlPlatform::pump(Input& in) {
  bool got = false;
  pads_.announce(in);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    // A pad's news counts as new input only when a control changed (input/pad.cpp says so): a
    // stick trembling within its dead zone must not keep an idle loop awake.
    if (pads_.take(ev, in)) continue;
    switch (ev.type) {
      case SDL_QUIT:  // the last window closed, or SIGINT / SIGTERM
        in.closed = got = true;
        break;
      case SDL_SYSWMEVENT:
        x11::takeEvent(ev.syswm.msg);
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) in.closed = got = true;
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) keepWithinLimits();
        if ((ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
            onExpose_ && drawable())
          onExpose_(onExposeCtx_);
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // Keys released while another window has focus never reach us: do not leave them held.
          for (bool& d : in.down) d = false;
          for (bool& d : in.mouseDown) d = false;
          got = true;
        }
        break;
      case SDL_KEYDOWN: {
        got = true;
        const auto sc = ev.key.keysym.scancode;
        const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
        if (enter && (ev.key.keysym.mod & KMOD_ALT)) {
          if (!ev.key.repeat) toggleFullscreen();
          break;  // the toggle is the window's, not the game's
        }
        if (sc == SDL_SCANCODE_BACKSPACE) in.typed += '\b';  // repeats delete on, as in any editor
        if (ev.key.repeat) break;
        if (enter) in.typed += '\n';
        keyPressed(in, scanCodeOf(sc));
        break;
      }
      case SDL_KEYUP: {
        got = true;
        keyReleased(in, scanCodeOf(ev.key.keysym.scancode));
        break;
      }
      case SDL_TEXTINPUT:
        got = true;
        in.typed += ev.text.text;
        break;
      case SDL_MOUSEMOTION:
        got = true;
        mapMouse(ev.motion.x, ev.motion.y, in.mouseX, in.mouseY);
        break;
      case SDL_MOUSEBUTTONDOWN: {
        got = true;
        mapMouse(ev.button.x, ev.button.y, in.mouseX, in.mouseY);
        int b = mouseButtonOf(ev.button.button);
        if (b) {
          in.mouseDown[b] = true;
          ++in.mouseHits[b];
          in.pressX[b] = in.mouseX;
          in.pressY[b] = in.mouseY;
        }
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        got = true;
        int b = mouseButtonOf(ev.button.button);
        if (b) in.mouseDown[b] = false;
        break;
      }
      default:
        break;
    }
  }
  // Destroyed outright (not asked to close): nothing more can be shown, so it ends like a close.
  if (window_ && x11::gone() && !in.closed) in.closed = got = true;
  in.changed = in.changed || got;
}

void SdlPlatform::swapOnly() {
  if (!drawable()) return;
  keepWithinLimits();
  SDL_GL_SwapWindow(window_);
}

void SdlPlatform::present(bool vwait, bool swap) {
  if (!drawable()) return;
  keepWithinLimits();  // a resize may have come since the last pump
  const bool paced = vwait && !unpacedFlips();
  const int interval = paced ? 1 : 0;
  if (interval != swapInterval_) {
    SDL_GL_SetSwapInterval(interval);
    swapInterval_ = interval;
  }
  // A driver that returns from the swap at once shows the frame there and then: the wait for the
  // slot comes first, so the frame is seen at the moment it was drawn for.
  const double entered = seconds();
  if (askedAt_ >= 0) {  // from the question when it would be seen to here: drawing the frame
    drew_[drewAt_] = entered - askedAt_;
    drewAt_ = (drewAt_ + 1) % kDrawnKept;
  }
  const double promised = promised_;
  askedAt_ = promised_ = -1;
  double slot = -1;
  if (paced && !pacer_.holdsSwap()) {
    slot = pacer_.slotAfter(entered);
    // A frame expected to miss its slot was drawn for a later moment: ready sooner, it waits for
    // it. The rhythm stays on its slots, so the next frame is on time again.
    if (promised > slot && promised - slot < pacer_.period()) slot = promised;
    if (slot > entered) sleepUntil(slot);
  }
  const double swapped = seconds();
  if (swap) SDL_GL_SwapWindow(window_);
  shown_ = seconds();
  swapSeconds_ = swap ? shown_ - swapped : 0;
  if (!padsTried_) {  // a few milliseconds of device scanning, kept out of the way of the first frame
    padsTried_ = true;
    pads_.start();
  }
  if (!paced) {
    pacer_.unpaced();
    return;
  }
  if (slot >= 0) {
    // A swap that took most of a slot waited for the refresh after all (a window moved to a
    // display that has one): from now on the driver keeps the pace.
    if (swap && shown_ - slot > pacer_.period() * 0.75) pacer_.driverHolds(true);
    return;
  }
  const double now = shown_;
  slot = pacer_.slotAfter(now);
  if (slot > now) {
    pacer_.driverHolds(false);  // back from the swap before its slot: the driver does not wait
    sleepUntil(slot);
  }
}

double SdlPlatform::nextPacedShown() {
  const double now = seconds();
  double quickest = drew_[0], slowest = drew_[0];
  for (double d : drew_) {
    quickest = std::min(quickest, d);
    slowest = std::max(slowest, d);
  }
  askedAt_ = now;
  promised_ = -1;
  // Drawn as quickly as the quickest of the last few, the frame makes its slot: it is for then.
  const double onTime = pacer_.peek(now + quickest);
  if (onTime > now + quickest) return onTime;
  // Late whatever happens: drawn for when even the slowest of them would be done, and held to it.
  return promised_ = std::max(onTime, now + slowest);
}

#ifndef __EMSCRIPTEN__  // the browser's is platform/browser_platform.cpp
std::unique_ptr<Platform> makeSdlPlatform() { return std::make_unique<SdlPlatform>(); }
#endif

}  // namespace engine3d
