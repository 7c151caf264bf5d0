// The main program's body: title menu, game and high scores, round and round until the player
// quits from the title menu. One world step per tick of a 25 Hz timer; no catching up.
#include "classes.h"
#include "desktop.h"

namespace {

// A game controller plays as the keys do: the engine turns its controls into these keys. Start is
// Enter on every screen (it presses the lit button, leaves the table, ends the pause) and P during
// play, where Enter means nothing.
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
void pause(Master* world, Image* pauseimg) {
  pauseimg->draw(400, 300);
  world->flip(1);
  world->keyhit(kKeyEnter);  // an Enter hit during play must not end the pause at once
  engPadMap(EngPadStart, kKeyEnter);  // Start, which paused, resumes
  duckmusic(true);
  for (;;) {
    soundkeys(world, 0);  // nothing is redrawn here: what changed shows once play goes on
    if (world->keyhit(kKeyEnter)) break;
    if (world->keyhit(kKeyEsc)) break;
  }
  duckmusic(false);
  engPadMap(EngPadStart, kKeyP);
}

// desk: the installed game's start-up and settings; null for a plain run in the working folder.
int play(desktop::Startup* desk) {
  setRandSeed();
  if (desk) desk->beforeWindow();
  Master* world = new Master(800, 600, 32, 1, true);
  mappad();
  Timer* t2 = new Timer(25);
  Image* pauseimg = new Image("images/pause.bmp", true);
  world->ambientLight(128, 128, 128);
  bool quit = false;

  while (!quit) {
    Space* galaxy = new Space(world);
    if (galaxy->drstart(world) == -1) quit = true;
    world->flushhits();  // keys hit on the menu are not the game's
    if (desk && !quit) desk->gameStarts(galaxy->player);
    bool lost = false;  // the hull ran out (not Esc, which is taken first)
    if (!quit) music(Tune::Play);
    if (!quit) engPadMap(EngPadStart, kKeyP);
    while (!quit) {
      t2->wait();
      // Esc first: when it was hit, dead() is not asked.
      if (world->keyhit(kKeyEsc)) break;
      if (galaxy->dead()) {
        lost = true;
        break;
      }
      galaxy->update(world);
      if (desk) desk->watch(galaxy->player);
      world->update(1.0f);
      world->render(1.0f);
      galaxy->drawimages(world);
      soundkeys(world, 25);
      world->flip(1);
      if (world->keyhit(kKeyP)) pause(world, pauseimg);
    }
    engPadMap(EngPadStart, kKeyEnter);
    if (!quit) {
      stopmusic();  // the game is over: no tune under the game-over picture or the name entry
      if (lost) galaxy->gameover(world);  // Esc is the player's own choice to stop: no ceremony
      galaxy->sendhighscore(world);
      galaxy->disphighscores(world);
    }
    delete galaxy;
  }

  delete pauseimg;
  delete t2;
  delete world;
  return 0;
}

}  // namespace

int runGame() { return play(nullptr); }

int runGame(int argc, char** argv) {
  desktop::Startup desk;
  int status = desk.begin(argc, argv);
  if (status >= 0) return status;
  return play(&desk);
}
