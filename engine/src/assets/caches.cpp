// SPDX-License-Identifier: Zlib
// The assets module's one state object, and its end with the engine's.
#include "assets/caches.h"

namespace engine3d {

// Never destroyed: a process that exits without engEnd may still have a picture on a worker.
AssetCaches& g_assetCaches = *new AssetCaches;

void setLoadHooks(const LoadHooks& hooks) { assetCaches().hooks = hooks; }

void clearTextureHandles() {
  AssetCaches& c = assetCaches();
  c.textureHandles.clear();
  c.handleOf.clear();
}

void clearAssetCaches() {
  AssetCaches& c = assetCaches();
  c.meshes.clear();
  c.textures.clear();
  c.images.clear();
  c.failedTextures.clear();
  c.failedImages.clear();
  c.fonts.clear();
}

}  // namespace engine3d
