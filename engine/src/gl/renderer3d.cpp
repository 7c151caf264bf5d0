// SPDX-License-Identifier: Zlib
// The 3D pass. Each frame runs these passes in order (render() reads as the list):
//   gather       every entity's world transform and whether it shows: the one place where the
//                scene's transforms are read; everything after works from what it found
//   camera, fog  the newest shown camera clears the canvas; view, projection and fog for the frame
//   lights       directional lights, then the point lights nearest the camera, up to the limit
//   collect      mesh parts into the opaque or the blended list, sprites into batches
//   opaque       the canvas cleared, then opaque mesh parts, writing depth: the backdrop first
//                (meshes around the eye), then the rest in scene order. A backdrop that looks
//                as it did is copied in with the clear's depth instead of drawn again
//   sprites      every batch's camera-facing quads, streamed in one vertex buffer
//   blended      blended mesh parts and sprite batches far to near, without depth writes
//
// Fragments never branch on state: each combination of fog, blend mode and mask has a program of
// its own, built the first time it is needed.
#include "gl/gl_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace engine3d::gl {

namespace {

// Has to stay equal to the 64 written as array sizes of uLightPos and uLightCol in the mesh vertex
// shader; lights() never fills more slots than this, so the uniform uploads fit those arrays.
constexpr int kMaxLights = 64;

// Prepended to each stage after the version line: FOG, BLEND (1 alpha, 2 multiply, 3 add), MASKED.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aCol;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uColour;
uniform vec3 uEmissive;
uniform float uAlpha;
uniform int uFlags;
uniform vec3 uAmbient;
uniform int uNLights;
uniform vec4 uLightPos[64];  // w 0: direction it shines along; w 1: position
uniform vec4 uLightCol[64];  // rgb 0..1, w: range of a point light
out vec4 vCol;
out vec2 vUv;
#if FOG
uniform mat4 uView;  // view * model: eye space
uniform vec2 uFogRange;
out float vFog;
#endif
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
#if FOG
  float dist = length((uView * vec4(aPos, 1.0)).xyz);
  vFog = clamp((uFogRange.y - dist) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
#endif
}
)";

// Sprite corners arrive already in eye space, since spriteBatches() builds the quads on the CPU.
// Projection is therefore the one matrix needed, and the length of the position is directly the
// distance used for fog.
const char* kSpriteVs = R"(
layout(location = 0) in vec3 aPos;  // eye space
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aCol;
uniform mat4 uProj;
out vec4 vCol;
out vec2 vUv;
#if FOG
uniform vec2 uFogRange;
out float vFog;
#endif
void main() {
  gl_Position = uProj * vec4(aPos, 1.0);
  vCol = aCol;
  vUv = aUv;
#if FOG
  vFog = clamp((uFogRange.y - length(aPos)) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
#endif
}
)";

// Shared by meshes and sprites: texture, mask, and fog as the blend mode sees it.
const char* kFs = R"(
in vec4 vCol;
in vec2 vUv;
uniform sampler2D uTex;
#if FOG
in float vFog;
uniform vec3 uFogCol;
#else
const float vFog = 1.0;
#endif
out vec4 oCol;
void main() {
  vec4 t = texture(uTex, vUv);
#if MASKED
  if (t.a < 0.5) discard;
#endif
  vec4 c = vCol * t;
#if BLEND == 2
  c.rgb = mix(vec3(1.0), c.rgb, vFog * c.a);  // multiplying by white changes nothing
#elif FOG && BLEND == 3
  c.rgb *= vFog;  // added light fades to nothing, not to the fog colour
#elif FOG
  c.rgb = mix(uFogCol, c.rgb, vFog);
#endif
  oCol = c;
}
)";

// One vertex as it lies in the buffer: eight floats, then four colour bytes, 36 bytes in all. The
// attribute pointers in meshFor() take their offsets from this struct, and their slots 0 to 3 must
// match the layout locations of the mesh vertex shader.
struct MeshVert {
  float px, py, pz, nx, ny, nz, u, v;
  std::uint8_t r, g, b, a;
};

// Column-major 4x4, as GL takes it.
struct M4 {
  float m[16];
};
// Affine keeps its linear part as [row][column], so the indices swap places on the way into the
// column-major array. The translation fills the fourth column, elements 12 to 14.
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
// Product a * b for column vectors: b is applied first, then a. That is why projection times view
// is mul4(P, V), and a model matrix goes on the right of both.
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

// The sign matters as well as the size: drawMeshPart() takes a negative value to mean a mirroring
// transform, for example -1 for a scale of (-1, 1, 1).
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
  // A nearly flat transform has no usable inverse, so the matrix goes back undivided. The vertex
  // shader normalizes the normal anyway and turns a zero-length one into a zero vector, which
  // leaves the surface with ambient light alone.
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

// Clamps before scaling, so out-of-range colours saturate instead of wrapping in the byte, and
// adds a half to round to nearest: 0.5 becomes 128, 1.7 becomes 255.
std::uint8_t u8f(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// A change of this value is what makes uploadedMesh() drop the buffers and build them again.
// Positions, normals and indices are hashed; materials stay out because drawMeshPart() reads them
// from the record at draw time.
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

std::string withDefines(const char* src, bool fog, int blend, bool masked) {
  return "#define FOG " + std::to_string(fog ? 1 : 0) + "\n#define BLEND " +
         std::to_string(blend) + "\n#define MASKED " + std::to_string(masked ? 1 : 0) + "\n" + src;
}

// Multiply ignores source alpha in the blend unit, so the fragment shader has already faded the
// colour towards white by it: a channel of 0.2 at alpha 0.5 without fog leaves the shader as 0.6,
// and the canvas is multiplied by that. Adding and alpha blending weigh the colour by source alpha
// here.
void setBlend(int mode) {
  switch (mode) {
    case 2: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    case 3: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
  }
}

}  // namespace

