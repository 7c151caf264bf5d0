// The 3D pass: camera, lights and fog; meshes lit per vertex; camera-facing sprites streamed in
// one vertex buffer and drawn one call per (texture, blend) batch; blended things after opaque
// ones, far to near, without depth writes.
#include "gl/gl_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine3d::gl {

namespace {

constexpr int kMaxLights = 64;

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aCol;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat4 uView;   // view * model: eye space, for fog
uniform mat3 uNormalMat;
uniform vec4 uColour;
uniform vec3 uEmissive;
uniform float uAlpha;
uniform int uFlags;
uniform vec3 uAmbient;
uniform int uNLights;
uniform vec4 uLightPos[64];  // w 0: direction it shines along; w 1: position
uniform vec4 uLightCol[64];  // rgb 0..1, w: range of a point light
uniform int uFogOn;
uniform vec2 uFogRange;
out vec4 vCol;
out vec2 vUv;
out float vFog;
void main() {
  vec4 wp = uModel * vec4(aPos, 1.0);
  gl_Position = uMvp * vec4(aPos, 1.0);
  vec4 base = uColour;
  if ((uFlags & 2) != 0) base *= aCol;
  vec3 lit = vec3(1.0);
  if ((uFlags & 1) == 0) {
    vec3 n0 = uNormalMat * aNormal;
    vec3 n = dot(n0, n0) > 0.0 ? normalize(n0) : vec3(0.0);
    bool twoSided = (uFlags & 16) != 0;
    lit = uAmbient;
    for (int i = 0; i < uNLights; ++i) {
      vec4 lp = uLightPos[i];
      float d;
      vec3 c = uLightCol[i].rgb;
      if (lp.w == 0.0) {
        d = dot(n, -lp.xyz);
      } else {
        vec3 to = lp.xyz - wp.xyz;
        float dist = length(to);
        c *= clamp(1.0 - dist / max(uLightCol[i].w, 1e-4), 0.0, 1.0);
        d = dot(n, to / max(dist, 1e-4));
      }
      lit += c * (twoSided ? abs(d) : max(d, 0.0));
    }
  }
  vCol = vec4(min(base.rgb * lit + uEmissive, vec3(1.0)), base.a * uAlpha);
  vUv = aUv;
  vFog = 1.0;
  if (uFogOn != 0 && (uFlags & 8) == 0) {
    float dist = length((uView * vec4(aPos, 1.0)).xyz);
    vFog = clamp((uFogRange.y - dist) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
  }
}
)";

// Shared by meshes and sprites: texture, mask, fog and the blend mode's view of both.
const char* kFs = R"(#version 330 core
in vec4 vCol;
in vec2 vUv;
in float vFog;
uniform sampler2D uTex;
uniform int uMasked;
uniform int uBlendMode;
uniform vec3 uFogCol;
out vec4 oCol;
void main() {
  vec4 t = texture(uTex, vUv);
  if (uMasked != 0 && t.a < 0.5) discard;
  vec4 c = vCol * t;
  if (uBlendMode == 3) {
    c.rgb *= vFog;  // added light fades to nothing, not to the fog colour
  } else if (uBlendMode == 2) {
    c.rgb = mix(vec3(1.0), c.rgb, vFog * c.a);  // multiplying by white changes nothing
  } else {
    c.rgb = mix(uFogCol, c.rgb, vFog);
  }
  oCol = c;
}
)";

const char* kSpriteVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;  // eye space
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aCol;
uniform mat4 uProj;
uniform int uFogOn;
uniform vec2 uFogRange;
out vec4 vCol;
out vec2 vUv;
out float vFog;
void main() {
  gl_Position = uProj * vec4(aPos, 1.0);
  vCol = aCol;
  vUv = aUv;
  vFog = 1.0;
  if (uFogOn != 0) {
    float dist = length(aPos);
    vFog = clamp((uFogRange.y - dist) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
  }
}
)";

struct MeshVert {
  float px, py, pz, nx, ny, nz, u, v;
  std::uint8_t r, g, b, a;
};
struct SpriteVert {
  float x, y, z, u, v;
  std::uint8_t r, g, b, a;
};

