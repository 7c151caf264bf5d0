// SPDX-License-Identifier: Zlib
// Scene entity wrappers: file checks, world-space accessors, ownership of engine objects.
#include "common/fixture.h"
#include "engine3d_testing.h"
#include "particles/test_files.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// These tests create facade objects such as Mesh, Sprite and Cube on the test engine, then compare
// what the objects report with the engine's own list of entities. Counting that list before and
// after an operation shows whether an entity was left behind or removed, and a search by handle
// shows which one. The failure tests expect a constructor to throw and the count to stay as it
// was. The remaining tests check placement, appearance and what deleting an object releases.
std::size_t liveEntities() { return engine3d::testing::entities().size(); }

// Compares handle values only, so it can be asked about an entity whose facade object has already
// been deleted.
bool entityExists(EngEntity h) {
  for (const auto& e : engine3d::testing::entities())
    if (e.handle == h) return true;
  return false;
}

using EntitiesTest = EngineTest;

// Runs in an empty folder, so that the game's own file names are missing there.
class InEmptyFolder {
 public:
  // old_ is initialised before the body runs, so it holds the folder to go back to, not the
  // temporary one.
  InEmptyFolder() : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.file(".")); }
  // The body runs before the members are destroyed, so the process has left the temporary folder
  // by the time dir_ goes away.
  ~InEmptyFolder() { std::filesystem::current_path(old_); }

 private:
  testfiles::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(EntitiesTest, MissingModelOrSpriteIsFatalWithTheFileNameAndLeavesNothing) {
  InEmptyFolder empty;
  const std::size_t before = liveEntities();
  // Caught by hand, not with EXPECT_THROW, because the message must be exactly the path that was
  // passed in.
  try {
    Mesh m(master, "ships/boss.x", nullptr);
    FAIL() << "no error for a missing model";
  } catch (const RuntimeErrorThrown& e) {
    EXPECT_STREQ(e.what(), "ships/boss.x");
  }
  EXPECT_EQ(liveEntities(), before);
  try {
    Sprite s(master, "images/no-such-glow.bmp", 2, nullptr);
    FAIL() << "no error for a missing sprite image";
  } catch (const RuntimeErrorThrown& e) {
    EXPECT_STREQ(e.what(), "images/no-such-glow.bmp");
  }
  EXPECT_EQ(liveEntities(), before);
  // Through new, as the game creates them: the memory is released by the throw.
  EXPECT_THROW(new Mesh(master, "ships/none.x", nullptr), RuntimeErrorThrown);
  // When a constructor throws, its destructor never runs, so an entity made before the throw would
  // still be counted here.
  EXPECT_EQ(liveEntities(), before);
}

TEST_F(EntitiesTest, SpriteFromAnExistingFileIsASprite) {
  testfiles::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.file("glow.bmp");
  ASSERT_TRUE(testfiles::writeBmp(file, 4, 4, 255, 255, 255));
  Sprite s(master, file.c_str(), 2, nullptr);
  // Without this flag the test would pass with no checks made if the handle were not in the list.
  bool found = false;
  for (const auto& e : engine3d::testing::entities()) {
    if (e.handle != s.en()) continue;
    found = true;
    EXPECT_EQ(e.kind, "sprite");
    EXPECT_EQ(e.file, file);
  }
  EXPECT_TRUE(found);
}

