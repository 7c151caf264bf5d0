// SPDX-License-Identifier: Zlib
// The options screen: what the player may set, each a line with its value. It draws the title over
// the menus' sky and is driven by the arrows, Enter and Esc, the pointer, or the pad as the menus
// map it; every change takes effect and is kept in the settings at once.
#include "screens/options.h"

#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/sound.h"
#include "facade/window.h"
#include "screens/bindings.h"
#include "screens/choices.h"
#include "screens/controls.h"
#include "screens/lines.h"
#include "screens/screen_frame.h"

#include <string>

namespace {

std::string onOff(bool on) { return on ? "On" : "Off"; }
std::string percent(int p) { return "< " + std::to_string(p) + " % >"; }

// The render scale's choices, coarsest first, then automatic (0), the default.
constexpr int kScales[] = {25, 50, 75, 100, 0};
constexpr int kScaleChoices = sizeof kScales / sizeof kScales[0];
int scaleRank(int percent) { return percent == 0 ? 1000 : percent; }
// The next choice towards the coarsest (dir -1) or automatic (+1), held at the ends; dir 0 goes on
// round from the coarsest after automatic. A percentage not among the choices (set in the file)
// steps to the choice beside it.
int nextScale(int now, int dir) {
  if (dir < 0) {
    for (int i = kScaleChoices - 1; i >= 0; --i)
      if (scaleRank(kScales[i]) < scaleRank(now)) return kScales[i];
    return kScales[0];
  }
  for (int s : kScales)
    if (scaleRank(s) > scaleRank(now)) return s;
  return dir > 0 ? now : kScales[0];
}
std::string scaleText(int p) { return p ? percent(p) : "< Auto >"; }

enum { kSound, kEffects, kMusic, kFull, kScale, kView, kFrames, kCounter, kControls, kReset, kBack, kOptionLines };

}  // namespace

bool showoptions(Master* master, Mouse<int>* mouse, Choices* choices) {
  Image title("images/title.bmp", false);
  title.centre();
  Font font("Arial", 22, 1, 0, 0), small("Arial", 16, 0, 0, 0);
  Page page{master, &title, &font, &small};
  LineFocus focus{kOptionLines};
  ScreenFrame frame(master, {.choices = choices});
  int view = choices ? choices->view() : 0;
  bool classicNow = choices && choices->classic(), fpsNow = choices && choices->showFps();
  int scaleNow = choices ? choices->renderScale() : 0;
  bool stay = true;

  auto change = [&](int line, int dir) {  // dir -1 left, +1 right, 0 Enter or a click
    switch (line) {
      case kSound:
        setsoundon(!soundon());
        if (choices) choices->soundChanged();
        break;
      case kEffects:
        seteffectsvolume(effectsvolume() + 10 * (dir < 0 ? -1 : 1));
        sound(Sfx::Click, 0);  // at the new level
        if (choices) choices->levelsChanged();
        return;
      case kMusic:
        setmusicvolume(musicvolume() + 10 * (dir < 0 ? -1 : 1));  // the menu's tune plays on at it
        if (choices) choices->levelsChanged();
        break;
      case kFull:
        setfullscreen(!fullscreen());
        if (choices) choices->setFullscreen(fullscreen());
        break;
      case kScale:
        scaleNow = nextScale(scaleNow, dir);
        setrenderscale(scaleNow);
        if (choices) choices->setRenderScale(scaleNow);
        break;
      case kView:
        view = 1 - view;
        if (choices) choices->setView(view);
        break;
      case kFrames:
        classicNow = !classicNow;
        if (choices) choices->setClassic(classicNow);
        break;
      case kCounter:
        fpsNow = !fpsNow;
        if (choices) choices->setShowFps(fpsNow);
        break;
      case kControls:
        if (dir != 0) return;
        sound(Sfx::Click, 0);
        if (!frame.open([&] { return showcontrols(master, mouse, choices); })) stay = false;
        return;
      case kReset:
        if (dir != 0) return;
        setsoundon(true);
        setsoundvolume(100);
        seteffectsvolume(100);
        setmusicvolume(100);
        setfullscreen(false);
        setrenderscale(0);
        scaleNow = 0;
        view = 0;
        classicNow = fpsNow = false;
        if (choices) {
          choices->soundChanged();
          choices->levelsChanged();
          choices->setFullscreen(false);
          choices->setRenderScale(0);
          choices->setView(0);
          choices->setClassic(false);
          choices->setShowFps(false);
          choices->bindings().reset();
          choices->bindingsChanged();
        }
        break;
      case kBack:
        if (dir == 0) stay = false;
        return;
      default: return;
    }
    sound(Sfx::Click, 0);
  };

  while (stay) {
    if (master->keyhit(kKeyEsc)) break;
    const int up = master->keyhit(kKeyUp), down = master->keyhit(kKeyDown);
    for (int i = 0; i < up; ++i) focus.step(-1);
    for (int i = 0; i < down; ++i) focus.step(1);
    const int px = mouse->x(), py = mouse->y();
    focus.pointer(px, py);
    const int left = master->keyhit(kKeyLeft), right = master->keyhit(kKeyRight);
    for (int i = 0; i < left; ++i) change(focus.cur, -1);
    for (int i = 0; i < right; ++i) change(focus.cur, 1);
    const bool press = (master->keyhit(kKeyEnter) + master->keyhit(kKeySpace)) != 0;
    if (press && stay) change(focus.cur, 0);
    int cx = 0, cy = 0;
    if (mouse->hitat(1, cx, cy) && stay) {
      const int at = lineAt(cy, kOptionLines);
      if (at >= 0) {
        focus.cur = at;
        // On a value, the left half of it steps down and the right half up.
        change(at, at == kEffects || at == kMusic || at == kScale ? (cx < kRight - 100 ? -1 : 1) : 0);
      }
    }
    if (!stay) break;

    page.begin();
    master->text(400, 126, "OPTIONS", &font, 1, 1, 255, 255, 255);
    const int lit = focus.cur;
    page.line(kSound, lit == kSound, "Sound", onOff(soundon()));
    page.line(kEffects, lit == kEffects, "Effects volume", percent(effectsvolume()));
    page.line(kMusic, lit == kMusic, "Music volume", percent(musicvolume()));
    page.line(kFull, lit == kFull, "Full screen", onOff(fullscreen()));
    page.line(kScale, lit == kScale, "Render scale", scaleText(scaleNow));
    page.line(kView, lit == kView, "View at the start of a game", view ? "Cockpit" : "Chase");
    page.line(kFrames, lit == kFrames, "Frames", classicNow ? "Classic" : "Smooth");
    page.line(kCounter, lit == kCounter, "Frame counter", onOff(fpsNow));
    page.line(kControls, lit == kControls, "Controls\xE2\x80\xA6", "");
    page.line(kReset, lit == kReset, "Reset to defaults", "");
    page.line(kBack, lit == kBack, "Back", "");
    page.hint("Up and Down choose, Left and Right change, Enter selects, Esc goes back");
    frame.flip();
  }
  return true;
}
