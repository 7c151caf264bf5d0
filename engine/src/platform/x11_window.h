// SPDX-License-Identifier: Zlib
// What SDL does not tell about an X11 window: that someone else destroyed it, and whether a window
// manager runs (without one, desktop fullscreen is ours to do). Other video drivers: all no-ops.
#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace engine3d::x11 {

// Watches the X window behind `window`: X errors about it (which by default end the program with
// status 1) and its destruction mark it gone instead.
void watch(SDL_Window* window);
void unwatch();
bool gone();
// Notes the window's destruction when this raw window-system event reports it.
void takeEvent(const SDL_SysWMmsg* msg);
bool hasWindowManager(SDL_Window* window);
// Asks the server (not SDL's last word, which may lag behind) whether the window is larger than
// maxW x maxH, and if so shrinks it to that before returning. False when not on X11.
bool holdWithin(SDL_Window* window, int maxW, int maxH);

}  // namespace engine3d::x11
