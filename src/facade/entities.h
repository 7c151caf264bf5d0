// SPDX-License-Identifier: Zlib
// The scene entity wrappers: each owns one engine entity and frees it when deleted (textures, which
// the engine keeps until its world is cleared, excepted).
#pragma once

#include "engine3d.h"

class Master;

using light_type = int;
using blend_mode = int;

// A model, sprite or particle image that cannot be opened ends the program, with the file name as the
// whole message.
void checkReadable(const char* file);

class Texture {
 public:
  explicit Texture(const char* file);
  EngTexture t();

 private:
  EngTexture texture1;
};

class Entity {
 public:
  explicit Entity(Master* master);
  virtual bool update() = 0;
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  void position(float x, float y, float z, int global);
  void translate(float x, float y, float z, int global);
  void move(float x, float y, float z);
  void rotate(float pitch, float yaw, float roll, int global);
  void turn(float pitch, float yaw, float roll, int global);
  void point(Entity* e1);
  void scale(float xscale, float yscale, float zscale, int global);
  float x();
  float y();
  float z();
  float pitch();
  float yaw();
  float roll();
  float distance(Entity* e);
  void show();
  void hide();
  void alpha(float a);
  void blend(blend_mode mode);
  void fx(int flags);
  void texture(Texture* tex);
  void flip();
  EngEntity en();

 protected:
  EngEntity entity = 0;
  long id1 = 0;
};

class Mesh : public Entity {
 public:
  Mesh(Master* master, const char* file, Entity* parent);
  bool update() override;
  // Turns the mesh's own geometry, not the entity's orientation.
  void rotatemesh(float pitch, float yaw, float roll);
};

class Sprite : public Entity {
 public:
  Sprite(Master* master, const char* file, int flags, Entity* parent);
  bool update() override;
  using Entity::rotate;
  void rotate(float a);
  void scale2d(float xscale, float yscale);
};

class Camera : public Entity {
 public:
  Camera(Master* master, Entity* parent);
  bool update() override;
  void fog(float r, float g, float b, float startrange, float endrange);
  void range(float n, float f);
  void clsColour(float r, float g, float b);
};

class Light : public Entity {
 public:
  Light(Master* master, light_type type, Entity* parent);
  bool update() override;
  void colour(float r, float g, float b);
  void range(float r);
};

class Sphere : public Entity {
 public:
  Sphere(Master* master, int seg, Entity* parent);
  bool update() override;
};

class Cube : public Entity {
 public:
  Cube(Master* master, Entity* parent);
  bool update() override;
};

