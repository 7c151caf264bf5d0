// SPDX-License-Identifier: Zlib
// The instructions screen: the picture that explains the game, with its Quit and Back buttons.
#include "screens/instructions.h"

#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/random.h"
#include "screens/bindings.h"
#include "screens/buttons.h"
#include "screens/choices.h"
#include "screens/screen_frame.h"

#include <initializer_list>
#include <memory>

namespace {

// The instructions screen's buttons: hot rectangles of 100 x 50, edges inside.
enum { kInstQuit, kInstBack, kInstButtons };
constexpr int kInstX[kInstButtons] = {250, 450};
constexpr int kInstY = 540;
constexpr int kInstNext[kInstButtons][4] = {{-1, kInstBack, -1, -1}, {kInstQuit, -1, -1, -1}};

int instButtonAt(int x, int y) {
  for (int b : {kInstQuit, kInstBack})
    if (inBox<int, int>(kInstX[b], kInstY, kInstX[b] + 100, kInstY + 50, x, y)) return b;
  return -1;
}

}  // namespace

bool showinstructions(Master* master, Mouse<int>* mouse, Choices* choices) {
  Image* inst1 = new Image("images/instructions.bmp", false);
  Image* quit[2] = {new Image("images/quit.bmp", false), new Image("images/quit_on.bmp", false)};
  Image* back[2] = {new Image("images/back.bmp", false), new Image("images/back_on.bmp", false)};
  bool r2 = true;
  // The picture shows the default keys; say so when the player's are others.
  const bool differ = choices && !(choices->bindings() == Bindings());
  const std::unique_ptr<Font> note = differ ? std::make_unique<Font>("Arial", 16, 1, 0, 0) : nullptr;
  ButtonFocus focus(kInstNext, kInstButtons, kInstBack);
  ScreenFrame frame(master, {.choices = choices});  // the keys and clicks of the menu stay there

  for (;;) {
    if (master->keyhit(kKeyEnter)) break;  // Enter always means Back here
    master->cls();
    inst1->draw(0, 0);
    if (differ) master->text(400, 524, "Your controls differ from these defaults: see Options, Controls", note.get(), 1, 1, 255, 200, 80);
    const int px = mouse->x(), py = mouse->y();
    focus.pointer(px, py, instButtonAt(px, py));
    steer(master, focus);
    quit[focus.lit() == kInstQuit ? 1 : 0]->draw(kInstX[kInstQuit], kInstY);
    back[focus.lit() == kInstBack ? 1 : 0]->draw(kInstX[kInstBack], kInstY);
    frame.flip();
    const int b = pressed(master, mouse, focus, instButtonAt, false);
    if (b == kInstQuit) {
      r2 = false;
      break;
    }
    if (b == kInstBack) break;
    if (master->keyhit(kKeyEsc)) {
      r2 = false;
      break;
    }
  }

  delete inst1;
  delete quit[0];
  delete quit[1];
  delete back[0];
  delete back[1];
  return r2;
}
