// SPDX-License-Identifier: Zlib
// Built-in geometry: the cube and the sphere, shared by every entity that has not edited its own
// copy. Front faces wind clockwise as seen from outside (left-handed space).
#include "assets/assets.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace engine3d {

std::uint64_t newMeshUid() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

std::shared_ptr<MeshData> copyMesh(const MeshData& m) {
  auto c = std::make_shared<MeshData>(m);
  c->uid = newMeshUid();
  return c;
}

std::shared_ptr<MeshData> cubeMesh() {
  static const std::shared_ptr<MeshData> cube = [] {
    auto m = std::make_shared<MeshData>();
    m->uid = newMeshUid();
    m->file = "cube";
    SubMesh p;
    struct Face {
      Vec3 n, right, up;  // as seen by someone outside looking at the face
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    // bottom-left, top-left, top-right, bottom-right: clockwise from outside
    const float corner[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}};
    for (const Face& f : faces) {
      const auto base = static_cast<std::uint32_t>(p.positions.size() / 3);
      for (const auto& c : corner) {
        p.positions.insert(p.positions.end(), {f.n.x + f.right.x * c[0] + f.up.x * c[1],
                                               f.n.y + f.right.y * c[0] + f.up.y * c[1],
                                               f.n.z + f.right.z * c[0] + f.up.z * c[1]});
        p.normals.insert(p.normals.end(), {f.n.x, f.n.y, f.n.z});
        p.uvs.insert(p.uvs.end(), {c[2], c[3]});
      }
      p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->parts.push_back(std::move(p));
    m->boundsMin = {-1, -1, -1};
    m->boundsMax = {1, 1, 1};
    return m;
  }();
  return cube;
}

std::shared_ptr<MeshData> sphereMesh(int segments) {
  static std::map<int, std::shared_ptr<MeshData>> cache;
  segments = std::clamp(segments, 3, 100);
  auto& slot = cache[segments];
  if (slot) return slot;
  auto m = std::make_shared<MeshData>();
  m->uid = newMeshUid();
  m->file = "sphere";
  SubMesh p;
  const int stacks = segments, slices = segments * 2;
  const float pi = 3.14159265358979f;
  for (int i = 0; i <= stacks; ++i) {
    const float theta = pi * i / stacks;  // 0 at the top
    const float y = std::cos(theta), rr = std::sin(theta);
    for (int j = 0; j <= slices; ++j) {
      // the seam is at the back (+z); the middle of a texture faces -z
      const float phi = 2 * pi * j / slices;
      const float x = -rr * std::sin(phi), z = rr * std::cos(phi);
      p.positions.insert(p.positions.end(), {x, y, z});
      p.normals.insert(p.normals.end(), {x, y, z});
      p.uvs.insert(p.uvs.end(), {static_cast<float>(j) / slices, static_cast<float>(i) / stacks});
    }
  }
  const int row = slices + 1;
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      const auto a = static_cast<std::uint32_t>(i * row + j), b = a + 1;
      const auto d = static_cast<std::uint32_t>((i + 1) * row + j), c = d + 1;
      if (i != 0) p.indices.insert(p.indices.end(), {a, b, c});              // none at the top pole
      if (i != stacks - 1) p.indices.insert(p.indices.end(), {a, c, d});     // nor at the bottom
    }
  m->parts.push_back(std::move(p));
  m->boundsMin = {-1, -1, -1};
  m->boundsMax = {1, 1, 1};
  m->sphereSegments = segments;
  slot = m;
  return m;
}

// The detail a sphere needs where it is seen: its outline, a polygon of 2 x segments sides, strays
// from the circle by at most a quarter of a pixel (the texture on it moves no further); a lit
// sphere keeps its corners at most 15 degrees apart, so that light shaded between them does not
// show its steps. Rounded up to a few fixed counts, so that only a handful of spheres are ever
// built; never more than the sphere was made with.
int sphereSegmentsFor(int made, float radiusPx, bool lit) {
  static constexpr int kSteps[] = {4, 6, 8, 12, 16, 24, 32, 48, 64, 100};
  constexpr float kOutlinePx = 0.25f;
  made = std::clamp(made, 3, 100);
  if (!(radiusPx > kOutlinePx)) return std::min(made, lit ? 12 : 4);
  const float sides = 3.14159265f / std::acos(std::max(-1.f, 1.f - kOutlinePx / radiusPx));
  int need = static_cast<int>(std::ceil(sides / 2));
  if (lit) need = std::max(need, 12);
  for (int s : kSteps)
    if (s >= need) return std::min(made, s);
  return made;
}

}  // namespace engine3d
