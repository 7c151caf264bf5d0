// Images and textures: BMP files decoded by SDL into RGBA8, cached by file (and flags), so that
// loading the same file again decodes nothing and allocates nothing.
//
// Texture flags are baked into the pixels here, and only here, so every backend sees the same
// thing: without flag 2 a texture is opaque whatever the file holds; with it, a picture without an
// alpha channel gets its brightness (brightest channel) as alpha; with flag 4 pure black pixels
// get alpha 0. The OpenGL backend lets go of the pixels once the driver has its copy.
#include "core/state.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace engine3d {

namespace {

struct StrHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using TexEntries = std::vector<std::pair<int, std::shared_ptr<TextureRec>>>;
std::unordered_map<std::string, TexEntries, StrHash, std::equal_to<>> g_textures;
std::unordered_map<std::string, std::shared_ptr<ImageRec>, StrHash, std::equal_to<>> g_images;
std::unordered_map<const TextureRec*, EngTexture> g_textureHandles;

// Decodes a BMP into RGBA8 rows, top row first. hasAlpha: the file carries a real alpha channel.
bool decodeBmp(const std::string& file, const char* what, int& w, int& h, std::vector<std::uint8_t>& rgba,
               bool& hasAlpha) {
  // SDL's own word for a file that cannot be opened says nothing useful ("Parameter 'src' is
  // invalid"), so the open is tried first and its reason given.
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    std::fclose(f);
  } else {
    std::fprintf(stderr, "engine3d: cannot load %s %s: %s\n", what, file.c_str(), std::strerror(errno));
    return false;
  }
  SDL_Surface* src = SDL_LoadBMP(file.c_str());
  if (!src) {
    std::fprintf(stderr, "engine3d: cannot load %s %s: %s\n", what, file.c_str(), SDL_GetError());
    return false;
  }
  const bool alphaMask = src->format->Amask != 0;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(src);
  if (!s) {
    std::fprintf(stderr, "engine3d: cannot load %s %s: %s\n", what, file.c_str(), SDL_GetError());
    return false;
  }
  w = s->w;
  h = s->h;
  rgba.resize(static_cast<std::size_t>(w) * h * 4);
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y)
    std::memcpy(rgba.data() + static_cast<std::size_t>(y) * w * 4,
                static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                static_cast<std::size_t>(w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  // A 32-bit file whose alpha is opaque everywhere has no alpha worth the name.
  hasAlpha = false;
  if (alphaMask)
    for (std::size_t i = 3; i < rgba.size(); i += 4)
      if (rgba[i] != 255) {
        hasAlpha = true;
        break;
      }
  return true;
}

std::shared_ptr<TextureRec> decodeTexture(const std::string& file, int flags) {
  auto rec = std::make_shared<TextureRec>();
  if (!decodeBmp(file, "texture", rec->w, rec->h, rec->rgba, rec->hasAlpha)) return nullptr;
  rec->file = file;
  rec->flags = flags;
  auto& px = rec->rgba;
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    if (!(flags & 2)) px[i + 3] = 255;
    else if (!rec->hasAlpha) px[i + 3] = std::max({px[i], px[i + 1], px[i + 2]});
    if ((flags & 4) && px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0) px[i + 3] = 0;
  }
  return rec;
}

}  // namespace

std::shared_ptr<TextureRec> findTexture(std::string_view file, int flags) {
  auto it = g_textures.find(file);
  if (it != g_textures.end())
    for (auto& [f, rec] : it->second)
      if (f == flags) return rec;
  auto rec = decodeTexture(std::string(file), flags);
  if (!rec) return nullptr;
  if (it == g_textures.end()) it = g_textures.emplace(std::string(file), TexEntries{}).first;
  it->second.emplace_back(flags, rec);
  return rec;
}

std::shared_ptr<TextureRec> loadTextureFile(const std::string& file, int flags) {
  return findTexture(file, flags);
}

std::shared_ptr<ImageRec> loadImageFile(const std::string& file) {
  auto it = g_images.find(file);
  if (it != g_images.end()) return it->second;
  auto rec = std::make_shared<ImageRec>();
  bool alpha = false;
  if (!decodeBmp(file, "image", rec->w, rec->h, rec->rgba, alpha)) return nullptr;
  rec->file = file;
  g_images.emplace(file, rec);
  return rec;
}

// One handle per cached texture: loading the same texture again hands back the same handle.
EngTexture textureHandle(const std::shared_ptr<TextureRec>& rec) {
  auto it = g_textureHandles.find(rec.get());
  if (it != g_textureHandles.end()) return it->second;
  const EngTexture h = engine().textures.add(rec);
  g_textureHandles.emplace(rec.get(), h);
  return h;
}

void clearTextureHandles() {
  engine().textures.clear();
  g_textureHandles.clear();
}

void clearAssetCaches() {
  g_textures.clear();
  g_images.clear();
  clearFontCache();
}

}  // namespace engine3d

EngTexture engLoadTexture(const char* file, int flags) {
  if (!file) return 0;
  auto rec = engine3d::findTexture(file, flags);
  return rec ? engine3d::textureHandle(rec) : 0;
}
