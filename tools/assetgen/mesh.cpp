// SPDX-License-Identifier: Zlib
// Mesh building from primitives and the DirectX text model writer.
#include "assetgen.h"

#include <algorithm>
#include <cstdio>

namespace ag {

// Builds models as a list of separate triangles and writes them as DirectX text. The primitives
// split a shape into polygons and hand each to poly with a point inside the part; poly transforms
// it, turns it outwards, cuts it into triangles and stores them with normal, texture coordinates
// and material index. Stored positions are final, so setTransform and uvScale must be set before a
// part is added, and bounds and writeX just read the list. A material index is a position in mats,
// whose order must therefore not change once parts use it.
int MeshBuilder::material(const Mat& m) {
  mats.push_back(m);
  return int(mats.size()) - 1;
}

void MeshBuilder::setTransform(V3 offset, float pitch, float yaw, float roll, V3 scale) {
  const float d = 3.14159265358979f / 180.0f;
  float cp = std::cos(pitch * d), sp = std::sin(pitch * d);
  float cy = std::cos(yaw * d), sy = std::sin(yaw * d);
  float cr = std::cos(roll * d), sr = std::sin(roll * d);
  // The engine's convention: R = Ry(yaw) * Rx(pitch) * Rz(roll).
  float rx[3][3] = {{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}};
  // With this sign a positive yaw turns +z towards -x: 90 degrees sends (0, 0, 1) to (-1, 0, 0).
  float ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  float rz[3][3] = {{cr, -sr, 0}, {sr, cr, 0}, {0, 0, 1}};
  float a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      a[i][j] = 0;
      for (int k = 0; k < 3; ++k) a[i][j] += ry[i][k] * rx[k][j];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m_[i][j] = 0;
      for (int k = 0; k < 3; ++k) m_[i][j] += a[i][k] * rz[k][j];
    }
  // The new transform replaces the old one rather than adding to it, and triangles already stored
  // keep their place.
  t_ = offset;
  s_ = scale;
}

V3 MeshBuilder::apply(V3 p) const {
  // Scaling comes first, so it acts along the part's own axes whatever the rotation. A negative
  // scale mirrors the part, and its faces still point outwards because poly orients them after
  // this step.
  p = {p.x * s_.x, p.y * s_.y, p.z * s_.z};
  return {m_[0][0] * p.x + m_[0][1] * p.y + m_[0][2] * p.z + t_.x,
          m_[1][0] * p.x + m_[1][1] * p.y + m_[1][2] * p.z + t_.y,
          m_[2][0] * p.x + m_[2][1] * p.y + m_[2][2] * p.z + t_.z};
}

