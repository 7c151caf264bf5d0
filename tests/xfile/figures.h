// SPDX-License-Identifier: Zlib
// Figures that describe a loaded model completely enough to tell whether a reader changed it:
// counts, bounds, and two checksums. `corners` covers what is drawn (every triangle corner's
// position, normal, texture coordinate and colour, with its part's material) and does not depend
// on how vertices are shared; `layout` covers the vertex and index arrays exactly as stored.
// Values are rounded to 1e-4 first, the precision of the game's model files, so that two readers
// that round a decimal differently in the last bit still agree.
#pragma once

#include "assets/assets.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace figures {

struct Figures {
  std::size_t parts = 0, vertices = 0, triangles = 0;
  float lo[3] = {}, hi[3] = {};
  std::uint64_t corners = 0, layout = 0;
};

class Hash {
 public:
  void add(std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= static_cast<std::uint8_t>(v >> (8 * i));
      h_ *= 0x100000001b3ull;
    }
  }
  void addf(float f) { add(std::llround(static_cast<double>(f) * 10000.0)); }
  void adds(const std::string& s) {
    add(static_cast<std::int64_t>(s.size()));
    for (char c : s) add(c);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

inline std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline void addMaterial(Hash& h, const engine3d::Material& m) {
  for (float f : {m.r, m.g, m.b, m.a, m.er, m.eg, m.eb, m.shininess}) h.addf(f);
  h.adds(m.texture ? baseName(m.texture->file) : std::string());
}

inline Figures of(const engine3d::MeshData& m) {
  Figures f;
  Hash corners, layout;
  f.parts = m.parts.size();
  f.lo[0] = m.boundsMin.x, f.lo[1] = m.boundsMin.y, f.lo[2] = m.boundsMin.z;
  f.hi[0] = m.boundsMax.x, f.hi[1] = m.boundsMax.y, f.hi[2] = m.boundsMax.z;
  for (const auto& p : m.parts) {
    const std::size_t nv = p.positions.size() / 3;
    f.vertices += nv;
    f.triangles += p.indices.size() / 3;
    addMaterial(corners, p.material);
    addMaterial(layout, p.material);
    for (auto* arr : {&p.positions, &p.normals, &p.uvs, &p.colors}) {
      layout.add(static_cast<std::int64_t>(arr->size()));
      for (float v : *arr) layout.addf(v);
    }
    layout.add(static_cast<std::int64_t>(p.indices.size()));
    for (auto i : p.indices) layout.add(i);
    for (auto i : p.indices) {
      if (i >= nv) {
        corners.add(-1);
        continue;
      }
      for (int k = 0; k < 3; ++k) corners.addf(p.positions[3 * i + k]);
      for (int k = 0; k < 3; ++k) corners.addf(3 * i + k < p.normals.size() ? p.normals[3 * i + k] : 0.f);
      for (int k = 0; k < 2; ++k) corners.addf(2 * i + k < p.uvs.size() ? p.uvs[2 * i + k] : 0.f);
      for (int k = 0; k < 4; ++k) corners.addf(4 * i + k < p.colors.size() ? p.colors[4 * i + k] : 1.f);
    }
  }
  f.corners = corners.value();
  f.layout = layout.value();
  return f;
}

}  // namespace figures