// Column-major 4x4, as GL takes it.
struct M4 {
  float m[16];
};
M4 fromAffine(const Affine& a) {
  M4 r{};
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) r.m[c * 4 + row] = a.lin.m[row][c];
  r.m[12] = a.t.x;
  r.m[13] = a.t.y;
  r.m[14] = a.t.z;
  r.m[15] = 1;
  return r;
}
M4 mul4(const M4& a, const M4& b) {
  M4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

float det3(const Mat3& a) {
  const auto& m = a.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
// Inverse transpose, for normals; zero scale gives zeros rather than NaNs.
Mat3 normalMatrix(const Mat3& a) {
  const auto& m = a.m;
  float d = det3(a);
  Mat3 r;
  if (std::fabs(d) < 1e-12f) {
    r = a;
    return r;
  }
  float id = 1.f / d;
  // cofactor matrix / det = inverse transpose
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * id;
  r.m[0][1] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) * id;
  r.m[0][2] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * id;
  r.m[1][0] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]) * id;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * id;
  r.m[1][2] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) * id;
  r.m[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * id;
  r.m[2][1] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]) * id;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * id;
  return r;
}
float len3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

std::uint8_t u8f(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

std::uint64_t meshSignature(const MeshData& m) {
  // FNV-1a over the geometry: an entity's own copy may be edited in place.
  std::uint64_t h = 1469598103934665603ull;
  auto eat = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (const auto& p : m.parts) {
    eat(p.positions.data(), p.positions.size() * sizeof(float));
    eat(p.normals.data(), p.normals.size() * sizeof(float));
    eat(p.indices.data(), p.indices.size() * sizeof(std::uint32_t));
  }
  return h;
}

}  // namespace

struct Renderer3D::Item {
  float depth;  // eye-space distance along the view, for sorting
  // mesh part
  const Node* node = nullptr;
  const GpuMesh* gpu = nullptr;
  const SubMesh* part = nullptr;
  int partIndex = 0;
  Affine world;
  // sprite batch
  int spriteBatch = -1;
  int blend = 1;
};

