// SPDX-License-Identifier: Zlib
// .x models as drawable geometry, cached per file: every entity loading the same file shares it
// until it edits its own copy. A file that cannot be read is remembered too (with its time stamp,
// as a good one is), so that asking again costs nothing until the file changes.
//
// The geometry keeps the file's own space (left-handed, clockwise front faces) and texture
// coordinates as written. Each material gets one part, and within it every distinct corner (position,
// normal, texture coordinate, colour) one vertex, in the order the faces first use them. Faces of
// more than three corners are fanned from their first; frames' matrices are applied (a mirroring one
// turns the faces round so that they still face out); where a mesh has no normals, each corner gets
// the average of the normals of the faces that meet at its position.
#include "assets/asset_file.h"
#include "assets/caches.h"
#include "assets/xfile.h"
#include "report/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_map>

namespace engine3d {

namespace {

std::string folderOf(const std::string& file) {
  auto slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Position, normal, texture coordinate, colour.
struct Corner {
  float v[12];
};

struct Part {
  int material;  // index into the model's materials, -1 for plain white
  bool normals, uvs, colors;
  std::size_t first;  // order of first use
  std::vector<Corner> corners;
  std::vector<std::uint32_t> tris;  // corner indices
};

// The linear part of a row-vector matrix, applied as p' = p L + t.
struct Xform {
  float l[3][3], t[3];
  float n[3][3];  // for normals: the inverse transpose
  bool identity, mirror;
  explicit Xform(const float m[16]) {
    static const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    identity = std::memcmp(m, id, sizeof id) == 0;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) l[r][c] = m[r * 4 + c];
    for (int c = 0; c < 3; ++c) t[c] = m[12 + c];
    const float det = l[0][0] * (l[1][1] * l[2][2] - l[1][2] * l[2][1]) -
                      l[0][1] * (l[1][0] * l[2][2] - l[1][2] * l[2][0]) +
                      l[0][2] * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);
    mirror = det < 0;
    // Cofactors: the inverse transpose up to the factor 1 / det, whose size normalising removes.
    const float s = det < 0 ? -1.f : 1.f;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
        n[r][c] = s * (l[r1][c1] * l[r2][c2] - l[r1][c2] * l[r2][c1]);
      }
  }
  void point(const float* p, float* out) const {
    if (identity) {
      std::memcpy(out, p, 3 * sizeof(float));
      return;
    }
    for (int c = 0; c < 3; ++c) out[c] = p[0] * l[0][c] + p[1] * l[1][c] + p[2] * l[2][c] + t[c];
  }
  void normal(const float* p, float* out) const {
    if (identity) {
      std::memcpy(out, p, 3 * sizeof(float));
      return;
    }
    for (int c = 0; c < 3; ++c) out[c] = p[0] * n[0][c] + p[1] * n[1][c] + p[2] * n[2][c];
    const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len > 0)
      for (int c = 0; c < 3; ++c) out[c] /= len;
  }
};

void normalise(float* v) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0)
    for (int c = 0; c < 3; ++c) v[c] /= len;
}

// Bitwise hashing of float tuples; -0 is made +0 first so that equal values hash alike.
template <int N>
std::uint64_t hashFloats(const float* v, std::uint64_t seed) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ seed;
  for (int i = 0; i < N; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &v[i], 4);
    h = (h ^ bits) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  return h;
}

// Open addressing over indices into `items`, with keys of N floats at `stride` floats apart.
template <int N>
class FloatTable {
 public:
  explicit FloatTable(std::size_t n) {
    // Seeded by where this table and the program lie in memory, which differs from run to run, so
    // that no file can be written whose corners all fall on one chain. What is found does not
    // depend on the seed: always the first equal corner.
    static const char here = 0;
    seed_ = (reinterpret_cast<std::uintptr_t>(&here) ^ reinterpret_cast<std::uintptr_t>(this)) * 0x9E3779B97F4A7C15ull;
    std::size_t cap = 16;
    while (cap < n * 2) cap <<= 1;
    slots_.assign(cap, 0);
    mask_ = cap - 1;
  }
  // The first index whose key equals `key`, or `index` itself after recording it.
  template <class Get>
  std::uint32_t find(const float* key, std::uint32_t index, Get get) {
    std::size_t i = hashFloats<N>(key, seed_) & mask_;
    for (;;) {
      const std::uint32_t s = slots_[i];
      if (s == 0) {
        slots_[i] = index + 1;
        return index;
      }
      if (std::memcmp(get(s - 1), key, N * sizeof(float)) == 0) return s - 1;
      i = (i + 1) & mask_;
    }
  }

 private:
  std::vector<std::uint32_t> slots_;
  std::size_t mask_;
  std::uint64_t seed_;
};

