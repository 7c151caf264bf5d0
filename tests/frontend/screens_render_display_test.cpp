// SPDX-License-Identifier: Zlib
// What the player sees around play, through the real renderer: the dark outline of texts, the HUD
// over fire, the game-over overlay on the frozen last frame, the bonus words and the menus lit by
// the keyboard. Each test leaves a picture in the run folder (*_shot.bmp) for a look.
#include "common/gl_fixture.h"
#include "frontend/frontend_fixture.h"
#include "program/cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

// The OpenGL driver is loaded at run time and keeps allocations the leak checker cannot name.
extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

namespace T = engine3d::testing;

using Canvas = GlCanvas;
Canvas grab() { return GlCanvas::read(); }

std::string shot(const std::string& name) { return std::string(SC_RUN_DIR) + "/" + name; }

class GlScreens : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    master = new Master(800, 600, 32, 1, true);
    master->ambientLight(128, 128, 128);
    setRandSeed(4711u);
  }
  void TearDown() override {
    delete space;
    delete master;
    GlFixture::TearDown();
  }
  // A world with the shield down, flown for a few steps so that its picture settles.
  void world(int steps) {
    space = new Space(master);
    space->player->shield = 0;
    space->player->shield1->hide();
    for (int i = 0; i < steps; ++i) frame();
  }
  void frame() {
    space->update(master);
    master->update(1.0f);
    master->render(1.0f);
    space->drawimages(master);
    master->flip(1);
  }
  fe::ScratchDir dir;  // the score table the tests see is their own
  Master* master = nullptr;
  Space* space = nullptr;
};

}  // namespace

// A white text over a grey backdrop: with the outline the pixels around its glyphs are darker than
// the backdrop; without it none are.
TEST_F(GlScreens, OutlineIsDarkAroundTheGlyphs) {
  Font font("Arial", 40, 1, 0, 0);
  master->cls();
  master->rect(0, 0, 800, 600, 1, 128, 128, 128);
  master->textshadow(true);
  master->text(60, 100, "Hull: 100% Score", &font, 0, 0, 255, 255, 255);
  master->textshadow(false);
  master->text(60, 300, "Hull: 100% Score", &font, 0, 0, 255, 255, 255);
  const Canvas c = grab();
  ASSERT_EQ(c.w, 800);
  ASSERT_TRUE(T::saveCanvas(shot("outline_shot.bmp")));
  // Pixels darker than the backdrop, and the white of the glyphs, in each text's box.
  auto count = [&](int y0, int y1, long& dark, long& white) {
    dark = white = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 40; x < 520; ++x) {
        dark += c.sum(x, y) < 3 * 128 - 30;
        white += c.sum(x, y) >= 720;
      }
  };
  long dark = 0, white = 0;
  count(90, 160, dark, white);
  ASSERT_GT(white, 500);
  EXPECT_GT(dark, white / 3) << "the outline";
  count(290, 360, dark, white);
  ASSERT_GT(white, 500);
  EXPECT_EQ(dark, 0) << "plain white over grey only brightens";
  // Nothing spreads further than its pixel: two pixels off the glyphs the backdrop is untouched.
  int grey = 0, far = 0;
  for (int y = 90; y < 160; ++y)
    for (int x = 40; x < 520; ++x) {
      bool nearGlyph = false;
      for (int dy = -2; dy <= 2 && !nearGlyph; ++dy)
        for (int dx = -2; dx <= 2 && !nearGlyph; ++dx) nearGlyph = c.sum(x + dx, y + dy) >= 400;
      if (nearGlyph) continue;
      ++far;
      grey += std::abs(c.sum(x, y) - 3 * 128) <= 3;
    }
  EXPECT_GT(far, 1000);
  EXPECT_EQ(grey, far);
}

// Bursts of fire under the status texts: the texts keep a dark ring that the fire around them
// does not have.
TEST_F(GlScreens, HudReadsOverFire) {
  world(10);
  space->player->getpoints(12345);
  const float at[][3] = {{-17.6f, 11.4f, 12}, {-14.3f, 11.4f, 12}, {0, 11.5f, 12}, {12.9f, 11.3f, 12}, {16, 10.4f, 12}};
  for (int round = 0; round < 2; ++round)
    for (const auto& p : at) space->explode(master, Blast::Kill, p[0], p[1], p[2]);
  for (int i = 0; i < 6; ++i) frame();
  // One frame three ways: the fire alone, with the display as the game draws it, and with the
  // same texts plain.
  master->render(1.0f);
  const Canvas fire = grab();
  space->drawimages(master);
  const Canvas c = grab();
  ASSERT_TRUE(T::saveCanvas(shot("hud_fire_shot.bmp")));
  master->render(1.0f);
  space->player->drawstat(master, false);
  const Canvas plain = grab();
  for (const auto& box : {std::array<int, 4>{0, 0, 150, 24}, std::array<int, 4>{650, 0, 750, 56}}) {
    long lit = 0, white = 0, darkened = 0, darkenedPlain = 0, n = 0;
    for (int y = box[1]; y < box[3]; ++y)
      for (int x = box[0]; x < box[2]; ++x) {
        ++n;
        lit += fire.sum(x, y) > 240;
        white += c.sum(x, y) >= 720;
        darkened += c.sum(x, y) < fire.sum(x, y) - 60;
        darkenedPlain += plain.sum(x, y) < fire.sum(x, y) - 60;
      }
    EXPECT_GT(lit, n / 4) << box[0] << ": not enough fire under the text";
    EXPECT_GT(white, 100) << box[0];
    EXPECT_GT(darkened, white / 3) << box[0] << ": no dark ring";
    EXPECT_EQ(darkenedPlain, 0) << box[0];
  }
}