// The shifts keep the two small fields apart: blend modes 1 to 3 land on the values 2 to 6, and
// noFog on 16. Keys that still collide are told apart by the map's equality test.
std::size_t Renderer3D::SpriteBatchKeyHash::operator()(const SpriteBatchKey& k) const {
  return std::hash<const void*>()(k.tex) ^ (std::size_t(k.blend) << 1) ^ (std::size_t(k.noFog) << 4);
}

// Without fog, alpha blending and adding shade alike: they share a program.
int Renderer3D::variant(bool fog, int blend, bool masked) {
  // The result indexes meshProg_ and spriteProg_ alike. Fog with blend 3 and a mask gives (3 + 2)
  // * 2 + 1 = 11, the highest index; no fog with blend 1 and no mask gives 0. The blend passed in
  // must be 1 to 3, or the index leaves its group.
  if (!fog && blend == 3) blend = 1;
  return ((fog ? 3 : 0) + blend - 1) * 2 + (masked ? 1 : 0);
}

// Builds the program pair of one variant; false (and one line on stderr) when the driver refuses.
bool Renderer3D::buildVariant(int v, bool fog, int blend, bool masked) {
  MeshProgram& m = meshProg_[v];
  SpriteProgram& s = spriteProg_[v];
  if (m.id && s.id) return true;
  if (m.failed) return false;
  const std::string fs = withDefines(kFs, fog, blend, masked);
  const std::string mvs = withDefines(kMeshVs, fog, blend, masked);
  const std::string svs = withDefines(kSpriteVs, fog, blend, masked);
  m.id = compiler_->program("mesh", mvs.c_str(), fs.c_str());
  s.id = compiler_->program("sprite", svs.c_str(), fs.c_str());
  if (!m.id || !s.id) {
    if (m.id) glDeleteProgram(m.id);
    if (s.id) glDeleteProgram(s.id);
    m = {};
    s = {};
    m.failed = true;  // said once; what needs it is not drawn
    return false;
  }
  auto L = [&m](const char* n) { return glGetUniformLocation(m.id, n); };
  m.mvp = L("uMvp"), m.model = L("uModel"), m.view = L("uView"), m.normalMat = L("uNormalMat");
  m.colour = L("uColour"), m.emissive = L("uEmissive"), m.alpha = L("uAlpha"), m.flags = L("uFlags");
  m.ambient = L("uAmbient"), m.nLights = L("uNLights"), m.lightPos = L("uLightPos");
  m.lightCol = L("uLightCol"), m.fogCol = L("uFogCol"), m.fogRange = L("uFogRange");
  glUseProgram(m.id);
  glUniform1i(L("uTex"), 0);
  s.proj = glGetUniformLocation(s.id, "uProj");
  s.fogCol = glGetUniformLocation(s.id, "uFogCol");
  s.fogRange = glGetUniformLocation(s.id, "uFogRange");
  glUseProgram(s.id);
  glUniform1i(glGetUniformLocation(s.id, "uTex"), 0);
  return true;
}

bool Renderer3D::init(ShaderCompiler& compiler, int canvasW, int canvasH) {
  compiler_ = &compiler;
  cw_ = canvasW;
  ch_ = canvasH;
  // A whole game uses only a few of the programs: each is built when first needed.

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
  for (auto& p : meshProg_) {
    if (p.id) glDeleteProgram(p.id);
    p = {};
  }
  for (auto& p : spriteProg_) {
    if (p.id) glDeleteProgram(p.id);
    p = {};
  }
  if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
  if (spriteVbo_) glDeleteBuffers(1, &spriteVbo_);
  if (quadIbo_) glDeleteBuffers(1, &quadIbo_);
  if (whiteTex_) glDeleteTextures(1, &whiteTex_);
  spriteVao_ = spriteVbo_ = quadIbo_ = whiteTex_ = 0;
  freeBackdropCopy();
  backdrop_ = {};
  spriteVboBytes_ = quadIboQuads_ = 0;
}

// A mesh can be on the GPU twice, once with its own normals and once flat shaded, so both maps and
// both signatures are cleared. An unknown uid changes nothing.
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

// The maps refer to mesh records without keeping them alive, so buffers whose record has died are
// found and freed here. It must not run between collect() and the last draw of a frame, as the
// draw items hold pointers to these entries.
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
  g.upload = ++uploads_;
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

// ---- the frame ---------------------------------------------------------------------------------

