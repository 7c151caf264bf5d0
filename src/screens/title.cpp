// SPDX-License-Identifier: Zlib
// The title menu with its star streaks.
#include "screens/title.h"

#include "facade/facade.h"
#include "facade/keyboard.h"
#include "facade/keys.h"
#include "facade/random.h"
#include "facade/sound.h"
#include "screens/buttons.h"
#include "screens/options.h"
#include "screens/screen_frame.h"

#include <cmath>
#include <initializer_list>

// ---- star streaks ------------------------------------------------------------------------------

BeginAnim::BeginAnim() {
  // Separate statements: the draws must happen in this order.
  x = static_cast<float>((rawRand() % 800 - 400) * 400 / 5);
  y = static_cast<float>((rawRand() % 600 - 300) * 400 / 5);
  z = rnd(500, 800);
  len = rnd(6, 19);
}

BeginAnim::~BeginAnim() = default;

namespace {

// Projected offsets are kept within this many pixels of the vanishing point. A streak whose near
// end is almost at the viewer projects far beyond any int; cutting it back along its own ray keeps
// the visible part of the line exactly as it was (it is all off screen past this point).
constexpr float kProjLimit = 30000.0f;

void project(float x, float y, float depth, int& px, int& py) {
  float qx = x / depth;
  float qy = y / depth;
  if (!(std::fabs(qx) <= kProjLimit) || !(std::fabs(qy) <= kProjLimit)) {
    float m = std::fmax(std::fabs(x), std::fabs(y));  // > 0 here: 0 / depth is always 0
    qx = kProjLimit * (x / m);
    qy = kProjLimit * (y / m);
  }
  px = static_cast<int>(qx) + 400;
  py = static_cast<int>(qy) + 260;
}

}  // namespace

void BeginAnim::draw(Master* m) {
  if (!(z > 0 && z > len)) return;
  int x1, y1, x2, y2;
  project(x, y, z, x1, y1);
  project(x, y, z - len, x2, y2);
  m->line(x1, y1, x2, y2, -1, -1, -1);
}

bool BeginAnim::move() {
  z -= 4;
  return z > 0;
}

namespace {

// The title menu's buttons in the order they are drawn; the circles do not overlap. Options is
// the small one in the lower left corner, beside the four the menu always had.
enum { kQuit, kPlay, kScores, kInstructions, kOptions, kMenuButtons };
struct RoundButton {
  int x, y, r;
  const char* off;
  const char* on;
};
constexpr RoundButton kRound[kMenuButtons] = {
    {200, 400, 50, "images/quitc.bmp", "images/quitc_on.bmp"},
    {400, 260, 75, "images/playc.bmp", "images/playc_on.bmp"},
    {600, 400, 50, "images/highscc.bmp", "images/highscc_on.bmp"},
    {400, 440, 50, "images/instc.bmp", "images/instc_on.bmp"},
    {62, 538, 40, "images/optionsc.bmp", "images/optionsc_on.bmp"},
};
// Neighbours by direction (left, right, up, down), as they lie on the screen: the four alone, and
// with Options (shown by the installed game, which has the player's settings to keep).
constexpr int kMenuNext[kMenuButtons][4] = {
    {-1, kInstructions, kPlay, kInstructions},  // Quit, left
    {kQuit, kScores, -1, kInstructions},        // Play, top
    {kInstructions, -1, kPlay, kInstructions},  // High scores, right
    {kQuit, kScores, kPlay, -1},                // Instructions, bottom
    {-1, -1, -1, -1},                           // (no Options)
};
constexpr int kMenuNextOptions[kMenuButtons][4] = {
    {kOptions, kInstructions, kPlay, kInstructions},  // Quit, left
    {kQuit, kScores, -1, kInstructions},        // Play, top
    {kInstructions, -1, kPlay, kInstructions},  // High scores, right
    {kQuit, kScores, kPlay, -1},                // Instructions, bottom
    {-1, kQuit, kQuit, -1},                     // Options, lower left corner
};

int menuButtonAt(int x, int y) {
  for (int b : {kQuit, kPlay, kInstructions, kScores})
    if (inCirc_p<int, int, int>(kRound[b].x, kRound[b].y, kRound[b].r, x, y)) return b;
  return -1;
}
int menuButtonWithOptionsAt(int x, int y) {
  const RoundButton& o = kRound[kOptions];
  return inCirc_p<int, int, int>(o.x, o.y, o.r, x, y) ? kOptions : menuButtonAt(x, y);
}

// Nobody at the title menu: no key or pad control held, no click or key the menu took, the pointer
// where it was. After kAttractAfterMs of that the menu shows a game behind it.
class Idle {
 public:
  // Once a pass, with whether the menu's own reads found anything; true once the menu has been
  // left alone long enough.
  bool pass(bool touched, int px, int py) {
    const int now = millisecs();
    bool held = false;
    for (int code = 1; code < 256 && !held; ++code) held = keydown(code) != 0;
    if (touched || held || px != x_ || py != y_ || since_ < 0) since_ = now;
    x_ = px;
    y_ = py;
    return now - since_ >= kAttractAfterMs;
  }
  void restart() { since_ = -1; }