// An outline of n distinct corners gives n - 2 triangles that all share one normal, so the corners
// should lie in one plane. uv, when given, holds two floats for each point of pts0, including
// points dropped as duplicates.
void MeshBuilder::poly(const std::vector<V3>& pts0, V3 inside, int mat, const std::vector<float>* uv) {
  std::vector<V3> pts;
  std::vector<float> uvs;
  for (size_t i = 0; i < pts0.size(); ++i) {
    V3 p = apply(pts0[i]);
    if (!pts.empty() && len(p - pts.back()) < 1e-5f) continue;  // cone tips collapse edges
    pts.push_back(p);
    if (uv) {
      uvs.push_back((*uv)[2 * i]);
      uvs.push_back((*uv)[2 * i + 1]);
    }
  }
  // The outline is closed, so its last corner can repeat the first one too. A quad with two
  // corners at a cone tip leaves here as a triangle, whichever corners coincide.
  while (pts.size() > 1 && len(pts.front() - pts.back()) < 1e-5f) {
    pts.pop_back();
    if (uv) uvs.resize(uvs.size() - 2);
  }
  if (pts.size() < 3) return;
  V3 n{0, 0, 0}, centre{0, 0, 0};
  for (size_t i = 0; i < pts.size(); ++i) {
    V3 a = pts[i], b = pts[(i + 1) % pts.size()];
    // Newell's normal: the direction of (b - a) x (c - a). In the file's left-handed space a
    // front face winds clockwise seen from outside, which is exactly when that points outwards.
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
    centre = centre + a;
  }
  centre = centre * (1.0f / pts.size());
  // Before it is normalised, n is twice the polygon's area long: a unit square gives 2. An outline
  // without area has no direction to face and adds nothing.
  if (len(n) < 1e-9f) return;
  // The inside point takes the same transform as the corners, so both are compared in one space.
  // Only the sign of the dot product counts; at exactly zero the given winding stays.
  V3 out = centre - apply(inside);
  if (dot(n, out) < 0) {
    std::reverse(pts.begin(), pts.end());
    if (uv) {
      std::vector<float> r;
      // Walks back pair by pair, as reversing the single floats would swap u with v.
      for (size_t i = pts.size(); i-- > 0;) {
        r.push_back(uvs[2 * i]);
        r.push_back(uvs[2 * i + 1]);
      }
      uvs = r;
    }
    n = n * -1.0f;
  }
  n = norm(n);
  // Ear clipping, so that outlines with a notch (swept wings) triangulate without folded faces.
  // Work in the plane that drops the normal's largest axis; every ear keeps the polygon's turn.
  int drop = std::fabs(n.x) > std::fabs(n.y) ? (std::fabs(n.x) > std::fabs(n.z) ? 0 : 2) : (std::fabs(n.y) > std::fabs(n.z) ? 1 : 2);
  // The kept axes follow the cycle y-z, z-x, x-y, so that the flattened outline turns
  // counter-clockwise exactly when the normal's dropped component is positive. Swapping a pair
  // would flip every sign in turn.
  auto flat = [&](size_t i) -> std::pair<float, float> {
    const V3& p = pts[i];
    return drop == 0 ? std::pair{p.y, p.z} : (drop == 1 ? std::pair{p.z, p.x} : std::pair{p.x, p.y});
  };
  float sense = drop == 0 ? n.x : (drop == 1 ? n.y : n.z);
  // Twice the signed area of the triangle a, b, c, made positive where the outline bends the way
  // the whole polygon turns, whichever way the face looks. A notch gives a negative value, three
  // corners in line give zero.
  auto turn = [&](size_t a, size_t b, size_t c) {
    auto [ax, ay] = flat(a);
    auto [bx, by] = flat(b);
    auto [cx, cy] = flat(c);
    return ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) * (sense > 0 ? 1.0f : -1.0f);
  };
  std::vector<size_t> left(pts.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = i;
  auto emit = [&](size_t a, size_t b, size_t c) {
    Tri t{};
    size_t idx[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) t.p[k] = pts[idx[k]];
    t.n = n;
    t.mat = mat;
    t.hasUv = true;
    for (int k = 0; k < 3; ++k) {
      if (uv) {
        t.uv[2 * k] = uvs[2 * idx[k]];
        t.uv[2 * k + 1] = uvs[2 * idx[k] + 1];
      } else {
        // Box projection along the face's main axis: panel textures lie flat on every face.
        const V3& q = t.p[k];
        // Uses the transformed position, so neighbouring parts share one texture grid. On a face
        // looking along z, a corner at y = 2 with uvScale 0.5 gets v = -1.
        float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        float u = ax >= ay && ax >= az ? q.z : q.x;
        float v = ax >= ay && ax >= az ? -q.y : (ay >= az ? q.z : -q.y);
        t.uv[2 * k] = u * uvScale;
        t.uv[2 * k + 1] = v * uvScale;
      }
    }
    tris_.push_back(t);
  };
  size_t guard = 0;
  // Each pass clips one corner or ends the loop, so at most pts.size() - 3 passes clip anything.
  while (left.size() > 3 && guard++ < 4 * pts.size() * pts.size()) {
    bool clipped = false;
    for (size_t k = 0; k < left.size() && !clipped; ++k) {
      size_t a = left[(k + left.size() - 1) % left.size()], b = left[k], c = left[(k + 1) % left.size()];
      if (turn(a, b, c) <= 1e-9f) continue;  // a notch, not an ear
      bool empty = true;
      for (size_t o : left) {
        if (o == a || o == b || o == c) continue;
        // Zero counts as inside: a corner lying on the ear's edge also blocks it, since the cut
        // would run through that corner.
        if (turn(a, b, o) >= 0 && turn(b, c, o) >= 0 && turn(c, a, o) >= 0) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      emit(a, b, c);
      left.erase(left.begin() + long(k));
      clipped = true;
    }
    if (!clipped) break;  // degenerate outline: fan out the rest
  }
  // Normally three corners remain and this emits the last triangle.
  for (size_t i = 1; i + 1 < left.size(); ++i) emit(left[0], left[i], left[i + 1]);
}

void MeshBuilder::polyFacing(const std::vector<V3>& pts, V3 out, int mat) {
  V3 c{0, 0, 0};
  for (auto& p : pts) c = c + p;
  c = c * (1.0f / pts.size());
  // `out` is given in the part's own frame; an inside point behind the face does the orienting.
  poly(pts, c - out, mat);
}

void MeshBuilder::bounds(V3& lo, V3& hi) const {
  // Without triangles the box stays inside out, with lo above hi.
  lo = {1e9f, 1e9f, 1e9f};
  hi = {-1e9f, -1e9f, -1e9f};
  for (auto& t : tris_)
    for (auto& p : t.p) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

namespace {
// Four decimals (a tenth of a millimetre on a ship), trailing zeros dropped to keep files small.
std::string f5(float v) {
  if (std::fabs(v) < 5e-5f) v = 0;  // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  // The four printed decimals stop the stripping at the point: 10 prints as 10.0000 and ends as
  // 10, not 1.
  std::string t = buf;
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}
}  // namespace

bool MeshBuilder::writeX(const std::string& path, const std::string& name) const {
  std::string s;
  s.reserve(tris_.size() * 400);
  s += "xof 0303txt 0032\n\n";
  s += "// " + name + ": written by assetgen\n\n";
  s += "Frame " + name + " {\n";
  // The matrix is the identity because the vertices already carry their transforms.
  s += "  FrameTransformMatrix {\n    1.000000,0.000000,0.000000,0.000000,\n    0.000000,1.000000,0.000000,0.000000,\n"
       "    0.000000,0.000000,1.000000,0.000000,\n    0.000000,0.000000,0.000000,1.000000;;\n  }\n\n";
  s += "  Mesh " + name + "Mesh {\n";
  // No vertex is shared, so each triangle keeps its own flat normal. Triangle i owns vertices 3i
  // to 3i + 2.
  size_t nv = tris_.size() * 3;
  s += "    " + std::to_string(nv) + ";\n";
  for (size_t i = 0; i < tris_.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const V3& p = tris_[i].p[k];
      bool last = i + 1 == tris_.size() && k == 2;
      s += f5(p.x) + ";" + f5(p.y) + ";" + f5(p.z) + (last ? ";;\n" : ";,\n");
    }
  auto faces = [&](std::string& out) {
    out += "    " + std::to_string(tris_.size()) + ";\n";
    for (size_t i = 0; i < tris_.size(); ++i) {
      out += "3;" + std::to_string(3 * i) + "," + std::to_string(3 * i + 1) + "," + std::to_string(3 * i + 2);
      out += i + 1 == tris_.size() ? ";;\n" : ";,\n";
    }
  };
  faces(s);
  s += "\n    MeshNormals {\n";
  s += "    " + std::to_string(nv) + ";\n";
  for (size_t i = 0; i < tris_.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      const V3& n = tris_[i].n;
      bool last = i + 1 == tris_.size() && k == 2;
      s += f5(n.x) + ";" + f5(n.y) + ";" + f5(n.z) + (last ? ";;\n" : ";,\n");
    }
  // Normals were written one per vertex in vertex order, so the same face list indexes them.
  faces(s);
  s += "    }\n";
  bool anyUv = std::any_of(tris_.begin(), tris_.end(), [](const Tri& t) { return t.hasUv; });
  if (anyUv) {
    s += "\n    MeshTextureCoords {\n    " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < tris_.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        // A triangle without coordinates still writes zeros, to keep the count at nv.
        float u = tris_[i].hasUv ? tris_[i].uv[2 * k] : 0, v = tris_[i].hasUv ? tris_[i].uv[2 * k + 1] : 0;
        bool last = i + 1 == tris_.size() && k == 2;
        s += f5(u) + ";" + f5(v) + (last ? ";;\n" : ";,\n");
      }
    s += "    }\n";
  }
  s += "\n    MeshMaterialList {\n    " + std::to_string(mats.size()) + ";\n    " + std::to_string(tris_.size()) +
       ";\n";
  // One index per triangle, in face order, picking from the materials below by their position.
  for (size_t i = 0; i < tris_.size(); ++i)
    s += std::to_string(tris_[i].mat) + (i + 1 == tris_.size() ? ";;\n" : ",\n");
  for (auto& m : mats) {
    s += "      Material " + m.name + " {\n";
    s += "        " + f5(m.diffuse.r) + ";" + f5(m.diffuse.g) + ";" + f5(m.diffuse.b) + ";" + f5(m.alpha) + ";;\n";
    s += "        " + f5(m.power) + ";\n";
    s += "        " + f5(m.specular.r) + ";" + f5(m.specular.g) + ";" + f5(m.specular.b) + ";;\n";
    s += "        " + f5(m.emissive.r) + ";" + f5(m.emissive.g) + ";" + f5(m.emissive.b) + ";;\n";
    if (!m.texture.empty()) s += "        TextureFilename {\n          \"" + m.texture + "\";\n        }\n";
    s += "      }\n";
  }
  s += "    }\n  }\n}\n";

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
  // fclose stands first so that the file is closed even after a short write; it can also report a
  // failure of buffered data.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// ---- primitives --------------------------------------------------------------------------------
void box(MeshBuilder& mb, V3 c, V3 h, int mat) { wedge(mb, c, h, 1, 1, mat); }

void wedge(MeshBuilder& mb, V3 c, V3 h, float fx, float fy, int mat) {
  // Back face (z = +h.z) full size, front face (z = -h.z) scaled.
  V3 b[4] = {{c.x - h.x, c.y - h.y, c.z + h.z}, {c.x + h.x, c.y - h.y, c.z + h.z},
             {c.x + h.x, c.y + h.y, c.z + h.z}, {c.x - h.x, c.y + h.y, c.z + h.z}};
  // Corners run in the same order as in b, so equal indices join into the sides. With fx or fy at
  // 0 the front closes to an edge or a point, and poly drops the empty face.
  V3 f[4] = {{c.x - h.x * fx, c.y - h.y * fy, c.z - h.z}, {c.x + h.x * fx, c.y - h.y * fy, c.z - h.z},
             {c.x + h.x * fx, c.y + h.y * fy, c.z - h.z}, {c.x - h.x * fx, c.y + h.y * fy, c.z - h.z}};
  mb.poly({b[0], b[1], b[2], b[3]}, c, mat);
  mb.poly({f[0], f[1], f[2], f[3]}, c, mat);
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    mb.poly({b[i], b[j], f[j], f[i]}, c, mat);
  }
}

void loft(MeshBuilder& mb, const std::vector<Ring>& rings, int sides, int mat, bool capFront, bool capBack,
          float phase, int capMat) {
  if (rings.size() < 2) return;
  if (capMat < 0) capMat = mat;
  auto pt = [&](const Ring& r, int k) {
    // The default phase of 0.5 puts flats rather than corners on the axes for four sides: corners
    // sit at 45, 135, 225 and 315 degrees, so a ring with rx = 1 reaches only about 0.71 in x.
    float a = 2 * 3.14159265358979f * (k + phase) / sides;
    return V3{r.cx + r.rx * std::cos(a), r.cy + r.ry * std::sin(a), r.z};
  };
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const Ring &r0 = rings[i], &r1 = rings[i + 1];
    // Midway between the two ring centres, as the inside point for this band. The rings need
    // different z, or the point lies in the band's own plane and cannot orient it.
    V3 axis{(r0.cx + r1.cx) * 0.5f, (r0.cy + r1.cy) * 0.5f, (r0.z + r1.z) * 0.5f};
    for (int k = 0; k < sides; ++k) mb.poly({pt(r0, k), pt(r0, k + 1), pt(r1, k + 1), pt(r1, k)}, axis, mat);
  }
  auto cap = [&](const Ring& r, const Ring& next) {
    // An end that tapers to a point is already closed by its side faces.
    if (r.rx < 1e-5f || r.ry < 1e-5f) return;
    std::vector<V3> p;
    for (int k = 0; k < sides; ++k) p.push_back(pt(r, k));
    // The ring's centre lies in the cap's plane and could not tell its two sides apart, so the
    // inside point moves 0.01 towards the neighbouring ring. This works with z rising or falling
    // along the list.
    mb.poly(p, V3{r.cx, r.cy, r.z + (next.z > r.z ? 0.01f : -0.01f)}, capMat);
  };
  if (capFront) cap(rings.front(), rings[1]);
  if (capBack) cap(rings.back(), rings[rings.size() - 2]);
}