bool Renderer3D::init(int canvasW, int canvasH) {
  cw_ = canvasW;
  ch_ = canvasH;
  meshProg_ = compileProgram("mesh", kMeshVs, kFs);
  spriteProg_ = compileProgram("sprite", kSpriteVs, kFs);
  if (!meshProg_ || !spriteProg_) return false;
  auto L = [this](const char* n) { return glGetUniformLocation(meshProg_, n); };
  mu_ = {L("uMvp"),      L("uModel"),    L("uNormalMat"), L("uView"), L("uColour"),  L("uEmissive"),
         L("uAlpha"),    L("uFlags"),    L("uAmbient"),  L("uNLights"),   L("uLightPos"), L("uLightCol"),
         L("uFogOn"),    L("uFogCol"),   L("uFogRange"), L("uTex")};
  auto S = [this](const char* n) { return glGetUniformLocation(spriteProg_, n); };
  su_ = {S("uProj"), S("uFogOn"), S("uFogCol"), S("uFogRange"), S("uTex"), -1, S("uMasked"), S("uBlendMode")};
  glUseProgram(meshProg_);
  glUniform1i(mu_.tex, 0);
  glUseProgram(spriteProg_);
  glUniform1i(su_.tex, 0);

  glGenVertexArrays(1, &spriteVao_);
  glGenBuffers(1, &spriteVbo_);
  glGenBuffers(1, &quadIbo_);
  glBindVertexArray(spriteVao_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVert), reinterpret_cast<void*>(offsetof(SpriteVert, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVert), reinterpret_cast<void*>(offsetof(SpriteVert, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVert), reinterpret_cast<void*>(offsetof(SpriteVert, r)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

void Renderer3D::freeGpuMesh(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ibo) glDeleteBuffers(1, &g.ibo);
  g.vao = g.vbo = g.ibo = 0;
}

void Renderer3D::shutdown() {
  for (auto& [k, g] : meshes_) freeGpuMesh(g);
  for (auto& [k, g] : flatMeshes_) freeGpuMesh(g);
  meshes_.clear();
  flatMeshes_.clear();
  ownSig_.clear();
  camSeen_.clear();
  if (meshProg_) glDeleteProgram(meshProg_);
  if (spriteProg_) glDeleteProgram(spriteProg_);
  if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
  if (spriteVbo_) glDeleteBuffers(1, &spriteVbo_);
  if (quadIbo_) glDeleteBuffers(1, &quadIbo_);
  if (whiteTex_) glDeleteTextures(1, &whiteTex_);
  meshProg_ = spriteProg_ = spriteVao_ = spriteVbo_ = quadIbo_ = whiteTex_ = 0;
  spriteVboBytes_ = quadIboQuads_ = 0;
}

void Renderer3D::releaseMesh(std::uint64_t uid) {
  ownSig_.erase({uid, false});
  ownSig_.erase({uid, true});
  for (auto* map : {&meshes_, &flatMeshes_}) {
    auto it = map->find(uid);
    if (it != map->end()) {
      freeGpuMesh(it->second);
      map->erase(it);
    }
  }
}

void Renderer3D::sweep() {
  for (auto* map : {&meshes_, &flatMeshes_})
    for (auto it = map->begin(); it != map->end();) {
      if (it->second.owner.expired()) {
        freeGpuMesh(it->second);
        it = map->erase(it);
      } else {
        ++it;
      }
    }
}

const Renderer3D::GpuMesh* Renderer3D::meshFor(const std::shared_ptr<MeshData>& m, bool flat) {
  auto& map = flat ? flatMeshes_ : meshes_;
  auto it = map.find(m->uid);
  if (it != map.end()) {
    if (it->second.owner.lock() == m) return &it->second;
    freeGpuMesh(it->second);  // a uid reused by a different record
    map.erase(it);
  }
  std::vector<MeshVert> verts;
  std::vector<std::uint32_t> idx;
  GpuMesh g;
  g.owner = m;
  for (const SubMesh& p : m->parts) {
    GpuMesh::Part gp;
    gp.first = static_cast<GLsizei>(idx.size());
    const std::size_t nv = p.positions.size() / 3;
    auto vert = [&](std::size_t i) {
      MeshVert v{};
      v.px = p.positions[i * 3];
      v.py = p.positions[i * 3 + 1];
      v.pz = p.positions[i * 3 + 2];
      if (p.normals.size() >= (i + 1) * 3) {
        v.nx = p.normals[i * 3];
        v.ny = p.normals[i * 3 + 1];
        v.nz = p.normals[i * 3 + 2];
      }
      if (p.uvs.size() >= (i + 1) * 2) {
        v.u = p.uvs[i * 2];
        v.v = p.uvs[i * 2 + 1];
      }
      if (p.colors.size() >= (i + 1) * 4) {
        v.r = u8f(p.colors[i * 4]);
        v.g = u8f(p.colors[i * 4 + 1]);
        v.b = u8f(p.colors[i * 4 + 2]);
        v.a = u8f(p.colors[i * 4 + 3]);
      } else {
        v.r = v.g = v.b = v.a = 255;
      }
      return v;
    };
    const std::size_t base = verts.size();
    if (!flat) {
      for (std::size_t i = 0; i < nv; ++i) verts.push_back(vert(i));
      for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        if (p.indices[t] >= nv || p.indices[t + 1] >= nv || p.indices[t + 2] >= nv) continue;
        for (int k = 0; k < 3; ++k) idx.push_back(static_cast<std::uint32_t>(base + p.indices[t + k]));
      }
    } else {
      // Every triangle gets its own corners with the face's normal (clockwise front faces).
      for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        std::uint32_t i0 = p.indices[t], i1 = p.indices[t + 1], i2 = p.indices[t + 2];
        if (i0 >= nv || i1 >= nv || i2 >= nv) continue;
        MeshVert a = vert(i0), b = vert(i1), c = vert(i2);
        float ux = b.px - a.px, uy = b.py - a.py, uz = b.pz - a.pz;
        float wx = c.px - a.px, wy = c.py - a.py, wz = c.pz - a.pz;
        // left-handed space, clockwise winding: the outward normal is u x w
        float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        float l = len3(nx, ny, nz);
        if (l > 0) nx /= l, ny /= l, nz /= l;
        for (MeshVert* v : {&a, &b, &c}) {
          v->nx = nx, v->ny = ny, v->nz = nz;
          idx.push_back(static_cast<std::uint32_t>(verts.size()));
          verts.push_back(*v);
        }
      }
    }
    gp.count = static_cast<GLsizei>(idx.size()) - gp.first;
    g.parts.push_back(gp);
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(MeshVert), verts.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(std::uint32_t), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVert), reinterpret_cast<void*>(offsetof(MeshVert, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVert), reinterpret_cast<void*>(offsetof(MeshVert, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVert), reinterpret_cast<void*>(offsetof(MeshVert, u)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVert), reinterpret_cast<void*>(offsetof(MeshVert, r)));
  glBindVertexArray(0);
  auto res = map.emplace(m->uid, std::move(g));
  return &res.first->second;
}

namespace {

struct SpriteBatchKey {
  const TextureRec* tex;
  int blend;
  bool noFog;
  bool operator==(const SpriteBatchKey& o) const { return tex == o.tex && blend == o.blend && noFog == o.noFog; }
};
struct SpriteBatchKeyHash {
  std::size_t operator()(const SpriteBatchKey& k) const {
    return std::hash<const void*>()(k.tex) ^ (std::size_t(k.blend) << 1) ^ (std::size_t(k.noFog) << 4);
  }
};
struct SpriteRef {
  float depth;
  std::uint32_t node;
  Vec3 eye;  // centre in eye space
  float sx, sy;
};
struct SpriteBatch {
  SpriteBatchKey key;
  std::shared_ptr<TextureRec> tex;
  std::vector<SpriteRef> sprites;
  std::size_t firstVertex = 0;
  double depthSum = 0;
};

void setBlend(int mode) {
  switch (mode) {
    case 2: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    case 3: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
  }
}

}  // namespace

void Renderer3D::render(const Scene& scene, TextureRegistry& reg) {
  stats_ = {};
  const auto& nodes = scene.nodes;
  const std::size_t n = nodes.size();

  // World transforms and effective visibility, each node computed once.
  std::vector<Affine> world(n);
  std::vector<std::uint8_t> state(n, 0);  // 0 unknown, 1 shown, 2 hidden
  auto resolve = [&](std::uint32_t i) {
    // iterative walk up to the first known ancestor
    std::uint32_t chain[256];
    int depth = 0;
    std::uint32_t cur = i;
    while (state[cur] == 0 && depth < 256) {
      chain[depth++] = cur;
      std::uint32_t p = nodes[cur].parent;
      if (p == 0 || p > n || nodes[p - 1].kind == Kind::Free) break;
      cur = p - 1;
    }
    for (int d = depth - 1; d >= 0; --d) {
      std::uint32_t k = chain[d];
      const Node& nd = nodes[k];
      const Affine local = scene.local(nd);
      std::uint32_t p = nd.parent;
      bool hasParent = p != 0 && p <= n && nodes[p - 1].kind != Kind::Free && state[p - 1] != 0;
      if (hasParent) {
        world[k] = compose(world[p - 1], local);
        state[k] = (state[p - 1] == 2 || !nd.visible) ? 2 : 1;
      } else {
        world[k] = local;
        state[k] = nd.visible ? 1 : 2;
      }
    }
  };
  for (std::uint32_t i = 0; i < n; ++i)
    if (nodes[i].kind != Kind::Free && state[i] == 0) resolve(i);

  // The newest shown camera.
  std::unordered_map<std::uint64_t, std::uint64_t> seen;
  std::int64_t cam = -1;
  std::uint64_t camBest = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (nodes[i].kind != Kind::Camera) continue;
    std::uint64_t key = (std::uint64_t(nodes[i].gen) << 32) | i;
    auto it = camSeen_.find(key);
    std::uint64_t seq = it != camSeen_.end() ? it->second : ++camSeq_;
    seen[key] = seq;
    if (state[i] == 1 && (cam < 0 || seq >= camBest)) {
      cam = i;
      camBest = seq;
    }
  }
  camSeen_.swap(seen);
  const Node* camNode = cam >= 0 ? &nodes[cam] : nullptr;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  if (camNode)
    glClearColor(camNode->clsR / 255.f, camNode->clsG / 255.f, camNode->clsB / 255.f, 1);
  else
    glClearColor(0, 0, 0, 1);
  glViewport(0, 0, cw_, ch_);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);  // the canvas stays opaque
  if (!camNode) return;
  const Node& cn = *camNode;

  // View: the camera's rigid placement (scale dropped), inverted.
  Mat3 cr = world[cam].lin;
  for (int c = 0; c < 3; ++c) {
    float l = len3(cr.m[0][c], cr.m[1][c], cr.m[2][c]);
    if (l > 1e-12f)
      for (int r = 0; r < 3; ++r) cr.m[r][c] /= l;
  }
  Affine view;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) view.lin.m[r][c] = cr.m[c][r];
  Vec3 ct = world[cam].t;
  Vec3 vt = mul(view.lin, ct);
  view.t = {-vt.x, -vt.y, -vt.z};
  const M4 V = fromAffine(view);

  float nearD = std::max(cn.camNear, 0.001f), farD = std::max(cn.camFar, nearD * 1.001f);
  M4 P{};
  const float fx = 1.f;  // 90 degrees across the width
  const float fy = fx * static_cast<float>(cw_) / static_cast<float>(ch_);
  P.m[0] = fx;
  P.m[5] = fy;
  P.m[10] = (farD + nearD) / (farD - nearD);
  P.m[11] = 1;
  P.m[14] = -2 * farD * nearD / (farD - nearD);
  const M4 PV = mul4(P, V);

  const bool fogOn = cn.fogMode == 1;
  const float fogR = cn.fogR / 255.f, fogG = cn.fogG / 255.f, fogB = cn.fogB / 255.f;

  // Lights in world space; point lights nearest the camera win if there are too many.
  std::vector<float> lpos, lcol;
  struct PL {
    float d2;
    std::uint32_t i;
  };
  std::vector<PL> points;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Node& nd = nodes[i];
    if (nd.kind != Kind::Light || state[i] != 1) continue;
    if (nd.lightType == 2) {
      const Vec3& p = world[i].t;
      float dx = p.x - ct.x, dy = p.y - ct.y, dz = p.z - ct.z;
      points.push_back({dx * dx + dy * dy + dz * dz, i});
    } else if (lpos.size() / 4 < kMaxLights) {
      const Mat3& m = world[i].lin;
      float dx = m.m[0][2], dy = m.m[1][2], dz = m.m[2][2], l = len3(dx, dy, dz);
      if (l < 1e-12f) continue;
      lpos.insert(lpos.end(), {dx / l, dy / l, dz / l, 0.f});
      lcol.insert(lcol.end(), {nd.lightR / 255.f, nd.lightG / 255.f, nd.lightB / 255.f, 0.f});
    }
  }
  const std::size_t room = kMaxLights - lpos.size() / 4;
  if (points.size() > room) {
    std::nth_element(points.begin(), points.begin() + room, points.end(),
                     [](const PL& a, const PL& b) { return a.d2 < b.d2; });
    points.resize(room);
  }
  for (const PL& pl : points) {
    const Node& nd = nodes[pl.i];
    const Vec3& p = world[pl.i].t;
    lpos.insert(lpos.end(), {p.x, p.y, p.z, 1.f});
    lcol.insert(lcol.end(), {nd.lightR / 255.f, nd.lightG / 255.f, nd.lightB / 255.f, std::max(nd.lightRange, 1e-4f)});
  }
  const int nLights = static_cast<int>(lpos.size() / 4);

  // Gather what to draw.
  std::vector<Item> opaque, blended;
  std::vector<SpriteBatch> batches;
  std::unordered_map<SpriteBatchKey, int, SpriteBatchKeyHash> batchOf;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Node& nd = nodes[i];
    if (state[i] != 1 || nd.alpha <= 0) continue;
    const float alpha = std::min(nd.alpha, 1.f);  // above 1 draws as 1
    const Affine& w = world[i];
    const Vec3 eye = [&] {
      Vec3 e = mul(view.lin, w.t);
      return Vec3{e.x + view.t.x, e.y + view.t.y, e.z + view.t.z};
    }();
    if (nd.kind == Kind::Sprite) {
      if (eye.z <= 0) continue;  // behind the eye
      const TextureRec* tr = nd.texture.get();
      int blend = nd.blend;
      if (blend < 1 || blend > 3) blend = (tr && (tr->flags & 2)) ? 1 : 3;
      SpriteBatchKey key{tr, blend, (nd.fx & 8) != 0};
      auto [it, fresh] = batchOf.emplace(key, static_cast<int>(batches.size()));
      if (fresh) {
        batches.push_back({});
        batches.back().key = key;
        batches.back().tex = nd.texture;
      }
      float sx = nd.spriteSX * len3(w.lin.m[0][0], w.lin.m[1][0], w.lin.m[2][0]);
      float sy = nd.spriteSY * len3(w.lin.m[0][1], w.lin.m[1][1], w.lin.m[2][1]);
      auto& b = batches[it->second];
      b.sprites.push_back({eye.z, i, eye, sx, sy});
      b.depthSum += eye.z;
      continue;
    }
    if (nd.kind != Kind::Cube && nd.kind != Kind::Sphere && nd.kind != Kind::Mesh) continue;
    std::shared_ptr<MeshData> mesh = nd.mesh;
    if (!mesh) {
      if (nd.kind == Kind::Cube) mesh = cubeMesh();
      else if (nd.kind == Kind::Sphere) mesh = sphereMesh(8);
      if (!mesh) continue;
    }
    const bool flat = nd.fx & 4;
    if (nd.ownMesh) {
      // The entity's own copy may have been edited in place since it was uploaded.
      auto& map = flat ? flatMeshes_ : meshes_;
      auto sig = meshSignature(*mesh);
      auto it = map.find(mesh->uid);
      auto& stamp = ownSig_[{mesh->uid, flat}];
      if (it != map.end() && stamp != sig) {
        freeGpuMesh(it->second);
        map.erase(it);
      }
      stamp = sig;
    }
    const GpuMesh* g = meshFor(mesh, flat);
    if (!g) continue;
    ++stats_.meshes;
    int blend = nd.blend < 1 || nd.blend > 3 ? 1 : nd.blend;
    for (std::size_t p = 0; p < mesh->parts.size() && p < g->parts.size(); ++p) {
      const SubMesh& part = mesh->parts[p];
      if (g->parts[p].count == 0) continue;
      const TextureRec* tr = nd.texture ? nd.texture.get() : part.material.texture.get();
      bool isBlended = blend != 1 || alpha < 1 || (nd.fx & 32) || part.material.a < 1 || (tr && (tr->flags & 2));
      Item it;
      it.depth = eye.z;
      it.node = &nd;
      it.gpu = g;
      it.part = &part;
      it.partIndex = static_cast<int>(p);
      it.world = w;
      it.blend = blend;
      (isBlended ? blended : opaque).push_back(it);
    }
  }

  // Sprite vertices for every batch, streamed in one buffer.
  std::vector<SpriteVert> sv;
  std::size_t totalSprites = 0;
  for (auto& b : batches) totalSprites += b.sprites.size();
  sv.reserve(totalSprites * 4);
  for (auto& b : batches) {
    if (b.key.blend == 1)  // only alpha blending cares about order
      std::sort(b.sprites.begin(), b.sprites.end(), [](const SpriteRef& a, const SpriteRef& c) { return a.depth > c.depth; });
    b.firstVertex = sv.size();
    for (const SpriteRef& s : b.sprites) {
      const Node& nd = nodes[s.node];
      const float ang = nd.spriteAngle * 0.017453292519943295f;
      const float ca = std::cos(ang), sa = std::sin(ang);
      const std::uint8_t a = u8f(std::min(nd.alpha, 1.f));
      static const float corner[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
      for (const auto& k : corner) {
        float x = k[0] * s.sx, y = k[1] * s.sy;
        sv.push_back({s.eye.x + x * ca - y * sa, s.eye.y + x * sa + y * ca, s.eye.z, k[2], k[3], 255, 255, 255, a});
      }
    }
    Item it;
    it.depth = static_cast<float>(b.depthSum / std::max<std::size_t>(1, b.sprites.size()));
    it.spriteBatch = static_cast<int>(&b - batches.data());
    it.blend = b.key.blend;
    blended.push_back(it);
  }
  stats_.sprites = static_cast<int>(totalSprites);

  glViewport(0, 0, cw_, ch_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);

  // Mesh program state shared by every draw.
  glUseProgram(meshProg_);
  glUniform3f(mu_.ambient, scene.ambR / 255.f, scene.ambG / 255.f, scene.ambB / 255.f);
  glUniform1i(mu_.nLights, nLights);
  if (nLights) {
    glUniform4fv(mu_.lightPos, nLights, lpos.data());
    glUniform4fv(mu_.lightCol, nLights, lcol.data());
  }
  glUniform1i(mu_.fogOn, fogOn ? 1 : 0);
  glUniform3f(mu_.fogCol, fogR, fogG, fogB);
  glUniform2f(mu_.fogRange, cn.fogNear, cn.fogFar);
  GLint locMasked = glGetUniformLocation(meshProg_, "uMasked");
  GLint locBlend = glGetUniformLocation(meshProg_, "uBlendMode");

  auto drawMesh = [&](const Item& it) {
    const Node& nd = *it.node;
    const SubMesh& part = *it.part;
    const std::shared_ptr<TextureRec>& texRec = nd.texture ? nd.texture : part.material.texture;
    GLuint tex = texRec ? reg.texture(texRec) : 0;
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex_);
    const M4 M = fromAffine(it.world);
    const M4 MVP = mul4(PV, M);
    const M4 MV = mul4(V, M);
    glUniformMatrix4fv(mu_.mvp, 1, GL_FALSE, MVP.m);
    glUniformMatrix4fv(mu_.model, 1, GL_FALSE, M.m);
    glUniformMatrix4fv(mu_.view, 1, GL_FALSE, MV.m);
    Mat3 nm = normalMatrix(it.world.lin);
    float nm9[9];
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) nm9[c * 3 + r] = nm.m[r][c];
    glUniformMatrix3fv(mu_.normalMat, 1, GL_FALSE, nm9);
    glUniform4f(mu_.colour, part.material.r, part.material.g, part.material.b, part.material.a);
    glUniform3f(mu_.emissive, part.material.er, part.material.eg, part.material.eb);
    glUniform1f(mu_.alpha, std::min(nd.alpha, 1.f));
    glUniform1i(mu_.flags, nd.fx);
    glUniform1i(locMasked, tex && (texRec->flags & 4) ? 1 : 0);
    glUniform1i(locBlend, it.blend);
    if (nd.fx & 16) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      // Clockwise front faces; a mirroring transform turns them round.
      glFrontFace(det3(it.world.lin) < 0 ? GL_CCW : GL_CW);
    }
    glBindVertexArray(it.gpu->vao);
    const auto& gp = it.gpu->parts[it.partIndex];
    glDrawElements(GL_TRIANGLES, gp.count, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(gp.first) * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
  };

  // Opaque pass.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Item& it : opaque) drawMesh(it);

  // Blended pass, far to near, depth tested but not written.
  std::stable_sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);

  bool spritesUploaded = false;
  GLuint currentProg = meshProg_;
  for (const Item& it : blended) {
    setBlend(it.blend);
    if (it.spriteBatch < 0) {
      if (currentProg != meshProg_) {
        glUseProgram(meshProg_);
        currentProg = meshProg_;
      }
      drawMesh(it);
      continue;
    }
    const SpriteBatch& b = batches[it.spriteBatch];
    if (b.sprites.empty()) continue;
    if (currentProg != spriteProg_) {
      glUseProgram(spriteProg_);
      currentProg = spriteProg_;
      glUniformMatrix4fv(su_.proj, 1, GL_FALSE, P.m);
      glUniform3f(su_.fogCol, fogR, fogG, fogB);
      glUniform2f(su_.fogRange, cn.fogNear, cn.fogFar);
    }
    glBindVertexArray(spriteVao_);
    if (!spritesUploaded) {
      spritesUploaded = true;
      glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
      const std::size_t bytes = sv.size() * sizeof(SpriteVert);
      if (bytes > spriteVboBytes_) spriteVboBytes_ = std::max(bytes, spriteVboBytes_ * 2);
      glBufferData(GL_ARRAY_BUFFER, spriteVboBytes_, nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, sv.data());
      if (totalSprites > quadIboQuads_) {
        quadIboQuads_ = std::max(totalSprites, quadIboQuads_ * 2);
        std::vector<std::uint32_t> q(quadIboQuads_ * 6);
        for (std::size_t k = 0; k < quadIboQuads_; ++k) {
          std::uint32_t v = static_cast<std::uint32_t>(k * 4);
          const std::uint32_t tri[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
          std::memcpy(&q[k * 6], tri, sizeof tri);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, q.size() * sizeof(std::uint32_t), q.data(), GL_STATIC_DRAW);
      }
    }
    GLuint tex = b.tex ? reg.texture(b.tex) : 0;
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex_);
    glUniform1i(su_.fogOn, fogOn && !b.key.noFog ? 1 : 0);
    glUniform1i(su_.masked, tex && (b.tex->flags & 4) ? 1 : 0);
    glUniform1i(su_.blendMode, b.key.blend);
    glDisable(GL_CULL_FACE);
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(b.sprites.size() * 6), GL_UNSIGNED_INT, nullptr,
                             static_cast<GLint>(b.firstVertex));
    ++stats_.drawCalls;
  }

  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace engine3d::gl
