// SPDX-License-Identifier: Zlib
#include "platform/x11_window.h"

#include <SDL.h>

// ENGINE3D_X11: the build found X11 (CMake option SC_X11); without it, the no-ops below.
#if defined(ENGINE3D_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace engine3d::x11 {

namespace {
// The window watched, and the error handlers that watch it. X calls the handlers with no context
// of ours, so this is the one place they find the window.
struct Watched {
  Display* display = nullptr;
  Window window = 0;
  bool gone = false;
  int (*previous)(Display*, XErrorEvent*) = nullptr;  // the handler before ours
  bool installed = false;
  bool ending = false;  // the connection to the display is lost: the program is ending
};
Watched g_watched;

int onError(Display* d, XErrorEvent* e) {
  // A window destroyed under us fails every request that still names it (the next swap first), and
  // a few that follow from those: the window is gone and the program is ending, so none is fatal.
  if (g_watched.gone || (g_watched.window && e->resourceid == g_watched.window)) {
    g_watched.gone = true;
    return 0;
  }
  return g_watched.previous ? g_watched.previous(d, e) : 0;
}

// The connection to the display is gone (its server ended, or the network): Xlib would print two
// lines of its own and exit. One line of ours instead, and the program ends as Xlib would end it,
// through exit(1), so that its work at exit (a finished game's score) is still done. Should
// anything at exit touch the display again, that ends it at once.
int onIOError(Display* d) {
  if (g_watched.ending) ::_exit(1);
  g_watched.ending = true;
  const char* name = d ? DisplayString(d) : nullptr;
  std::fprintf(stderr, "engine3d: lost the connection to the X display \"%s\"; the program ends\n", name ? name : "");
  std::fflush(stderr);
  std::exit(1);
}

bool x11Info(SDL_Window* window, Display*& display, Window& xid) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xid = info.info.x11.window;
  return display && xid;
}
}  // namespace

void watch(SDL_Window* window) {
  Display* display = nullptr;
  Window xid = 0;
  if (!x11Info(window, display, xid)) return;
  g_watched.display = display;
  g_watched.window = xid;
  g_watched.gone = false;
  if (!g_watched.installed) {
    g_watched.previous = XSetErrorHandler(onError);
    XSetIOErrorHandler(onIOError);
    g_watched.installed = true;
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void unwatch() {
  // Errors from a lost window's last requests may still arrive: the handler stays, and `gone`
  // too until another window is watched.
  g_watched.window = 0;
  g_watched.display = nullptr;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

bool gone() { return g_watched.gone; }

void takeEvent(const SDL_SysWMmsg* msg) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11 || !g_watched.window) return;
  const XEvent& ev = msg->msg.x11.event;
  if (ev.type == DestroyNotify && ev.xdestroywindow.window == g_watched.window) g_watched.gone = true;
}

bool hasWindowManager(SDL_Window* window) {
  Display* display = nullptr;
  Window xid = 0;
  if (!x11Info(window, display, xid)) return true;  // not X11: the system's own window manager
  // An EWMH window manager names its check window on the root; without one nobody acts on
  // fullscreen requests.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

bool holdWithin(SDL_Window* window, int maxW, int maxH) {
  Display* display = nullptr;
  Window xid = 0;
  if (g_watched.gone || !x11Info(window, display, xid)) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, xid, &root, &x, &y, &w, &h, &border, &depth)) return true;
  if (w > static_cast<unsigned>(maxW) || h > static_cast<unsigned>(maxH)) {
    XResizeWindow(display, xid, std::min(w, static_cast<unsigned>(maxW)), std::min(h, static_cast<unsigned>(maxH)));
    XSync(display, False);  // done before the swap asks for the window's size
  }
  return true;
}

}  // namespace engine3d::x11

#else

namespace engine3d::x11 {
void watch(SDL_Window*) {}
void unwatch() {}
bool gone() { return false; }
void takeEvent(const SDL_SysWMmsg*) {}
bool hasWindowManager(SDL_Window*) { return true; }
bool holdWithin(SDL_Window*, int, int) { return false; }
}  // namespace engine3d::x11

#endif