// The overlay is drawn over the frame in which the hull ran out: outside its texts every pixel is
// as that frame left it.
TEST_F(GlScreens, GameOverKeepsTheLastFrameUnderIt) {
  struct Case {
    const char* file;
    std::uint32_t best;  // the table's top score
  } cases[] = {{"gameover_best_shot.bmp", 0}, {"gameover_shot.bmp", 999999}};
  for (const auto& c : cases) {
    fe::Entries table(10, {"ace", c.best});
    fe::spit("scores.dat", fe::scoreFile(table));
    world(20);
    space->player->getpoints(4250);
    space->explode(master, Blast::Ram, space->player->x, space->player->y, 0);
    for (int i = 0; i < 4; ++i) frame();
    space->player->damage(1000);
    frame();  // the frame in which the hull ran out
    const Canvas before = grab();
    std::vector<T::DrawnText> texts;
    T::onFlip([&](const T::Frame& f) {
      texts = f.texts;
      T::saveCanvas(shot(c.file));
      T::tapKey(kKeyEnter);  // no need to wait the two seconds
    });
    Cycle(space).gameover(master);
    T::onFlip(nullptr);
    const Canvas after = grab();
    ASSERT_EQ(texts.size(), c.best ? 2u : 3u) << c.file;
    // Where the texts are, give or take their outline and a pixel of rounding.
    std::vector<std::array<int, 4>> boxes;
    for (const auto& t : texts) {
      Font f(t.font.c_str(), t.height, 1, 0, 0);
      engSetFont(f.font());
      boxes.push_back({t.x - 2, t.y - 2, t.x + engStringWidth(t.text.c_str()) + 2, t.y + engFontHeight() + 2});
    }
    long same = 0, outside = 0, changedInside = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        bool in = false;
        for (const auto& b : boxes) in = in || (x >= b[0] && x < b[2] && y >= b[1] && y < b[3]);
        const std::size_t i = (static_cast<std::size_t>(y) * 800 + x) * 4;
        const bool equal = std::equal(before.px.begin() + i, before.px.begin() + i + 3, after.px.begin() + i);
        if (in) {
          changedInside += !equal;
        } else {
          ++outside;
          same += equal;
        }
      }
    EXPECT_EQ(same, outside) << c.file;
    EXPECT_GT(changedInside, 5000) << c.file;
    delete space;
    space = nullptr;
  }
}