void smoothNormals(Part& part) {
  std::vector<Corner>& cs = part.corners;
  // Each corner takes the normal of its face, then every corner at a position the average of the
  // normals of all corners there.
  for (std::size_t t = 0; t + 2 < part.tris.size(); t += 3) {
    const float* a = cs[part.tris[t]].v;
    const float* b = cs[part.tris[t + 1]].v;
    const float* c = cs[part.tris[t + 2]].v;
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float nrm[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    normalise(nrm);
    for (int k = 0; k < 3; ++k) std::memcpy(cs[part.tris[t + k]].v + 3, nrm, sizeof nrm);
  }
  FloatTable<3> at(cs.size());
  std::vector<std::uint32_t> group(cs.size());
  std::vector<float> sum;
  sum.reserve(cs.size());
  std::vector<std::uint32_t> firstOf;  // group -> its first corner
  for (std::uint32_t i = 0; i < cs.size(); ++i) {
    const std::uint32_t f = at.find(cs[i].v, i, [&](std::uint32_t j) { return cs[j].v; });
    if (f == i) {
      group[i] = static_cast<std::uint32_t>(firstOf.size());
      firstOf.push_back(i);
      sum.insert(sum.end(), cs[i].v + 3, cs[i].v + 6);
    } else {
      group[i] = group[f];
      for (int k = 0; k < 3; ++k) sum[std::size_t(group[i]) * 3 + k] += cs[i].v[3 + k];
    }
  }
  for (std::size_t g = 0; g < firstOf.size(); ++g) normalise(&sum[g * 3]);
  for (std::uint32_t i = 0; i < cs.size(); ++i) {
    float* n = cs[i].v + 3;
    std::memcpy(n, &sum[std::size_t(group[i]) * 3], 3 * sizeof(float));
    for (int k = 0; k < 3; ++k) n[k] += 0.0f;
  }
}

Material materialOf(const xfile::Model& model, int index, const std::string& folder) {
  Material m;  // plain white
  if (index < 0) return m;
  const xfile::Material& x = model.materials[static_cast<std::size_t>(index)];
  m.r = x.face[0], m.g = x.face[1], m.b = x.face[2], m.a = x.face[3];
  m.er = x.emissive[0], m.eg = x.emissive[1], m.eb = x.emissive[2];
  m.shininess = x.power;
  if (!x.texture.empty()) {
    // Written on other systems: backslashes, which some exporters double.
    std::string p;
    for (char c : x.texture) {
      if (c != '\\') p += c;
      else if (p.empty() || p.back() != '/') p += '/';
    }
    if (p.front() != '/') p = folder + p;
    m.texture = loadTextureFile(p, 1 | 8);  // null (with its own message) when missing: drawn untextured
  }
  return m;
}

std::shared_ptr<MeshData> build(const xfile::Model& model, const std::string& file, std::string& why) {
  std::vector<Part> parts;
  // Found by key rather than by a search through the parts, so that a file of many materials
  // costs no more than its size.
  std::unordered_map<std::uint64_t, std::size_t> partOf;
  std::uint64_t lastKey = ~0ull;  // faces in a row mostly share their part
  std::size_t last = 0;
  auto partFor = [&](int material, const xfile::Mesh& me) -> Part& {
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(material)) << 3) |
                              (me.hasNormals ? 4u : 0u) | (me.hasUvs ? 2u : 0u) | (me.hasColors ? 1u : 0u);
    if (key != lastKey) {
      auto [it, added] = partOf.try_emplace(key, parts.size());
      if (added) parts.push_back(Part{material, me.hasNormals, me.hasUvs, me.hasColors, parts.size(), {}, {}});
      lastKey = key;
      last = it->second;
    }
    return parts[last];
  };
  for (const auto& in : model.instances) {
    const xfile::Mesh& me = model.meshes[static_cast<std::size_t>(in.mesh)];
    const Xform xf(in.matrix);
    for (std::size_t f = 0; f < me.faces(); ++f) {
      const std::uint32_t s = me.faceStart[f], n = me.faceStart[f + 1] - s;
      if (n < 3) continue;  // points and lines draw nothing
      int material = -1;
      if (!me.faceSlot.empty() && me.faceSlot[f] < me.slots.size()) material = me.slots[me.faceSlot[f]];
      Part& part = partFor(material, me);
      const std::uint32_t base = static_cast<std::uint32_t>(part.corners.size());
      for (std::uint32_t j = 0; j < n; ++j) {
        const std::uint32_t vi = me.faceIndex[s + j];
        Corner c{};
        xf.point(&me.positions[std::size_t(vi) * 3], c.v);
        if (me.hasNormals) xf.normal(&me.normals[std::size_t(me.normalIndex[s + j]) * 3], c.v + 3);
        if (me.hasUvs) std::memcpy(c.v + 6, &me.uvs[std::size_t(vi) * 2], 2 * sizeof(float));
        if (me.hasColors) std::memcpy(c.v + 8, &me.colors[std::size_t(vi) * 4], 4 * sizeof(float));
        else std::fill(c.v + 8, c.v + 12, 1.0f);
        for (float& v : c.v) {
          v += 0.0f;  // -0 is 0 when corners are compared
          if (!std::isfinite(v)) {
            why = "a frame's matrix puts a vertex out of range";
            return nullptr;
          }
        }
        part.corners.push_back(c);
      }
      for (std::uint32_t j = 1; j + 1 < n; ++j) {
        if (xf.mirror)
          part.tris.insert(part.tris.end(), {base + n - 1, base + n - 1 - j, base + n - 2 - j});
        else
          part.tris.insert(part.tris.end(), {base, base + j, base + j + 1});
      }
    }
  }
  // Parts in the order of their materials: those defined on their own first, as listed, then those
  // inside meshes, then plain white.
  auto rank = [&](const Part& p) {
    if (p.material < 0) return std::pair<int, int>(2, 0);
    return std::pair<int, int>(model.materials[static_cast<std::size_t>(p.material)].topLevel ? 0 : 1, p.material);
  };
  std::stable_sort(parts.begin(), parts.end(), [&](const Part& a, const Part& b) { return rank(a) < rank(b); });

  auto mesh = std::make_shared<MeshData>();
  mesh->file = file;
  const std::string folder = folderOf(file);
  bool any = false;
  Vec3 lo, hi;
  for (Part& part : parts) {
    if (part.tris.empty()) continue;
    if (!part.normals) smoothNormals(part);
    SubMesh sub;
    const std::size_t nc = part.corners.size();
    FloatTable<12> same(nc);
    std::vector<std::uint32_t> vertexOf(nc);
    std::vector<std::uint32_t> firstCorner;  // vertex -> corner
    for (std::uint32_t i = 0; i < nc; ++i) {
      const std::uint32_t f = same.find(part.corners[i].v, i, [&](std::uint32_t j) { return part.corners[j].v; });
      if (f == i) {
        vertexOf[i] = static_cast<std::uint32_t>(firstCorner.size());
        firstCorner.push_back(i);
      } else {
        vertexOf[i] = vertexOf[f];
      }
    }
    const std::size_t nv = firstCorner.size();
    sub.positions.reserve(nv * 3);
    sub.normals.reserve(nv * 3);
    if (part.uvs) sub.uvs.reserve(nv * 2);
    if (part.colors) sub.colors.reserve(nv * 4);
    for (std::uint32_t c : firstCorner) {
      const float* v = part.corners[c].v;
      sub.positions.insert(sub.positions.end(), v, v + 3);
      sub.normals.insert(sub.normals.end(), v + 3, v + 6);
      if (part.uvs) sub.uvs.insert(sub.uvs.end(), v + 6, v + 8);
      if (part.colors) sub.colors.insert(sub.colors.end(), v + 8, v + 12);
      if (!any) {
        lo = hi = Vec3{v[0], v[1], v[2]};
        any = true;
      }
      lo = {std::min(lo.x, v[0]), std::min(lo.y, v[1]), std::min(lo.z, v[2])};
      hi = {std::max(hi.x, v[0]), std::max(hi.y, v[1]), std::max(hi.z, v[2])};
    }
    sub.indices.reserve(part.tris.size());
    for (std::uint32_t t : part.tris) sub.indices.push_back(vertexOf[t]);
    sub.material = materialOf(model, part.material, folder);
    mesh->parts.push_back(std::move(sub));
  }
  if (!any) {
    why = model.meshes.empty() ? "holds no mesh" : "holds no faces to draw";
    return nullptr;
  }
  mesh->boundsMin = lo;
  mesh->boundsMax = hi;
  mesh->uid = newMeshUid();
  return mesh;
}

}  // namespace