void Renderer3D::render(const Scene& scene, float tween, TextureRegistry& reg, int targetW, int targetH) {
  stats_ = {};
  ++frame_;
  tw_ = targetW > 0 ? targetW : cw_;
  th_ = targetH > 0 ? targetH : ch_;
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  canvasFbo_ = static_cast<GLuint>(bound);
  PassTimes none;
  PassTimes& times = times_ ? *times_ : none;
  gather(scene, tween);
  times.charge(PassTimes::kSetup);
  if (!cameraAndFog(scene)) {
    times.charge(PassTimes::kClear);
    return;
  }
  lights(scene);
  collect(scene);
  times.charge(PassTimes::kSetup);
  opaqueMeshes(scene, reg);
  spriteBatches(reg);
  times.charge(PassTimes::kSetup);
  blendedFarToNear(scene, reg);

  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// World transforms, looks and effective visibility, each node computed once. This is where an
// entity's placement and look are read (blended between the last two steps); the later passes use
// world_, look_ and shown_ only.
void Renderer3D::gather(const Scene& scene, float tween) {
  const auto& nodes = scene.nodes;
  const std::size_t n = nodes.size();
  world_.resize(n);
  look_.resize(n);
  // The states are 0 for not worked out yet, 1 for shown and 2 for hidden. Free slots keep 0, so
  // the later tests for 1 pass over them too.
  shown_.assign(n, 0);
  auto resolve = [&](std::uint32_t i) {
    // iterative walk up to the first known ancestor
    std::uint32_t chain[256];
    int depth = 0;
    std::uint32_t cur = i;
    // Collects the unresolved nodes from this one upwards. Parents are numbered from 1, so parent
    // 5 means nodes[4] and 0 means none. The limit of 256 also ends the walk if parents form a
    // loop; the node where it stops then finds its parent unresolved and is placed as a root.
    while (shown_[cur] == 0 && depth < 256) {
      chain[depth++] = cur;
      std::uint32_t p = nodes[cur].parent;
      if (p == 0 || p > n || nodes[p - 1].kind == Kind::Free) break;
      cur = p - 1;
    }
    // Runs from the topmost node down, because a child's world transform and visibility are built
    // on its parent's finished ones. Hiding is inherited: below a hidden parent a node gets 2
    // whatever its own flag says.
    for (int d = depth - 1; d >= 0; --d) {
      std::uint32_t k = chain[d];
      const Node& nd = nodes[k];
      const Affine local = scene.drawnLocal(k, tween, look_[k]);
      std::uint32_t p = nd.parent;
      bool hasParent = p != 0 && p <= n && nodes[p - 1].kind != Kind::Free && shown_[p - 1] != 0;
      if (hasParent) {
        world_[k] = compose(world_[p - 1], local);
        shown_[k] = (shown_[p - 1] == 2 || !nd.visible) ? 2 : 1;
      } else {
        world_[k] = local;
        shown_[k] = nd.visible ? 1 : 2;
      }
    }
  };
  for (std::uint32_t i = 0; i < n; ++i)
    if (nodes[i].kind != Kind::Free && shown_[i] == 0) resolve(i);
}

// The newest shown camera's colour is what the canvas is cleared to (black with none, and then
// the canvas is cleared here and nothing else is drawn); its rigid placement, inverted, is the view.
bool Renderer3D::cameraAndFog(const Scene& scene) {
  const auto& nodes = scene.nodes;
  camSeenNow_.clear();
  std::int64_t cam = -1;
  std::uint64_t camBest = 0;
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != Kind::Camera) continue;
    std::uint64_t key = (std::uint64_t(nodes[i].gen) << 32) | i;
    auto it = camSeen_.find(key);
    std::uint64_t seq = it != camSeen_.end() ? it->second : ++camSeq_;
    camSeenNow_[key] = seq;
    if (shown_[i] == 1 && (cam < 0 || seq >= camBest)) {
      cam = i;
      camBest = seq;
    }
  }
  camSeen_.swap(camSeenNow_);
  const Node* camNode = cam >= 0 ? &nodes[cam] : nullptr;
  if (!camNode) {
    clear_[0] = clear_[1] = clear_[2] = 0;
    clearCanvas();
    return false;
  }
  clear_[0] = camNode->clsR / 255.f, clear_[1] = camNode->clsG / 255.f, clear_[2] = camNode->clsB / 255.f;
  cam_ = static_cast<std::uint32_t>(cam);
  const Node& cn = *camNode;

  // View: the camera's rigid placement (scale dropped), inverted.
  Mat3 cr = world_[cam_].lin;
  for (int c = 0; c < 3; ++c) {
    float l = len3(cr.m[0][c], cr.m[1][c], cr.m[2][c]);
    if (l > 1e-12f)
      for (int r = 0; r < 3; ++r) cr.m[r][c] /= l;
  }
  Affine view;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) view.lin.m[r][c] = cr.m[c][r];
  const Vec3 vt = mul(view.lin, world_[cam_].t);
  view.t = {-vt.x, -vt.y, -vt.z};
  viewAffine_ = view;
  const M4 V = fromAffine(view);

  const float nearD = std::max(cn.camNear, 0.001f), farD = std::max(cn.camFar, nearD * 1.001f);
  M4 P{};
  const float fx = 1.f;  // 90 degrees across the width
  const float fy = fx * static_cast<float>(cw_) / static_cast<float>(ch_);
  P.m[0] = fx;
  P.m[5] = fy;
  P.m[10] = (farD + nearD) / (farD - nearD);
  P.m[11] = 1;
  P.m[14] = -2 * farD * nearD / (farD - nearD);
  const M4 PV = mul4(P, V);
  std::memcpy(view_, V.m, sizeof view_);
  std::memcpy(proj_, P.m, sizeof proj_);
  std::memcpy(projView_, PV.m, sizeof projView_);

  fogOn_ = cn.fogMode == 1;
  fogCol_[0] = cn.fogR / 255.f, fogCol_[1] = cn.fogG / 255.f, fogCol_[2] = cn.fogB / 255.f;
  fogRange_[0] = cn.fogNear, fogRange_[1] = cn.fogFar;
  return true;
}

