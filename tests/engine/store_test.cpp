// SPDX-License-Identifier: Zlib
// Handles, freeing, kinds and the per-entity mesh copies of the entity store.
#include "headless_fixture.h"

#include <algorithm>

using namespace engine3d;

using Store = Headless;

namespace {
// Asks the store itself whether the handle still resolves, because the eng queries answer 0 for a
// dead handle, which a live entity can answer too.
bool alive(EngEntity e) { return scene().get(e) != nullptr; }
}  // namespace

// aa hangs under a, not under root, so freeing root has to go down the whole tree and not just its
// direct children. Five entities are made and four go, which leaves a live count of 1 for the
// pivot outside the tree.
TEST_F(Store, FreeingAParentFreesItsChildren) {
  const EngEntity root = engCreatePivot(0);
  const EngEntity a = engCreatePivot(root);
  const EngEntity b = engCreateCamera(root);
  const EngEntity aa = engCreateLight(2, a);
  const EngEntity other = engCreatePivot(0);
  engFreeEntity(root);
  for (EngEntity e : {root, a, b, aa}) EXPECT_FALSE(alive(e));
  EXPECT_TRUE(alive(other));
  EXPECT_EQ(scene().liveCount, 1u);
  ASSERT_EQ(engine3d::testing::entities().size(), 1u);
  EXPECT_EQ(engine3d::testing::entities()[0].handle, other);
}

// The middle child has a neighbour on either side. If taking it out broke the links, one of them
// would be missed when root moves or when root is freed, so both are tried.
TEST_F(Store, FreeingAMiddleChildKeepsItsSiblingsLinked) {
  const EngEntity root = engCreatePivot(0);
  EngEntity kids[3];
  for (auto& k : kids) k = engCreatePivot(root);
  engFreeEntity(kids[1]);
  engPositionEntity(root, 0, 7, 0, 0);
  EXPECT_NEAR(wy(kids[0]), 7, 1e-6);
  EXPECT_NEAR(wy(kids[2]), 7, 1e-6);
  engFreeEntity(root);
  EXPECT_FALSE(alive(kids[0]));
  EXPECT_FALSE(alive(kids[2]));
  EXPECT_EQ(scene().liveCount, 0u);
}

// Covers four sorts of bad handle: zero, one whose slot has been taken again, all bits set, and a
// number that belongs to no live entity.
TEST_F(Store, StaleAndForeignHandlesAreIgnored) {
  const EngEntity e = engCreatePivot(0);
  engPositionEntity(e, 1, 2, 3, 0);
  engFreeEntity(e);
  const EngEntity reuse = engCreatePivot(0);  // takes the freed slot with a new generation
  EXPECT_NE(reuse, e);
  const EngEntity cam = engCreateCamera(0);
  for (EngEntity bad : {EngEntity(0), e, EngEntity(0xFFFFFFFFu), EngEntity(12345)}) {
    engPositionEntity(bad, 9, 9, 9, 0);
    engTurnEntity(bad, 1, 2, 3, 1);
    engMoveEntity(bad, 1, 1, 1);
    engPointEntity(bad, reuse, 0);
    // The live entity is the one being turned here and the bad handle is the target, so both
    // arguments are tried.
    engPointEntity(reuse, bad, 0);
    engEntityAlpha(bad, 0.5f);
    engFlipMesh(bad);
    engFreeEntity(bad);
    EXPECT_EQ(engEntityX(bad, 1), 0);
    EXPECT_EQ(engEntityYaw(bad, 0), 0);
    EXPECT_EQ(engEntityDistance(bad, reuse), 0);
  }
  // reuse sits in the slot e had. A write through e that went by slot alone would have left 9
  // here.
  EXPECT_EQ(engEntityX(reuse, 0), 0);
  // a call for another kind does nothing
  engCameraRange(reuse, 5, 6);
  engLightColor(cam, 1, 2, 3);
  engScaleSprite(cam, 3, 3);
  // A node has the light and sprite fields whatever its kind, so a call that skipped the kind
  // check would show up as changed defaults on the camera.
  EXPECT_EQ(scene().get(cam)->lightR, 255);
  EXPECT_EQ(scene().get(cam)->spriteSX, 1);
  engCameraRange(cam, 5, 6);
  EXPECT_EQ(scene().get(cam)->camFar, 6);
  EXPECT_EQ(scene().liveCount, 2u);
}

