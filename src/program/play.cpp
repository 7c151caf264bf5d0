// The main program's body: title menu, game and high scores, round and round until the player
// quits from the title menu. One world step per tick of a 25 Hz timer; no catching up. Between
// two ticks play draws as many frames as the display shows, each one the part of the way from the
// previous step to this one that time has gone when the frame is seen (the classic loop draws one
// frame a step).
#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/random.h"
#include "facade/sound.h"
#include "program/cycle.h"
#include "program/run.h"
#include "program/startup.h"
#include "screens/frame_counter.h"
#include "screens/screen_frame.h"
#include "world/player.h"
#include "world/replay.h"
#include "world/step_keys.h"
#include "world/world.h"
#include "store/replay_file.h"
#include "store/replay_store.h"

#include <csignal>
#include <optional>
#include <cstdio>
#include <string>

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
  ScreenFrame frame(world, {.flush = false, .dropEnter = true, .choices = desk});
  duckmusic(true);
  for (;;) {
    frame.keys();  // nothing is redrawn here: what changed shows once play goes on
    if (world->keyhit(kKeyEnter)) break;
    if (world->keyhit(kKeyEsc)) break;
  }
  // A P hit while paused is left for play, which pauses again at the end of its first frame, as
  // the game's rules have it; a V hit while paused is dropped, so the view does not turn the
  // moment play goes on.
  world->keyhit(kKeyV);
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
    if (on) desk->bindings().applyPlay();
  }
  ~PlayControls() {
    if (on) Bindings::applyMenus();
  }
  PlayControls(const PlayControls&) = delete;
  PlayControls& operator=(const PlayControls&) = delete;
  bool on;
};

// How a game ended; a replay being watched may also be left by the viewer, or run out of steps.
enum class Ended { Esc, Lost, Cut, Left };

// A replay being watched. Its steps read the recorded keys; the viewer's own keys come from the
// engine: Esc leaves, P pauses, Space or Right held plays at twice the speed (every step, on a
// faster timer). Behind the title menu (a demo) any input at all leaves.
// Any key or pad control pressed or held, a click or the pointer moved since (mouseX, mouseY): what
// ends a demo. What it takes in goes with the demo (the title menu flushes it).
bool anyInput(int& mouseX, int& mouseY) {
  bool any = false;
  for (int code = 1; code < 256; ++code) any = (engKeyHit(code) | engKeyDown(code)) != 0 || any;
  for (int b = 1; b <= 3; ++b) any = engMouseHit(b) != 0 || any;
  const int x = engMouseX(), y = engMouseY();
  any = any || x != mouseX || y != mouseY;
  mouseX = x;
  mouseY = y;
  return any;
}

struct Watching {
  const Replay& replay;
  ReplayKeys keys;
  Timer* fast;  // ticks at twice the steps' rate
  Font* font;
  bool demo = false;
  int mouseX = engMouseX(), mouseY = engMouseY();

  bool faster() const { return !demo && (engKeyDown(kKeySpace) || engKeyDown(kKeyRight)); }
  bool leave(Master* m) {
    if (!demo) return m->keyhit(kKeyEsc) != 0;
    return anyInput(mouseX, mouseY);
  }
  void draw(Master* m) {
    char shown[48];
    std::snprintf(shown, sizeof shown, "REPLAY  step %zu", keys.step() + 1);  // the step just played
    m->text(8, 578, demo ? "DEMO \xE2\x80\x94 press any key" : shown, font, 0, 0, 255, 220, 60);
  }
};