// Lights in world space; point lights nearest the camera win if there are too many.
void Renderer3D::lights(const Scene& scene) {
  const auto& nodes = scene.nodes;
  ambient_[0] = scene.ambR / 255.f, ambient_[1] = scene.ambG / 255.f, ambient_[2] = scene.ambB / 255.f;
  const Vec3 ct = world_[cam_].t;
  lightPos_.clear();
  lightCol_.clear();
  points_.clear();
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const Node& nd = nodes[i];
    if (nd.kind != Kind::Light || shown_[i] != 1) continue;
    // Point lights are only noted with their squared distance, which orders them as the true
    // distance would. Directional lights take their slots at once, so they always come before
    // point lights when space runs out.
    if (nd.lightType == 2) {
      const Vec3& p = world_[i].t;
      float dx = p.x - ct.x, dy = p.y - ct.y, dz = p.z - ct.z;
      points_.push_back({dx * dx + dy * dy + dz * dz, i});
    } else if (lightPos_.size() / 4 < kMaxLights) {
      const Mat3& m = world_[i].lin;
      // A directional light shines along its own z axis, the third column of its world matrix. It
      // is normalized because the shader uses it as a unit vector, and a light scaled to nothing
      // has no direction and is left out.
      float dx = m.m[0][2], dy = m.m[1][2], dz = m.m[2][2], l = len3(dx, dy, dz);
      if (l < 1e-12f) continue;
      lightPos_.insert(lightPos_.end(), {dx / l, dy / l, dz / l, 0.f});
      lightCol_.insert(lightCol_.end(), {nd.lightR / 255.f, nd.lightG / 255.f, nd.lightB / 255.f, 0.f});
    }
  }
  // Cannot go below zero, because the loop above stops adding directional lights at the limit.
  // With 3 of them and 70 point lights there is room for 61, and the 9 farthest are dropped. A
  // partial selection is enough, as the shader sums the lights and their order does not matter.
  const std::size_t room = kMaxLights - lightPos_.size() / 4;
  if (points_.size() > room) {
    std::nth_element(points_.begin(), points_.begin() + room, points_.end(),
                     [](const PointLight& a, const PointLight& b) { return a.d2 < b.d2; });
    points_.resize(room);
  }
  for (const PointLight& pl : points_) {
    const Node& nd = nodes[pl.node];
    const Vec3& p = world_[pl.node].t;
    lightPos_.insert(lightPos_.end(), {p.x, p.y, p.z, 1.f});
    lightCol_.insert(lightCol_.end(),
                     {nd.lightR / 255.f, nd.lightG / 255.f, nd.lightB / 255.f, std::max(nd.lightRange, 1e-4f)});
  }
}

// How many pixels across the widest half of a sphere of radius r, centred at `eye` in eye space,
// is on the canvas; 0 when the eye is within it or close (then it is drawn in full).
float Renderer3D::sphereRadiusPx(const Vec3& eye, float r) const {
  const float z2 = eye.z * eye.z, r2 = r * r;
  if (eye.z <= r * 1.05f || z2 - r2 <= 0) return 0;
  const float d = std::sqrt(eye.x * eye.x + eye.y * eye.y + z2);
  return 0.5f * static_cast<float>(tw_) * r * d / (z2 - r2);  // 90 degrees across the width
}