TEST_F(Store, EntityListNamesKindsParentsAndState) {
  const EngEntity piv = engCreatePivot(0);
  const EngEntity cam = engCreateCamera(piv);
  engPositionEntity(piv, 1, 0, 0, 0);
  engPositionEntity(cam, 0, 2, 0, 0);
  engHideEntity(cam);
  engEntityAlpha(cam, 0.25f);
  const EngEntity cube = engCreateCube(0);
  const EngEntity ball = engCreateSphere(8, 0);
  const EngEntity light = engCreateLight(1, 0);
  auto list = engine3d::testing::entities();
  ASSERT_EQ(list.size(), 5u);
  // Only for handles known to be in the list, as the result is dereferenced without comparing it
  // to end().
  auto find = [&](EngEntity h) {
    return *std::find_if(list.begin(), list.end(), [&](auto& i) { return i.handle == h; });
  };
  EXPECT_EQ(find(piv).kind, "pivot");
  EXPECT_EQ(find(cube).kind, "cube");
  EXPECT_EQ(find(ball).kind, "sphere");
  EXPECT_EQ(find(light).kind, "light");
  const auto c = find(cam);
  EXPECT_EQ(c.kind, "camera");
  EXPECT_EQ(c.parent, piv);
  // The list gives world positions: the camera's own (0, 2, 0) plus its parent's (1, 0, 0) is (1,
  // 2, 0).
  EXPECT_FLOAT_EQ(c.x, 1);
  EXPECT_FLOAT_EQ(c.y, 2);
  EXPECT_FALSE(c.visible);
  EXPECT_FLOAT_EQ(c.alpha, 0.25f);
  EXPECT_EQ(find(piv).parent, 0u);
}

TEST_F(Store, ClearWorldFreesEverythingAndOldHandlesStayDead) {
  const EngEntity a = engCreatePivot(0);
  engCreateCube(a);
  engClearWorld(1, 1, 1);
  EXPECT_TRUE(engine3d::testing::entities().empty());
  const EngEntity b = engCreatePivot(0);
  // Emptying the world must not start the handle numbers afresh, or a would name the new pivot and
  // the move below would reach it.
  EXPECT_NE(a, b);
  engPositionEntity(a, 4, 4, 4, 0);
  EXPECT_EQ(engEntityX(b, 0), 0);
}

namespace {
// All three corners lie at z = 1 and the normals point along +z, so a flip or a quarter turn can
// be read from a single number.
MeshData triangle() {
  MeshData m;
  m.uid = newMeshUid();
  SubMesh s;
  s.positions = {0, 0, 1, 1, 0, 1, 0, 1, 1};
  s.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  s.indices = {0, 1, 2};
  m.parts.push_back(s);
  return m;
}
}  // namespace

TEST_F(Store, FlipAndRotateMeshEditOnlyTheEntitysOwnCopy) {
  auto shared = std::make_shared<MeshData>(triangle());
  const EngEntity a = engCreatePivot(0);
  const EngEntity b = engCreatePivot(0);
  // the loader's shared geometry, as engLoadMesh would attach it
  for (EngEntity e : {a, b}) {
    scene().get(e)->kind = Kind::Mesh;
    scene().get(e)->mesh = shared;
  }
  engFlipMesh(a);
  Node* na = scene().get(a);
  ASSERT_TRUE(na->ownMesh);
  ASSERT_NE(na->mesh, shared);
  EXPECT_NE(na->mesh->uid, shared->uid);
  const auto& part = na->mesh->parts[0];
  // A flip reverses the winding by swapping the last two indices of the triangle, and negates the
  // normals to match: z goes from 1 to -1.
  EXPECT_EQ(part.indices, (std::vector<std::uint32_t>{0, 2, 1}));
  EXPECT_EQ(part.normals[2], -1);
  EXPECT_EQ(shared->parts[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(shared->parts[0].normals[2], 1);

  // Held so the next edit can be shown to work in place: the entity already owns its mesh, so no
  // second copy is made.
  auto own = na->mesh;
  engRotateMesh(a, 0, 90, 0);  // same copy, edited again
  EXPECT_EQ(scene().get(a)->mesh, own);
  EXPECT_NEAR(own->parts[0].positions[0], -1, 1e-5);  // +z turned to -x
  EXPECT_NEAR(own->parts[0].normals[0], 1, 1e-5);     // the flipped -z normal to +x
  // The bounds have to follow the edit. Every corner had z = 1, so after the turn every corner has
  // x = -1.
  EXPECT_NEAR(own->boundsMin.x, -1, 1e-5);
  EXPECT_EQ(scene().get(b)->mesh, shared);
  EXPECT_EQ(shared->parts[0].positions[2], 1);
}
