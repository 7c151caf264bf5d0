// The main program's body: title menu, game and high scores, round and round until the player
// quits from the title menu. One world step per tick of a 25 Hz timer; no catching up. Between
// two ticks play draws as many frames as the display shows, each one the part of the way from the
// previous step to this one that time has gone when the frame is seen (the classic loop draws one
// frame a step).
#include "classes.h"
#include "desktop.h"

namespace {

constexpr int kSteps = 25;  // world steps a second

// How the play loop draws, as the command line and the settings chose.
struct LoopOptions {
  bool classic = false;   // one frame a step, as on the headless backend
  bool showFps = false;   // the counter is on from the start
  bool printFps = false;  // "fps N" on stdout once a second
};

// Frames drawn in each step of the last second: what things timed in frames (the sound keys'
// notice) count by. 25 a second in the classic loop and on the headless backend, the display's
// rate between ticks.
class FramesPerStep {
 public:
  void stepDrew(int frames) {
    sum_ += frames - last_[at_];
    last_[at_] = frames;
    at_ = (at_ + 1) % kSteps;
    if (seen_ < kSteps) ++seen_;
  }
  int perSecond() const { return seen_ ? sum_ * kSteps / seen_ : kSteps; }

 private:
  int last_[kSteps] = {};
  int at_ = 0, seen_ = 0, sum_ = 0;
};

// A game controller plays as the keys do: the engine turns its controls into these keys. Start is
// Enter on every screen (it presses the lit button, leaves the table, ends the pause) and P during
// play, where Enter means nothing: each screen's ScreenFrame says which.
void mappad() {
  struct Use {
    int control, key;
  };
  constexpr Use kPad[] = {
      {EngPadUp, kKeyUp},       {EngPadDown, kKeyDown},       {EngPadLeft, kKeyLeft},       {EngPadRight, kKeyRight},
      {EngPadLeftStickUp, kKeyUp}, {EngPadLeftStickDown, kKeyDown}, {EngPadLeftStickLeft, kKeyLeft},
      {EngPadLeftStickRight, kKeyRight},
      {EngPadA, kKeySpace},     {EngPadRightTrigger, kKeySpace},  // fires; in the menus presses the lit button
      {EngPadY, kKeyV},         {EngPadStart, kKeyEnter},     {EngPadBack, kKeyEsc},        {EngPadB, kKeyEsc},
  };
  for (const Use& u : kPad) engPadMap(u.control, u.key);
}

// Frozen on the last frame with the pause picture over it, until Enter or Esc. Nothing is drawn
// while waiting; the engine's key query sleeps when it finds nothing new, so this does not spin.
void pause(Master* world, Image* pauseimg, desktop::Startup* desk) {
  pauseimg->draw(400, 300);
  world->flip(1);
  // An Enter hit during play must not end the pause at once; Start, which paused, resumes.
  ScreenFrame frame(world, {.flush = false, .dropEnter = true, .desk = desk});
  duckmusic(true);
  for (;;) {
    frame.keys();  // nothing is redrawn here: what changed shows once play goes on
    if (world->keyhit(kKeyEnter)) break;
    if (world->keyhit(kKeyEsc)) break;
  }
  duckmusic(false);
}

// What lasts from game to game of one run.
struct Run {
  Master* world;
  desktop::Startup* desk;  // null for a plain run in the working folder
  const LoopOptions& loop;
  Timer* ticks;
  Image* pauseimg;
  FrameCounter& counter;
  FramesPerStep& pace;
};

// The player's controls for as long as play (and its pause) is on; the menus' keys and pad after.
struct PlayControls {
  explicit PlayControls(desktop::Startup* desk) : on(desk != nullptr) {
    if (on) desk->bindings.applyPlay();
  }
  ~PlayControls() {
    if (on) Bindings::applyMenus();
  }
  PlayControls(const PlayControls&) = delete;
  PlayControls& operator=(const PlayControls&) = delete;
  bool on;
};

// One game, until Esc or the hull runs out; true when it ran out (Esc is taken first).
bool playGame(Run& run, Space* galaxy) {
  Master* world = run.world;
  music(Tune::Play);
  PlayControls controls(run.desk);
  // Start is the pause's control unless the player bound that elsewhere.
  const int start = run.desk ? engPadMapped(EngPadStart) : kKeyP;
  ScreenFrame frame(world, {.start = start, .flush = false, .counter = &run.counter, .desk = run.desk});
  run.counter.restart(engMilliSecs());
  for (;;) {
    run.ticks->wait();
    // Esc first: when it was hit, dead() is not asked.
    if (world->keyhit(kKeyEsc)) return false;
    if (galaxy->dead()) return true;
    galaxy->update(world);
    if (run.desk) run.desk->watch(galaxy->player);
    world->update(1.0f);
    // This step's frames, paced by the display's flips: each drawn as the world is at the moment
    // it will be seen, the part of the way from the previous step that time will have gone by
    // then. A frame that would be seen after the next tick is that step's: the loop goes back to
    // wait for the tick, so the step runs when it comes. A step whose first frame is already
    // late (the classic loop, a slow frame, the headless backend's clock) gets it as it is, once.
    frame.setFps(run.pace.perSecond());
    int frames = 0;
    for (;;) {
      float tween = 1;
      if (!run.loop.classic && run.ticks->pendingAtFlip(&tween)) {
        if (frames > 0) break;
        tween = 1;
      }
      world->render(tween);
      galaxy->drawimages(world);
      frame.flip();
      ++frames;
      if (run.loop.classic) break;
    }
    run.pace.stepDrew(frames);
    if (world->keyhit(kKeyP)) {
      // Play's time stops with the last frame seen, and goes on from there: the first frame
      // after the pause carries on the motion, and the tick it waits for is as far off as it was.
      run.ticks->hold(true);
      pause(world, run.pauseimg, run.desk);
      run.ticks->hold(false);
      run.counter.restart(engMilliSecs());  // the pause is no frame rate of play
    }
  }
}

// desk: the installed game's start-up and settings; null for a plain run in the working folder.
int play(desktop::Startup* desk, const LoopOptions& loop) {
  setRandSeed();
  if (desk) desk->beforeWindow();
  Master* world = new Master(800, 600, 32, 1, true);
  mappad();
  if (desk) desk->afterWindow();
  Timer* t2 = new Timer(25);
  Image* pauseimg = new Image("images/pause.bmp", true);
  world->ambientLight(128, 128, 128);
  bool quit = false;
  FrameCounter counter(loop.showFps, loop.printFps);
  FramesPerStep pace;
  LoopOptions now = loop;  // the options screen may change the loop and the counter between games
  Run run{world, desk, now, t2, pauseimg, counter, pace};
  {
    // Between the screens: what is hit on one is not the next one's.
    ScreenFrame between(world, {.flush = false, .soundKeys = false});
    while (!quit) {
      Space* galaxy = new Space(world);
      galaxy->desk = desk;
      if (between.open([&] { return galaxy->drstart(world); }) == -1) quit = true;
      if (!quit) {
        if (desk) {
          desk->gameStarts(galaxy->player);
          now.classic = desk->classic();
          if (desk->showFps() != now.showFps && counter.shown() != desk->showFps()) counter.toggle();
          now.showFps = desk->showFps();
        }
        const bool lost = playGame(run, galaxy);
        stopmusic();  // the game is over: no tune under the game-over picture or the name entry
        if (lost) galaxy->gameover(world);  // Esc is the player's own choice to stop: no ceremony
        galaxy->sendhighscore(world);
        galaxy->disphighscores(world);
      }
      delete galaxy;
    }
  }

  delete pauseimg;
  delete t2;
  delete world;
  return 0;
}

}  // namespace

int runGame() { return play(nullptr, LoopOptions{}); }

int runGame(int argc, char** argv) {
  desktop::Startup desk;
  int status = desk.begin(argc, argv);
  if (status >= 0) return status;
  LoopOptions loop;
  loop.classic = desk.options.classic || desk.settings.getBool(desktop::kClassic, false);
  loop.showFps = desk.options.showFps || desk.settings.getBool(desktop::kShowFps, false);
  loop.printFps = desk.options.showFps;
  return play(&desk, loop);
}
