// The game: the world and its step, the ships and space objects, the front-end screens.
// Fields are public: the world's sections read and write them directly, and so do the tests.
#pragma once

#include "3dclasses.h"
#include <string>
#include <type_traits>

#include <vector>

class PlShip;
class Missile;
struct Replay;
namespace desktop {
class Startup;
}

// ---- ships -------------------------------------------------------------------------------------
class Ship {
 public:
  Ship(Master* master, const char* model);
  virtual bool move() = 0;
  virtual bool damage(int num);
  virtual ~Ship();
  Ship(const Ship&) = delete;
  Ship& operator=(const Ship&) = delete;
  float r();
  Entity* model();

  Entity* ship = nullptr;
  float radius = 0;
  FXEmitter* flare = nullptr;
  float x = 0, y = 0, z = 0;
  float xvel = 0, yvel = 0, zvel = 0;
  int hull = 0;
};

class PlMissile;

class PlShip : public Ship {
 public:
  explicit PlShip(Master* m);
  bool move() override;
  bool damage(int num) override;
  ~PlShip() override;

  bool fire(Master* m1);
  bool moveMissiles();
  PlMissile* missile(int num);
  void delMissile(int num);
  int mdmg();
  void heal(int num);
  bool dead();
  void getpoints(unsigned long amt);
  unsigned long points();
  void addkill();
  int getkills();
  bool inclevel();
  void upgradegun();
  void chgunspd(float amt);
  void reset();
  void enablerapidrecharge();
  void activateshieldsystem();
  void drawstat(Master* m1, bool droplevel);

  static int level;

  Image* aimer = nullptr;
  Camera* camera = nullptr;
  Sphere* shield1 = nullptr;
  int view = 0;
  int enemiesdest = 0;
  std::uint32_t score = 0;  // 32-bit, as the score table stores it
  int dmg = 1;
  float gunspd = 0.9f;
  int shield = 200;
  bool rapid1 = false;
  int rch = 0;
  PlMissile* missiles[12] = {};
  char* hullpr = nullptr;
  char* levelpr = nullptr;
  char* scorepr = nullptr;
  Font* statfont = nullptr;
};

// ---- missiles ----------------------------------------------------------------------------------
class Missile {
 public:
  explicit Missile(Master* master);
  virtual bool move() = 0;
  virtual ~Missile();
  Missile(const Missile&) = delete;
  Missile& operator=(const Missile&) = delete;
  FXEmitter* model();

  FXEmitter* m = nullptr;
  float vel = 0;
  float dir = 0;
};

class PlMissile : public Missile {
 public:
  PlMissile(Master* master1, const char* f, float x, float y, float z, float vel1);
  bool move() override;

  float z1 = 0;
};

class EnemyMissile : public Missile {
 public:
  EnemyMissile(Master* master1, PlShip* p, float x, float y, float z, int d);  // an enemy's shot
  EnemyMissile(Master* master1, PlShip* p);                                    // the boss's shot
  bool move() override;
  int dmg();

  int dmg1 = 0;
};

// ---- enemies and the boss ----------------------------------------------------------------------
extern const char* shipmodels[15];

class Enemy : public Ship {
 public:
  Enemy(Master* m, int kind);
  bool move() override;
  int dmg();
  unsigned long pts();
  bool shoot();
  int mdmg();
  float missilex();
  float missiley();
  float missilez();

  bool shoots = false;
  float mx = 0, my = 0, mz = 0;
  int missiledmg = 0;
  int dmg1 = 5;
  unsigned long points = 100;
};

class Boss : public Ship {
 public:
  Boss(Master* m, PlShip* player);
  bool move() override;
  bool damage(int d) override;
  ~Boss() override;
  bool shoot();
  float zcoord();
  void drawstat(Master* m);

  Entity* cannon = nullptr;
  PlShip* ptrPl = nullptr;
  Font* bossfnt = nullptr;
  bool st1 = false;
  int rch = 25;
};

// ---- asteroids ---------------------------------------------------------------------------------
class Asteroid {
 public:
  Asteroid(Master* m, int s);
  Asteroid(Master* m, int s, float x, float y, float z, float xv, float yv, float zv, float xr, float yr,
           float zr);
  ~Asteroid();
  Asteroid(const Asteroid&) = delete;
  Asteroid& operator=(const Asteroid&) = delete;
  void makemodel(int s, Master* m);
  float move();
  bool incirc(Entity* e, float rr);
  float x();
  float y();
  float z();
  float xvel();
  float yvel();
  float zvel();
  int size();

