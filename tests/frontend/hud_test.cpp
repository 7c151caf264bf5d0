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