// One game, until Esc or the hull runs out (Esc is taken first). Recorded into `rec` as it is
// played, or played from a replay (`watch`).
Ended playGame(Run& run, Space* galaxy, ReplayRecorder* rec, Watching* watch = nullptr) {
  Master* world = run.world;
  music(watch && watch->demo ? Tune::Menu : Tune::Play);
  // The player's controls in play; a replay is watched with the keys as they are (its steps read
  // what was recorded, its viewer the keys themselves).
  PlayControls controls(watch ? nullptr : run.desk);
  // Start is the pause's control unless the player bound that elsewhere.
  const int start = controls.on ? engPadMapped(EngPadStart) : kKeyP;
  ScreenFrame frame(world, {.start = start, .flush = false, .soundKeys = !(watch && watch->demo), .counter = &run.counter,
                            .choices = run.desk});
  run.counter.restart(engMilliSecs());
  if (rec) rec->start(rawRandState(), galaxy->player->view);
  useStepKeys(watch ? static_cast<StepKeys*>(&watch->keys) : rec);
  const Ended end = [&] {
    for (;;) {
      Timer* ticks = watch && watch->faster() ? watch->fast : run.ticks;
      ticks->wait();
      if (watch && watch->leave(world)) return Ended::Left;
      // Esc first: when it was hit, dead() is not asked.
      if (stepKeyHit(kKeyEsc)) return Ended::Esc;
      if (galaxy->dead()) return Ended::Lost;
      if (watch && watch->keys.over()) return Ended::Cut;
      galaxy->update(world);
      if (run.desk && !watch) run.desk->watch(galaxy->player);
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
        if (!run.loop.classic && ticks->pendingAtFlip(&tween)) {
          if (frames > 0) break;
          tween = 1;
        }
        world->render(tween);
        galaxy->drawimages(world);
        if (watch) watch->draw(world);
        frame.flip();
        ++frames;
        if (watch && watch->demo && watch->leave(world)) return Ended::Left;  // at once, not at the tick
        if (run.loop.classic) break;
      }
      run.pace.stepDrew(frames);
      // The step's P is read as in play; a replay's recorded pause is passed over, the viewer's own
      // pauses it.
      const bool stepP = stepKeyHit(kKeyP) != 0;
      const bool paused = watch ? !watch->demo && world->keyhit(kKeyP) : stepP;
      if (rec) rec->stepDone(galaxy->player->score, rawRandState());
      if (watch) watch->keys.stepDone();
      if (paused) {
        // Play's time stops with the last frame seen, and goes on from there: the first frame
        // after the pause carries on the motion, and the tick it waits for is as far off as it was.
        ticks->hold(true);
        pause(world, run.pauseimg, run.desk);
        ticks->hold(false);
        run.counter.restart(engMilliSecs());  // the pause is no frame rate of play
      }
    }
  }();
  if (rec) rec->finish(end == Ended::Lost ? Replay::End::Lost : Replay::End::Esc);
  useStepKeys(nullptr);
  return end;
}

// Whether a replay watched to its end came out as its file says: every step played, and the score
// and the random source where the file's check has them. False with `why`.
bool playedOut(const Replay& r, const Watching& watch, Space* galaxy, std::string& why) {
  if (watch.keys.step() != r.steps.size()) {
    why = "its steps do not play out: the game ended after " + std::to_string(watch.keys.step()) + " of its " +
          std::to_string(r.steps.size()) + " steps";
    return false;
  }
  return replayCheck(r, galaxy->player->score, rawRandState(), why);
}

// Shows the replay in `path` in the game's window as it was played, to its game-over picture
// (none when the viewer leaves or the game was left by Esc). It is checked as it plays: one whose
// steps do not come out as its file says is refused at its end, without the picture. False with
// one line on stderr when it is refused. Nothing of it reaches the score table or the settings.
bool watchReplay(Run& run, const std::string& path, bool demo) {
  Replay r;
  std::string error, why;
  if (!readReplay(path, r, error)) {
    std::fprintf(stderr, "starcorridor: %s\n", error.c_str());
    return false;
  }
  // What the random source was before, so that watching leaves the next game's draws where they
  // would have been.
  const std::uint32_t randBefore = rawRandState();
  Timer fast(50);
  Font font("Arial", 16, 0, 0, 0);
  Watching watch{r, ReplayKeys(r), &fast, &font, demo};
  Space* galaxy = new Space(run.world);
  std::optional<Cycle> cycle(std::in_place, galaxy);
  cycle->watched = true;
  startReplay(r, galaxy);
  if (demo) effectslevel(0.35f);
  const Ended end = playGame(run, galaxy, nullptr, &watch);
  effectslevel(1);
  if (!demo) stopmusic();
  const bool out = end == Ended::Left || playedOut(r, watch, galaxy, why);
  if (out && end == Ended::Lost) cycle->gameover(run.world);
  cycle.reset();
  delete galaxy;
  setRandSeed(randBefore);
  if (!out) std::fprintf(stderr, "starcorridor: cannot play the replay %s: %s\n", path.c_str(), why.c_str());
  return out;
}