  Entity* e1 = nullptr;
  float r = 0;
  float xv = 0, yv = 0, zv = 0;
  float xr = 0, yr = 0, zr = 0;
  int s = 0;
};

class AsteroidMover {
 public:
  AsteroidMover(int n, Master* m);
  ~AsteroidMover();
  AsteroidMover(const AsteroidMover&) = delete;
  AsteroidMover& operator=(const AsteroidMover&) = delete;
  bool move();
  int hit(PlShip* p);
  bool hit(Missile* m);
  float expx();
  float expy();
  float expz();

  Master* m1 = nullptr;
  Asteroid** a = nullptr;
  float explx = 0, exply = 0, explz = 0;
  int maxast = 0;
};

// ---- bonuses -----------------------------------------------------------------------------------
extern Texture* bonustex[9];
extern const char* bonusparticle[8];

class Bonus {
 public:
  Bonus(Master* m, int type);
  ~Bonus();
  Bonus(const Bonus&) = delete;
  Bonus& operator=(const Bonus&) = delete;
  bool move();
  void effect(PlShip* p);
  Entity* model();

  Entity* bonus = nullptr;
  FXEmitter* glitter = nullptr;
  int type = 0;
  float xv = 0, yv = 0, zv = 0;
  Entity* label = nullptr;  // the kind's word, a child of the sphere; owned
};

// ---- space dust --------------------------------------------------------------------------------
extern const char* dustimgs[10];

class Dust : public Sprite {
 public:
  Dust(Master* master, const char* fname);
  bool move();

  float xv = 0, yv = 0, zv = 0;
  float tv = 0;
  float a = 0;
};

// ---- the title screen's star streaks -----------------------------------------------------------
class BeginAnim {
 public:
  BeginAnim();
  ~BeginAnim();
  void draw(Master* m);
  bool move();

  float x = 0, y = 0, z = 0, len = 0;
};

// ---- the lit button of a menu screen ----------------------------------------------------------------
// One piece of state that every way of choosing drives: the pointer lights what it moves onto,
// the arrow keys (and a gamepad's stick) step between neighbours. Buttons are numbered in the
// screen's own order; -1 is none.
class ButtonFocus {
 public:
  enum Dir { Left, Right, Up, Down };
  // next[b][d]: the button reached from b in direction d, -1 to stay. A step with none lit
  // lights `first`. `litAtStart` is lit as the screen opens (-1: none), silently.
  ButtonFocus(const int (*next)[4], int count, int first, int litAtStart = -1);
  int lit() const { return cur; }
  // The pointer is at (x, y), over `over` (-1: none). It moves the light only when it has moved
  // since the last call; the first call only notes where it rests. A pointer left resting, also
  // where the screen opened under it, neither undoes the keys' choice nor lights a button.
  void pointer(int x, int y, int over);
  void step(Dir d);
  // The screen is shown again after one of its own: `lit` is lit as at the start, silently, and
  // the pointer's next place is where it rests, whatever it did on the other screen.
  void again(int lit);

 private:
  void light(int b);  // every change of the lit button comes through here
  const int (*next)[4];
  int count, first;
  int cur = -1;
  bool seen = false;
  int lastX = 0, lastY = 0;
};

// ---- what play shows of its events -------------------------------------------------------------
// Over the scene and under the status texts, centred and outlined as they are: "LEVEL N" for two
// seconds of play from the step in which the level rose, and a warning from the step the boss is
// summoned until it has arrived at its hold. It reads the world and changes nothing of it; the
// level's time is counted in steps, so a pause holds it as it holds the world.
class EventBanner {
 public:
  static constexpr int kLevelSteps = 50;  // two seconds at 25 steps a second
  static constexpr const char* kWarning = "WARNING: BOSS APPROACHING";
  EventBanner() = default;
  ~EventBanner();
  EventBanner(const EventBanner&) = delete;
  EventBanner& operator=(const EventBanner&) = delete;
  // Once a step, after it has run: the level the player is at now.
  void step(int level);
  // The level announced in the frames of this step, 0 for none.
  int announced() const { return left_ > 0 ? level_ : 0; }
  void draw(Master* m, const Boss* boss);

