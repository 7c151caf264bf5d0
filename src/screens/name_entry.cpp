// SPDX-License-Identifier: Zlib
// The name entry: the engine's typed line over the menus' sky, the bar and the heading.
#include "screens/name_entry.h"

#include "facade/facade.h"
#include "facade/typing.h"
#include "screens/screen_frame.h"

#include <cstdio>

namespace {

// The name entry's screen, drawn under the typed line in each of its frames: the menus' sky, the
// bar the score and the line stand on, and the heading.
struct EntryScreen {
  Master* m;
  Font* font;
  const char* score;
  Image sky{"images/backdrop.bmp", false};
  Image bar{"images/entrybar.bmp", false};
  Image heading{"images/newhighscore.bmp", true};

  static void draw(void* self) {
    auto* e = static_cast<EntryScreen*>(self);
    e->m->cls();
    e->sky.draw(0, 0);
    e->bar.draw(0, 0);
    e->heading.draw(400, 300);
    e->m->text(0, 0, e->score, e->font, 0, 0, 255, 255, 255);
  }
};

// The screen under the typed line for as long as this lives, also when the line ends in a throw.
struct UnderTheLine {
  explicit UnderTheLine(EntryScreen* s) { inputbackdrop(&EntryScreen::draw, s); }
  ~UnderTheLine() { inputbackdrop(nullptr, nullptr); }
  UnderTheLine(const UnderTheLine&) = delete;
  UnderTheLine& operator=(const UnderTheLine&) = delete;
};

}  // namespace

std::string entername(Master* m, std::uint32_t sc, int most) {
  Font font("Arial", 18, 0, 0, 0);
  m->cls();
  m->flip(1);
  // The name is typed into the engine's own line editor: no sound keys here, M is a letter.
  ScreenFrame frame(m, {.soundKeys = false});
  // The score it is for, above the line the name is typed on.
  char shown[40];
  std::snprintf(shown, sizeof shown, "Your score: %u", static_cast<unsigned>(sc));
  EntryScreen screen{m, &font, shown};
  UnderTheLine under(&screen);
  inputat(0, 30);
  // The field takes no more than the table keeps, so what is shown is what is kept (letters with
  // accents take more than one of its bytes), and it stays on the screen.
  inputlimits(most, most);
  char* typed = m->input("You have a high score!  Enter your name: ", &font, 255, 255, 255);
  inputlimits(0, 0);
  inputat(0, 0);
  std::string name = typed ? typed : "";
  delete[] typed;
  return name;
}
