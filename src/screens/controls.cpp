// SPDX-License-Identifier: Zlib
// The controls screen: each action's key and pad control, bound by pressing the new one, on the
// options screen's page.
#include "screens/controls.h"

#include "facade/facade.h"
#include "facade/keyboard.h"
#include "facade/keys.h"
#include "facade/sound.h"
#include "screens/bindings.h"
#include "screens/choices.h"
#include "screens/lines.h"
#include "screens/screen_frame.h"

#include <string>

namespace {

// While a new control is waited for, each pad control acts as a code of its own that no key has.
constexpr int kPadCapture = 225;  // up to 249: no key of the engine's has these codes
static_assert(kPadCapture + EngPadControls <= 256);

constexpr int kKeyLeftAlt = 56, kKeyRightAlt = 184;

}  // namespace

bool showcontrols(Master* master, Mouse<int>* mouse, Choices* choices) {
  Image title("images/title.bmp", false);
  title.centre();
  Font font("Arial", 20, 1, 0, 0), small("Arial", 16, 0, 0, 0);
  Page page{master, &title, &font, &small};
  constexpr int kDefaultsLine = kActions, kBackLine = kActions + 1, kLines = kActions + 2;
  LineFocus focus{kLines};
  ScreenFrame frame(master, {.choices = choices});
  Bindings local;  // for a plain run without settings
  Bindings& b = choices ? choices->bindings() : local;
  int waiting = -1;     // the action whose new control is waited for
  std::string message;  // what the last binding did

  auto startWaiting = [&](int action) {
    waiting = action;
    message = std::string("Press the new key or pad control for ") + Bindings::title(static_cast<Action>(action));
    master->flushhits();
    for (int c = 0; c < EngPadControls; ++c) padmap(c, kPadCapture + c);
  };
  auto stopWaiting = [&] {
    waiting = -1;
    Bindings::applyMenus();
    master->flushhits();
  };
  auto bound = [&](Action a, const std::string& what) {
    if (choices) choices->bindingsChanged();
    message = std::string(Bindings::title(a)) + ": " + what;
    sound(Sfx::Click, 0);
    stopWaiting();
  };
  bool stay = true;

  while (stay) {
    if (waiting >= 0) {
      const Action a = static_cast<Action>(waiting);
      // Alt held is on its way to Alt+Enter (full screen): nothing pressed with it is taken.
      const bool alt = keydown(kKeyLeftAlt) || keydown(kKeyRightAlt);
      int cx = 0, cy = 0;
      if (mouse->hitat(1, cx, cy)) {
        message = "Nothing changed";
        stopWaiting();
      } else if (!alt) {
        for (int c = 0; c < EngPadControls && waiting >= 0; ++c) {
          if (!master->keyhit(kPadCapture + c)) continue;
          b.bindPad(a, c);
          bound(a, std::string("pad ") + padname(c));
        }
        for (int k = 1; k < kPadCapture && waiting >= 0; ++k) {
          if (k == kKeyLeftAlt || k == kKeyRightAlt || !master->keyhit(k)) continue;
          if (k == kKeyEsc) {
            message = "Nothing changed";
            stopWaiting();
          } else {
            const Bindings::Bound r = b.bindKey(a, k);
            if (r == Bindings::Bound::Reserved)
              message = std::string(keyname(k)) + " is kept by the game for itself: press another";
            else if (r == Bindings::Bound::Done)
              bound(a, keyname(k));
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
        if (choices) choices->bindingsChanged();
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
      page.line(i, lit, Bindings::title(a), waiting == i ? "?" : keyname(b.key(a)),
                waiting == i ? "?" : std::string("pad ") + padname(b.pad(a)));
    }
    page.line(kDefaultsLine, waiting < 0 && focus.cur == kDefaultsLine, "Default controls", "");
    page.line(kBackLine, waiting < 0 && focus.cur == kBackLine, "Back", "");
    if (!message.empty()) page.hint(message, 530);
    page.hint(waiting >= 0 ? "Esc or a click cancels" : "Enter on an action, then press its new key or pad control");
    frame.flip();
  }
  if (waiting >= 0) Bindings::applyMenus();
  return true;
}