// The geometry an entity draws with, uploaded (again, when its own copy was edited in place). A
// shared sphere is drawn with the detail its size on the canvas needs (sphereSegmentsFor).
const Renderer3D::GpuMesh* Renderer3D::uploadedMesh(const Node& nd, const Affine& w, const Vec3& eye,
                                                    std::shared_ptr<MeshData>& mesh) {
  mesh = nd.mesh;
  if (!mesh) {
    if (nd.kind == Kind::Cube) mesh = cubeMesh();
    else if (nd.kind == Kind::Sphere) mesh = sphereMesh(8);
    if (!mesh) return nullptr;
  }
  if (nd.kind == Kind::Sphere && !nd.ownMesh && mesh->sphereSegments > 0) {
    const float r =
        std::max({len3(w.lin.m[0][0], w.lin.m[1][0], w.lin.m[2][0]), len3(w.lin.m[0][1], w.lin.m[1][1], w.lin.m[2][1]),
                  len3(w.lin.m[0][2], w.lin.m[1][2], w.lin.m[2][2])});
    const float px = sphereRadiusPx(eye, r);
    if (px > 0) {
      const int s = sphereSegmentsFor(mesh->sphereSegments, px, !(nd.fx & 1));
      if (s != mesh->sphereSegments) mesh = sphereMesh(s);
    }
  }
  const bool flat = nd.fx & 4;
  if (nd.ownMesh) {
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
  return meshFor(mesh, flat);
}

// Mesh parts go to the opaque or the blended list; sprites join the batch of their texture, blend
// mode and fog.
void Renderer3D::collect(const Scene& scene) {
  const auto& nodes = scene.nodes;
  opaque_.clear();
  opaqueRest_.clear();
  blended_.clear();
  batchOf_.clear();
  for (std::size_t b = 0; b < batchCount_; ++b) {
    batches_[b].sprites.clear();
    batches_[b].tex.reset();
  }
  batchCount_ = 0;
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const Node& nd = nodes[i];
    if (shown_[i] != 1 || look_[i].alpha <= 0) continue;
    const float alpha = std::min(look_[i].alpha, 1.f);  // above 1 draws as 1
    const Affine& w = world_[i];
    const Vec3 eye = [&] {
      Vec3 e = mul(viewAffine_.lin, w.t);
      return Vec3{e.x + viewAffine_.t.x, e.y + viewAffine_.t.y, e.z + viewAffine_.t.z};
    }();
    if (nd.kind == Kind::Sprite) {
      if (eye.z <= 0) continue;  // behind the eye
      const TextureRec* tr = nd.texture.get();
      int blend = nd.blend;
      if (blend < 1 || blend > 3) blend = (tr && (tr->flags & 2)) ? 1 : 3;
      const SpriteBatchKey key{tr, blend, (nd.fx & 8) != 0};
      auto [it, fresh] = batchOf_.emplace(key, static_cast<int>(batchCount_));
      if (fresh) {
        if (batchCount_ == batches_.size()) batches_.emplace_back();
        SpriteBatch& nb = batches_[batchCount_++];
        nb.key = key;
        nb.tex = nd.texture;
        nb.depthSum = 0;
      }
      const float sx = look_[i].spriteSX * len3(w.lin.m[0][0], w.lin.m[1][0], w.lin.m[2][0]);
      const float sy = look_[i].spriteSY * len3(w.lin.m[0][1], w.lin.m[1][1], w.lin.m[2][1]);
      SpriteBatch& b = batches_[it->second];
      b.sprites.push_back({eye.z, i, eye, sx, sy});
      b.depthSum += eye.z;
      continue;
    }
    if (nd.kind != Kind::Cube && nd.kind != Kind::Sphere && nd.kind != Kind::Mesh) continue;
    std::shared_ptr<MeshData> mesh;
    const GpuMesh* g = uploadedMesh(nd, w, eye, mesh);
    if (!g) continue;
    ++stats_.meshes;
    const int blend = nd.blend < 1 || nd.blend > 3 ? 1 : nd.blend;
    const bool backdrop = aroundEye(w, *mesh);
    for (std::size_t p = 0; p < mesh->parts.size() && p < g->parts.size(); ++p) {
      const SubMesh& part = mesh->parts[p];
      if (g->parts[p].count == 0) continue;
      const TextureRec* tr = nd.texture ? nd.texture.get() : part.material.texture.get();
      const bool isBlended =
          blend != 1 || alpha < 1 || (nd.fx & 32) || part.material.a < 1 || (tr && (tr->flags & 2));
      Item it;
      it.depth = eye.z;
      it.node = i;
      it.gpu = g;
      it.part = &part;
      it.partIndex = static_cast<int>(p);
      it.blend = blend;
      it.backdrop = backdrop;
      (isBlended ? blended_ : backdrop ? opaque_ : opaqueRest_).push_back(it);
    }
  }
  // Opaque parts drawn with depth give the same picture in any order (but where two are at one
  // depth to the bit): the backdrop goes first, so that it can be copied in as a whole.
  opaque_.insert(opaque_.end(), opaqueRest_.begin(), opaqueRest_.end());
}

// The frame's shared uniforms go to a program the first time the frame uses it. Null when the
// variant cannot be built.
const Renderer3D::MeshProgram* Renderer3D::useMeshProgram(bool fog, int blend, bool masked) {
  const int v = variant(fog, blend, masked);
  if (!buildVariant(v, fog, blend, masked)) return nullptr;
  MeshProgram& p = meshProg_[v];
  glUseProgram(p.id);
  // Uniform values stay with a program, so lights and fog are sent once per frame and not for each
  // part drawn. Light arrays are skipped when there are no lights, where data() may have nothing
  // to point at.
  if (p.frame != frame_) {
    p.frame = frame_;
    const int nLights = static_cast<int>(lightPos_.size() / 4);
    glUniform3fv(p.ambient, 1, ambient_);
    glUniform1i(p.nLights, nLights);
    if (nLights) {
      glUniform4fv(p.lightPos, nLights, lightPos_.data());
      glUniform4fv(p.lightCol, nLights, lightCol_.data());
    }
    glUniform3fv(p.fogCol, 1, fogCol_);
    glUniform2fv(p.fogRange, 1, fogRange_);
  }
  return &p;
}

const Renderer3D::SpriteProgram* Renderer3D::useSpriteProgram(bool fog, int blend, bool masked) {
  const int v = variant(fog, blend, masked);
  if (!buildVariant(v, fog, blend, masked)) return nullptr;
  SpriteProgram& p = spriteProg_[v];
  glUseProgram(p.id);
  if (p.frame != frame_) {
    p.frame = frame_;
    glUniformMatrix4fv(p.proj, 1, GL_FALSE, proj_);
    glUniform3fv(p.fogCol, 1, fogCol_);
    glUniform2fv(p.fogRange, 1, fogRange_);
  }
  return &p;
}

