// Shader building and the GPU copies of textures and images.
#include "gl/gl_internal.h"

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
    std::fprintf(stderr, "engine3d: cannot use %s: %d x %d pixels, more than the driver's largest %d\n", file.c_str(),
                 w, h, static_cast<int>(most));
  return false;
}

GLuint compileStage(const char* name, GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "engine3d: shader %s does not compile: %s\n", name, log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GLuint compileProgram(const char* name, const char* vs, const char* fs) {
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
    std::fprintf(stderr, "engine3d: shader %s does not link: %s\n", name, log);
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

GLuint TextureRegistry::texture(const std::shared_ptr<TextureRec>& rec) {
  if (!rec || rec->w <= 0 || rec->h <= 0 ||
      rec->rgba.size() < static_cast<std::size_t>(rec->w) * rec->h * 4)
    return 0;
  if (valid(rec->gpu, rec.get())) return rec->gpu;
  if (!driverTakes(rec.get(), rec->file, rec->w, rec->h)) return 0;

  // Alpha as the game asked for it: the image's own, its brightness when it has none, and pure
  // black cut out for masked textures. Done once here so the shaders only test alpha.
  std::vector<std::uint8_t> px(rec->rgba.begin(), rec->rgba.begin() + std::size_t(rec->w) * rec->h * 4);
  const bool alphaFlag = rec->flags & 2, masked = rec->flags & 4;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    std::uint8_t r = px[i], g = px[i + 1], b = px[i + 2];
    std::uint8_t a = 255;
    if (alphaFlag) a = rec->hasAlpha ? px[i + 3] : std::max(r, std::max(g, b));
    if (masked && r == 0 && g == 0 && b == 0) a = 0;
    px[i + 3] = a;
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rec->w, rec->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  const bool mips = rec->flags & 8;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (rec->flags & 16) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (rec->flags & 32) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  rec->gpu = id;
  live_[id] = Entry{rec, rec.get()};
  return id;
}

GLuint TextureRegistry::image(const std::shared_ptr<ImageRec>& rec) {
  if (!rec || rec->w <= 0 || rec->h <= 0 ||
      rec->rgba.size() < static_cast<std::size_t>(rec->w) * rec->h * 4)
    return 0;
  if (valid(rec->gpu, rec.get())) return rec->gpu;
  if (!driverTakes(rec.get(), rec->file, rec->w, rec->h)) return 0;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rec->w, rec->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rec->rgba.data());
  // Pictures are drawn 1:1, and the mask compares exact colours: no filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  rec->gpu = id;
  live_[id] = Entry{rec, rec.get()};
  return id;
}

void TextureRegistry::sweep() {
  for (auto it = live_.begin(); it != live_.end();) {
    if (it->second.owner.expired()) {
      GLuint id = it->first;
      glDeleteTextures(1, &id);
      it = live_.erase(it);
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
}

}  // namespace engine3d::gl
