// SPDX-License-Identifier: Zlib
// The testing hooks that read back what a program set on the engine's objects (entityState,
// ambientLight, imageState, windowTitle), so that a program's tests check its set-up without
// seeing the engine's own structures.
#include "canvas/canvas.h"
#include "core/engine.h"
#include "engine3d_testing.h"
#include "scene/scene.h"

namespace engine3d::testing {

// Copies engine state out into plain structs, so the caller holds a snapshot that later changes to
// the scene or canvas do not alter. A handle that finds no live object yields nullopt rather than
// default values.
std::optional<EntityState> entityState(EngEntity e) {
  // Indexed by the numeric value of Kind, so the order must follow that enum, and a new kind needs
  // its name here or the lookup goes wrong.
  static const char* const kNames[] = {"", "pivot", "camera", "light", "sphere", "cube", "mesh", "sprite"};
  Scene& s = scene();
  const Node* n = s.get(e);
  if (!n || n->kind == Kind::Free) return std::nullopt;
  EntityState out;
  out.kind = kNames[static_cast<int>(n->kind)];
  // The link is stored as slot index plus one, with 0 for no parent: a stored 5 asks for the
  // handle of slot 4.
  out.parent = n->parent ? s.handleOf(n->parent - 1) : 0;
  out.pos = {n->pos.x, n->pos.y, n->pos.z};
  out.scale = {n->scale.x, n->scale.y, n->scale.z};
  out.visible = n->visible;
  out.alpha = n->alpha;
  out.blend = n->blend;
  out.fx = n->fx;
  out.texture = n->texture.get();
  if (n->texture) out.textureFile = n->texture->file;
  out.ownMesh = n->ownMesh;
  out.spriteAngle = n->spriteAngle, out.spriteSX = n->spriteSX, out.spriteSY = n->spriteSY;
  out.camNear = n->camNear, out.camFar = n->camFar;
  out.clsR = n->clsR, out.clsG = n->clsG, out.clsB = n->clsB;
  out.fogMode = n->fogMode;
  out.fogR = n->fogR, out.fogG = n->fogG, out.fogB = n->fogB;
  out.fogNear = n->fogNear, out.fogFar = n->fogFar;
  out.lightType = n->lightType;
  out.lightR = n->lightR, out.lightG = n->lightG, out.lightB = n->lightB, out.lightRange = n->lightRange;
  return out;
}

Colour ambientLight() {
  const Scene& s = scene();
  return {s.ambR, s.ambG, s.ambB};
}

std::optional<ImageState> imageState(EngImage image) {
  const ImageInst* im = canvas().images.get(image);
  if (!im) return std::nullopt;
  ImageState out;
  // An image without a record keeps the default file and size, yet its handle and mask are still
  // reported.
  if (im->rec) out.file = im->rec->file, out.width = im->rec->w, out.height = im->rec->h;
  out.handleX = im->handleX, out.handleY = im->handleY;
  out.masked = im->masked;
  out.maskR = im->maskR, out.maskG = im->maskG, out.maskB = im->maskB;
  return out;
}

std::string windowTitle() { return windowSetup().title; }

}  // namespace engine3d::testing
