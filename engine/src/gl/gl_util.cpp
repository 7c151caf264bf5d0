// SPDX-License-Identifier: Zlib
// Shader building and the GPU copies of textures and images.
#include "gl/gl_internal.h"
#include "report/report.h"
#include "startup/startup.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>

namespace engine3d::gl {

namespace {
// Whether the driver can hold a w x h texture: a larger one is refused (drawn without it), said
// once per picture, instead of being handed to glTexImage2D.
bool driverTakes(const void* rec, const std::string& file, int w, int h) {
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  if (most < 1024) most = 1024;  // the least OpenGL 3.3 promises, should the query fail
  if (w <= most && h <= most) return true;
  static std::unordered_set<const void*> told;
  if (told.insert(rec).second)
    reportf("engine3d: cannot use %s: %d x %d pixels, more than the driver's largest %d", file.c_str(), w, h,
            static_cast<int>(most));
  return false;
}

GLuint compileStage(const char* name, GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  const char* parts[2] = {kShaderHeader, src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    reportf("engine3d: shader %s does not compile: %s", name, log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

#ifdef __EMSCRIPTEN__
bool contextIsEnough() { return true; }  // the platform asked for WebGL 2, or there is no context
bool canReleaseCompiler() { return false; }  // WebGL has no such call
#else
bool contextIsEnough() { return epoxy_gl_version() >= 33; }
bool canReleaseCompiler() { return epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility"); }
#endif

void ShaderCompiler::releaseWhenIdle() {
  if (!held_ || ++flipsSinceBuilt_ < kQuietFlips) return;
  held_ = false;
  if (canReleaseCompiler()) glReleaseShaderCompiler();
  returnFreeHeap();  // and the heap they sat in goes back to the system
}

GLuint ShaderCompiler::program(const char* name, const char* vs, const char* fs) {
  flipsSinceBuilt_ = 0;
  held_ = true;
  GLuint v = compileStage(name, GL_VERTEX_SHADER, vs);
  GLuint f = compileStage(name, GL_FRAGMENT_SHADER, fs);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    reportf("engine3d: shader %s does not link: %s", name, log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

TextureRegistry::~TextureRegistry() = default;

bool TextureRegistry::valid(GLuint id, const void* rec) const {
  if (!id) return false;
  auto it = live_.find(id);
  return it != live_.end() && it->second.rec == rec && !it->second.owner.expired();
}

namespace {
// The decoded pixels are not needed once the driver holds its own copy: the context lives as long
// as the records (both go at engEnd), so nothing is ever uploaded twice.
template <class Rec>
void dropPixels(Rec& rec) {
  settlePixels(rec);
  std::vector<std::uint8_t>().swap(rec.rgba);
  std::vector<std::uint8_t>().swap(rec.packed);
}

// The record's pixels: its own, or inflated into `room` when they wait packed; null when there
// are none to be had.
template <class Rec>
const std::uint8_t* pixelsOf(Rec& rec, std::vector<std::uint8_t>& room) {
  settlePixels(rec);
  if (rec.w <= 0 || rec.h <= 0) return nullptr;
  const std::size_t size = static_cast<std::size_t>(rec.w) * rec.h * 4;
  if (rec.rgba.size() >= size) return rec.rgba.data();
  room = unpackPixels(rec.rgba, rec.packed, size);
  return room.size() >= size ? room.data() : nullptr;
}
}  // namespace

namespace {
// The smallest area outside which a sprite's texels are all `seen` false, with a texel more on
// each side for the bilinear filter's reach. An axis that wraps round and has such texels at
// either edge keeps its whole range (its edges sample the other side); so does a mipmapped
// texture, whose smaller levels reach further.
template <class Seen>
SpriteArea areaWhere(const std::uint8_t* px, int w, int h, int flags, Seen seen) {
  SpriteArea whole;
  if (flags & 8) return whole;
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = px + std::size_t(y) * w * 4;
    for (int x = 0; x < w; ++x)
      if (seen(row + x * 4)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) return whole;  // nothing to see: drawn as it is, which shows nothing anyway
  SpriteArea a;
  const bool edgeX = x0 == 0 || x1 == w - 1, edgeY = y0 == 0 || y1 == h - 1;
  if (!(edgeX && !(flags & 16))) {
    a.u0 = std::max(0.f, float(x0 - 1) / w);
    a.u1 = std::min(1.f, float(x1 + 2) / w);
  }
  if (!(edgeY && !(flags & 32))) {
    a.v0 = std::max(0.f, float(y0 - 1) / h);
    a.v1 = std::min(1.f, float(y1 + 2) / h);
  }
  return a;
}
}  // namespace

SpriteArea TextureRegistry::spriteArea(GLuint id, int blend) const {
  auto it = live_.find(id);
  if (it == live_.end() || (blend != 1 && blend != 3)) return {};
  return blend == 1 ? it->second.alpha : it->second.added;
}

// Alpha is already as the flags ask (baked when the file was decoded): uploaded as it is.
GLuint TextureRegistry::texture(const std::shared_ptr<TextureRec>& rec) {
  if (!rec) return 0;
  if (valid(rec->gpu, rec.get())) return rec->gpu;
  if (!driverTakes(rec.get(), rec->file, rec->w, rec->h)) return 0;
  std::vector<std::uint8_t> room;
  const std::uint8_t* px = pixelsOf(*rec, room);
  if (!px) return 0;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rec->w, rec->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  const bool mips = rec->flags & 8;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (rec->flags & 16) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (rec->flags & 32) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  rec->gpu = id;
  const int w = rec->w, h = rec->h, flags = rec->flags;
  live_[id] =
      Entry{rec, rec.get(), areaWhere(px, w, h, flags, [](const std::uint8_t* t) { return t[3] != 0; }),
            areaWhere(px, w, h, flags, [](const std::uint8_t* t) { return t[3] != 0 && (t[0] | t[1] | t[2]) != 0; })};
  ++generation_;
  dropPixels(*rec);
  return id;
}

GLuint TextureRegistry::image(const std::shared_ptr<ImageRec>& rec) {
  if (!rec) return 0;
  if (valid(rec->gpu, rec.get())) return rec->gpu;
  if (!driverTakes(rec.get(), rec->file, rec->w, rec->h)) return 0;
  std::vector<std::uint8_t> room;
  const std::uint8_t* px = pixelsOf(*rec, room);
  if (!px) return 0;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rec->w, rec->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // Pictures are drawn 1:1, and the mask compares exact colours: no filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  rec->gpu = id;
  live_[id] = Entry{rec, rec.get(), {}, {}};
  ++generation_;
  dropPixels(*rec);
  return id;
}

void TextureRegistry::sweep() {
  for (auto it = live_.begin(); it != live_.end();) {
    if (it->second.owner.expired()) {
      GLuint id = it->first;
      glDeleteTextures(1, &id);
      it = live_.erase(it);
      ++generation_;
    } else {
      ++it;
    }
  }
}

// Records may outlive the context (the core caches them); their stale ids are harmless because
// valid() only trusts ids found here.
void TextureRegistry::release() {
  for (auto& [id, e] : live_) {
    GLuint t = id;
    glDeleteTextures(1, &t);
  }
  live_.clear();
  ++generation_;
}

}  // namespace engine3d::gl
