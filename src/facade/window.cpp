// SPDX-License-Identifier: Zlib
#include "facade/window.h"

#include "engine3d.h"

// Forwards window settings to the engine, converting between bool and its int flags.
bool fullscreen() { return engFullscreen() != 0; }
void setfullscreen(bool on) { engSetFullscreen(on ? 1 : 0); }
void onfullscreen(void (*told)(int on)) { engOnFullscreen(told); }
void appicon(const char* bmpFile) { engAppIcon(bmpFile); }
// 75 becomes 0.75; 0 stays 0, and no range is enforced here.
void setrenderscale(int percent) { engRenderScale(static_cast<float>(percent) / 100.f); }
