// SPDX-License-Identifier: Zlib
// The window beyond its display mode (Master::setGfxMode): full screen and the engine's notice when
// the player switches it, the window's icon and the render scale. A door of the facade: the rest of the
// game reaches the engine through src/facade/ alone.
#pragma once

bool fullscreen();
void setfullscreen(bool on);
// `told` is called with 1 or 0 each time the player switches full screen (Alt+Enter); null: no one.
void onfullscreen(void (*told)(int on));
void appicon(const char* bmpFile);  // before the window opens
// The 3D scene's resolution, in percent of the window's pixels where the picture shows (25 to
// 100), scaled up under the menus and the HUD, which stay sharp; 0: chosen from the frame time.
void setrenderscale(int percent);
