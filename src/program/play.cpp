// SPDX-License-Identifier: Zlib
// One game played, or watched from a replay: one world step per tick of a 25 Hz timer, no catching
// up. Between two ticks play draws as many frames as the display shows, each one the part of the
// way from the previous step to this one that time has gone when the frame is seen (the classic
// loop draws one frame a step).
#include "program/play.h"

#include "facade/facade.h"
#include "facade/keyboard.h"
#include "facade/keys.h"
#include "facade/random.h"
#include "facade/sound.h"
#include "program/cycle.h"
#include "program/startup.h"
#include "screens/bindings.h"
#include "screens/frame_counter.h"
#include "screens/screen_frame.h"
#include "store/replay_file.h"
#include "world/player.h"
#include "world/replay.h"
#include "world/step_keys.h"
#include "world/world.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

// Frozen on the last frame with the pause picture over it, until Enter or Esc. Nothing is drawn
// while waiting; the engine's key query sleeps when it finds nothing new, so this does not spin.
void pause(Master* m, Image* pauseimg, desktop::Startup* desk) {
  pauseimg->draw(400, 300);
  m->flip(1);
  // An Enter hit during play must not end the pause at once; Start, which paused, resumes.
  ScreenFrame frame(m, {.flush = false, .dropEnter = true, .choices = desk});
  duckmusic(true);
  for (;;) {
    frame.keys();  // nothing is redrawn here: what changed shows once play goes on
    if (m->keyhit(kKeyEnter)) break;
    if (m->keyhit(kKeyEsc)) break;
  }
  // A P hit while paused is left for play, which pauses again at the end of its first frame, as
  // the game's rules have it; a V hit while paused is dropped, so the view does not turn the
  // moment play goes on.
  m->keyhit(kKeyV);
  duckmusic(false);
}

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

// Any key or pad control pressed or held, a click or the pointer moved since (mouseX, mouseY): what
// ends a demo. What it takes in goes with the demo (the title menu flushes it).
bool anyInput(Master* m, int& mouseX, int& mouseY) {
  Mouse<int> mouse;
  bool any = false;
  for (int code = 1; code < 256; ++code) any = (m->keyhit(code) | keydown(code)) != 0 || any;
  for (int b = 1; b <= 3; ++b) any = mouse.hit(b) != 0 || any;
  const int x = mouse.x(), y = mouse.y();
  any = any || x != mouseX || y != mouseY;
  mouseX = x;
  mouseY = y;
  return any;
}

}  // namespace

// A replay being watched. Its steps read the recorded keys; the viewer's own keys come from the
// engine: Esc leaves, P pauses, Space or Right held plays at twice the speed (every step, on a
// faster timer). Behind the title menu (a demo) any input at all leaves.
struct Watching {
  const Replay& replay;
  ReplayKeys keys;
  Timer* fast;  // ticks at twice the steps' rate
  Font* font;
  bool demo = false;
  int mouseX = Mouse<int>().x(), mouseY = Mouse<int>().y();

  bool faster() const { return !demo && (keydown(kKeySpace) || keydown(kKeyRight)); }
  bool leave(Master* m) {
    if (!demo) return m->keyhit(kKeyEsc) != 0;
    return anyInput(m, mouseX, mouseY);
  }
  void draw(Master* m) {
    char shown[48];
    std::snprintf(shown, sizeof shown, "REPLAY  step %zu", keys.step() + 1);  // the step just played
    m->text(8, 578, demo ? "DEMO \xE2\x80\x94 press any key" : shown, font, 0, 0, 255, 220, 60);
  }
};

