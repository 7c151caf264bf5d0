// SPDX-License-Identifier: Zlib
// Scene entity wrappers: each owns one engine entity and frees it when deleted.
#include "facade/entities.h"

#include "facade/facade.h"
#include "facade/file_kind.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include <sys/stat.h>

void checkReadable(const char* file) {
  // Only a regular file is opened: opening a FIFO in a model's or picture's place would wait for a
  // writer for ever, and a folder is no picture either. The game ends with the file's name, after a
  // line that says why (as the engine's loader says it for a model it cannot read).
  // A file found readable is not asked again: the particles make sprites of the same few pictures
  // dozens of times a step, and the engine keeps each picture it has read.
  static std::unordered_set<std::string> readable;
  const std::string name = file ? file : "";
  if (readable.count(name) != 0) return;
  struct stat st {};
  std::string why;
  if (::stat(name.c_str(), &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "it is " + kindOf(st.st_mode) + ", not a file";
  } else if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
    std::fclose(f);
    readable.insert(name);
    return;
  } else {
    why = std::strerror(errno);
  }
  std::fprintf(stderr, "starcorridor: cannot load %s: %s\n", name.c_str(), why.c_str());
  std::fflush(stderr);
  engRuntimeError(name.c_str());
}

namespace {
inline EngEntity handleOf(Entity* e) { return e ? e->en() : 0; }
}  // namespace

// ---- Texture -------------------------------------------------------------------------------------
// Textures are cached by the engine and never freed one by one, so there is no destructor.
Texture::Texture(const char* file) { texture1 = engLoadTexture(file, 1); }
EngTexture Texture::t() { return texture1; }

// ---- Entity --------------------------------------------------------------------------------------
Entity::Entity(Master* master) { id1 = master ? master->addToList(this) : 0; }

Entity::~Entity() {
  if (entity) engFreeEntity(entity);
}

void Entity::position(float x, float y, float z, int global) { engPositionEntity(entity, x, y, z, global); }
void Entity::translate(float x, float y, float z, int global) { engTranslateEntity(entity, x, y, z, global); }
void Entity::move(float x, float y, float z) { engMoveEntity(entity, x, y, z); }
void Entity::rotate(float pitch, float yaw, float roll, int global) {
  engRotateEntity(entity, pitch, yaw, roll, global);
}
void Entity::turn(float pitch, float yaw, float roll, int global) { engTurnEntity(entity, pitch, yaw, roll, global); }
void Entity::point(Entity* e1) { engPointEntity(entity, handleOf(e1), 0); }
void Entity::scale(float xscale, float yscale, float zscale, int global) {
  engScaleEntity(entity, xscale, yscale, zscale, global);
}
float Entity::x() { return engEntityX(entity, 1); }
float Entity::y() { return engEntityY(entity, 1); }
float Entity::z() { return engEntityZ(entity, 1); }
float Entity::pitch() { return engEntityPitch(entity, 1); }
float Entity::yaw() { return engEntityYaw(entity, 1); }
float Entity::roll() { return engEntityRoll(entity, 1); }
float Entity::distance(Entity* e) { return engEntityDistance(entity, handleOf(e)); }
void Entity::show() { engShowEntity(entity); }
void Entity::hide() { engHideEntity(entity); }
void Entity::alpha(float a) { engEntityAlpha(entity, a); }
void Entity::blend(blend_mode mode) { engEntityBlend(entity, mode); }
void Entity::fx(int flags) { engEntityFX(entity, flags); }
void Entity::texture(Texture* tex) { engEntityTexture(entity, tex ? tex->t() : 0, 0, 0); }
void Entity::flip() { engFlipMesh(entity); }
EngEntity Entity::en() { return entity; }

// ---- kinds ---------------------------------------------------------------------------------------
// If a check throws (the tests' error hook does), the Entity base is already complete and its
// destructor frees whatever was created.
Mesh::Mesh(Master* master, const char* file, Entity* parent) : Entity(master) {
  entity = engLoadMesh(file, handleOf(parent));
  // A model that opens but cannot be read (damaged, cut short) is as fatal as a missing one: the
  // game would play on with something invisible. The engine has already said why.
  if (!entity) {
    engRuntimeError(file ? file : "");
    return;
  }
  checkReadable(file);
}
bool Mesh::update() { return false; }
void Mesh::rotatemesh(float pitch, float yaw, float roll) { engRotateMesh(entity, pitch, yaw, roll); }

Sprite::Sprite(Master* master, const char* file, int flags, Entity* parent) : Entity(master) {
  checkReadable(file);
  entity = engLoadSprite(file, flags, handleOf(parent));
}
bool Sprite::update() { return false; }
void Sprite::rotate(float a) { engRotateSprite(entity, a); }
void Sprite::scale2d(float xscale, float yscale) { engScaleSprite(entity, xscale, yscale); }

Camera::Camera(Master* master, Entity* parent) : Entity(master) { entity = engCreateCamera(handleOf(parent)); }
bool Camera::update() { return false; }
void Camera::fog(float r, float g, float b, float startrange, float endrange) {
  engCameraFogMode(entity, 1);
  engCameraFogColor(entity, r, g, b);
  engCameraFogRange(entity, startrange, endrange);
}
void Camera::range(float n, float f) { engCameraRange(entity, n, f); }
void Camera::clsColour(float r, float g, float b) { engCameraClsColor(entity, r, g, b); }

Light::Light(Master* master, light_type type, Entity* parent) : Entity(master) {
  entity = engCreateLight(type, handleOf(parent));
}
bool Light::update() { return false; }
void Light::colour(float r, float g, float b) { engLightColor(entity, r, g, b); }
void Light::range(float r) { engLightRange(entity, r); }

Sphere::Sphere(Master* master, int seg, Entity* parent) : Entity(master) {
  entity = engCreateSphere(seg, handleOf(parent));
}
bool Sphere::update() { return false; }

Cube::Cube(Master* master, Entity* parent) : Entity(master) { entity = engCreateCube(handleOf(parent)); }
bool Cube::update() { return false; }
