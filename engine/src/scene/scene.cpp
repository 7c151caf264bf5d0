// SPDX-License-Identifier: Zlib
// The entity store: a flat node array with intrusive parent / child / sibling links, so that
// creating, freeing and transforming entities never walks or allocates beyond the node itself.
#include "scene/scene.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace engine3d {

namespace {
// A handle holds the slot index plus one in its low 20 bits and the slot's generation above them:
// slot 4 in generation 3 is 0x300005. The parent, child and sibling links also hold index plus
// one, so 0 means none.
constexpr std::uint32_t kIndexMask = 0xFFFFF;

// Runs from 1 to 4095, which fits the 12 bits a handle has for it, and skips 0, which captureStep
// uses to mark a free slot.
std::uint16_t nextGen(std::uint16_t g) { return g >= 4095 ? 1 : static_cast<std::uint16_t>(g + 1); }

void unlink(std::vector<Node>& nodes, std::uint32_t i) {
  Node& n = nodes[i];
  if (n.prevSibling)
    nodes[n.prevSibling - 1].nextSibling = n.nextSibling;
  else if (n.parent)
    nodes[n.parent - 1].firstChild = n.nextSibling;
  if (n.nextSibling) nodes[n.nextSibling - 1].prevSibling = n.prevSibling;
  n.parent = n.prevSibling = n.nextSibling = 0;
}

// Never destroyed, as the engine's state: a process may exit without engEnd, and the meshes it
// would free must not reach a renderer whose display is gone.
Scene& g_scene = *new Scene;
}  // namespace

Scene& scene() { return g_scene; }

void Scene::releaseOwnMesh(Node& n) {
  if (n.ownMesh && n.mesh && meshReleased) meshReleased(*n.mesh);
  n.ownMesh = false;
  n.mesh.reset();
}

std::uint32_t Scene::indexOf(EngEntity h) const {
  const std::uint32_t i = h & kIndexMask;
  if (i == 0 || i > nodes.size()) return UINT32_MAX;
  const Node& n = nodes[i - 1];
  // The generation check turns away handles to a destroyed entity, even after its slot was reused.
  if (n.kind == Kind::Free || n.gen != (h >> 20)) return UINT32_MAX;
  return i - 1;
}

Node* Scene::get(EngEntity h) {
  const std::uint32_t i = indexOf(h);
  return i == UINT32_MAX ? nullptr : &nodes[i];
}

EngEntity Scene::handleOf(std::uint32_t index) const {
  return (std::uint32_t(nodes[index].gen) << 20) | (index + 1);
}

EngEntity Scene::create(Kind kind, EngEntity parent) {
  // Kept as an index, not a pointer, because emplace_back below may move the nodes.
  const std::uint32_t p = indexOf(parent);  // a bad parent makes a top-level entity
  std::uint32_t i;
  if (!freeList.empty()) {
    i = freeList.back();
    freeList.pop_back();
  } else {
    if (nodes.size() >= kIndexMask) return 0;  // handle space exhausted
    i = static_cast<std::uint32_t>(nodes.size());
    nodes.emplace_back();
  }
  Node& n = nodes[i];
  n.kind = kind;
  if (p != UINT32_MAX) {
    n.parent = p + 1;
    n.nextSibling = nodes[p].firstChild;
    if (n.nextSibling) nodes[n.nextSibling - 1].prevSibling = i + 1;
    nodes[p].firstChild = i + 1;
  }
  ++liveCount;
  return handleOf(i);
}

void Scene::destroy(EngEntity h) {
  const std::uint32_t i = indexOf(h);
  if (i == UINT32_MAX) return;
  // Children first; the depth of a scene is small, so recursion is fine.
  while (nodes[i].firstChild) destroy(handleOf(nodes[i].firstChild - 1));
  unlink(nodes, i);
  releaseOwnMesh(nodes[i]);
  if (i < meshFiles.size()) meshFiles[i].clear();
  const std::uint16_t g = nextGen(nodes[i].gen);
  nodes[i] = Node{};
  nodes[i].gen = g;
  freeList.push_back(i);
  --liveCount;
}

void Scene::clear() {
  freeList.clear();
  for (std::uint32_t i = static_cast<std::uint32_t>(nodes.size()); i-- > 0;) {
    Node& n = nodes[i];
    if (n.kind != Kind::Free) {
      releaseOwnMesh(n);
      const std::uint16_t g = nextGen(n.gen);
      n = Node{};
      n.gen = g;
    }
    freeList.push_back(i);  // lowest index on top, so the next entities fill from the front
  }
  meshFiles.clear();
  liveCount = 0;
  stepPrev.clear();
  stepLast.clear();
}