Ended playGame(Run& run, Space* space, ReplayRecorder* rec, Watching* watch) {
  Master* m = run.master;
  music(watch && watch->demo ? Tune::Menu : Tune::Play);
  // The player's controls in play; a replay is watched with the keys as they are (its steps read
  // what was recorded, its viewer the keys themselves).
  PlayControls controls(watch ? nullptr : run.desk);
  // Start is the pause's control unless the player bound that elsewhere.
  const int start = controls.on ? padmapped(EngPadStart) : kKeyP;
  ScreenFrame frame(m, {.start = start, .flush = false, .soundKeys = !(watch && watch->demo), .counter = &run.counter,
                        .choices = run.desk});
  run.counter.restart(millisecs());
  if (rec) rec->start(rawRandState(), space->player->view);
  useStepKeys(watch ? static_cast<StepKeys*>(&watch->keys) : rec);
  const Ended end = [&] {
    for (;;) {
      Timer* ticks = watch && watch->faster() ? watch->fast : run.ticks;
      ticks->wait();
      if (watch && watch->leave(m)) return Ended::Left;
      // Esc first: when it was hit, dead() is not asked.
      if (stepKeyHit(kKeyEsc)) return Ended::Esc;
      if (space->dead()) return Ended::Lost;
      if (watch && watch->keys.over()) return Ended::Cut;
      space->update(m);
      if (run.desk && !watch) run.desk->watch(space->player);
      m->update(1.0f);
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
        m->render(tween);
        space->drawimages(m);
        if (watch) watch->draw(m);
        frame.flip();
        ++frames;
        if (watch && watch->demo && watch->leave(m)) return Ended::Left;  // at once, not at the tick
        if (run.loop.classic) break;
      }
      run.pace.stepDrew(frames);
      // The step's P is read as in play; a replay's recorded pause is passed over, the viewer's own
      // pauses it.
      const bool stepP = stepKeyHit(kKeyP) != 0;
      const bool paused = watch ? !watch->demo && m->keyhit(kKeyP) : stepP;
      if (rec) rec->stepDone(space->player->score, rawRandState());
      if (watch) watch->keys.stepDone();
      if (paused) {
        // Play's time stops with the last frame seen, and goes on from there: the first frame
        // after the pause carries on the motion, and the tick it waits for is as far off as it was.
        ticks->hold(true);
        pause(m, run.pauseimg, run.desk);
        ticks->hold(false);
        run.counter.restart(millisecs());  // the pause is no frame rate of play
      }
    }
  }();
  if (rec) rec->finish(end == Ended::Lost ? Replay::End::Lost : Replay::End::Esc);
  useStepKeys(nullptr);
  return end;
}

namespace {

// Whether a replay watched to its end came out as its file says: every step played, and the score
// and the random source where the file's check has them. False with `why`.
bool playedOut(const Replay& r, const Watching& watch, Space* space, std::string& why) {
  if (watch.keys.step() != r.steps.size()) {
    why = "its steps do not play out: the game ended after " + std::to_string(watch.keys.step()) + " of its " +
          std::to_string(r.steps.size()) + " steps";
    return false;
  }
  return replayCheck(r, space->player->score, rawRandState(), why);
}

}  // namespace

bool watchReplay(Run& run, const std::string& path, bool demo) {
  Replay r;
  std::string error;
  if (!readReplay(path, r, error)) {
    std::fprintf(stderr, "starcorridor: %s\n", error.c_str());
    return false;
  }
  return watchReplay(run, r, path, demo);
}

bool watchReplay(Run& run, const Replay& r, const std::string& path, bool demo) {
  std::string why;
  // What the random source was before, so that watching leaves the next game's draws where they
  // would have been.
  const std::uint32_t randBefore = rawRandState();
  Timer fast(50);
  Font font("Arial", 16, 0, 0, 0);
  Watching watch{r, ReplayKeys(r), &fast, &font, demo};
  auto space = std::make_unique<Space>(run.master);
  std::optional<Cycle> cycle(std::in_place, space.get());
  cycle->watched = true;
  startReplay(r, space.get());
  if (demo) effectslevel(0.35f);
  const Ended end = playGame(run, space.get(), nullptr, &watch);
  effectslevel(1);
  if (!demo) stopmusic();
  const bool out = end == Ended::Left || playedOut(r, watch, space.get(), why);
  if (out && end == Ended::Lost) cycle->gameover(run.master);
  cycle.reset();
  space.reset();
  setRandSeed(randBefore);
  if (!out) std::fprintf(stderr, "starcorridor: cannot play the replay %s: %s\n", path.c_str(), why.c_str());
  return out;
}
