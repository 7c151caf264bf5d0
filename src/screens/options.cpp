// The options screen (what the player may set, each a line with its value) and the controls
// screen (each action's key and pad control, bound by pressing the new one). Both draw the title
// over the menus' sky and are driven by the arrows, Enter and Esc, the pointer, or the pad as the
// menus map it; every change takes effect and is kept in the settings at once.
#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/sound.h"
#include "program/startup.h"
#include "screens/bindings.h"
#include "screens/screen_frame.h"
#include "world/world.h"

#include <string>
#include <vector>

namespace {

constexpr int kLineH = 34;
constexpr int kTop = 162;        // the first line's centre
constexpr int kLeft = 150, kRight = 650;

int lineAt(int y, int lines) {
  const int i = (y - (kTop - kLineH / 2)) / kLineH;
  return y >= kTop - kLineH / 2 && i < lines ? i : -1;
}

// What both screens share: the background, the lines with the lit one boxed and in amber, a hint.
struct Page {
  Master* m;
  Image* title;
  Font* font;
  Font* small;
  Image sky{"images/backdrop.bmp", false};

  void begin() {
    m->cls();
    sky.draw(0, 0);
    title->draw(400, 60);
  }
  void line(int i, bool lit, const std::string& label, const std::string& value, const std::string& third = "") {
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
  void hint(const std::string& text, int y = 560) { m->text(400, y, text.c_str(), small, 1, 1, 170, 170, 190); }
};

// The lit line as the arrows and the pointer move it. True when the pointer lit another line.
struct LineFocus {
  int lines, cur = 0, lastX = -1, lastY = -1;
  bool seen = false;
  void pointer(int x, int y) {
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
  void step(int by) {
    const int to = cur + by;
    if (to < 0 || to >= lines) return;
    cur = to;
    sound(Sfx::Hover, 0);
  }
};

std::string onOff(bool on) { return on ? "On" : "Off"; }
std::string percent(int p) { return "< " + std::to_string(p) + " % >"; }

enum { kSound, kEffects, kMusic, kFull, kView, kFrames, kCounter, kControls, kReset, kBack, kOptionLines };

}  // namespace

// ---- options -----------------------------------------------------------------------------------

bool Space::options(Master* master) {
  Image* title = new Image("images/title.bmp", false);
  title->centre();
  Font font("Arial", 22, 1, 0, 0), small("Arial", 16, 0, 0, 0);
  Page page{master, title, &font, &small};
  LineFocus focus{kOptionLines};
  ScreenFrame frame(master, {.desk = desk});
  int view = desk ? desk->view() : 0;
  bool classicNow = desk && desk->classic(), fpsNow = desk && desk->showFps();
  bool stay = true;

  auto change = [&](int line, int dir) {  // dir -1 left, +1 right, 0 Enter or a click
    switch (line) {
      case kSound:
        setsoundon(!soundon());
        if (desk) desk->soundChanged();
        break;
      case kEffects:
        seteffectsvolume(effectsvolume() + 10 * (dir < 0 ? -1 : 1));
        sound(Sfx::Click, 0);  // at the new level
        if (desk) desk->levelsChanged();
        return;
      case kMusic:
        setmusicvolume(musicvolume() + 10 * (dir < 0 ? -1 : 1));  // the menu's tune plays on at it
        if (desk) desk->levelsChanged();
        break;
      case kFull:
        engSetFullscreen(engFullscreen() ? 0 : 1);
        if (desk) desk->setFlag(desktop::kFullscreen, engFullscreen() != 0);
        break;
      case kView:
        view = 1 - view;
        if (desk) desk->setView(view);
        break;
      case kFrames:
        classicNow = !classicNow;
        if (desk) desk->setFlag(desktop::kClassic, classicNow);
        break;
      case kCounter:
        fpsNow = !fpsNow;
        if (desk) desk->setFlag(desktop::kShowFps, fpsNow);
        break;
      case kControls:
        if (dir != 0) return;
        sound(Sfx::Click, 0);
        if (!frame.open([&] { return controls(master); })) stay = false;
        return;
      case kReset:
        if (dir != 0) return;
        setsoundon(true);
        setsoundvolume(100);
        seteffectsvolume(100);
        setmusicvolume(100);
        engSetFullscreen(0);
        view = 0;
        classicNow = fpsNow = false;
        if (desk) {
          desk->soundChanged();
          desk->levelsChanged();
          desk->setFlag(desktop::kFullscreen, false);
          desk->setView(0);
          desk->setFlag(desktop::kClassic, false);
          desk->setFlag(desktop::kShowFps, false);
          desk->bindings.reset();
          desk->bindingsChanged();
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
        change(at, at == kEffects || at == kMusic ? (cx < kRight - 100 ? -1 : 1) : 0);
      }
    }
    if (!stay) break;

    page.begin();
    master->text(400, 126, "OPTIONS", &font, 1, 1, 255, 255, 255);
    const int lit = focus.cur;
    page.line(kSound, lit == kSound, "Sound", onOff(soundon()));
    page.line(kEffects, lit == kEffects, "Effects volume", percent(effectsvolume()));
    page.line(kMusic, lit == kMusic, "Music volume", percent(musicvolume()));
    page.line(kFull, lit == kFull, "Full screen", onOff(engFullscreen() != 0));
    page.line(kView, lit == kView, "View at the start of a game", view ? "Cockpit" : "Chase");
    page.line(kFrames, lit == kFrames, "Frames", classicNow ? "Classic" : "Smooth");
    page.line(kCounter, lit == kCounter, "Frame counter", onOff(fpsNow));
    page.line(kControls, lit == kControls, "Controls\xE2\x80\xA6", "");
    page.line(kReset, lit == kReset, "Reset to defaults", "");
    page.line(kBack, lit == kBack, "Back", "");
    page.hint("Up and Down choose, Left and Right change, Enter selects, Esc goes back");
    frame.flip();
  }
  delete title;
  return true;
}

// ---- controls ----------------------------------------------------------------------------------

namespace {

// While a new control is waited for, each pad control acts as a code of its own that no key has.
constexpr int kPadCapture = 225;  // up to 249: no key of the engine's has these codes
static_assert(kPadCapture + EngPadControls <= 256);

constexpr int kKeyLeftAlt = 56, kKeyRightAlt = 184;

}  // namespace

bool Space::controls(Master* master) {
  Image* title = new Image("images/title.bmp", false);
  title->centre();
  Font font("Arial", 20, 1, 0, 0), small("Arial", 16, 0, 0, 0);
  Page page{master, title, &font, &small};
  constexpr int kDefaultsLine = kActions, kBackLine = kActions + 1, kLines = kActions + 2;
  LineFocus focus{kLines};
  ScreenFrame frame(master, {.desk = desk});
  Bindings local;  // for a plain run without settings
  Bindings& b = desk ? desk->bindings : local;
  int waiting = -1;     // the action whose new control is waited for
  std::string message;  // what the last binding did

  auto startWaiting = [&](int action) {
    waiting = action;
    message = std::string("Press the new key or pad control for ") + Bindings::title(static_cast<Action>(action));
    master->flushhits();
    for (int c = 0; c < EngPadControls; ++c) engPadMap(c, kPadCapture + c);
  };
  auto stopWaiting = [&] {
    waiting = -1;
    Bindings::applyMenus();
    master->flushhits();
  };
  auto bound = [&](Action a, const std::string& what) {
    if (desk) desk->bindingsChanged();
    message = std::string(Bindings::title(a)) + ": " + what;
    sound(Sfx::Click, 0);
    stopWaiting();
  };
  bool stay = true;

  while (stay) {
    if (waiting >= 0) {
      const Action a = static_cast<Action>(waiting);
      // Alt held is on its way to Alt+Enter (full screen): nothing pressed with it is taken.
      const bool alt = engKeyDown(kKeyLeftAlt) || engKeyDown(kKeyRightAlt);
      int cx = 0, cy = 0;
      if (mouse->hitat(1, cx, cy)) {
        message = "Nothing changed";
        stopWaiting();
      } else if (!alt) {
        for (int c = 0; c < EngPadControls && waiting >= 0; ++c) {
          if (!master->keyhit(kPadCapture + c)) continue;
          b.bindPad(a, c);
          bound(a, std::string("pad ") + engPadControlName(c));
        }
        for (int k = 1; k < kPadCapture && waiting >= 0; ++k) {
          if (k == kKeyLeftAlt || k == kKeyRightAlt || !master->keyhit(k)) continue;
          if (k == kKeyEsc) {
            message = "Nothing changed";
            stopWaiting();
          } else {
            const Bindings::Bound r = b.bindKey(a, k);
            if (r == Bindings::Bound::Reserved)
              message = std::string(engKeyName(k)) + " is kept by the game for itself: press another";
            else if (r == Bindings::Bound::Done)
              bound(a, engKeyName(k));
          }
        }
      }
    } else {
      if (master->keyhit(kKeyEsc)) break;
      const int up = master->keyhit(kKeyUp), down = master->keyhit(kKeyDown);
      for (int i = 0; i < up; ++i) focus.step(-1);
      for (int i = 0; i < down; ++i) focus.step(1);
      const int px = mouse->x(), py = mouse->y();
      focus.pointer(px, py);
      int pick = (master->keyhit(kKeyEnter) + master->keyhit(kKeySpace)) != 0 ? focus.cur : -1;
      int cx = 0, cy = 0;
      if (mouse->hitat(1, cx, cy)) {
        const int at = lineAt(cy, kLines);
        if (at >= 0) pick = focus.cur = at;
      }
      if (pick >= 0 && pick < kActions) {
        sound(Sfx::Click, 0);
        startWaiting(pick);
      } else if (pick == kDefaultsLine) {
        b.reset();
        if (desk) desk->bindingsChanged();
        message = "The default controls are back";
        sound(Sfx::Click, 0);
      } else if (pick == kBackLine) {
        stay = false;
        break;
      }
    }

    page.begin();
    master->text(400, 126, "CONTROLS", &font, 1, 1, 255, 255, 255);
    for (int i = 0; i < kActions; ++i) {
      const Action a = static_cast<Action>(i);
      const bool lit = waiting >= 0 ? waiting == i : focus.cur == i;
      page.line(i, lit, Bindings::title(a), waiting == i ? "?" : engKeyName(b.key(a)),
                waiting == i ? "?" : std::string("pad ") + engPadControlName(b.pad(a)));
    }
    page.line(kDefaultsLine, waiting < 0 && focus.cur == kDefaultsLine, "Default controls", "");
    page.line(kBackLine, waiting < 0 && focus.cur == kBackLine, "Back", "");
    if (!message.empty()) page.hint(message, 530);
    page.hint(waiting >= 0 ? "Esc or a click cancels" : "Enter on an action, then press its new key or pad control");
    frame.flip();
  }
  if (waiting >= 0) Bindings::applyMenus();
  delete title;
  return true;
}