Affine Scene::local(const Node& n) const {
  Affine a;
  for (int r = 0; r < 3; ++r) {
    // Scaling the columns applies the scale along the entity's own axes, before the turn.
    a.lin.m[r][0] = n.rot.m[r][0] * n.scale.x;
    a.lin.m[r][1] = n.rot.m[r][1] * n.scale.y;
    a.lin.m[r][2] = n.rot.m[r][2] * n.scale.z;
  }
  a.t = n.pos;
  return a;
}

Affine Scene::world(std::uint32_t index) const {
  Affine w = local(nodes[index]);
  for (std::uint32_t p = nodes[index].parent; p; p = nodes[p - 1].parent) w = compose(local(nodes[p - 1]), w);
  return w;
}

void Scene::captureStep() {
  // The older buffer is reused, so the loop must overwrite each entry or mark it free.
  std::swap(stepPrev, stepLast);
  stepLast.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    StepState& s = stepLast[i];
    if (n.kind == Kind::Free) {
      s.gen = 0;
      continue;
    }
    s.gen = n.gen;
    s.parent = n.parent ? handleOf(n.parent - 1) : 0;
    s.pos = n.pos;
    s.rot = n.rot;
    s.scale = n.scale;
    s.alpha = n.alpha;
    s.spriteAngle = n.spriteAngle;
    s.spriteSX = n.spriteSX;
    s.spriteSY = n.spriteSY;
  }
}

Affine Scene::drawnLocal(std::uint32_t index, float tween, Look& look) const {
  const Node& n = nodes[index];
  look = {n.alpha, n.spriteAngle, n.spriteSX, n.spriteSY};
  // Entities in slots newer than the snapshot have no earlier state; the negated test also sends a
  // NaN tween here.
  if (!(tween < 1) || index >= stepPrev.size()) return local(n);
  const StepState& p = stepPrev[index];
  // A reused slot or a new parent makes the old numbers meaningless for blending.
  if (p.gen != n.gen || p.parent != (n.parent ? handleOf(n.parent - 1) : 0)) return local(n);
  const float dx = n.pos.x - p.pos.x, dy = n.pos.y - p.pos.y, dz = n.pos.z - p.pos.z;
  // A jump beyond kJumpDistance is drawn at its end, not swept across the space between.
  if (!(dx * dx + dy * dy + dz * dz <= kJumpDistance * kJumpDistance)) return local(n);

  const float t = tween > 0 ? tween : 0;
  // Equal ends return exactly that value, with no rounding; 2 to 4 at 0.25 gives 2.5.
  auto mix = [t](float a, float b) { return a == b ? b : a + (b - a) * t; };
  look.alpha = mix(p.alpha, n.alpha);
  look.spriteSX = mix(p.spriteSX, n.spriteSX);
  look.spriteSY = mix(p.spriteSY, n.spriteSY);
  if (p.spriteAngle != n.spriteAngle) {
    // The short way round: 350 to 10 turns through 0, not back through 180.
    const float d = std::remainder(n.spriteAngle - p.spriteAngle, 360.0f);
    look.spriteAngle = p.spriteAngle + d * t;
  }
  // Most entities only move: an unchanged turn is taken as it is, bit for bit.
  const bool turned = std::memcmp(&p.rot, &n.rot, sizeof(Mat3)) != 0;
  const Mat3 rot = turned ? slerp(p.rot, n.rot, t) : n.rot;
  const Vec3 sc{mix(p.scale.x, n.scale.x), mix(p.scale.y, n.scale.y), mix(p.scale.z, n.scale.z)};
  Affine a;
  for (int r = 0; r < 3; ++r) {
    a.lin.m[r][0] = rot.m[r][0] * sc.x;
    a.lin.m[r][1] = rot.m[r][1] * sc.y;
    a.lin.m[r][2] = rot.m[r][2] * sc.z;
  }
  a.t = {mix(p.pos.x, n.pos.x), mix(p.pos.y, n.pos.y), mix(p.pos.z, n.pos.z)};
  return a;
}

// Every ancestor is blended with the same tween, so children stay attached; only the entity's own
// look is returned.
Affine Scene::drawnWorld(std::uint32_t index, float tween, Look& look) const {
  Affine w = drawnLocal(index, tween, look);
  Look parentLook;
  for (std::uint32_t p = nodes[index].parent; p; p = nodes[p - 1].parent)
    w = compose(drawnLocal(p - 1, tween, parentLook), w);
  return w;
}

}  // namespace engine3d
