// SPDX-License-Identifier: Zlib
// What any mesh the reader hands out must be, whatever file it came from: every part with
// triangles, every index naming one of its vertices, every array of the size its vertices call
// for, finite bounds. Empty when so, else what is wrong.
#pragma once

#include "assets/assets.h"

#include <cmath>
#include <string>

namespace xcheck {

inline std::string problem(const engine3d::MeshData& m) {
  if (m.parts.empty()) return "no parts";
  for (std::size_t k = 0; k < m.parts.size(); ++k) {
    const auto& p = m.parts[k];
    const std::string part = "part " + std::to_string(k) + ": ";
    const std::size_t nv = p.positions.size() / 3;
    if (p.positions.size() != nv * 3 || p.normals.size() != nv * 3) return part + "positions or normals misshapen";
    if (!p.uvs.empty() && p.uvs.size() != nv * 2) return part + "texture coordinates misshapen";
    if (!p.colors.empty() && p.colors.size() != nv * 4) return part + "colours misshapen";
    if (p.indices.empty() || p.indices.size() % 3 != 0) return part + "no whole triangles";
    for (auto i : p.indices)
      if (i >= nv) return part + "index " + std::to_string(i) + " of " + std::to_string(nv) + " vertices";
  }
  for (float v : {m.boundsMin.x, m.boundsMin.y, m.boundsMin.z, m.boundsMax.x, m.boundsMax.y, m.boundsMax.z})
    if (!std::isfinite(v)) return "bounds not finite";
  return {};
}

}  // namespace xcheck
