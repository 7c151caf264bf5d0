// SPDX-License-Identifier: Zlib
// The main program's body: title menu, game and high scores, round and round until the player
// quits from the title menu, each round in a world of its own.
#include "program/run.h"

#include "facade/facade.h"
#include "facade/random.h"
#include "facade/sound.h"
#include "program/cycle.h"
#include "program/play.h"
#include "program/startup.h"
#include "screens/bindings.h"
#include "screens/frame_counter.h"
#include "screens/screen_frame.h"
#include "store/replay_file.h"
#include "store/replay_store.h"
#include "world/player.h"
#include "world/replay.h"
#include "world/world.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Every game is kept as the last replay; one that enters the score table keeps it with its entry
// (Cycle::played, which the table's entry takes however the program ends after play).
void keepLastReplay(const Replay& r) {
  std::string error;
  if (!writeReplay(lastReplayPath(), r, error)) std::fprintf(stderr, "starcorridor: %s\n", error.c_str());
}

// desk: the installed game's start-up and settings; null for a plain run in the working folder.
// replay: only that replay is shown (read from replayFile), and the program ends with it.
//
// The locals are those of the game's rules: `world` is the facade (Master), `galaxy` the world of
// the current cycle (Space), one a cycle; elsewhere the facade is `m` or `master`.
int play(desktop::Startup* desk, const LoopOptions& loop, const Replay* replay = nullptr,
         const std::string& replayFile = "") {
  // A reader of standard output that has gone (starcorridor --show-fps | head -2) must not end the
  // game, whatever screen it is on: the lines it no longer reads are dropped.
  std::signal(SIGPIPE, SIG_IGN);
  setRandSeed();
  if (desk) desk->beforeWindow();
  Master* world = new Master(800, 600, 32, 1, true);
  Bindings::applyMenus();  // a pad plays as the keys do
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
  if (replay) {
    status = watchReplay(run, *replay, replayFile, false) ? 0 : 1;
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
        const auto table = std::make_unique<Space>(world);
        Cycle again(table.get(), desk);
        again.marks = marks;
        between.open([&] { table->disphighscores(world); });
        watchFile = again.watchFile;
        marks.lit = again.marks.lit;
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
  loop.classic = desk.classic();
  loop.showFps = desk.showFps();
  loop.printFps = desk.options.showFps;
  if (desk.options.replayFile.empty()) return play(&desk, loop);
  // A replay that cannot be read is refused before a window opens for it; it is read once.
  Replay r;
  std::string error;
  if (!readReplay(desk.options.replayFile, r, error)) {
    std::fprintf(stderr, "starcorridor: %s\n", error.c_str());
    return 1;
  }
  return play(&desk, loop, &r, desk.options.replayFile);
}
