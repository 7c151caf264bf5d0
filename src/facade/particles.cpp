// SPDX-License-Identifier: Zlib
// Particle emitters, particles and timed explosions.
#include "facade/particles.h"

#include "facade/random.h"

#include <climits>

namespace {
inline EngEntity handleOf(Entity* e) { return e ? e->en() : 0; }
}  // namespace

// ---- FX ------------------------------------------------------------------------------------------
FX::FX(const char* file, float p, float y, float r, float v, float g, float d, float angle, float turn1,
       float decay_alph_ratio, float decay_size_ratio, float s, FXEmitter* emitter, int flags) {
  // A particle image that cannot be opened is fatal, with the file name as the whole message.
  // Nothing is owned yet, so a throwing error hook leaks nothing.
  checkReadable(file);

  life = 1.0f;
  gravity = 0.0f;
  grav_accel = g;
  vel = v;
  decay = d;
  a = angle;
  turnspd = turn1;
  scale = s;
  entity = engLoadSprite(file, flags, 0);
  engRotateSprite(entity, angle);
  if (emitter) {
    // Launched from the emitter's world position and orientation, then independent of it.
    const float ex = emitter->x(), ey = emitter->y(), ez = emitter->z();
    engPositionEntity(entity, ex, ey, ez, 1);
    const float ep = emitter->pitch(), eyaw = emitter->yaw(), er = emitter->roll();
    engRotateEntity(entity, ep + p, eyaw + y, er + r, 1);
  } else {
    engRotateEntity(entity, p, y, r, 1);
  }
  engScaleSprite(entity, scale, scale);
  alpha_ratio = decay_alph_ratio;
  size_ratio = decay_size_ratio;
}

FX::~FX() { engFreeEntity(entity); }

bool FX::update() {
  a = a + turnspd;
  // Size and alpha come from the life before this update's decay.
  const float s1 = (1.0f - (1.0f - life) * size_ratio) * scale;
  engScaleSprite(entity, s1, s1);
  engRotateSprite(entity, a);
  engMoveEntity(entity, 0, 0, vel);
  if (grav_accel != 0.0f) {
    engTranslateEntity(entity, 0, gravity, 0, 1);
    gravity = gravity - grav_accel;
  }
  engEntityAlpha(entity, 1.0f - (1.0f - life) * alpha_ratio);
  life = life - decay;
  return life > 0.0f;
}

// ---- FXEmitter -----------------------------------------------------------------------------------
FXEmitter::FXEmitter(Master* master, int maxparticles, Entity* parent) : Entity(master) {
  entity = engCreatePivot(handleOf(parent));
  // A negative slot count would be an invalid allocation: it means no slots.
  maxp = maxparticles > 0 ? maxparticles : 0;
  if (maxp > 0) particles = new FX*[maxp]();
}

FXEmitter::~FXEmitter() {
  for (int i = 0; i < maxp; ++i) delete particles[i];
  delete[] particles;
}

int FXEmitter::liveParticles() const {
  int n = 0;
  for (int i = 0; i < maxp; ++i)
    if (particles[i]) ++n;
  return n;
}

void FXEmitter::trySpawn(int i) {
  if (numf <= 0) return;
  if (rawRand() % pr > 0) return;
  // Separate statements: the draws must happen in exactly this order.
  const char* file = files[rand(0, numf - 1)];
  const float pp = rnd(p1, p2);
  const float yy = rnd(y1, y2);
  const float rr = rnd(r1, r2);
  const float v = rnd(vel1, vel2);
  const float g = rnd(grav1, grav2);
  const float d = rnd(decay1, decay2);
  const float sa = rnd(startangle1, startangle2);
  const float ts = rnd(turnsp1, turnsp2);
  const float s = rnd(scale1, scale2);
  // An empty name can open no picture; when it came from a definition file, say which one.
  if (file && !*file && !deffile.empty()) {
    engRuntimeError(emptyNameMessage(file).c_str());
    return;
  }
  particles[i] = new FX(file, pp, yy, rr, v, g, d, sa, ts, d_alph, d_size, s, this, 1);
}

