// SPDX-License-Identifier: Zlib
// The heads-up display and the two camera views.
#include "world_fixture.h"

#include <climits>

namespace {

using engine3d::testing::DrawnText;
using engine3d::testing::Frame;

// Draws the display into a recorded frame and checks the texts and images found there, then moves
// the player to check where the camera stands in each view. Expected texts go through expectText,
// which finds a text by its exact wording and compares its place, font and colour. Key presses
// take effect only when player->move() runs, so each view test sets the keys first and then moves.
class DisplayTest : public WorldTest {};

// Gives the first text with exactly this wording, or null if there is none. The pointer leads into
// the frame's own list, so the frame must outlive it.
const DrawnText* findText(const Frame& f, const std::string& text) {
  for (const auto& t : f.texts)
    if (t.text == text) return &t;
  return nullptr;
}

// `x` is the point asked for; a centred text is recorded at its resolved left edge.
void expectText(const Frame& f, Font* font, const std::string& text, int x, int y, bool centreX) {
  const DrawnText* t = findText(f, text);
  ASSERT_NE(t, nullptr) << "\"" << text << "\" not drawn";
  // The width is measured in the engine's current font, so the font has to be set first.
  engSetFont(font->font());
  const int width = engStringWidth(text.c_str());
  ASSERT_GT(width, 0) << text;
  // The halving is whole-number division: a centred text 101 wide at x 400 starts at 400 - 50 =
  // 350.
  EXPECT_EQ(t->x, centreX ? x - width / 2 : x) << text;
  EXPECT_EQ(t->y, y) << text;
  EXPECT_EQ(t->centreX, centreX) << text;
  EXPECT_FALSE(t->centreY) << text;
  EXPECT_EQ(t->font, "Times") << text;
  EXPECT_EQ(t->height, 30) << text;
  EXPECT_EQ(t->r + t->g + t->b, 3 * 255) << text;
}

TEST_F(DisplayTest, HullLevelAndScoreAtTheirPlaces) {
  const Frame f = drawnFrame();
  ASSERT_EQ(f.texts.size(), 4u);
  EXPECT_EQ(f.texts[0].text, "Hull: 100%");
  expectText(f, player->statfont, "Hull: 100%", 0, 0, false);
  expectText(f, player->statfont, "Level 1", 400, 0, true);
  expectText(f, player->statfont, "Score", 700, 0, true);
  expectText(f, player->statfont, "0", 700, 30, true);
  EXPECT_TRUE(f.images.empty()) << "no cross-hair in the third-person view";
}

TEST_F(DisplayTest, ExtremeValuesAreShownWhole) {
  // With the shield empty, the hit of 1 takes the hull from INT_MIN + 1 to INT_MIN, the longest
  // number an int can show.
  player->shield = 0;
  player->hull = INT_MIN + 1;
  player->damage(1);
  player->getpoints(4294967295u);
  const Frame f = drawnFrame();
  expectText(f, player->statfont, "Hull: -2147483648%", 0, 0, false);
  expectText(f, player->statfont, "4294967295", 700, 30, true);
}

TEST_F(DisplayTest, LevelDropsFifteenPixelsWhileABossIsPresent) {
  space->boss = new Boss(master, player);
  // Forty kills are enough for inclevel to go from level 1 to 2.
  for (int k = 0; k < 40; ++k) player->addkill();
  player->inclevel();
  const Frame f = drawnFrame();
  expectText(f, player->statfont, "Level 2", 400, 15, true);
  expectText(f, player->statfont, "Hull: 100%", 0, 0, false);
  expectText(f, player->statfont, "Score", 700, 0, true);
  expectText(f, player->statfont, "0", 700, 30, true);

  delete space->boss;
  // The pointer is cleared because the next frame is drawn from the same space, which would
  // otherwise still hold the deleted boss.
  space->boss = nullptr;
  expectText(drawnFrame(), player->statfont, "Level 2", 400, 0, true);
}

TEST_F(DisplayTest, VSwitchesToTheCockpitAndBack) {
  Camera* cam = player->camera;
  EXPECT_FLOAT_EQ(cam->x(), 0);
  EXPECT_FLOAT_EQ(cam->y(), 3);
  EXPECT_FLOAT_EQ(cam->z(), -10);
  EXPECT_NEAR(cam->pitch(), 15, 1e-3);

  // The right key stays down for the whole test, so the ship keeps moving and a camera that
  // follows it can be told from one that stands still.
  engine3d::testing::pressKey(kKeyRight);
  engine3d::testing::tapKey(kKeyV);
  player->move();
  ASSERT_EQ(player->view, 1);
  EXPECT_FALSE(info(player->model()->en()).visible);
  for (int i = 0; i < 5; ++i) {
    player->move();
    EXPECT_FLOAT_EQ(cam->x(), player->model()->x()) << "the cockpit rides with the ship";
    EXPECT_FLOAT_EQ(cam->y(), player->model()->y());
    EXPECT_FLOAT_EQ(cam->z(), 0);
    EXPECT_NEAR(cam->pitch(), 0, 1e-3);
  }
  EXPECT_GT(player->x, 0);
  const Frame f = drawnFrame();
  ASSERT_EQ(f.images.size(), 1u);
  EXPECT_EQ(f.images[0].file, "images/aim.bmp");
  EXPECT_EQ(f.images[0].x, 400);
  EXPECT_EQ(f.images[0].y, 300);

  engine3d::testing::tapKey(kKeyV);
  player->move();
  EXPECT_EQ(player->view, 0);
  EXPECT_TRUE(info(player->model()->en()).visible);
  EXPECT_FLOAT_EQ(cam->x(), 0);
  EXPECT_FLOAT_EQ(cam->y(), 3);
  EXPECT_FLOAT_EQ(cam->z(), -10);
  EXPECT_NEAR(cam->pitch(), 15, 1e-3);
  EXPECT_NEAR(cam->yaw(), 0, 1e-3);
  player->move();
  // The ship has moved on with the right key still held, yet x remains 0.
  EXPECT_FLOAT_EQ(cam->x(), 0) << "the third-person camera stays put";
}

TEST_F(DisplayTest, HeldVDoesNotKeepToggling) {
  engine3d::testing::pressKey(kKeyV);
  for (int i = 0; i < 5; ++i) player->move();
  EXPECT_EQ(player->view, 1);
}

}  // namespace
