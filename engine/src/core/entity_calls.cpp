// SPDX-License-Identifier: Zlib
// The entity half of engine3d.h: creation, transforms, queries and appearance. Every call takes
// a handle that may be stale or of the wrong kind; such calls do nothing and queries return 0.
#include "assets/assets.h"
#include "engine3d_testing.h"
#include "scene/scene.h"

#include <cmath>

namespace engine3d {

namespace {

// The arctangents in engPointEntity come out in radians, while eulerToMat takes degrees.
constexpr float kRad2Deg = 57.29577951308232f;

Node* node(EngEntity e) { return scene().get(e); }

// Each node carries the fields of every kind, so this check is what keeps a camera, light or
// sprite call from writing to an entity of another kind. A stale handle and a wrong kind both give
// null.
Node* nodeOf(EngEntity e, Kind k) {
  Node* n = scene().get(e);
  return n && n->kind == k ? n : nullptr;
}

bool hasGeometry(const Node& n) { return n.kind == Kind::Cube || n.kind == Kind::Sphere || n.kind == Kind::Mesh; }

// The parent's world transform (identity at top level).
Affine parentWorld(const Node& n) {
  // Node::parent holds the parent's index plus one, so that 0 can mean top level; hence the - 1
  // wherever it is used as an index.
  if (!n.parent) return Affine{};
  return scene().world(n.parent - 1);
}

// Orientation only, scale left out: the product of the rotations up the chain.
Mat3 parentRotation(const Node& n) {
  Mat3 r;
  const auto& nodes = scene().nodes;
  // Walks from the nearest parent outwards and multiplies each rotation in from the left: for a
  // parent B under a grandparent A, r goes from identity to B to A * B.
  for (std::uint32_t p = n.parent; p; p = nodes[p - 1].parent) r = mul(nodes[p - 1].rot, r);
  return r;
}

// The product of the scales up the chain, axis by axis, with the rotations in between left out: a
// parent scaled 2 under one scaled 3 gives 6.
Vec3 parentScale(const Node& n) {
  Vec3 s{1, 1, 1};
  const auto& nodes = scene().nodes;
  for (std::uint32_t p = n.parent; p; p = nodes[p - 1].parent) {
    s.x *= nodes[p - 1].scale.x;
    s.y *= nodes[p - 1].scale.y;
    s.z *= nodes[p - 1].scale.z;
  }
  return s;
}

// Keeps an orientation that is turned again and again (spinning rocks) from drifting out of
// being a rotation: Gram-Schmidt on the columns.
void orthonormalize(Mat3& m) {
  auto col = [&](int c) { return Vec3{m.m[0][c], m.m[1][c], m.m[2][c]}; };
  auto set = [&](int c, Vec3 v) {
    m.m[0][c] = v.x;
    m.m[1][c] = v.y;
    m.m[2][c] = v.z;
  };
  auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto norm = [&](Vec3 v) {
    const float l = std::sqrt(dot(v, v));
    // A column of length zero is returned as it is, which avoids dividing by zero.
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : v;
  };
  Vec3 x = norm(col(0));
  Vec3 y = col(1);
  // Takes out of y the part that lies along x. With x = (1, 0, 0) and y = (0.1, 1, 0), d is 0.1
  // and y becomes (0, 1, 0). The old third column is not read: z is rebuilt from the other two.
  const float d = dot(x, y);
  y = norm(Vec3{y.x - d * x.x, y.y - d * x.y, y.z - d * x.z});
  // z = x cross y keeps the handedness of a proper rotation
  const Vec3 z{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
  set(0, x);
  set(1, y);
  set(2, z);
}

Vec3 worldPos(std::uint32_t index) { return scene().world(index).t; }

// World rotation is parentRotation * rot, so the local one is the parent's inverse times r. The
// transpose serves as that inverse, which holds only while the rotations up the chain stay
// orthonormal.
void setGlobalRotation(Node& n, const Mat3& r) { n.rot = n.parent ? mul(transpose(parentRotation(n)), r) : r; }

EngEntity createWith(Kind k, EngEntity parent) { return scene().create(k, parent); }

// Entities can share one geometry, so whatever edits vertices or indices calls this first;
// otherwise the edit would show on every entity using the mesh. Once ownMesh is set, later edits
// work on the same copy.
void ensureOwnMesh(Node& n) {
  if (!n.mesh || n.ownMesh) return;
  n.mesh = copyMesh(*n.mesh);
  n.ownMesh = true;
}

void recomputeBounds(MeshData& m) {
  bool any = false;
  Vec3 lo, hi;
  // One box around all parts. The bound i + 2 < size skips an incomplete last triple and, unlike
  // size - 2, cannot wrap around on an empty array.
  for (const auto& part : m.parts)
    for (std::size_t i = 0; i + 2 < part.positions.size(); i += 3) {
      const Vec3 p{part.positions[i], part.positions[i + 1], part.positions[i + 2]};
      if (!any) {
        // The first vertex starts the box. Starting from zeros would pull the origin in: vertices
        // from x = 5 to 7 would give 0 to 7. A mesh without vertices keeps a box of zeros.
        lo = hi = p;
        any = true;
      }
      lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
      hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
  m.boundsMin = lo;
  m.boundsMax = hi;
}

}  // namespace

}  // namespace engine3d

using namespace engine3d;

// ---- creation ----------------------------------------------------------------------------------

EngEntity engCreatePivot(EngEntity parent) { return createWith(Kind::Pivot, parent); }
EngEntity engCreateCamera(EngEntity parent) { return createWith(Kind::Camera, parent); }

EngEntity engCreateLight(int type, EngEntity parent) {
  const EngEntity e = createWith(Kind::Light, parent);
  // The new entity is looked up by its handle, so a creation that gave no valid handle is passed
  // on to the caller without touching a node.
  if (Node* n = node(e)) n->lightType = type;
  return e;
}

EngEntity engCreateSphere(int segments, EngEntity parent) {
  auto mesh = sphereMesh(segments);
  const EngEntity e = createWith(Kind::Sphere, parent);
  if (Node* n = node(e)) n->mesh = std::move(mesh);
  return e;
}

EngEntity engCreateCube(EngEntity parent) {
  auto mesh = cubeMesh();
  const EngEntity e = createWith(Kind::Cube, parent);
  if (Node* n = node(e)) n->mesh = std::move(mesh);
  return e;
}

EngEntity engLoadMesh(const char* file, EngEntity parent) {
  if (!file) return 0;
  // The file is loaded before the entity is created, so a failed load leaves no empty entity in
  // the scene.
  auto mesh = loadMeshFile(file);
  if (!mesh) return 0;
  const EngEntity e = createWith(Kind::Mesh, parent);
  if (Node* n = node(e)) {
    n->mesh = std::move(mesh);
    const std::uint32_t i = scene().indexOf(e);
    // Remembers the name as the caller gave it, by node index, for testing::entities(). The list
    // grows only when a mesh lands on an index past its end.
    auto& files = scene().meshFiles;
    if (files.size() <= i) files.resize(i + 1);
    files[i] = file;
  }
  return e;
}

EngEntity engLoadSprite(const char* file, int flags, EngEntity parent) {
  if (!file) return 0;
  auto tex = findTexture(file, flags);
  if (!tex) return 0;
  const EngEntity e = createWith(Kind::Sprite, parent);
  if (Node* n = node(e)) n->texture = std::move(tex);
  return e;
}

void engFreeEntity(EngEntity e) { scene().destroy(e); }

// ---- transforms --------------------------------------------------------------------------------

void engPositionEntity(EngEntity e, float x, float y, float z, int global) {
  Node* n = node(e);
  if (!n) return;
  if (global && n->parent) {
    const Affine pw = parentWorld(*n);
    // Undoes the parent's offset first, then its rotation and scale. Under an unrotated parent at
    // x = 10 with scale 2, a global x of 14 is stored as (14 - 10) / 2 = 2.
    n->pos = mul(inverse(pw.lin), Vec3{x - pw.t.x, y - pw.t.y, z - pw.t.z});
  } else {
    n->pos = {x, y, z};
  }
}

void engRotateEntity(EngEntity e, float pitch, float yaw, float roll, int global) {
  Node* n = node(e);
  if (!n) return;
  // The angles replace the present rotation; engTurnEntity is the call that adds to it.
  const Mat3 r = eulerToMat(pitch, yaw, roll);
  if (global)
    setGlobalRotation(*n, r);
  else
    n->rot = r;
}

void engTurnEntity(EngEntity e, float pitch, float yaw, float roll, int global) {
  Node* n = node(e);
  if (!n) return;
  const Mat3 t = eulerToMat(pitch, yaw, roll);
  if (!global) {
    n->rot = mul(n->rot, t);  // about the entity's own axes
  } else if (!n->parent) {
    n->rot = mul(t, n->rot);  // about the world's axes
  } else {
    const Mat3 pr = parentRotation(*n);
    // Read from the right: pr brings the rotation into world space, t turns it about the world's
    // axes, and the transpose of pr takes the result back into the parent's space.
    n->rot = mul(transpose(pr), mul(t, mul(pr, n->rot)));
  }
  // Each turn multiplies onto the last result, so rounding errors would add up over many calls.
  orthonormalize(n->rot);
}

void engScaleEntity(EngEntity e, float x, float y, float z, int global) {
  Node* n = node(e);
  if (!n) return;
  if (global && n->parent) {
    const Vec3 ps = parentScale(*n);
    // A parent scale of 0 cannot be divided out, so the value asked for is then stored unchanged.
    // Otherwise a global 6 under a parent scale of 2 is stored as 3.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    n->scale = {div(x, ps.x), div(y, ps.y), div(z, ps.z)};
  } else {
    n->scale = {x, y, z};
  }
}

void engTranslateEntity(EngEntity e, float x, float y, float z, int global) {
  Node* n = node(e);
  if (!n) return;
  Vec3 d{x, y, z};
  // An offset has no position, so only the linear part is undone and the parent's translation is
  // left out. With global 0, or at top level, the offset is added as given, along the parent's
  // axes and not the entity's own.
  if (global && n->parent) d = mul(inverse(parentWorld(*n).lin), d);
  n->pos.x += d.x;
  n->pos.y += d.y;
  n->pos.z += d.z;
}

void engMoveEntity(EngEntity e, float x, float y, float z) {
  Node* n = node(e);
  if (!n) return;
  // Turns the step from the entity's own axes into its parent's space, where pos lives. The
  // entity's own scale does not stretch the step, but a parent's scale still does.
  const Vec3 d = mul(n->rot, Vec3{x, y, z});
  n->pos.x += d.x;
  n->pos.y += d.y;
  n->pos.z += d.z;
}

void engPointEntity(EngEntity e, EngEntity target, float roll) {
  const std::uint32_t i = scene().indexOf(e), t = scene().indexOf(target);
  // An entity cannot point at itself, and both handles must be valid because the indices are used
  // directly below.
  if (i == UINT32_MAX || t == UINT32_MAX || i == t) return;
  const Vec3 a = worldPos(i), b = worldPos(t);
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  if (dx == 0 && dy == 0 && dz == 0) return;  // no direction to point in
  // Forward is +z: a target straight along +z gives yaw 0, one along +x gives -90. A target above
  // gives a negative pitch: with dy = 1 and dz = 1 it is -45.
  const float yaw = portableAtan2(-dx, dz) * kRad2Deg;
  const float pitch = portableAtan2(-dy, portableHypot(dx, dz)) * kRad2Deg;
  // The angles were measured between world positions, so they must be set as a world rotation and
  // not as a local one.
  setGlobalRotation(scene().nodes[i], eulerToMat(pitch, yaw, roll));
}

// ---- queries -----------------------------------------------------------------------------------

namespace {
float coord(EngEntity e, int global, int axis) {
  const std::uint32_t i = scene().indexOf(e);
  if (i == UINT32_MAX) return 0;
  // The local position is relative to the parent; the global one is worked out up the chain on
  // each call.
  const Vec3 p = global ? worldPos(i) : scene().nodes[i].pos;
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}
float angle(EngEntity e, int global, int which) {
  const Node* n = node(e);
  if (!n) return 0;
  const Mat3 r = global && n->parent ? mul(parentRotation(*n), n->rot) : n->rot;
  float p, y, ro;
  // Angles are read back from the matrix, which keeps no count of full turns: yaws set to 370 and
  // to 10 read alike.
  matToEuler(r, p, y, ro);
  return which == 0 ? p : which == 1 ? y : ro;
}
}  // namespace

float engEntityX(EngEntity e, int global) { return coord(e, global, 0); }
float engEntityY(EngEntity e, int global) { return coord(e, global, 1); }
float engEntityZ(EngEntity e, int global) { return coord(e, global, 2); }
float engEntityPitch(EngEntity e, int global) { return angle(e, global, 0); }
float engEntityYaw(EngEntity e, int global) { return angle(e, global, 1); }
float engEntityRoll(EngEntity e, int global) { return angle(e, global, 2); }

// Measured between world positions, whatever the parents. A result of 0 can mean the same place or
// a handle that names nothing.
float engEntityDistance(EngEntity a, EngEntity b) {
  const std::uint32_t i = scene().indexOf(a), j = scene().indexOf(b);
  if (i == UINT32_MAX || j == UINT32_MAX) return 0;
  const Vec3 p = worldPos(i), q = worldPos(j);
  return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}

// ---- appearance --------------------------------------------------------------------------------

void engShowEntity(EngEntity e) {
  // Sets this entity's own flag only; the flags of its children stay as they were.
  if (Node* n = node(e)) n->visible = true;
}
void engHideEntity(EngEntity e) {
  if (Node* n = node(e)) n->visible = false;
}
void engEntityAlpha(EngEntity e, float alpha) {
  // Stored as given, without clamping, for an entity of any kind; blend and FX below work the same
  // way.
  if (Node* n = node(e)) n->alpha = alpha;
}
void engEntityBlend(EngEntity e, int mode) {
  if (Node* n = node(e)) n->blend = mode;
}
void engEntityFX(EngEntity e, int flags) {
  if (Node* n = node(e)) n->fx = flags;
}

void engEntityTexture(EngEntity e, EngTexture texture, [[maybe_unused]] int frame, [[maybe_unused]] int index) {
  Node* n = node(e);
  auto* rec = textureOf(texture);
  // A texture handle that names nothing leaves the present texture in place; it does not clear it.
  if (!n || !rec) return;
  n->texture = *rec;
}

void engFlipMesh(EngEntity e) {
  Node* n = node(e);
  if (!n || !hasGeometry(*n) || !n->mesh) return;
  ensureOwnMesh(*n);
  for (auto& part : n->mesh->parts) {
    // Swapping two corners reverses the winding, (0, 1, 2) to (0, 2, 1), so the triangle faces the
    // other way. The normals must be negated along with it, or the lighting would still follow the
    // old side. Positions do not move, so the bounds stay valid.
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) std::swap(part.indices[i + 1], part.indices[i + 2]);
    for (float& v : part.normals) v = -v;
  }
}

// Turns the vertices themselves, not the node: the entity's own rotation, its reported angles and
// its children are unaffected.
void engRotateMesh(EngEntity e, float pitch, float yaw, float roll) {
  Node* n = node(e);
  if (!n || !hasGeometry(*n) || !n->mesh) return;
  ensureOwnMesh(*n);
  const Mat3 r = eulerToMat(pitch, yaw, roll);
  auto turn = [&](std::vector<float>& v) {
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
      const Vec3 p = mul(r, Vec3{v[i], v[i + 1], v[i + 2]});
      v[i] = p.x;
      v[i + 1] = p.y;
      v[i + 2] = p.z;
    }
  };
  for (auto& part : n->mesh->parts) {
    turn(part.positions);
    // The same matrix serves for normals because it is a pure rotation, without scale.
    turn(part.normals);
  }
  // The old box no longer fits: one 4 wide and 2 tall, turned 90 degrees about z, becomes 2 wide
  // and 4 tall.
  recomputeBounds(*n->mesh);
}