// Every game is kept as the last replay; one that enters the score table keeps it with its entry
// (Cycle::played, which the table's entry takes however the program ends after play).
void keepLastReplay(const Replay& r) {
  std::string error;
  if (!writeReplay(lastReplayPath(), r, error)) std::fprintf(stderr, "starcorridor: %s\n", error.c_str());
}

// desk: the installed game's start-up and settings; null for a plain run in the working folder.
// replayFile: only that replay is shown, and the program ends with it.
int play(desktop::Startup* desk, const LoopOptions& loop, const std::string& replayFile = "") {
  // A reader of standard output that has gone (starcorridor --show-fps | head -2) must not end the
  // game, whatever screen it is on: the lines it no longer reads are dropped.
  std::signal(SIGPIPE, SIG_IGN);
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
  int status = 0;
  if (!replayFile.empty()) {
    status = watchReplay(run, replayFile, false) ? 0 : 1;
    quit = true;
  }
  {
    // Between the screens: what is hit on one is not the next one's.
    ScreenFrame between(world, {.flush = false, .soundKeys = false});
    while (!quit) {
      Space* galaxy = new Space(world);
      // What this world's screens carry (the table's marks, a game chosen to watch) outlives it.
      std::string watchFile;
      bool demo = false;
      TableMarks marks;
      {
        Cycle cycle(galaxy, desk);
        const int chosen = between.open([&] { return galaxy->drstart(world); });
        if (chosen == -1) quit = true;
        if (chosen == 1) {
          if (desk) {
            desk->gameStarts(galaxy->player);
            now.classic = desk->classic();
            if (desk->showFps() != now.showFps && counter.shown() != desk->showFps()) counter.toggle();
            now.showFps = desk->showFps();
          }
          ReplayRecorder rec;
          const bool lost = playGame(run, galaxy, &rec) == Ended::Lost;
          keepLastReplay(rec.replay());
          cycle.played = &rec.replay();
          stopmusic();  // the game is over: no tune under the game-over picture or the name entry
          if (lost) cycle.gameover(world);  // Esc is the player's own choice to stop: no ceremony
          galaxy->sendhighscore(world);
          galaxy->disphighscores(world);
          cycle.played = nullptr;  // the record goes with this game
        }
        watchFile = cycle.watchFile;
        demo = cycle.watchDemo;
        marks = cycle.marks;
      }
      delete galaxy;
      // A replay chosen on the table, or the title menu's demo: shown once its screen is gone. One
      // chosen on the table goes back to the table, marked as it was, in a world of its own.
      while (!watchFile.empty()) {
        between.open([&] { return watchReplay(run, watchFile, demo); });
        if (demo) break;
        Space* table = new Space(world);
        {
          Cycle again(table, desk);
          again.marks = marks;
          between.open([&] { table->disphighscores(world); });
          watchFile = again.watchFile;
          marks.lit = again.marks.lit;
        }
        delete table;
      }
    }
  }

  delete pauseimg;
  delete t2;
  delete world;
  return status;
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
  if (!desk.options.replayFile.empty()) {
    // A replay that cannot be read is refused before a window opens for it.
    Replay r;
    std::string error;
    if (!readReplay(desk.options.replayFile, r, error)) {
      std::fprintf(stderr, "starcorridor: %s\n", error.c_str());
      return 1;
    }
  }
  return play(&desk, loop, desk.options.replayFile);
}
