// SPDX-License-Identifier: Zlib
// Images and textures: BMP files decoded into RGBA8, cached by file (and flags), so that loading
// the same file again decodes nothing and allocates nothing. A file that is there but cannot be read is
// remembered too, with its time stamp (as models are): asked for again (a particle picture is, at
// every spawn) it fails at once and silently, until the file changes.
//
// Texture flags are baked into the pixels here, and only here, so every renderer sees the same
// thing: without flag 2 a texture is opaque whatever the file holds; with it, a picture without an
// alpha channel gets its brightness (brightest channel) as alpha; with flag 4 pure black pixels
// get alpha 0. The path is file -> decode -> pixels -> (the renderer's) upload; the start-up
// module (startup/) hooks into it through LoadHooks: a large picture's conversion on a worker, and
// pixels waiting deflated for their upload.
#include "assets/asset_file.h"
#include "assets/bmp.h"
#include "assets/caches.h"
#include "report/report.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <unordered_map>

namespace engine3d {

namespace {

using FailedFiles = FileMap<FailedFile>;

// The stamp of what stands at `file`, a regular file or not (a folder's is told apart by its kind).
bool stampAnything(const std::string& file, FileStamp& stamp) {
  std::string why;
  if (stampAsset(file, stamp, why)) return true;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
  stamp.size = -2 - static_cast<long long>(st.st_mode & S_IFMT);
  return true;
}

// The failure remembered for `file` when the file has not changed since; null otherwise.
FailedFile* failedBefore(FailedFiles& failed, std::string_view file) {
  auto it = failed.find(file);
  if (it == failed.end()) return nullptr;
  FileStamp now;
  if (!stampAnything(it->first, now) || !(now == it->second.stamp)) return nullptr;
  return &it->second;
}

FailedFile* rememberFailure(FailedFiles& failed, const std::string& file, const std::string& why) {
  FileStamp stamp;
  if (!stampAnything(file, stamp)) {
    failed.erase(file);
    return nullptr;
  }
  FailedFile& f = failed[file];
  f = FailedFile{stamp, why, false};
  return &f;
}

// Says why `file` failed, unless that was said before for the same file as it is now.
void reportOnce(const char* what, std::string_view file, const std::string& why, FailedFile* failure) {
  if (failure && failure->said) return;
  reportLoadFailure(what, file, why);
  if (failure) failure->said = true;
}

constexpr const char* kNoMemory = "not enough memory for its pixels";

// Reads and decodes a BMP file; false with the reason on failure.
bool decodeFile(const std::string& file, Picture& pic, std::string& why) {
  try {
    std::vector<std::uint8_t> bytes;
    FileStamp stamp;
    return readAsset(file, bytes, stamp, why) && decodeBmp(bytes.data(), bytes.size(), pic, why);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  pic = Picture{};
  why = kNoMemory;
  return false;
}

// Alpha as the flags ask for it, in place.
void bakeAlpha(std::vector<std::uint8_t>& px, int flags, bool hasAlpha) {
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    if (!(flags & 2)) px[i + 3] = 255;
    else if (!hasAlpha) px[i + 3] = std::max({px[i], px[i + 1], px[i + 2]});
    if ((flags & 4) && px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0) px[i + 3] = 0;
  }
}

std::shared_ptr<TextureRec> decodeTextureOrThrow(const std::string& file, int flags, std::string& why) {
  std::vector<std::uint8_t> bytes;
  FileStamp stamp;
  if (!readAsset(file, bytes, stamp, why)) return nullptr;
  Picture pic;
  Bmp24Rows rows;
  bool deferred = false;
  if (!decodeBmp(bytes.data(), bytes.size(), pic, why, rows, deferred)) return nullptr;
  auto rec = std::make_shared<TextureRec>();
  rec->w = pic.w;
  rec->h = pic.h;
  rec->hasAlpha = pic.hasAlpha;
  rec->file = file;
  rec->flags = flags;
  if (deferred) {  // a 24-bit picture whose rows the reader left to convert
    auto convert = std::make_shared<PixelJob>([bytes = std::move(bytes), w = pic.w, h = pic.h, rows, flags]() mutable {
      std::vector<std::uint8_t> px = convertBmp24(bytes.data(), w, h, rows);
      std::vector<std::uint8_t>().swap(bytes);  // the file's bytes go as soon as they are read
      bakeAlpha(px, flags, false);
      return px;
    });
    const LoadHooks& hooks = assetCaches().hooks;
    if (!hooks.convertLater || !hooks.convertLater(*rec, static_cast<std::size_t>(pic.w) * pic.h, convert))
      rec->rgba = (*convert)();
    return rec;
  }
  rec->rgba = std::move(pic.rgba);
  bakeAlpha(rec->rgba, flags, rec->hasAlpha);
  return rec;
}

std::shared_ptr<TextureRec> decodeTexture(const std::string& file, int flags, std::string& why) {
  try {
    return decodeTextureOrThrow(file, flags, why);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  why = kNoMemory;
  return nullptr;
}

}  // namespace

namespace {
// `failure`: what is remembered of the file's failure, when it failed (null for a file not there).
std::shared_ptr<TextureRec> findTexture(std::string_view file, int flags, std::string& why, FailedFile*& failure) {
  failure = nullptr;
  AssetCaches& c = assetCaches();
  auto it = c.textures.find(file);
  if (it != c.textures.end())
    for (auto& [f, rec] : it->second)
      if (f == flags) return rec;
  if ((failure = failedBefore(c.failedTextures, file))) {
    why = failure->why;
    return nullptr;
  }
  const std::string name(file);
  auto rec = decodeTexture(name, flags, why);
  if (!rec) {
    failure = rememberFailure(c.failedTextures, name, why);
    return nullptr;
  }
  c.failedTextures.erase(name);
  if (c.hooks.loadedTexture) c.hooks.loadedTexture(rec);
  if (it == c.textures.end()) it = c.textures.emplace(name, TextureEntries{}).first;
  it->second.emplace_back(flags, rec);
  return rec;
}
}  // namespace

std::shared_ptr<TextureRec> findTexture(std::string_view file, int flags, std::string& why) {
  FailedFile* failure = nullptr;
  return findTexture(file, flags, why, failure);
}

std::shared_ptr<TextureRec> findTexture(std::string_view file, int flags) {
  std::string why;
  FailedFile* failure = nullptr;
  auto rec = findTexture(file, flags, why, failure);
  if (!rec) reportOnce("texture", file, why, failure);
  return rec;
}

std::shared_ptr<TextureRec> loadTextureFile(const std::string& file, int flags, std::string& why) {
  auto rec = findTexture(file, flags, why);
  if (rec) settlePixels(*rec);
  return rec;
}

std::shared_ptr<TextureRec> loadTextureFile(const std::string& file, int flags) {
  auto rec = findTexture(file, flags);
  if (rec) settlePixels(*rec);
  return rec;
}

namespace {
std::shared_ptr<ImageRec> loadImageFile(const std::string& file, std::string& why, FailedFile*& failure) {
  failure = nullptr;
  AssetCaches& c = assetCaches();
  auto it = c.images.find(file);
  if (it != c.images.end()) return it->second;
  if ((failure = failedBefore(c.failedImages, file))) {
    why = failure->why;
    return nullptr;
  }
  Picture pic;
  if (!decodeFile(file, pic, why)) {
    failure = rememberFailure(c.failedImages, file, why);
    return nullptr;
  }
  c.failedImages.erase(file);
  auto rec = std::make_shared<ImageRec>();
  rec->w = pic.w;
  rec->h = pic.h;
  rec->rgba = std::move(pic.rgba);
  rec->file = file;
  if (c.hooks.loadedImage) c.hooks.loadedImage(rec);
  c.images.emplace(file, rec);
  return rec;
}
}  // namespace

std::shared_ptr<ImageRec> loadImageFile(const std::string& file, std::string& why) {
  FailedFile* failure = nullptr;
  return loadImageFile(file, why, failure);
}

std::shared_ptr<ImageRec> loadImageFile(const std::string& file) {
  std::string why;
  FailedFile* failure = nullptr;
  auto rec = loadImageFile(file, why, failure);
  if (!rec) reportOnce("image", file, why, failure);
  return rec;
}

void reportLoadFailure(const char* what, std::string_view file, const std::string& why) {
  reportf("engine3d: cannot load %s %.*s: %s", what, static_cast<int>(file.size()), file.data(),
          printableText(why).c_str());
}

EngTexture textureHandle(const std::shared_ptr<TextureRec>& rec) {
  AssetCaches& c = assetCaches();
  auto it = c.handleOf.find(rec.get());
  if (it != c.handleOf.end()) return it->second;
  const EngTexture h = c.textureHandles.add(rec);
  c.handleOf.emplace(rec.get(), h);
  return h;
}

const std::shared_ptr<TextureRec>* textureOf(EngTexture texture) { return assetCaches().textureHandles.get(texture); }

void settlePixels(TextureRec& rec) {
  if (rec.later) {  // wanted before its worker was started: converted here
    const std::shared_ptr<PixelJob> job = std::move(rec.later);
    rec.later.reset();
    try {
      rec.rgba = (*job)();
    } catch (const std::bad_alloc&) {
      reportLoadFailure("texture", rec.file, kNoMemory);
    }
    return;
  }
  if (!rec.converting.valid()) return;
  rec.converting.get().swap(rec.rgba);
  // The conversion cannot fail but for memory, which the worker leaves to be said here.
  if (rec.rgba.empty()) reportLoadFailure("texture", rec.file, kNoMemory);
}

}  // namespace engine3d
