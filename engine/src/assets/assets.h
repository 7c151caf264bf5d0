// SPDX-License-Identifier: Zlib
// What the assets module offers: the records of loaded pictures, fonts and models, their loaders
// (cached by file and parameters), the texture handles, the start-up's hooks into loading and the
// fonts' measures.
#pragma once

#include "engine3d.h"
#include "maths/maths.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace engine3d {

// Decoded pixels, RGBA8, top row first. Shared by every handle that loaded the same file.
struct TextureRec {
  std::string file;
  int flags = 0;
  int w = 0, h = 0;
  bool hasAlpha = false;  // the file had an alpha channel
  std::vector<std::uint8_t> rgba;  // emptied by the OpenGL backend once the driver has a copy
  std::vector<std::uint8_t> packed;  // rgba deflated (and rgba empty) while it waits for the driver (startup/)
  std::uint32_t gpu = 0;  // renderer's object, 0 until uploaded
  // A large picture's conversion, not yet started (startup/ starts it on a worker once the pictures
  // waiting before it are packed), then its pixels while the worker converts them (nothing is left
  // there that could fail); settlePixels takes them into rgba before anything reads it, converting
  // them there and then when the worker was never started.
  std::shared_ptr<std::function<std::vector<std::uint8_t>()>> later;
  std::future<std::vector<std::uint8_t>> converting;
};

struct ImageRec {  // a 2D picture; pixels shared per file
  std::string file;
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // emptied by the OpenGL backend once the driver has a copy
  std::vector<std::uint8_t> packed;  // rgba deflated (and rgba empty) while it waits for the driver
  std::uint32_t gpu = 0;
};

struct ImageInst {  // what an EngImage handle names
  std::shared_ptr<ImageRec> rec;
  bool masked = false;
  std::uint8_t maskR = 0, maskG = 0, maskB = 0;
  int handleX = 0, handleY = 0;
};

struct FontRec {
  std::string name;  // as requested
  std::string path;  // resolved file
  int height = 0;
  bool bold = false, italic = false, underline = false;
  _TTF_Font* ttf = nullptr;
};

struct Material {
  float r = 1, g = 1, b = 1, a = 1;  // diffuse colour
  float er = 0, eg = 0, eb = 0;      // emissive
  float shininess = 0;
  std::shared_ptr<TextureRec> texture;  // may be null
};
struct SubMesh {
  std::vector<float> positions;  // xyz per vertex
  std::vector<float> normals;    // xyz per vertex
  std::vector<float> uvs;        // uv per vertex (may be empty)
  std::vector<float> colors;     // rgba per vertex (may be empty)
  std::vector<std::uint32_t> indices;  // triangles
  Material material;
};
struct MeshData {
  std::uint64_t uid = 0;  // unique per geometry; the backend keys its buffers on it
  std::string file;
  std::vector<SubMesh> parts;
  Vec3 boundsMin, boundsMax;
  int sphereSegments = 0;  // the built-in sphere of that many segments (sphereMesh); 0 for any other
};

// Asset loaders shared by the core and the backends (assets/). Each caches by file and parameters
// and returns null on failure with the reason in `why`; the forms without `why` write one line
// naming the file and the reason to stderr instead.
std::shared_ptr<TextureRec> loadTextureFile(const std::string& file, int flags, std::string& why);
std::shared_ptr<TextureRec> loadTextureFile(const std::string& file, int flags);
std::shared_ptr<ImageRec> loadImageFile(const std::string& file, std::string& why);
std::shared_ptr<ImageRec> loadImageFile(const std::string& file);
std::shared_ptr<MeshData> loadMeshFile(const std::string& file, std::string& why);  // .x (assets/xfile_*)
std::shared_ptr<MeshData> loadMeshFile(const std::string& file);
// A .x model from bytes in memory (not cached); `file` places the textures it names.
std::shared_ptr<MeshData> readMeshBytes(const std::uint8_t* data, std::size_t size, const std::string& file,
                                        std::string& why);
void reportLoadFailure(const char* what, std::string_view file, const std::string& why);  // the stderr line
void clearMeshCache();
std::shared_ptr<MeshData> cubeMesh();                  // faces -1..1, facing out
std::shared_ptr<MeshData> sphereMesh(int segments);    // radius 1
// The segments a sphere made with `made` needs to look the same when its outline is radiusPx
// pixels across at its widest (lit: shaded by lights, not full-bright): at most `made`.
int sphereSegmentsFor(int made, float radiusPx, bool lit);
std::shared_ptr<MeshData> copyMesh(const MeshData& m); // an entity's own copy, with a new uid
std::uint64_t newMeshUid();
void clearAssetCaches();  // at engEnd

// A large picture's conversion to pixels, which cannot fail: its header was checked before.
using PixelJob = std::function<std::vector<std::uint8_t>()>;
// Where the start-up tuning (startup/) hooks into the path from file to pixels; unset (as they are
// without a display), a picture is kept as decoded and a large one converted at once.
struct LoadHooks {
  // A picture just loaded, which nothing has drawn yet.
  void (*loadedTexture)(const std::shared_ptr<TextureRec>& rec) = nullptr;
  void (*loadedImage)(const std::shared_ptr<ImageRec>& rec) = nullptr;
  // Offered a large picture's conversion: true when it took the job (rec.later or rec.converting
  // then holds the pixels to come), false when the loader is to run it at once.
  bool (*convertLater)(TextureRec& rec, std::size_t pixels, const std::shared_ptr<PixelJob>& job) = nullptr;
};
void setLoadHooks(const LoadHooks& hooks);
// Waits for a texture's pixels still being converted (or converts them, when that has not started)
// and takes them in; nothing for any other.
void settlePixels(TextureRec& rec);
inline void settlePixels(ImageRec&) {}

// Handles and caches kept for the engine's calls (engLoadTexture, engLoadFont, ...).
std::shared_ptr<TextureRec> findTexture(std::string_view file, int flags);  // no allocation when cached
std::shared_ptr<TextureRec> findTexture(std::string_view file, int flags, std::string& why);
std::shared_ptr<FontRec> loadFontRec(const std::string& name, int height, bool bold, bool italic,
                                     bool underline);
std::shared_ptr<FontRec> defaultFont();
EngTexture textureHandle(const std::shared_ptr<TextureRec>& rec);  // the same handle for the same record
const std::shared_ptr<TextureRec>* textureOf(EngTexture texture);  // null for a bad handle
void clearTextureHandles();
// The font system's own start-up (its configuration and caches read), so that the first font
// loaded does not pay for it; thread-safe, for a thread of its own.
void warmUpFonts();
// Text size and line height in a loaded font.
bool measureText(const FontRec& font, const std::string& utf8, int& w, int& h);
int fontLineHeight(const FontRec& font);

}  // namespace engine3d
