// SPDX-License-Identifier: Zlib
// What the scene module offers: the entity store (nodes with parent, child and sibling links and
// generation-checked handles) and the two last world steps that tweened frames blend.
#pragma once

#include "assets/assets.h"
#include "engine3d.h"
#include "maths/maths.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine3d {

enum class Kind : std::uint8_t { Free = 0, Pivot, Camera, Light, Sphere, Cube, Mesh, Sprite };

struct Node {
  std::uint16_t gen = 1;
  Kind kind = Kind::Free;
  std::uint32_t parent = 0;  // index + 1, 0 = top level
  std::uint32_t firstChild = 0, nextSibling = 0, prevSibling = 0;  // index + 1
  // local transform
  Vec3 pos;
  Mat3 rot;
  Vec3 scale{1, 1, 1};
  // appearance
  bool visible = true;
  float alpha = 1;
  int blend = 0;  // 0 = kind's default
  int fx = 0;
  std::shared_ptr<TextureRec> texture;
  // sprite
  float spriteAngle = 0, spriteSX = 1, spriteSY = 1;
  // mesh, cube, sphere geometry (shared; an entity's own copy after flip / rotate mesh)
  std::shared_ptr<MeshData> mesh;
  bool ownMesh = false;
  // camera
  float camNear = 1, camFar = 1000;
  float clsR = 0, clsG = 0, clsB = 0;
  int fogMode = 0;
  float fogR = 0, fogG = 0, fogB = 0, fogNear = 1, fogFar = 1000;
  // light
  int lightType = 1;
  float lightR = 255, lightG = 255, lightB = 255, lightRange = 1000;
};

// An entity as the previous world step left it (engUpdateWorld), for the frames drawn between
// two steps. Local state, as the node holds it: a blend of locals composed down the hierarchy is
// the blend of a parent's and its children's motion alike.
struct StepState {
  std::uint16_t gen = 0;     // 0: the slot held no entity at that step
  EngEntity parent = 0;      // its parent's handle then (0: none)
  Vec3 pos;
  Mat3 rot;
  Vec3 scale{1, 1, 1};
  float alpha = 1, spriteAngle = 0, spriteSX = 1, spriteSY = 1;
};

// What a frame draws of an entity besides its transform.
struct Look {
  float alpha = 1, spriteAngle = 0, spriteSX = 1, spriteSY = 1;
};

// Further than this (in its parent's units) since the previous step is a jump, not motion: the
// entity is drawn where it is now, so that nothing streaks across the screen.
constexpr float kJumpDistance = 50;

// The scene module's state: the engine's one scene.
struct Scene {
  std::vector<Node> nodes;
  std::vector<std::uint32_t> freeList;  // indices
  std::uint32_t liveCount = 0;
  float ambR = 127, ambG = 127, ambB = 127;
  std::vector<std::string> meshFiles;  // by node index: the file a mesh entity was loaded from, as named
  // Told when an entity's own copy of its mesh goes, so that the renderer lets go of its copy too
  // (the core sets it with the display; the scene knows no renderer).
  void (*meshReleased)(const MeshData& mesh) = nullptr;

  // handle <-> index: handle = gen << 20 | (index + 1)
  Node* get(EngEntity h);
  std::uint32_t indexOf(EngEntity h) const;  // valid handle -> index, else UINT32_MAX
  EngEntity handleOf(std::uint32_t index) const;
  EngEntity create(Kind kind, EngEntity parent);
  void destroy(EngEntity h);  // with children
  void clear();
  Affine local(const Node& n) const;
  Affine world(std::uint32_t index) const;  // walks up the parents

  // Every entity's state at the last two world steps: captureStep() (at engUpdateWorld) makes the
  // newer one the older and takes the present state as the newer.
  std::vector<StepState> stepPrev, stepLast;
  void captureStep();
  // Node `index` as a frame at `tween` draws it: 0 the previous step, 1 (or more, or NaN) as it
  // is now, exactly. An entity new since the previous step, re-parented, or moved further than
  // kJumpDistance, draws as it is now.
  Affine drawnLocal(std::uint32_t index, float tween, Look& look) const;
  Affine drawnWorld(std::uint32_t index, float tween, Look& look) const;  // walks up the parents

  void releaseOwnMesh(Node& n);  // an entity's own copy of its mesh goes, and the renderer's with it
};

Scene& scene();  // the engine's one scene

}  // namespace engine3d
