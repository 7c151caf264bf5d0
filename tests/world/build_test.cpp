// SPDX-License-Identifier: Zlib
// How the world and the player's ship set up their scene objects: values the renderer reads back.
#include "world_fixture.h"
#include "common/matchers.h"

#include "engine3d_testing.h"

namespace {

// Checks the scene nodes that building the world, the ship and a dust grain leaves in the engine
// against fixed numbers. The tests go through node, which returns a copy of the engine's state for
// an entity, so a value read before a move stays as it was and must be read again afterwards.
// Where the object itself answers, as the emitter does, its own getters are checked beside the
// node.
class BuildTest : public WorldTest {
 protected:
  static engine3d::testing::EntityState node(Entity* e) {
    auto n = engine3d::testing::entityState(e->en());
    // A gtest ASSERT needs a void function, so a missing node is reported by throwing, which ends
    // the calling test before the empty result is dereferenced.
    if (!n) throw std::runtime_error("no scene node");
    return *n;
  }
};

TEST_F(BuildTest, CameraLooksOverTheShipWithFogAndRange) {
  const auto cam = node(player->camera);
  EXPECT_FLOAT_EQ(cam.camNear, 0.2f);
  EXPECT_FLOAT_EQ(cam.camFar, 200);
  EXPECT_EQ(cam.fogMode, 1);
  EXPECT_FLOAT_EQ(cam.fogNear, 100);
  EXPECT_FLOAT_EQ(cam.fogFar, 148);
  EXPECT_FLOAT_EQ(cam.fogR + cam.fogG + cam.fogB, 0);
  EXPECT_FLOAT_EQ(cam.clsR + cam.clsG + cam.clsB, 0);
  EXPECT_EQ(cam.parent, 0u) << "the camera is not attached to the ship";
}

TEST_F(BuildTest, ShieldBubbleIsAnAddedTexturedSphere) {
  const auto s = node(player->shield1);
  EXPECT_EQ(s.fx, 17);
  EXPECT_EQ(s.blend, 3);
  EXPECT_FLOAT_EQ(s.scale.x, 3.5f);
  EXPECT_FLOAT_EQ(s.scale.y, 3.5f);
  EXPECT_FLOAT_EQ(s.scale.z, 3.5f);
  ASSERT_TRUE(s.texture);
  EXPECT_EQ(s.textureFile, "textures/shield.bmp");
  EXPECT_TRUE(s.visible);
  EXPECT_FLOAT_EQ(s.alpha, 1);
}

TEST_F(BuildTest, FlareRidesBehindTheTail) {
  FXEmitter* f = player->flare;
  EXPECT_EQ(f->slots(), 300);
  ASSERT_EQ(f->images(), 3);
  EXPECT_STREQ(f->image(0), "images/flare1.bmp");
  EXPECT_STREQ(f->image(2), "images/flare3.bmp");
  EXPECT_EQ(EmitterPeek::prOf(*f), 5);
  EXPECT_FLOAT_EQ(EmitterPeek::y1Of(*f), 175);
  EXPECT_FLOAT_EQ(EmitterPeek::y2Of(*f), 185);
  EXPECT_FLOAT_EQ(EmitterPeek::scale2Of(*f), 0.48f);
  const auto n = node(f);
  EXPECT_NE(n.parent, 0u) << "attached to the ship's mesh";
  // These offsets are relative to the ship's mesh, the parent checked above.
  EXPECT_FLOAT_EQ(n.pos.y, 0.25f);
  EXPECT_FLOAT_EQ(n.pos.z, -2);
  player->x = 5;
  // The move carries the new x to the mesh, and the attached flare follows without being placed
  // itself.
  player->move();
  EXPECT_FLOAT_EQ(f->x(), 5);
  EXPECT_FLOAT_EQ(f->z(), -2);
}

TEST_F(BuildTest, SkyBoxLightAndShipModel) {
  const auto sky = node(space->skybox);
  EXPECT_EQ(sky.fx, 9);
  EXPECT_FLOAT_EQ(sky.scale.x, 150);
  EXPECT_FLOAT_EQ(sky.scale.z, 150);
  ASSERT_TRUE(sky.texture);
  EXPECT_EQ(sky.textureFile, "textures/starbg.bmp");
  EXPECT_TRUE(sky.ownMesh) << "flipped to be seen from inside";
  const auto light = node(space->light);
  EXPECT_EQ(light.lightType, 1);
  EXPECT_FLOAT_EQ(light.lightR, 200);
  EXPECT_FLOAT_EQ(light.lightB, 200);
  EXPECT_EQ(info(player->model()->en()).file, "ships/shippl.x");
}

// A grain is scaled by a width and a height of its own, each from 0.8 to 1.4, and spins in the screen plane.
TEST_F(BuildTest, DustGrainIsScaledByItsOwnWidthAndHeight) {
  int square = 0;
  for (int i = 0; i < 20; ++i) {
    Dust d(master, dustimgs[9]);
    const auto n = node(&d);
    EXPECT_THAT(n.spriteSX, InRange(0.8f - 1e-5f, 1.4f + 1e-5f));
    EXPECT_THAT(n.spriteSY, InRange(0.8f - 1e-5f, 1.4f + 1e-5f));
    // Adds 1 when width and height are equal. One scale shared by both would make all 20 grains
    // count.
    square += n.spriteSX == n.spriteSY;
    d.move();
    EXPECT_FLOAT_EQ(node(&d).spriteAngle, d.a) << "spun in the screen plane";
  }
  // Two separate draws can coincide by chance, so up to two square grains are tolerated.
  EXPECT_LT(square, 3);
}

}  // namespace