bool FXEmitter::update() {
  for (int i = 0; i < maxp; ++i) {
    if (FX* p = particles[i]) {
      if (p->update()) continue;
      delete p;
      particles[i] = nullptr;
    }
    // The slot is empty (possibly just freed): it may spawn in this same update.
    trySpawn(i);
  }
  return numf > 0 && maxp > 0;
}

void FXEmitter::addParticle(const char* file1) {
  // The list holds ten names; more (and null names) are ignored.
  if (!file1 || numf >= kImages) return;
  files[numf++] = file1;
}

void FXEmitter::rmvParticle(int num) {
  if (num < 0 || num >= numf) return;
  --numf;
  for (int i = num; i < numf; ++i) files[i] = files[i + 1];
  files[numf] = nullptr;
}

void FXEmitter::rmvParticle(const char* file) {
  int i = 0;
  while (i < numf) {
    if (files[i] == file)
      rmvParticle(i);  // same index again: adjacent duplicates all go
    else
      ++i;
  }
}

void FXEmitter::velocity(float v1, float v2) {
  vel1 = v1;
  vel2 = v2;
}

void FXEmitter::decay(float d1, float d2) {
  decay1 = d1;
  decay2 = d2;
}

void FXEmitter::scale(float s1, float s2) {
  scale1 = s1;
  scale2 = s2;
}

void FXEmitter::setSizeToDecayRatio(float r) { d_size = r; }

// pr is a divisor: values below 1 mean "every time".
void FXEmitter::setProbability(int p) { pr = p < 1 ? 1 : p; }

void FXEmitter::startRotation(float p1_, float p2_, float y1_, float y2_, float r1_, float r2_) {
  p1 = p1_;
  p2 = p2_;
  y1 = y1_;
  y2 = y2_;
  r1 = r1_;
  r2 = r2_;
}

void FXEmitter::particleRotation(float sa1, float sa2, float ts1, float ts2) {
  startangle1 = sa1;
  startangle2 = sa2;
  turnsp1 = ts1;
  turnsp2 = ts2;
}

// ---- Explosion -----------------------------------------------------------------------------------
Explosion::Explosion(Master* master, int maxparticles, int type, int dur1, Entity* parent)
    : FXEmitter(master, maxparticles, parent), t(type), c(1), dur(dur1), sdur(dur1), start1(0) {
  if (t == 0) st = new bool[maxp > 0 ? maxp : 1]();
}

Explosion::~Explosion() { delete[] st; }

void Explosion::start() { start1 = 1; }

bool Explosion::update() {
  bool f = false;   // some particle survived this update
  bool c2 = false;  // some slot is not yet spent
  for (int i = 0; i < maxp; ++i) {
    if (t == 0 && st[i]) continue;
    c2 = true;
    if (FX* p = particles[i]) {
      if (p->update()) {
        f = true;
        continue;
      }
      delete p;
      particles[i] = nullptr;
      if (t == 0) {
        st[i] = true;
        continue;
      }
    }
    if (numf > 0 && start1 != 0 && c != 0) trySpawn(i);
  }
  if (start1 == 1 && t == 1) {
    if (dur > INT_MIN) --dur;  // a stream left running for ever must not overflow
    if (dur <= 0) c = 0;
  }
  return f || (c != 0 && c2);
}

void Explosion::replay(int newt, int newdur) {
  if (newdur == -1)
    dur = sdur;
  else
    dur = sdur = newdur;
  if (newt >= 0) t = newt;
  start1 = 1;
  c = 1;
  if (t == 0) {
    if (!st) st = new bool[maxp > 0 ? maxp : 1]();
    for (int i = 0; i < maxp; ++i) st[i] = false;
  }
}