 private:
  int since_ = -1, x_ = 0, y_ = 0;
};

}  // namespace

// ---- title menu --------------------------------------------------------------------------------

int titlemenu(Master* master, Mouse<int>* mouse, const TitleDoors& doors) {
  auto load = [](const char* file) {
    Image* img = new Image(file, false);
    img->centre();
    return img;
  };
  Image* title = load("images/title.bmp");
  // Options is for the installed game, which has the player's settings to keep.
  const bool withOptions = doors.choices != nullptr;
  const int buttons = withOptions ? kMenuButtons : kOptions;
  Image* button[kMenuButtons][2] = {};
  for (int b = 0; b < buttons; ++b) {
    button[b][0] = load(kRound[b].off);
    button[b][1] = load(kRound[b].on);
  }

  int a = 0;
  BeginAnim* s2[kStreaks] = {};
  // Play is lit from the start, so Enter plays at once; the pointer takes the light once it moves.
  int (*const buttonAt)(int, int) = withOptions ? menuButtonWithOptionsAt : menuButtonAt;
  ButtonFocus focus(withOptions ? kMenuNextOptions : kMenuNext, buttons, kPlay, kPlay);
  ScreenFrame frame(master, {.choices = doors.choices});  // a click or key made before the menu appeared does not count
  music(Tune::Menu);
  Idle idle;

  while (a == 0) {
    master->cls();
    bool touched = false;
    if (master->keyhit(kKeyEsc)) a = -1;
    const bool openOptions = master->keyhit(kKeyO) != 0;
    master->colour(255, 255, 255);
    for (BeginAnim*& s : s2) {
      if (!s) {
        if (rawRand() % 5 != 0) continue;
        s = new BeginAnim();
      }
      s->draw(master);
      if (!s->move()) {
        delete s;
        s = nullptr;
      }
    }
    title->draw(400, 60);
    const int px = mouse->x(), py = mouse->y();
    focus.pointer(px, py, buttonAt(px, py));
    touched = steer(master, focus) > 0;
    for (int b = 0; b < buttons; ++b) button[b][focus.lit() == b ? 1 : 0]->draw(kRound[b].x, kRound[b].y);

    int press = pressed(master, mouse, focus, buttonAt, true, &touched);
    if (withOptions && openOptions && press < 0 && a == 0) press = kOptions;
    switch (press) {
      case kQuit: a = -1; break;
      case kPlay: a = 1; break;
      case kInstructions:
        if (!frame.open([&] { return doors.instructions(); })) a = -1;
        break;
      case kScores:
        if (frame.open([&] { return doors.scores(); })) a = 2;  // an entry's game, once the menu is gone
        break;
      case kOptions:
        if (!frame.open([&] { return showoptions(master, mouse, doors.choices); })) a = -1;
        break;
      default: break;
    }
    if (press == kInstructions || press == kScores || press == kOptions) {
      // Back from a screen of its own the menu is as it opened: Play lit for Enter, until the
      // pointer moves here.
      focus.again(kPlay);
      idle.restart();
    }
    if (a == 0 && idle.pass(touched, px, py)) {
      if (doors.demo()) a = 2;
      idle.restart();
    }
    frame.flip();
  }

  for (auto& b : button) {
    delete b[0];
    delete b[1];
  }
  for (BeginAnim*& s : s2) {
    delete s;
    s = nullptr;
  }
  delete title;
  return a;
}