// The word on a bonus reads left to right from the ship, whichever way the bonus has turned: "1000"
// has its thin 1 on the left. Its far side adds no mirrored copy.
TEST_F(GlScreens, BonusWordsReadTheRightWayFromTheShip) {
  world(2);
  struct Parked {
    int kind;
    float x, y, z, turn;
  } parked[] = {{1, 0, 2.2f, 1.5f, 0}, {5, -3.2f, 2.5f, 4, 30}, {8, 3.2f, 2.5f, 4, -40},
                {0, -2.2f, 0.4f, 3, 180}, {6, 2.2f, 0.4f, 3, 90}};
  int slot = 0;
  for (const auto& p : parked) {
    auto* b = new Bonus(master, p.kind);
    b->xv = b->yv = b->zv = 0;
    b->model()->position(p.x, p.y, p.z, 1);
    b->model()->turn(0, p.turn, 0, 1);
    delete space->bonuses[slot];
    space->bonuses[slot++] = b;
  }
  for (int i = 0; i < 15; ++i) {
    for (Bonus* b : space->bonuses)
      if (b) b->glitter->update();
    master->update(1.0f);
    master->render(1.0f);
    space->drawimages(master);
    master->flip(1);
  }
  ASSERT_TRUE(T::saveCanvas(shot("bonus_label_shot.bmp")));

  // The 1000 bonus alone, close before the camera, its glitter hidden; unturned and half a turn
  // round, so that each of its two words has been in front and the other behind.
  for (int k = 1; k < 5; ++k) {
    delete space->bonuses[k];
    space->bonuses[k] = nullptr;
  }
  Bonus* b = space->bonuses[0];
  delete b->glitter;
  b->glitter = nullptr;
  b->model()->position(0, 3.5f, -4, 1);  // about (400, 156) on screen, 53 pixels across
  for (float yaw : {0.0f, 180.0f}) {
    b->model()->rotate(0, yaw, 0, 1);
    master->render(1.0f);
    const Canvas c = grab();
    ASSERT_TRUE(T::saveCanvas(shot(yaw == 0 ? "bonus_word_shot.bmp" : "bonus_word_turned_shot.bmp")));
    // Rows through the middle of a word cross seven strokes: one of the 1, two of each 0. Read
    // left to right, the holes of the 0s (gaps 1 and 3) are wider than the gaps between them (2
    // and 4); mirrored, the order turns round and the holes fall on gaps 0, 2 and 4.
    int rows = 0, rightWay = 0;
    for (int y = 96; y < 216; ++y) {
      std::vector<int> starts, ends;
      bool in = false;
      for (int x = 330; x < 470; ++x) {
        const bool core = c.sum(x, y) > 700;
        if (core && !in) starts.push_back(x);
        if (!core && in) ends.push_back(x);
        in = core;
      }
      if (starts.size() != 7 || ends.size() != 7) continue;
      ++rows;
      std::vector<int> gaps;
      for (int k = 0; k + 1 < 7; ++k) gaps.push_back(starts[k + 1] - ends[k]);
      rightWay += gaps[1] > gaps[2] && gaps[2] < gaps[3] && gaps[3] > gaps[4];
    }
    ASSERT_GE(rows, 5) << "no word found, turned " << yaw;
    EXPECT_GE(rightWay, rows * 8 / 10) << rows << " rows, turned " << yaw;
  }
}

// Each menu lit by the keyboard alone, the pointer parked over nothing.
TEST_F(GlScreens, MenusLitByTheKeyboard) {
  space = new Space(master);
  bool menuShot = false, instShot = false;
  long inst = 0;
  long menuFrames = 0;
  T::onFlip([&](const T::Frame& f) {
    const fe::Screen s = fe::screenOf(f);
    if (s == fe::Screen::Menu) {
      ++menuFrames;
      if (menuFrames == 1) T::moveMouse(790, 590);
      if (menuFrames == 40) T::tapKey(kKeyRight);  // Play lit
      if (menuFrames == 41) T::tapKey(kKeyRight);  // High scores
      if (menuFrames == 60 && fe::hasImage(f, "images/highscc_on.bmp")) menuShot = T::saveCanvas(shot("menu_keys_shot.bmp"));
      if (menuFrames == 61) T::tapKey(kKeyDown);  // Instructions
      if (menuFrames == 63) T::tapKey(kKeyEnter);
      if (menuFrames > 200) T::tapKey(kKeyEsc);
    }
    if (s == fe::Screen::Instructions) {
      ++inst;
      if (inst == 2) T::tapKey(kKeyRight);  // Back lit
      if (inst == 10 && fe::hasImage(f, "images/back_on.bmp")) instShot = T::saveCanvas(shot("instructions_keys_shot.bmp"));
      if (inst == 11) T::tapKey(kKeyEsc);
      if (inst > 100) T::tapKey(kKeyEsc);
    }
  });
  EXPECT_EQ(space->drstart(master), -1);
  T::onFlip(nullptr);
  EXPECT_TRUE(menuShot);
  EXPECT_TRUE(instShot);
}

// The title opens with Play lit, so Enter plays at once: its lit picture is on the screen from the
// first frame, with the pointer resting on Quit.
TEST_F(GlScreens, TitleOpensWithPlayLit) {
  space = new Space(master);
  T::moveMouse(200, 400);
  engMouseX();
  bool saved = false, litAll = true;
  long frames = 0;
  T::onFlip([&](const T::Frame& f) {
    ++frames;
    litAll = litAll && fe::hasImage(f, "images/playc_on.bmp") && !fe::hasImage(f, "images/quitc_on.bmp");
    if (frames == 40) saved = T::saveCanvas(shot("title_play_lit_shot.bmp"));
    if (frames == 41) T::tapKey(kKeyEnter);
    if (frames > 200) T::tapKey(kKeyEsc);
  });
  EXPECT_EQ(space->drstart(master), 1) << "Enter played";
  T::onFlip(nullptr);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(litAll);
  EXPECT_EQ(frames, 42);
}