 private:
  int level_ = 1;  // as at the start of every game
  int left_ = 0;   // steps the level still shows
  Font* big_ = nullptr;    // loaded when first drawn
  Font* small_ = nullptr;
};

// ---- the world ---------------------------------------------------------------------------------
void loadtextures();
void deltextures();

// The explosion recipes of the world's step.
enum class Blast { Kill, HitSpark, AsteroidSpark, Ram };

class Space {
 public:
  explicit Space(Master* m);
  ~Space();
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  bool dead();
  void drawimages(Master* m);
  void update(Master* m);
  void movedust(Master* m);
  // The title menu: -1 quit, 1 play, 2 watch the replay in watchFile (an entry's, or the demo).
  int drstart(Master* master);
  bool drawinstr(Master* master);
  // The options screen and the controls screen opened from it (src/options.cpp).
  bool options(Master* master);
  bool controls(Master* master);
  int sendhighscore(Master* m);
  void disphighscores(Master* m);
  // After the ship is lost: the last frame stays, with "GAME OVER" and the score over it, for two
  // seconds or until Enter or Esc.
  void gameover(Master* m);

  // Sections of update(), in the order it runs them.
  void updateplayer(Master* m);
  void updateenemies(Master* m);
  void updateasteroids(Master* m);
  void updateexplosions();
  void updateemissiles(Master* m);
  void updatebonuses(Master* m);
  void updateboss(Master* m);

  // Makes the recipe's explosion at (x, y, z) in the first free explosion slot and starts it;
  // returns the slot, or -1 when every slot is busy.
  int explode(Master* m, Blast recipe, float x, float y, float z);
  // The kill rule for enemies[i], destroyed by a player missile.
  void killenemy(Master* m, int i);

  Mouse<int>* mouse = nullptr;
  Texture* stars = nullptr;
  Cube* skybox = nullptr;
  Light* light = nullptr;
  Enemy* enemies[20] = {};
  Bonus* bonuses[5] = {};
  EnemyMissile* emissiles[14] = {};
  Explosion* expl[25] = {};
  Light* expllight[25] = {};
  AsteroidMover* asteroids[30] = {};
  Dust* dust[1150] = {};
  PlShip* player = nullptr;
  Boss* boss = nullptr;
  EventBanner banner;  // shown by drawimages, told by update: no part of the world's state
  // The installed game's start-up and settings, which the screens tell what the player changed;
  // null for a plain run (and the tests' screens). Set by the main program; no part of the world.
  desktop::Startup* desk = nullptr;
  bool watched = false;  // a replay being watched: nothing of it reaches the score table
  // A replay the screens chose to show (the table's entry, the title menu's demo): the main program
  // shows it once this world is gone.
  std::string watchFile;
  bool watchDemo = false;
  // The record of the game played in this world (the main program's), kept behind its entry.
  const Replay* played = nullptr;
  // What the score table shows marked: the entry this world's game made (its rank as entered and
  // its score, to find it by should another game's entry have moved it down; -1 for none), and the
  // entry lit by the arrows (-1 for none), kept when a game watched from the table brings it back.
  int entered = -1;
  std::uint32_t enteredScore = 0;
  int tableLit = -1;
};

// ---- the high-score file -----------------------------------------------------------------------
// The table of ten entries, best first, as scores.dat holds it.
struct ScoreTable {
  std::uint32_t scores[10];
  char names[10][26];  // at most 25 bytes and a terminating zero
};
// Reads `path`; anything missing is filled with the default entries ("-", 0), and so is anything
// that is not a regular file (a named pipe is not waited on). Of a damaged file every record that
// can still be read is kept; `damaged`, when given, says whether the file was not read whole.
ScoreTable readScores(const char* path, bool* damaged = nullptr);
// Writes through a temporary file of this writer's own in the same folder, renamed over `path`;
// where the folder takes no new file, or the table is another user's that it shares with the
// player, rewrites the table in place. A table that is a symbolic link or another user's unshared
// file is never written. A damaged table is first kept beside it as `path`.damaged (numbered
// .1, .2, ... after the first), and not written when that cannot be done. False on failure, in
// which case the old file is left as it was and `why`, when given, says what stood in the way.
bool writeScores(const char* path, const ScoreTable& table, std::string* why = nullptr);
// The rank (0 to 9) `score` would take in `table`, -1 when it earns no place.
int rankOf(const ScoreTable& table, std::uint32_t score);
// Enters `score` under `name` (empty: "-") into the table at `path` as it stands now, holding the
// lock that games writing at the same time share (the file `path`.lock beside it), and with it the
// game's replay `game` behind the entry (EntryReplays in replay.h), the other entries' replays moving
// with them. Returns the rank it took, or -1 when it earns no place or the table could not be
// written (it is left as it was, and the table screen says why).
int enterScore(const char* path, std::uint32_t score, const char* name, const Replay* game = nullptr);
// A finished game's score that earns a place is kept for the table from the end of play: should
// the program end before the name entry has put it in (a close, a signal, the display gone), it
// is entered as it ends, under the name typed so far or "-". Dropped with its world, or once the
// entry has been made.
void keepPendingScore(const Space* world, std::uint32_t score);
void dropPendingScore(const Space* world);