void Renderer3D::drawMeshPart(const Scene& scene, const Item& it, TextureRegistry& reg) {
  const Node& nd = scene.nodes[it.node];
  const SubMesh& part = *it.part;
  const Affine& world = world_[it.node];
  // The entity's texture takes the place of the part's own. If the registry cannot supply it, tex
  // is 0 and the part is drawn plain white times its colour, without the mask variant.
  const std::shared_ptr<TextureRec>& texRec = nd.texture ? nd.texture : part.material.texture;
  const GLuint tex = texRec ? reg.texture(texRec) : 0;
  const bool masked = tex && (texRec->flags & 4);
  const MeshProgram* prog = useMeshProgram(fogOn_ && !(nd.fx & 8), it.blend, masked);
  if (!prog) return;
  glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex_);
  const M4 M = fromAffine(world);
  M4 V, PV;
  std::memcpy(V.m, view_, sizeof V.m);
  std::memcpy(PV.m, projView_, sizeof PV.m);
  const M4 MVP = mul4(PV, M);
  // The uniform called uView receives view times model, so the shader can go from model
  // coordinates to eye space in one step when it measures the fog distance.
  const M4 MV = mul4(V, M);
  glUniformMatrix4fv(prog->mvp, 1, GL_FALSE, MVP.m);
  glUniformMatrix4fv(prog->model, 1, GL_FALSE, M.m);
  glUniformMatrix4fv(prog->view, 1, GL_FALSE, MV.m);
  const Mat3 nm = normalMatrix(world.lin);
  float nm9[9];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) nm9[c * 3 + r] = nm.m[r][c];
  glUniformMatrix3fv(prog->normalMat, 1, GL_FALSE, nm9);
  glUniform4f(prog->colour, part.material.r, part.material.g, part.material.b, part.material.a);
  glUniform3f(prog->emissive, part.material.er, part.material.eg, part.material.eb);
  glUniform1f(prog->alpha, std::min(look_[it.node].alpha, 1.f));
  // Goes over unchanged, so the bit values are shared with the shader: 1 skips lighting, 2
  // multiplies in the vertex colours and 16 lights both sides. Bit 16 must agree with the culling
  // below, or back faces would be lit but not drawn.
  glUniform1i(prog->flags, nd.fx);
  if (nd.fx & 16) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    // Clockwise front faces; a mirroring transform turns them round.
    glFrontFace(det3(world.lin) < 0 ? GL_CCW : GL_CW);
  }
  glBindVertexArray(it.gpu->vao);
  const auto& gp = it.gpu->parts[it.partIndex];
  // The offset is in bytes while first counts indices: a part that begins at index 36 starts 144
  // bytes into the buffer.
  glDrawElements(GL_TRIANGLES, gp.count, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::size_t>(gp.first) * sizeof(std::uint32_t)));
  ++stats_.drawCalls;
}

void Renderer3D::clearCanvas() {
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(clear_[0], clear_[1], clear_[2], 1);
  glViewport(0, 0, tw_, th_);
#ifdef __EMSCRIPTEN__
  glClearDepthf(1);
#else
  glClearDepth(1);
#endif
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);  // the canvas stays opaque
}

// Everything the backdrop's pixels are drawn from, as bits (the canvas, the clear, the view, and
// each backdrop part's geometry, placement, texture and look), so that equal keys mean equal
// pixels; returns how many of the opaque parts are the backdrop's (0: no backdrop).
std::size_t Renderer3D::backdropKey(const Scene& scene, TextureRegistry& reg, std::vector<std::uint32_t>& key) const {
  key.clear();
  std::size_t n = 0;
  while (n < opaque_.size() && opaque_[n].backdrop) ++n;
  if (!n) return 0;
  auto put = [&key](const auto& v) {
    static_assert(sizeof v % 4 == 0);
    const std::size_t at = key.size();
    key.resize(at + sizeof v / 4);
    std::memcpy(&key[at], &v, sizeof v);
  };
  put(canvasFbo_), put(tw_), put(th_), put(clear_), put(view_), put(proj_), put(reg.generation());
  for (std::size_t i = 0; i < n; ++i) {
    const Item& it = opaque_[i];
    const Node& nd = scene.nodes[it.node];
    const Material& mt = it.part->material;
    const std::shared_ptr<TextureRec>& tex = nd.texture ? nd.texture : mt.texture;
    put(it.gpu->upload), put(it.partIndex), put(world_[it.node]), put(look_[it.node].alpha);
    put(static_cast<std::uint32_t>(tex ? reg.texture(tex) : 0)), put(nd.fx), put(it.blend);
    put(mt.r), put(mt.g), put(mt.b), put(mt.a), put(mt.er), put(mt.eg), put(mt.eb);
    if (fogOn_ && !(nd.fx & 8)) put(fogCol_), put(fogRange_);
    if (!(nd.fx & 1)) {  // lit
      put(ambient_);
      put(lightPos_.size());
      for (float f : lightPos_) put(f);
      for (float f : lightCol_) put(f);
    }
  }
  return n;
}

