// SPDX-License-Identifier: Zlib
// The assets module's state: every cache it keeps, the texture handles and the start-up's hooks,
// in one object, for the module's own files. What is cached lives as long as the process: a
// process may exit while a picture is still being converted, and nothing is freed behind it.
#pragma once

#include "assets/asset_file.h"
#include "assets/assets.h"
#include "handles/handles.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine3d {

// Looked up by a string_view without making a string of it.
struct StrHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using FileMap = std::unordered_map<std::string, V, StrHash, std::equal_to<>>;

// A picture file that could not be read, with the stamp it had then, why, and whether that was said.
// Only what is there is remembered (a file, or a folder in a file's place, which is said once too):
// a missing one is looked for again when asked for again, as a model is.
struct FailedFile {
  FileStamp stamp;
  std::string why;
  bool said = false;
};

// A model file as read: its geometry, or null with the reason it could not be read.
struct CachedMesh {
  FileStamp stamp;
  std::shared_ptr<MeshData> mesh;
  std::string why;
};

using FontKey = std::tuple<std::string, int, bool, bool, bool>;  // name, height, bold, italic, underline

using TextureEntries = std::vector<std::pair<int, std::shared_ptr<TextureRec>>>;  // by flags

struct AssetCaches {
  FileMap<TextureEntries> textures;  // by file, then flags
  FileMap<std::shared_ptr<ImageRec>> images;
  FileMap<FailedFile> failedTextures, failedImages;
  // One handle per cached texture: loading the same texture again hands back the same handle.
  Slots<std::shared_ptr<TextureRec>> textureHandles;
  std::unordered_map<const TextureRec*, EngTexture> handleOf;
  std::map<FontKey, std::shared_ptr<FontRec>> fonts;
  std::unordered_map<std::string, CachedMesh> meshes;
  LoadHooks hooks;  // kept across engEnd: the start-up sets them with the display
};

// The one object (caches.cpp), reached without a call: a cached load, which every particle spawn is,
// is little more than the lookup.
extern AssetCaches& g_assetCaches;
inline AssetCaches& assetCaches() { return g_assetCaches; }

}  // namespace engine3d