std::shared_ptr<MeshData> loadMeshFile(const std::string& file, std::string& why) {
  FileStamp stamp;
  if (!stampAsset(file, stamp, why)) return nullptr;
  auto& cache = assetCaches().meshes;
  auto it = cache.find(file);
  if (it != cache.end() && it->second.stamp == stamp) {
    if (!it->second.mesh) why = it->second.why;
    return it->second.mesh;
  }
  std::shared_ptr<MeshData> mesh;
  try {
    std::vector<std::uint8_t> bytes;
    if (!readAsset(file, bytes, stamp, why)) return nullptr;
    mesh = readMeshBytes(bytes.data(), bytes.size(), file, why);
  } catch (const std::bad_alloc&) {
    mesh = nullptr;
    why = "not enough memory for the model";
  } catch (const std::length_error&) {
    mesh = nullptr;
    why = "not enough memory for the model";
  }
  cache[file] = CachedMesh{stamp, mesh, mesh ? std::string() : why};
  return mesh;
}

std::shared_ptr<MeshData> readMeshBytes(const std::uint8_t* data, std::size_t size, const std::string& file,
                                        std::string& why) {
  xfile::Model model;
  if (!xfile::parse(data, size, model, why)) return nullptr;
  return build(model, file, why);
}

std::shared_ptr<MeshData> loadMeshFile(const std::string& file) {
  std::string why;
  auto mesh = loadMeshFile(file, why);
  if (!mesh) reportf("engine3d: cannot load mesh %s: %s", file.c_str(), printableText(why).c_str());
  return mesh;
}

void clearMeshCache() { assetCaches().meshes.clear(); }

}  // namespace engine3d
