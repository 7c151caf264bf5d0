// The title menu with its star streaks, and the instructions screen.
#include "classes.h"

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

// ---- title menu --------------------------------------------------------------------------------

int Space::drstart(Master* master) {
  auto load = [](const char* file) {
    Image* img = new Image(file, false);
    img->centre();
    return img;
  };
  Image* title = load("images/title.bmp");
  Image* quit[2] = {load("images/quitc.bmp"), load("images/quitc_on.bmp")};
  Image* play[2] = {load("images/playc.bmp"), load("images/playc_on.bmp")};
  Image* hsc[2] = {load("images/highscc.bmp"), load("images/highscc_on.bmp")};
  Image* inst[2] = {load("images/instc.bmp"), load("images/instc_on.bmp")};

  int a = 0;
  BeginAnim* s2[700] = {};
  mouse->hit(1);  // a click made before the menu appeared does not count

  while (a == 0) {
    master->cls();
    if (master->keyhit(1)) a = -1;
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
    bool q = mouse->incirc(200, 400, 50);
    quit[q ? 1 : 0]->draw(200, 400);
    bool p = mouse->incirc(400, 260, 75);
    play[p ? 1 : 0]->draw(400, 260);
    bool h = mouse->incirc(600, 400, 50);
    hsc[h ? 1 : 0]->draw(600, 400);
    bool in = mouse->incirc(400, 440, 50);
    inst[in ? 1 : 0]->draw(400, 440);

    if (mouse->hit(1)) {
      if (q) {
        a = -1;
      } else if (p) {
        a = 1;
      } else if (in) {
        if (!drawinstr(master)) a = -1;
      } else if (h) {
        disphighscores(master);
      }
    }
    master->flip(1);
  }

  for (Image* img : {quit[0], quit[1], play[0], play[1], hsc[0], hsc[1], inst[0], inst[1]}) delete img;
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

  for (;;) {
    if (master->keyhit(28)) break;
    master->cls();
    inst1->draw(0, 0);
    int q = mouse->inbox(250, 540, 100, 50) ? 1 : 0;
    quit[q]->draw(250, 540);
    int b = mouse->inbox(450, 540, 100, 50) ? 1 : 0;
    back[b]->draw(450, 540);
    master->flip(1);
    if (mouse->hit(1)) {
      if (q == 1) {
        r2 = false;
        break;
      }
      if (b == 1) break;
    }
    if (master->keyhit(1)) {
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
