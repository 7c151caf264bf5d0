// SPDX-License-Identifier: Zlib
// The word of a bonus: a second sphere on the first, the same size, showing only its near side.
#include "rock_world.h"

#include "engine3d_testing.h"

#include <string>

using BonusWord = RockWorld;

TEST_F(BonusWord, RidesOnTheSphereAndShowsOnlyItsNearSide) {
  const char* words[9] = {"500", "1000", "slow", "fast", "rapidfire", "shield", "hull", "reset", "gun"};
  for (int kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const auto before = engine3d::testing::entities().size();
    {
      Bonus b(master, kind);
      ASSERT_NE(b.label, nullptr);
      const auto n = engine3d::testing::entityState(b.label->en());
      ASSERT_TRUE(n);
      EXPECT_EQ(n->kind, "sphere");
      EXPECT_EQ(n->parent, b.model()->en()) << "it turns and flies with the sphere";
      EXPECT_EQ(n->fx, 1) << "unlit, and no far side to read mirrored";
      EXPECT_EQ(n->blend, 3);
      ASSERT_TRUE(n->texture);
      EXPECT_EQ(n->textureFile, std::string("textures/bonuslabel") + words[kind] + ".bmp");
      // Its own scale is 1: it is exactly as big as the sphere it rides on.
      EXPECT_FLOAT_EQ(n->scale.x, 1);
      EXPECT_FLOAT_EQ(n->scale.y, 1);
      EXPECT_FLOAT_EQ(n->scale.z, 1);
      for (int i = 0; i < 5; ++i) b.move();
      EXPECT_FLOAT_EQ(b.label->z(), b.model()->z());
    }
    EXPECT_EQ(engine3d::testing::entities().size(), before) << "the word goes with its bonus";
  }
}