TEST_F(EntitiesTest, MeshFromAnExistingFileIsAMeshUnderItsParent) {
  testfiles::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.file("tri.x");
  // One triangle: three vertices, then a single face of three indices, 0, 1 and 2.
  const std::string text =
      "xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n";
  ASSERT_TRUE(testfiles::writeBytes(file, std::vector<std::uint8_t>(text.begin(), text.end())));
  Cube parent(master, nullptr);
  Mesh m(master, file.c_str(), &parent);
  ASSERT_NE(m.en(), 0u);
  bool found = false;
  for (const auto& e : engine3d::testing::entities()) {
    if (e.handle != m.en()) continue;
    found = true;
    EXPECT_EQ(e.kind, "mesh");
    EXPECT_EQ(e.parent, parent.en());
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(m.update());
}

TEST_F(EntitiesTest, ChildReportsWorldPositionAndFollowsItsParent) {
  Cube parent(master, nullptr);
  Sphere child(master, 8, &parent);
  parent.position(10, 0, 0, 1);
  // With a last argument of 0 the coordinates are relative to the parent, so x becomes 10 + 1 = 11
  // in the world.
  child.position(1, 2, 3, 0);
  EXPECT_NEAR(child.x(), 11, 1e-4);
  EXPECT_NEAR(child.y(), 2, 1e-4);
  EXPECT_NEAR(child.z(), 3, 1e-4);
  bool linked = false;
  for (const auto& e : engine3d::testing::entities())
    if (e.handle == child.en()) linked = e.parent == parent.en();
  EXPECT_TRUE(linked);
  // A parent yawed a quarter turn swings the child's local +x onto world +z.
  parent.rotate(0, 90, 0, 1);
  // The yawed parent stands at (10, 0, 0) and the offset turns into (0, 0, 1), which puts the
  // child at (10, 0, 1).
  child.position(1, 0, 0, 0);
  EXPECT_NEAR(child.x(), 10, 1e-4);
  EXPECT_NEAR(child.z(), 1, 1e-4);
  EXPECT_NEAR(child.yaw(), 90, 1e-3);  // orientation also answers in world terms
  parent.translate(0, 5, 0, 1);
  EXPECT_NEAR(child.y(), 5, 1e-4);
  // Lifting the parent moved both by 5, so the distance is still the child's offset of 1.
  EXPECT_NEAR(parent.distance(&child), 1, 1e-4);
}

TEST_F(EntitiesTest, PointLeavesRollAtZero) {
  Cube a(master, nullptr);
  Cube target(master, nullptr);
  target.position(5, 3, 20, 1);
  // Starts with a roll of 35, so the zero below has to come from point().
  a.rotate(10, 20, 35, 1);
  a.point(&target);
  EXPECT_NEAR(a.roll(), 0, 1e-3);
  // Facing the target: moving forward by the distance lands on it.
  const float d = a.distance(&target);
  // The move runs along the cube's own z axis, so it ends on the target only if both yaw and pitch
  // are right. The distance is sqrt(25 + 9 + 400), about 20.83.
  a.move(0, 0, d);
  EXPECT_NEAR(a.x(), 5, 1e-3);
  EXPECT_NEAR(a.y(), 3, 1e-3);
  EXPECT_NEAR(a.z(), 20, 1e-3);
}

TEST_F(EntitiesTest, DeletingAnyKindThroughEntityFreesItsEngineEntityOnce) {
  testfiles::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string sprite = dir.file("s.bmp");
  ASSERT_TRUE(testfiles::writeBmp(sprite, 2, 2, 200, 200, 200));
  const std::string model = dir.file("m.x");  // exists, but holds no model
  ASSERT_TRUE(testfiles::writeBytes(model, {'x', 'o', 'f'}));

  // The lambdas capture by reference and run only in the loop below, so the sprite path and its
  // folder must outlive that loop.
  const std::vector<std::function<Entity*()>> makers = {
      [&] { return new Camera(master, nullptr); },
      [&] { return new Light(master, 2, nullptr); },
      [&] { return new Sphere(master, 16, nullptr); },
      [&] { return new Cube(master, nullptr); },
      [&] { return new Sprite(master, sprite.c_str(), 2, nullptr); },
      [&] { return new FXEmitter(master, 10, nullptr); },
      [&] { return new Explosion(master, 10, 0, 0, nullptr); },
  };
  // A bystander that must survive every deletion, which catches a destructor that frees more than
  // its own entity.
  Cube keeper(master, nullptr);
  for (std::size_t k = 0; k < makers.size(); ++k) {
    const std::size_t before = liveEntities();
    Entity* e = makers[k]();
    // The handle is copied now because e can't be used after the delete.
    const EngEntity h = e->en();
    ASSERT_NE(h, 0u) << k;
    EXPECT_EQ(liveEntities(), before + 1) << k;
    // Deleted through the base pointer, so the derived class's cleanup depends on Entity's
    // destructor being virtual.
    delete e;
    EXPECT_FALSE(entityExists(h)) << k;
    EXPECT_EQ(liveEntities(), before) << k;
    EXPECT_TRUE(entityExists(keeper.en())) << k;
  }
  // A mesh whose file exists but holds no usable model is fatal, and leaves nothing behind.
  const std::size_t before = liveEntities();
  // The three bytes "xof" make the file exist, so this failure comes from loading it, unlike the
  // missing files tested earlier.
  EXPECT_THROW(new Mesh(master, model.c_str(), nullptr), RuntimeErrorThrown);
  EXPECT_EQ(liveEntities(), before);
}

TEST_F(EntitiesTest, DeletingATextureKeepsTheEngineTexture) {
  testfiles::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.file("tex.bmp");
  ASSERT_TRUE(testfiles::writeBmp(file, 4, 4, 10, 200, 30));
  Cube box(master, nullptr);
  auto* tex = new Texture(file.c_str());
  // Kept apart from the Texture object, which is gone by the time the handle is used again.
  const EngTexture h = tex->t();
  ASSERT_NE(h, 0u);
  box.texture(tex);
  delete tex;
  // The handle still names a loaded texture: another entity can still be given it.
  Cube other(master, nullptr);
  engEntityTexture(other.en(), h, 0, 0);
  ASSERT_TRUE(engine3d::testing::entityState(box.en()));
  ASSERT_TRUE(engine3d::testing::entityState(other.en()));
  EXPECT_NE(engine3d::testing::entityState(box.en())->texture, nullptr);
  EXPECT_NE(engine3d::testing::entityState(other.en())->texture, nullptr);
}

TEST_F(EntitiesTest, AppearanceOperationsReachTheEngine) {
  Cube box(master, nullptr);
  box.hide();
  box.alpha(0.25f);
  bool found = false;
  for (const auto& e : engine3d::testing::entities()) {
    if (e.handle != box.en()) continue;
    found = true;
    // A hidden entity stays in the engine's list; only its visible flag changes.
    EXPECT_FALSE(e.visible);
    EXPECT_FLOAT_EQ(e.alpha, 0.25f);
  }
  EXPECT_TRUE(found);
  box.show();
  for (const auto& e : engine3d::testing::entities()) {
    if (e.handle == box.en()) {
      EXPECT_TRUE(e.visible);
    }
  }
}

}  // namespace
