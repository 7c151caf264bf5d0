// The game's thin layer over engine3d: the facade, random and geometry helpers, text-to-number
// converters, the scene entity wrappers and the particle effects.
#pragma once

#include "engine3d.h"
#include "facade/keys.h"

#include <cmath>
#include <string>

using gfx_mode = int;
using light_type = int;
using blend_mode = int;

class Entity;

// ---- random source and helpers -----------------------------------------------------------------
// The program's one raw random source: 0 to 32767 inclusive, each call advances it by one value.
int rawRand();
constexpr int RAW_RAND_MAX = 32767;
// Uniform integer between n1 and n2, both included, in either order; no draw when they are equal.
int rand(int n1, int n2);
// Float between n1 and n2, both included, in either order; no draw when they are equal.
float rnd(float n1, float n2);
void setRandSeed();               // from the clock (unless fixRandSeed was called)
void setRandSeed(unsigned seed);  // for tests
void fixRandSeed(unsigned seed);  // every later setRandSeed() uses this seed instead of the clock
unsigned rawRandState();          // where the raw source stands, without drawing (for tests that follow it)

template <class T>
T abs(T num) {
  return num < 0 ? -num : num;
}

template <class T>
T dist(T x1, T y1, T z1, T x2, T y2, T z2) {
  T xdis = x2 - x1, ydis = y2 - y1, zdis = z2 - z1;
  return static_cast<T>(std::sqrt(static_cast<double>(xdis * xdis + ydis * ydis + zdis * zdis)));
}

// Defined in random.cpp for the instantiations the game uses.
template <class T, class U>
bool inBox(T x1, T y1, T x2, T y2, U x3, U y3);
template <class T, class U, class V>
bool inCirc_p(T x1, T y1, U r, V x2, V y2);

// ---- text-to-number converters -----------------------------------------------------------------
int strToInt(const char* strnum, int base1);
double strToReal(const char* strnum);

// A model, sprite or particle image that cannot be opened ends the program, with the file name as the
// whole message.
void checkReadable(const char* file);

// ---- facade ------------------------------------------------------------------------------------
class Font;

class Master {
 public:
  Master(int xres, int yres, int coldepth, gfx_mode mode, bool is3d);
  ~Master();
  Master(const Master&) = delete;
  Master& operator=(const Master&) = delete;

  void setGfxMode(int xres, int yres, int coldepth, int mode, bool is3d);
  int keyhit(int keyh);
  // Forgets every key and mouse-button hit not yet asked for: a new screen starts with none.
  void flushhits();
  void update(float elapsed);
  void render(float tween);
  void flip(int vwait);
  void ambientLight(float r, float g, float b);
  void colour(int r, int g, int b);
  void cls();
  void line(int x1, int y1, int x2, int y2, int r, int g, int b);
  void rect(int x, int y, int w, int h, int s, int r, int g, int b);
  void oval(int x, int y, int w, int h, int s, int r, int g, int b);
  void putpixel(int x, int y, int r, int g, int b);
  void text(int x, int y, const char* t, Font* font1, int xcentre, int ycentre, int r, int g, int b);
  // Texts drawn while this is on get a one-pixel dark outline, so that they read over fire.
  void textshadow(bool on);
  // Returns a new[] copy of the typed line; the caller delete[]s it.
  char* input(const char* pr, Font* fnt, int r, int g, int b);
  [[noreturn]] void error(const char* msg);
  int addToList(Entity* entity1);
};

class Image {
 public:
  Image(const char* fname, bool c1);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  void draw(int x, int y);
  void centre();
  EngImage handle() const { return img; }

 private:
  EngImage img;
};

class Font {
 public:
  Font(const char* fnt, int h, int bold, int italic, int underline);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  EngFont font();

 private:
  EngFont f1;
};

class Timer {
 public:
  explicit Timer(int fps);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  void wait();
  // Without waiting: the ticks due now (0 while the next is to come), and in `fraction` how far
  // time is through the current tick (engTimerPending).
  int pending(float* fraction);
  // As pending, for when the next frame begun now will be seen (engTimerPendingAtFlip).
  int pendingAtFlip(float* fraction);
  // true stops the schedule (a pause); false lets it go on from there (engHoldTimer).
  void hold(bool on);

 private:
  EngTimer t;
};

template <class T>
class Mouse {
 public:
  T x() { return static_cast<T>(engMouseX()); }
  T y() { return static_cast<T>(engMouseY()); }
  int hit(int b) { return engMouseHit(b); }
  // As hit, and where the last of those clicks was pressed: the pointer may have moved on since.
  int hitat(int b, T& hx, T& hy) {
    int ix = 0, iy = 0;
    const int n = engMouseHitAt(b, &ix, &iy);
    hx = static_cast<T>(ix);
    hy = static_cast<T>(iy);
    return n;
  }
  bool inbox(T x1, T y1, T w, T h) { return inBox<T, T>(x1, y1, x1 + w, y1 + h, x(), y()); }
  template <class R>
  bool incirc(T x1, T y1, R r) {
    return inCirc_p<T, R, T>(x1, y1, r, x(), y());
  }
};

// ---- sound -------------------------------------------------------------------------------------
// The game's effects (sounds/<name>.wav) and its two music tracks, loaded with each world. An
// effect is panned by how far its source lies left or right of the player's ship.
enum class Sfx {
  Shot, EnemyShot, BossShot, Explode, Ram, Hit, Rock, Bonus, ShieldHit, LevelUp, BossAlarm, BossDown,
  Hover, Click, GameOver, Count
};
enum class Tune { Menu, Play };

void loadsounds();
void delsounds();
void sound(Sfx which, float x);     // x: the source's world x
void soundlistener(float x);       // the player's ship's x, once a step
// The effects' level against the music, 0 to 1 (1 in play): quieter behind a demo, silent while a
// replay is checked unseen.
void effectslevel(float scale);
void music(Tune which);            // a track already playing goes on
void stopmusic();
void duckmusic(bool down);         // quieter under the pause picture
// The level each is played at, 0 to 1 of its file, before the volume: what the mix is made of.
float soundlevel(Sfx which);
float tunelevel(Tune which);

// Sound on or off and the volume, 0 to 100 %, for the whole run: the one place they are kept, so
// that start-up can set them before the first screen.
bool soundon();
void setsoundon(bool on);
int soundvolume();
void setsoundvolume(int percent);
// The effects' and the music's own levels, 0 to 100 % each under the volume above (the options
// screen sets them): an effect already playing keeps its level, the music changes at once.
int effectsvolume();
void seteffectsvolume(int percent);
int musicvolume();
void setmusicvolume(int percent);
// M toggles the sound, - and = step the volume by 10 %. Called once a frame (through the screen's
// ScreenFrame) by every screen that takes them, before its flip: it draws what changed for a
// second (`fps` frames of that screen); with fps 0 (a screen that does not redraw) it only applies
// the keys. True when they changed the switch or the volume, which the caller keeps.
bool soundkeys(Master* m, int fps);

// ---- scene entities ----------------------------------------------------------------------------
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

// ---- particle effects --------------------------------------------------------------------------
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
  const char* files[10] = {};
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
  char (*ownedNames)[60] = nullptr;
  std::string deffile;
  int namepos[10] = {};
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
