// SPDX-License-Identifier: Zlib
// The status texts over the game carry the dark outline; what is drawn afterwards does not.
#include "frontend_fixture.h"

using namespace fe;

using Hud = WorldTest;

TEST_F(Hud, StatusTextsAndTheBossCaptionAreOutlined) {
  std::vector<T::Frame> frames;
  T::onFlip([&](const T::Frame& f) { frames.push_back(f); });
  galaxy->drawimages(master);
  master->flip(1);
  galaxy->boss = new Boss(master, galaxy->player);
  while (!galaxy->boss->st1) galaxy->boss->move();
  galaxy->drawimages(master);
  master->text(10, 500, "after", nullptr, 0, 0, 255, 255, 255);
  master->flip(1);
  T::onFlip(nullptr);
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(frames[0].texts.size(), 4u);  // hull, level, "Score" and the score
  ASSERT_EQ(frames[1].texts.size(), 6u);  // the same, the boss caption and one of our own
  for (const auto& f : frames)
    for (const auto& t : f.texts) EXPECT_EQ(t.shadow, t.text != "after") << t.text;
  // Position, font, size and colour are as they were.
  const T::DrawnText* hull = findText(frames[0], "Hull: 100%");
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(std::make_tuple(hull->x, hull->y, hull->r, hull->g, hull->b), std::make_tuple(0, 0, 255, 255, 255));
  EXPECT_NE(findText(frames[1], "Boss Hull"), nullptr);
}

// ---- the events shown over the scene -----------------------------------------------------------

namespace {

// Each step as play runs it, then its frame: the world's step, the overlay, a flip.
std::vector<T::Frame> stepsDrawn(Space* galaxy, Master* master, int steps) {
  std::vector<T::Frame> frames;
  T::onFlip([&](const T::Frame& f) { frames.push_back(f); });
  for (int i = 0; i < steps; ++i) {
    galaxy->update(master);
    galaxy->drawimages(master);
    master->flip(1);
  }
  T::onFlip(nullptr);
  return frames;
}

// Centred on x = 400 in the bold face it is drawn in (the banner's faces are bold).
bool centredBold(const T::DrawnText& t) {
  Font f(t.font.c_str(), t.height, 1, 0, 0);
  engSetFont(f.font());
  return t.centreX && t.x == 400 - engStringWidth(t.text.c_str()) / 2;
}

// Where a text lies among the frame's texts, -1 when it is not there.
long indexOf(const T::Frame& f, const std::string& text) {
  for (std::size_t i = 0; i < f.texts.size(); ++i)
    if (f.texts[i].text == text) return static_cast<long>(i);
  return -1;
}

}  // namespace

// "LEVEL N" shows in the frames of the 50 steps (two seconds) from the step in which the level
// rose, centred and outlined like the status texts and drawn before them, so they lie over it.
TEST_F(Hud, ALevelReachedIsShownForTwoSeconds) {
  auto before = stepsDrawn(galaxy, master, 3);
  for (const auto& f : before) EXPECT_EQ(indexOf(f, "LEVEL 1"), -1) << "the first level is not announced";
  PlShip::level = 2;  // as the kill rule's inclevel leaves it
  auto frames = stepsDrawn(galaxy, master, 60);
  ASSERT_EQ(frames.size(), 60u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const long at = indexOf(frames[i], "LEVEL 2");
    if (i >= 50) {
      EXPECT_EQ(at, -1) << "step " << i;
      continue;
    }
    ASSERT_GE(at, 0) << "step " << i;
    const T::DrawnText& t = frames[i].texts[static_cast<std::size_t>(at)];
    EXPECT_TRUE(t.shadow);
    EXPECT_TRUE(centredBold(t)) << t.x;
    EXPECT_TRUE(t.centreY);
    EXPECT_LT(at, indexOf(frames[i], "Hull: 100%")) << "drawn under the status texts";
    EXPECT_LT(at, indexOf(frames[i], "Score"));
  }
  EXPECT_EQ(galaxy->banner.announced(), 0);
  PlShip::level = 3;
  frames = stepsDrawn(galaxy, master, 1);
  EXPECT_GE(indexOf(frames[0], "LEVEL 3"), 0) << "the next level is shown too";
}

// The warning shows from the step in which the kill rule summons the boss until the step in
// which it reaches its hold; it shows beside a level shown at the same time; drawing it changes
// nothing of the world.
TEST_F(Hud, TheBossIsAnnouncedUntilItHasArrived) {
  const std::string warning = EventBanner::kWarning;
  EXPECT_EQ(warning, "WARNING: BOSS APPROACHING");
  PlShip::level = 3;  // 165 kills raise no level from here
  galaxy->player->enemiesdest = 164;
  galaxy->enemies[0] = new Enemy(master, 0);
  galaxy->killenemy(master, 0);  // the 165th kill
  ASSERT_NE(galaxy->boss, nullptr);
  std::vector<T::Frame> frames;
  T::onFlip([&](const T::Frame& f) { frames.push_back(f); });
  galaxy->drawimages(master);
  master->flip(1);
  T::onFlip(nullptr);
  const long at = indexOf(frames[0], warning);
  ASSERT_GE(at, 0) << "shown from the step it was summoned in";
  const T::DrawnText& t = frames[0].texts[static_cast<std::size_t>(at)];
  EXPECT_TRUE(t.shadow);
  EXPECT_TRUE(centredBold(t));
  EXPECT_LT(at, indexOf(frames[0], "Hull: 100%"));
  EXPECT_EQ(indexOf(frames[0], "LEVEL 3"), -1);
  EXPECT_EQ(indexOf(frames[0], "Boss Hull"), -1);  // its own display comes with its arrival

  // Close to its hold: a few steps of approach, then the step of its arrival.
  galaxy->boss->z = 31.0f;
  const float hull = static_cast<float>(galaxy->boss->hull);
  frames = stepsDrawn(galaxy, master, 6);
  ASSERT_NE(galaxy->boss, nullptr);
  ASSERT_TRUE(galaxy->boss->st1);
  EXPECT_EQ(static_cast<float>(galaxy->boss->hull), hull);
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(indexOf(frames[i], warning) >= 0, i < 3) << "step " << i;

  // A level that rises while the boss is still on its way shows beside the warning.
  galaxy->boss->st1 = false;
  galaxy->boss->z = 100;
  PlShip::level = 4;
  frames = stepsDrawn(galaxy, master, 1);
  const long lv = indexOf(frames[0], "LEVEL 4"), wn = indexOf(frames[0], warning);
  ASSERT_GE(lv, 0);
  ASSERT_GE(wn, 0);
  EXPECT_NE(frames[0].texts[static_cast<std::size_t>(lv)].y, frames[0].texts[static_cast<std::size_t>(wn)].y);
}