// The copy's framebuffer, its colour made as the canvas's texture is. An offscreen canvas's depth
// is ours too, and copied with it (a plain copy of memory); the window's own depth is not: a copy
// into it goes through the driver's drawing path, so the backdrop's depth is drawn again instead.
bool Renderer3D::backdropCopyFor(GLuint canvas) {
  BackdropCopy& c = backdrop_;
  if (c.refused) return false;
  if (c.fbo && c.canvas == canvas && c.w == tw_ && c.h == th_) return true;
  freeBackdropCopy();
  GLint depthType = GL_NONE, depthBits = 0;
  if (canvas) {
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    if (depthType != GL_NONE)
      glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                            GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  }
  c.canvas = canvas;
  c.w = tw_;
  c.h = th_;
  c.withDepth = depthBits == 24;  // as the canvas's depth is made (gl_renderer.cpp)
  glGenTextures(1, &c.colour);
  glBindTexture(GL_TEXTURE_2D, c.colour);
  canvasTexImage(tw_, th_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &c.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, c.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c.colour, 0);
  if (c.withDepth) {
    glGenRenderbuffers(1, &c.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, c.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, tw_, th_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, c.depth);
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, canvas);
  if (!complete) {
    freeBackdropCopy();
    c.refused = true;
  }
  return complete;
}

void Renderer3D::freeBackdropCopy() {
  BackdropCopy& c = backdrop_;
  if (c.fbo) glDeleteFramebuffers(1, &c.fbo);
  if (c.colour) glDeleteTextures(1, &c.colour);
  if (c.depth) glDeleteRenderbuffers(1, &c.depth);
  c.fbo = c.colour = c.depth = 0;
  c.valid = false;
}

namespace {
// The whole canvas-sized picture from one framebuffer to another, as it is; false when the
// driver refused it.
bool copyFramebuffer(GLuint from, GLuint to, int w, int h, bool withDepth, GLuint rebind) {
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0), GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, rebind);
  return glGetError() == GL_NO_ERROR;
}
}  // namespace