void plate(MeshBuilder& mb, const std::vector<std::pair<float, float>>& xz, float y, float thick, int mat) {
  // Becomes the mean of the outline at height y; only x and z are summed and divided. The side
  // faces are turned away from this point, so each edge of the outline must face away from it.
  V3 c{0, y, 0};
  for (auto& [x, z] : xz) c = c + V3{x, 0, z};
  c.x /= xz.size();
  c.z /= xz.size();
  std::vector<V3> top, bot;
  for (auto& [x, z] : xz) {
    top.push_back({x, y + thick * 0.5f, z});
    bot.push_back({x, y - thick * 0.5f, z});
  }
  mb.poly(top, c, mat);
  mb.poly(bot, c, mat);
  for (size_t i = 0; i < xz.size(); ++i) {
    size_t j = (i + 1) % xz.size();
    mb.poly({top[i], top[j], bot[j], bot[i]}, c, mat);
  }
}

void plateMirrored(MeshBuilder& mb, const std::vector<std::pair<float, float>>& xz, float y, float thick,
                   int mat) {
  plate(mb, xz, y, thick, mat);
  std::vector<std::pair<float, float>> m;
  // Negating x reverses the outline's winding, but poly orients each face itself, so the order can
  // stay.
  for (auto& [x, z] : xz) m.push_back({-x, z});
  plate(mb, m, y, thick, mat);
}

}  // namespace ag