// The name entry and the score table on the menus' sky: their texts, white and in their places,
// over the sky and the panels (never hidden under them), and nowhere the black screen of before.
TEST_F(GlScreens, EntryAndTableShowTheirTextsOverTheSky) {
  space = new Space(master);
  space->player->score = 4321;
  Canvas entry, table;
  long seen = 0;
  T::onFlip([&](const T::Frame& f) {
    if (fe::screenOf(f) != fe::Screen::Entry || ++seen != 3) return;
    entry = grab();
    T::saveCanvas(shot("entry_shot.bmp"));
    T::typeText("Ace\n");
  });
  EXPECT_EQ(space->sendhighscore(master), 4321);
  seen = 0;
  T::onFlip([&](const T::Frame& f) {
    if (fe::screenOf(f) != fe::Screen::Table || ++seen != 3) return;
    table = grab();
    T::saveCanvas(shot("table_shot.bmp"));
    T::tapKey(kKeyEnter);
  });
  space->disphighscores(master);
  T::onFlip(nullptr);
  ASSERT_EQ(entry.w, 800);
  ASSERT_EQ(table.w, 800);
  auto count = [](const Canvas& c, int x0, int y0, int x1, int y1, auto pass) {
    long n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pass(c.at(x, y)) ? 1 : 0;
    return n;
  };
  auto white = [](GlPixel p) { return p.r > 220 && p.g > 220 && p.b > 220; };
  auto black = [](GlPixel p) { return p.r + p.g + p.b < 12; };
  auto ice = [](GlPixel p) { return p.g > 180 && p.b > 200 && p.r < p.b; };
  // The entry: the score and the line at the top left, the heading in the middle, the sky around.
  EXPECT_GT(count(entry, 0, 0, 200, 22, white), 60) << "Your score";
  EXPECT_GT(count(entry, 0, 30, 400, 52, white), 150) << "the prompt";
  EXPECT_GT(count(entry, 130, 230, 670, 300, ice), 2000) << "the heading";
  EXPECT_LT(count(entry, 0, 100, 800, 600, black), 800 * 500 / 50) << "black around the entry";
  // The table: the heading and the rows in their places, the panel under them, the sky around.
  EXPECT_GT(count(table, 320, 60, 480, 92, white), 150) << "High Scores:";
  EXPECT_GT(count(table, 140, 100, 200, 122, white), 40) << "the name";
  EXPECT_GT(count(table, 250, 398, 500, 420, white), 150) << "the hint";
  EXPECT_LT(count(table, 0, 370, 800, 600, black), 800 * 230 / 50) << "black around the table";
  EXPECT_LT(count(table, 560, 200, 640, 340, black), 10) << "the panel";
}

// The level reached and the boss on its way, over the scene: white (and red) letters with a dark
// ring, centred above the middle of the screen, with the scene left as it was around them.
TEST_F(GlScreens, EventsShowOverTheScene) {
  world(10);
  struct Case {
    const char* what;
    const char* file;
    int top, bottom;  // the band the text lies in
    bool red;
  } cases[] = {
      {"level", "level_banner_shot.bmp", 160, 222, false},
      {"boss", "boss_warning_shot.bmp", 180, 222, true},
  };
  for (const auto& c : cases) {
    if (!c.red) {
      space->player->enemiesdest = 40;  // the 40th kill, as the kill rule counts it
      ASSERT_TRUE(space->player->inclevel());
    } else {
      for (int i = 0; i < 60; ++i) frame();  // the level's two seconds run out
      space->boss = new Boss(master, space->player);
    }
    frame();
    frame();
    master->render(1.0f);
    const Canvas scene = grab();
    space->drawimages(master);
    const Canvas c2 = grab();
    ASSERT_TRUE(T::saveCanvas(shot(c.file))) << c.what;
    long letters = 0, ring = 0, changedOutside = 0;
    int left = 800, right = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const GlPixel p = c2.at(x, y);
        const bool inBand = y >= c.top && y < c.bottom;
        const bool letter = c.red ? p.r > 200 && p.g < 130 && p.b < 110 : p.r > 235 && p.g > 235 && p.b > 235;
        if (inBand && letter && !(scene.at(x, y).r == p.r && scene.at(x, y).g == p.g && scene.at(x, y).b == p.b)) {
          ++letters;
          left = std::min(left, x);
          right = std::max(right, x);
        }
        if (inBand && c2.sum(x, y) < 30 && scene.sum(x, y) > 60) ++ring;
        if (y >= 260 && c2.sum(x, y) != scene.sum(x, y) && y > 60) ++changedOutside;
      }
    EXPECT_GT(letters, 400) << c.what;
    EXPECT_GT(ring, 0) << c.what << ": the dark outline";
    EXPECT_LE(std::abs((left + right) / 2 - 400), 6) << c.what << ": centred, " << left << " to " << right;
    EXPECT_EQ(changedOutside, 0) << c.what << ": the scene below the texts is as it was";
  }
}