void Renderer3D::opaqueMeshes(const Scene& scene, TextureRegistry& reg) {
  PassTimes none;
  PassTimes& times = times_ ? *times_ : none;
  BackdropCopy& copy = backdrop_;
  const std::size_t n = backdropKey(scene, reg, backdropKey_);
  // Kept once it has looked the same for two frames running: a moving camera costs no copies.
  const bool steady = n > 0 && backdropKey_ == copy.last;
  std::size_t first = 0;
  glViewport(0, 0, tw_, th_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDepthMask(GL_TRUE);
  if (steady && copy.valid && backdropKey_ == copy.held &&
      copyFramebuffer(copy.fbo, canvasFbo_, tw_, th_, copy.withDepth, canvasFbo_)) {
    first = n;
    if (!copy.withDepth) {  // the depth the backdrop leaves, drawn without its colour
      glClear(GL_DEPTH_BUFFER_BIT);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      for (std::size_t i = 0; i < n; ++i) drawMeshPart(scene, opaque_[i], reg);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    times.charge(PassTimes::kBackdrop);
  } else {
    clearCanvas();
    times.charge(PassTimes::kClear);
  }
  chargedAs_ = -1;
  for (std::size_t i = first; i <= opaque_.size(); ++i) {
    if (i == n && first == 0 && steady) {  // the backdrop is drawn: kept for the frames after
      timeAs(-1);
      copy.valid =
          backdropCopyFor(canvasFbo_) && copyFramebuffer(canvasFbo_, copy.fbo, tw_, th_, copy.withDepth, canvasFbo_);
      if (copy.valid) {
        copy.held = backdropKey_;
      } else if (!copy.refused) {
        freeBackdropCopy();
        copy.refused = true;
      }
      times.charge(PassTimes::kBackdrop);
    }
    if (i == opaque_.size()) break;
    timeAs(passOf(opaque_[i]));
    drawMeshPart(scene, opaque_[i], reg);
  }
  timeAs(-1);
  copy.last = backdropKey_;
}

// Every batch's quads, turned in the screen plane and streamed in one buffer. Only alpha blending
// cares about order: added and multiplied sprites give the same picture in any order.
void Renderer3D::spriteBatches(TextureRegistry& reg) {
  spriteVerts_.clear();
  spriteTotal_ = 0;
  for (std::size_t b = 0; b < batchCount_; ++b) spriteTotal_ += batches_[b].sprites.size();
  stats_.sprites = static_cast<int>(spriteTotal_);
  if (!spriteTotal_) return;
  spriteVerts_.reserve(spriteTotal_ * 4);
  for (std::size_t bi = 0; bi < batchCount_; ++bi) {
    SpriteBatch& b = batches_[bi];
    if (b.key.blend == 1)
      std::sort(b.sprites.begin(), b.sprites.end(), [](const SpriteRef& a, const SpriteRef& c) { return a.depth > c.depth; });
    b.firstVertex = spriteVerts_.size();
    // The quad cut to where its texture shows: the texels (x, y) at the corners (-1, -1) to (1, 1)
    // run from (0, 1) to (1, 0).
    const GLuint tex = b.tex ? reg.texture(b.tex) : 0;
    const SpriteArea ar = tex ? reg.spriteArea(tex, b.key.blend) : SpriteArea{};
    const float x0 = 2 * ar.u0 - 1, x1 = 2 * ar.u1 - 1, y0 = 1 - 2 * ar.v1, y1 = 1 - 2 * ar.v0;
    const float corner[4][4] = {{x0, y0, ar.u0, ar.v1},
                                {x1, y0, ar.u1, ar.v1},
                                {x1, y1, ar.u1, ar.v0},
                                {x0, y1, ar.u0, ar.v0}};
    // A quad wholly beyond one side of the view draws nothing: it is left out. The fog is left
    // out of the batch's program when every corner is nearer than where the fog begins (there it
    // changes nothing).
    const float fy = proj_[5], fogNear2 = fogRange_[0] * fogRange_[0];
    bool nearAll = true;
    for (const SpriteRef& s : b.sprites) {
      const Look& lk = look_[s.node];
      const float ang = lk.spriteAngle * 0.017453292519943295f;
      const float ca = std::cos(ang), sa = std::sin(ang);
      const std::uint8_t a = u8f(std::min(lk.alpha, 1.f));
      SpriteVert q[4];
      int left = 0, right = 0, below = 0, above = 0;
      for (int c = 0; c < 4; ++c) {
        const float x = corner[c][0] * s.sx, y = corner[c][1] * s.sy;
        q[c] = {s.eye.x + x * ca - y * sa,
                s.eye.y + x * sa + y * ca,
                s.eye.z,
                corner[c][2],
                corner[c][3],
                255,
                255,
                255,
                a};
        const float w = q[c].z, cy = fy * q[c].y;
        left += q[c].x<-w, right += q[c].x> w, below += cy<-w, above += cy> w;
      }
      if (left == 4 || right == 4 || below == 4 || above == 4) continue;
      for (const SpriteVert& v : q) {
        nearAll = nearAll && v.x * v.x + v.y * v.y + v.z * v.z < 0.998f * fogNear2;
        spriteVerts_.push_back(v);
      }
    }
    b.quads = (spriteVerts_.size() - b.firstVertex) / 4;
    b.fogFree = nearAll;
    Item it;
    it.depth = static_cast<float>(b.depthSum / std::max<std::size_t>(1, b.sprites.size()));
    it.spriteBatch = static_cast<int>(bi);
    it.blend = b.key.blend;
    blended_.push_back(it);
  }

  glBindVertexArray(spriteVao_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  const std::size_t bytes = spriteVerts_.size() * sizeof(SpriteVert);
  if (bytes > spriteVboBytes_) spriteVboBytes_ = std::max(bytes, spriteVboBytes_ * 2);
  glBufferData(GL_ARRAY_BUFFER, spriteVboBytes_, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, spriteVerts_.data());
  if (spriteTotal_ > quadIboQuads_) {
    quadIboQuads_ = std::max(spriteTotal_, quadIboQuads_ * 2);
    std::vector<std::uint32_t> q(quadIboQuads_ * 6);
    for (std::size_t k = 0; k < quadIboQuads_; ++k) {
      const std::uint32_t v = static_cast<std::uint32_t>(k * 4);
      const std::uint32_t tri[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
      std::memcpy(&q[k * 6], tri, sizeof tri);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, q.size() * sizeof(std::uint32_t), q.data(), GL_STATIC_DRAW);
  }
  glBindVertexArray(0);
}

// Blended mesh parts and sprite batches, far to near, depth tested but not written.
void Renderer3D::blendedFarToNear(const Scene& scene, TextureRegistry& reg) {
  std::stable_sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  chargedAs_ = -1;
  for (const Item& it : blended_) {
    timeAs(passOf(it));
    setBlend(it.blend);
    if (it.spriteBatch < 0) {
      drawMeshPart(scene, it, reg);
      continue;
    }
    const SpriteBatch& b = batches_[it.spriteBatch];
    if (b.quads == 0) continue;
    const GLuint tex = b.tex ? reg.texture(b.tex) : 0;
    const bool masked = tex && (b.tex->flags & 4);
    if (!useSpriteProgram(fogOn_ && !b.key.noFog && !b.fogFree, b.key.blend, masked)) continue;
    glBindVertexArray(spriteVao_);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex_);
    glDisable(GL_CULL_FACE);
    // The quad index buffer's run for the batch's first quad: quad k's indices name vertices 4k
    // to 4k + 3, so starting there needs no base vertex (which ES 3.0 lacks).
    const std::size_t firstIndex = b.firstVertex / 4 * 6;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quads * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(firstIndex * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
  }
  timeAs(-1);
}

// With the pass times on: a run of items of one pass is charged to it when the next pass begins.
void Renderer3D::timeAs(int pass) {
  if (!times_ || !times_->on() || pass == chargedAs_) return;
  if (chargedAs_ >= 0) times_->charge(static_cast<PassTimes::Pass>(chargedAs_));
  chargedAs_ = pass;
}

PassTimes::Pass Renderer3D::passOf(const Item& it) const {
  if (it.spriteBatch >= 0) return it.blend == 1 ? PassTimes::kAlphaSprites : PassTimes::kGlowSprites;
  return it.backdrop ? PassTimes::kBackdrop : PassTimes::kMeshes;
}

// Whether the eye is inside the mesh's bounds, as the entity places them: a box drawn around the
// camera (the sky), which every direction of the view looks at.
bool Renderer3D::aroundEye(const Affine& world, const MeshData& mesh) const {
  const Vec3 c = world_[cam_].t;
  const Vec3 d{c.x - world.t.x, c.y - world.t.y, c.z - world.t.z};
  if (std::fabs(det3(world.lin)) < 1e-12f) return false;
  const Vec3 p = mul(inverse(world.lin), d);
  return p.x >= mesh.boundsMin.x && p.x <= mesh.boundsMax.x && p.y >= mesh.boundsMin.y && p.y <= mesh.boundsMax.y &&
         p.z >= mesh.boundsMin.z && p.z <= mesh.boundsMax.z;
}

}  // namespace engine3d::gl
