// The title menu with its star streaks, and the instructions screen.
#include "screens/title.h"

#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/random.h"
#include "facade/sound.h"
#include "program/startup.h"
#include "screens/buttons.h"
#include "screens/screen_frame.h"
#include "world/replay.h"
#include "world/world.h"
#include "store/replay_store.h"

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

// ---- choosing a button -------------------------------------------------------------------------

ButtonFocus::ButtonFocus(const int (*next1)[4], int count1, int first1, int litAtStart)
    : next(next1), count(count1), first(first1), cur(litAtStart >= 0 && litAtStart < count1 ? litAtStart : -1) {}

void ButtonFocus::pointer(int x, int y, int over) {
  const bool moved = seen && (x != lastX || y != lastY);
  seen = true;
  lastX = x;
  lastY = y;
  if (moved) light(over);
}

void ButtonFocus::step(Dir d) {
  if (cur < 0) {
    light(first);
    return;
  }
  const int to = next[cur][d];
  if (to >= 0) light(to);
}

void ButtonFocus::again(int lit) {
  cur = lit >= 0 && lit < count ? lit : -1;
  seen = false;
}

void ButtonFocus::light(int b) {
  const int to = b >= 0 && b < count ? b : -1;
  if (to == cur) return;  // a pointer moving within its button changes nothing
  cur = to;
  if (cur >= 0) sound(Sfx::Hover, 0);
}

namespace {

// The arrow keys step the lit button; every hit is taken, so none is left over for a later pass.
// Returns how many there were.
int steer(Master* m, ButtonFocus& focus) {
  const int left = m->keyhit(kKeyLeft), right = m->keyhit(kKeyRight), up = m->keyhit(kKeyUp), down = m->keyhit(kKeyDown);
  for (int i = 0; i < left; ++i) focus.step(ButtonFocus::Left);
  for (int i = 0; i < right; ++i) focus.step(ButtonFocus::Right);
  for (int i = 0; i < up; ++i) focus.step(ButtonFocus::Up);
  for (int i = 0; i < down; ++i) focus.step(ButtonFocus::Down);
  return left + right + up + down;
}

// The button pressed in this pass, or -1. A click acts on the button it was pressed on, wherever
// the pointer has gone since; Space, and Enter where it presses, act on the lit one.
// `touched`, when given, is set when any of them came (a click on no button presses nothing).
int pressed(Master* m, Mouse<int>* mouse, const ButtonFocus& focus, int (*buttonAt)(int, int), bool enterPresses,
            bool* touched = nullptr) {
  int cx = 0, cy = 0;
  const bool click = mouse->hitat(1, cx, cy) != 0;
  const bool space = m->keyhit(kKeySpace) != 0;
  const bool enter = enterPresses && m->keyhit(kKeyEnter) != 0;
  if (touched && (click || space || enter)) *touched = true;
  const int b = click ? buttonAt(cx, cy) : (space || enter) ? focus.lit() : -1;
  if (b >= 0) sound(Sfx::Click, 0);
  return b;
}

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

// Nobody at the title menu: no key or pad control held, no click or key the menu took, the pointer
// where it was. After kAttractAfterMs of that the menu shows a game behind it.
class Idle {
 public:
  // Once a pass, with whether the menu's own reads found anything; true once the menu has been
  // left alone long enough.
  bool pass(bool touched, int px, int py) {
    const int now = engMilliSecs();
    bool held = false;
    for (int code = 1; code < 256 && !held; ++code) held = engKeyDown(code) != 0;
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

int Space::drstart(Master* master) {
  auto load = [](const char* file) {
    Image* img = new Image(file, false);
    img->centre();
    return img;
  };
  Image* title = load("images/title.bmp");
  // Options is for the installed game, which has the player's settings to keep.
  const bool withOptions = desk != nullptr;
  const int buttons = withOptions ? kMenuButtons : kOptions;
  Image* button[kMenuButtons][2] = {};
  for (int b = 0; b < buttons; ++b) {
    button[b][0] = load(kRound[b].off);
    button[b][1] = load(kRound[b].on);
  }

  int a = 0;
  BeginAnim* s2[700] = {};
  // Play is lit from the start, so Enter plays at once; the pointer takes the light once it moves.
  int (*const buttonAt)(int, int) = withOptions ? menuButtonWithOptionsAt : menuButtonAt;
  ButtonFocus focus(withOptions ? kMenuNextOptions : kMenuNext, buttons, kPlay, kPlay);
  ScreenFrame frame(master, {.desk = desk});  // a click or key made before the menu appeared does not count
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
        if (!frame.open([&] { return drawinstr(master); })) a = -1;
        break;
      case kScores:
        frame.open([&] { disphighscores(master); });
        if (!watchFile.empty()) a = 2;  // an entry's game is watched once the menu is gone
        break;
      case kOptions:
        if (!frame.open([&] { return options(master); })) a = -1;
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
      watchFile = attractReplay();
      watchDemo = !watchFile.empty();
      if (watchDemo) a = 2;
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

// ---- instructions screen -----------------------------------------------------------------------

bool Space::drawinstr(Master* master) {
  Image* inst1 = new Image("images/instructions.bmp", false);
  Image* quit[2] = {new Image("images/quit.bmp", false), new Image("images/quit_on.bmp", false)};
  Image* back[2] = {new Image("images/back.bmp", false), new Image("images/back_on.bmp", false)};
  bool r2 = true;
  // The picture shows the default keys; say so when the player's are others.
  const bool differ = desk && !(desk->bindings == Bindings());
  Font* note = differ ? new Font("Arial", 16, 1, 0, 0) : nullptr;
  ButtonFocus focus(kInstNext, kInstButtons, kInstBack);
  ScreenFrame frame(master, {.desk = desk});  // the keys and clicks of the menu stay there

  for (;;) {
    if (master->keyhit(kKeyEnter)) break;  // Enter always means Back here
    master->cls();
    inst1->draw(0, 0);
    if (differ) master->text(400, 524, "Your controls differ from these defaults: see Options, Controls", note, 1, 1, 255, 200, 80);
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

  delete note;
  delete inst1;
  delete quit[0];
  delete quit[1];
  delete back[0];
  delete back[1];
  return r2;
}