void engRotateSprite(EngEntity e, float angle) {
  if (Node* n = nodeOf(e, Kind::Sprite)) n->spriteAngle = angle;
}

void engScaleSprite(EngEntity e, float x, float y) {
  if (Node* n = nodeOf(e, Kind::Sprite)) {
    n->spriteSX = x;
    n->spriteSY = y;
  }
}

// ---- camera and light --------------------------------------------------------------------------

void engCameraRange(EngEntity cam, float nearDist, float farDist) {
  if (Node* n = nodeOf(cam, Kind::Camera)) {
    // Both distances are stored as given; their order is not checked here.
    n->camNear = nearDist;
    n->camFar = farDist;
  }
}
void engCameraClsColor(EngEntity cam, float r, float g, float b) {
  if (Node* n = nodeOf(cam, Kind::Camera)) {
    n->clsR = r;
    n->clsG = g;
    n->clsB = b;
  }
}
void engCameraFogMode(EngEntity cam, int mode) {
  if (Node* n = nodeOf(cam, Kind::Camera)) n->fogMode = mode;
}
void engCameraFogColor(EngEntity cam, float r, float g, float b) {
  if (Node* n = nodeOf(cam, Kind::Camera)) {
    n->fogR = r;
    n->fogG = g;
    n->fogB = b;
  }
}
void engCameraFogRange(EngEntity cam, float nearDist, float farDist) {
  if (Node* n = nodeOf(cam, Kind::Camera)) {
    n->fogNear = nearDist;
    n->fogFar = farDist;
  }
}
void engLightColor(EngEntity light, float r, float g, float b) {
  if (Node* n = nodeOf(light, Kind::Light)) {
    n->lightR = r;
    n->lightG = g;
    n->lightB = b;
  }
}
void engLightRange(EngEntity light, float range) {
  if (Node* n = nodeOf(light, Kind::Light)) n->lightRange = range;
}