// The frame-rate counter of play: the frames presented in the last second of the engine's clock,
// drawn as "NN fps" at the bottom right while shown (F3 switches it), and printed for scripts as
// "fps N" on stdout once a second when asked to.
class FrameCounter {
 public:
  FrameCounter(bool shown, bool print);
  ~FrameCounter();
  FrameCounter(const FrameCounter&) = delete;
  FrameCounter& operator=(const FrameCounter&) = delete;

  void restart(int ms);      // play starts or goes on after a pause: frames before `ms` no longer count
  void presented(int ms);    // a frame of play was shown at `ms`; prints when a second is up
  int rate(int ms) const;    // frames presented in the second up to `ms`
  void toggle() { shown_ = !shown_; }
  bool shown() const { return shown_; }
  void draw(Master* m);  // when shown: the rate in the second up to the latest frame presented

 private:
  std::vector<int> times_;  // when the frames of the last second were shown, oldest first
  bool shown_, print_;
  int nextPrint_ = 0;
  Font* font_ = nullptr;  // loaded when first drawn
};

// ---- what every screen does besides its own drawing and keys -----------------------------------
// Each screen opens one of these for as long as it is on and shows its frames through it, so that a
// new screen behaves as the others do:
//  - as it opens, the hits made before it are forgotten (`flush`) or only an Enter left over from
//    the screen before is (`dropEnter`), and the pad's Start stands for `start` until it closes
//    (Enter on the menus and the pause, P in play, where Enter means nothing);
//  - before each flip the sound keys (M, - and =) are taken, their notice drawn for a second of
//    `fps` frames, and what they changed is kept in the player's settings (`desk`); the frame-rate
//    counter, where the screen has one, is switched by F3, drawn, and told of each frame shown;
//  - a screen opened from this one (`open`) leaves the hits made there behind when it closes.
// A flush takes in the window's events as well, so each screen flushes exactly where it did
// before this helper: the tests' scripted input arrives at the same moments.
class ScreenFrame {
 public:
  struct Setup {
    int start = kKeyEnter;  // the key the pad's Start is while the screen is on
    bool flush = true;
    bool dropEnter = false;
    bool soundKeys = true;
    int fps = 60;  // the screen's frames a second, which time the sound keys' notice
    FrameCounter* counter = nullptr;
    desktop::Startup* desk = nullptr;
  };
  ScreenFrame(Master* m, const Setup& setup);
  ~ScreenFrame();  // Start means again what it meant before
  ScreenFrame(const ScreenFrame&) = delete;
  ScreenFrame& operator=(const ScreenFrame&) = delete;

  void setFps(int fps) { setup_.fps = fps; }
  // The sound keys alone, for a screen that waits without redrawing: what they change is heard at
  // once and shown once frames are drawn again.
  void keys();
  // Shows the frame the screen has drawn, with the sound keys' notice and the counter over it.
  void flip();
  // Runs a screen opened from this one; what was hit there stays there.
  template <class Screen>
  auto open(Screen&& screen) -> decltype(screen()) {
    if constexpr (std::is_void_v<decltype(screen())>) {
      screen();
      m_->flushhits();
    } else {
      auto result = screen();
      m_->flushhits();
      return result;
    }
  }

 private:
  void soundKeys(int fps);
  Master* m_;
  Setup setup_;
  int startBefore_;
};

// The main program's body: menu, game and scores until the player quits. Returns the exit status.
int runGame();
// The same for the installed program: reads the command line and the player's settings, finds the
// art and the score table's place first. Returns the exit status.
int runGame(int argc, char** argv);
