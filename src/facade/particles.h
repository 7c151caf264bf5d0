// SPDX-License-Identifier: Zlib
// Particle effects: emitters that spray textured particles, the particles, and timed explosions.
#pragma once

#include "facade/entities.h"

#include <memory>
#include <string>

class FXEmitter;

class FX {
 public:
  FX(const char* file, float p, float y, float r, float v, float g, float d, float angle, float turn1,
     float decay_alph_ratio, float decay_size_ratio, float s, FXEmitter* emitter, int flags);
  ~FX();
  FX(const FX&) = delete;
  FX& operator=(const FX&) = delete;
  bool update();
  EngEntity en() const { return entity; }

  float life;
  float scale;
  float vel;
  float gravity;
  float grav_accel;
  float decay;
  float turnspd;
  float a;
  float alpha_ratio;
  float size_ratio;
  EngEntity entity;
};

class FXEmitter : public Entity {
 public:
  static constexpr int kImages = 10;  // particle images an emitter chooses among
  FXEmitter(Master* master, int maxparticles, Entity* parent);
  FXEmitter(Master* master, const char* filen, Entity* parent);  // from a definition file
  ~FXEmitter() override;
  bool update() override;

  void addParticle(const char* file1);
  void rmvParticle(int num);
  void rmvParticle(const char* file);
  void velocity(float v1, float v2);
  void decay(float d1, float d2);
  void scale(float s1, float s2);
  using Entity::scale;
  void setSizeToDecayRatio(float r);
  void setProbability(int p);
  void startRotation(float p1_, float p2_, float y1_, float y2_, float r1_, float r2_);
  void particleRotation(float sa1, float sa2, float ts1, float ts2);

  // Read-only views for tests and owners.
  int slots() const { return maxp; }
  int images() const { return numf; }
  const char* image(int i) const { return (i >= 0 && i < numf) ? files[i] : nullptr; }
  FX* particle(int i) const { return (i >= 0 && i < maxp) ? particles[i] : nullptr; }
  int liveParticles() const;

 protected:
  // One spawn attempt into empty slot i (the draws of a spawn, in their fixed order).
  void trySpawn(int i);

  FX** particles = nullptr;
  const char* files[kImages] = {};
  int maxp = 0;
  int numf = 0;
  int pr = 100;
  float vel1 = 1.0f, vel2 = 1.0f;
  float grav1 = 0, grav2 = 0;
  float decay1 = 0.1f, decay2 = 0.1f;
  float d_alph = 1.0f;
  float d_size = 1.0f;
  float scale1 = 1.0f, scale2 = 1.0f;
  float p1 = 0, p2 = 0;
  float y1 = 0, y2 = 0;
  float r1 = 0, r2 = 0;
  float startangle1 = 0, startangle2 = 0;
  float turnsp1 = 0, turnsp2 = 0;
  // Names read from a definition file, owned here (addParticle only stores pointers), with the
  // file's name and each name's place in it, for the message when a name is empty.
  std::unique_ptr<char[][60]> ownedNames;
  std::string deffile;
  int namepos[kImages] = {};
  std::string emptyNameMessage(const char* file) const;  // emitterfile.cpp
};

class Explosion : public FXEmitter {
 public:
  Explosion(Master* master, int maxparticles, int type, int dur1, Entity* parent);
  ~Explosion() override;
  bool update() override;
  void start();
  void replay(int newt, int newdur);

  int kind() const { return t; }
  int duration() const { return dur; }
  bool running() const { return start1 != 0; }
  bool emitting() const { return c != 0; }

 protected:
  int t;
  int c;
  int dur;
  int sdur;
  bool* st = nullptr;
  int start1;
};