EngTexture engLoadTexture(const char* file, int flags) {
  if (!file) return 0;
  // Makes no entity: the result is a texture handle for engEntityTexture, or 0 when nothing could
  // be loaded.
  auto rec = findTexture(file, flags);
  return rec ? textureHandle(rec) : 0;
}

void engAmbientLight(float r, float g, float b) {
  // Ambient light belongs to the scene as a whole, so no entity handle is involved.
  scene().ambR = r;
  scene().ambG = g;
  scene().ambB = b;
}

// ---- testing view ------------------------------------------------------------------------------

std::vector<engine3d::testing::EntityInfo> engine3d::testing::entities() {
  // Indexed by the numeric value of Kind, so the order must match the enum. The empty first name
  // belongs to Free, which the loop skips.
  static const char* const kNames[] = {"", "pivot", "camera", "light", "sphere", "cube", "mesh", "sprite"};
  std::vector<EntityInfo> out;
  const Scene& s = scene();
  // The list comes out in index order, which need not be the order of creation once freed slots
  // are reused.
  for (std::uint32_t i = 0; i < s.nodes.size(); ++i) {
    const Node& n = s.nodes[i];
    if (n.kind == Kind::Free) continue;
    EntityInfo info;
    info.handle = s.handleOf(i);
    info.kind = kNames[static_cast<int>(n.kind)];
    if (n.kind == Kind::Mesh) {
      const auto& files = s.meshFiles;
      // Prefers the name remembered by engLoadMesh and falls back on the mesh's own. The list may
      // be shorter than nodes, hence the size check.
      info.file = i < files.size() && !files[i].empty() ? files[i] : (n.mesh ? n.mesh->file : std::string());
    } else if (n.kind == Kind::Sprite && n.texture) {
      info.file = n.texture->file;
    }
    // Turns the stored index plus one back into a handle that callers can compare with
    // info.handle; 0 means top level.
    info.parent = n.parent ? s.handleOf(n.parent - 1) : 0;
    const Vec3 p = s.world(i).t;
    info.x = p.x;
    info.y = p.y;
    info.z = p.z;
    info.visible = n.visible;
    info.alpha = n.alpha;
    out.push_back(std::move(info));
  }
  return out;
}
