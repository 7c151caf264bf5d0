// SPDX-License-Identifier: Zlib
// A scripted player for whole-game runs: clicks through the menus, steers toward the nearest enemy while
// firing, takes bonuses it passes, pauses now and then, types a name for the score table and leaves it.
// It sees the game only as a player does: what is drawn and where the entities are.
#pragma once

#include "engine3d_testing.h"
#include "facade/keys.h"

#include <cmath>
#include <cstdint>
#include <string>

class Bot {
 public:
  struct Options {
    long totalSteps = 3000;    // game steps to play before quitting from the menu
    long stepsPerGame = 1000;  // Esc after this many steps of one game
    std::uint32_t seed = 1;
  };

  explicit Bot(Options o) : opt(o), state(o.seed ? o.seed : 1) {}

  // Call from the onFlip hook.
  void onFrame(const engine3d::testing::Frame& f) {
    namespace T = engine3d::testing;
    ++frames;
    if (f.rendered3d) {
      leftTable = false;
      see('G');
      playFrame();
      return;
    }
    releaseAll();
    if (!hasText(f, "High Scores:")) leftTable = false;
    if (has(f, "images/title.bmp")) {
      see('M');
      menuFrame();
    } else if (has(f, "images/pause.bmp")) {
      see('P');
    } else if (has(f, "images/instructions.bmp")) {
      see('I');
      // Back, or Enter now and then.
      if (next() % 3 == 0) T::tapKey(kKeyEnter);
      else { T::moveMouse(500, 565); T::clickMouse(1); }
    } else if (hasText(f, "High Scores:")) {
      see('T');
      // Left with Esc, the table's last picture is shown once more by the menu's own flip: one key
      // per showing, or the second would reach the menu.
      if (!leftTable) {
        int key = next() % 2 ? kKeyEnter : kKeyEsc;
        act(key == kKeyEnter ? 'n' : 'e');
        T::tapKey(key);
        leftTable = true;
      }
      return;
    } else if (hasText(f, "GAME OVER")) {
      see('O');  // the ship was lost: the overlay passes by itself
    } else if (!typedName) {
      see('N');
      // The name entry: nothing of the other screens is drawn.
      T::typeText(next() % 4 == 0 ? "\n" : "Bot " + std::to_string(games) + "\n");
      typedName = true;
    }
  }

  // The screens seen, one capital each time the screen changes (Menu, Game, Pause, Instructions,
  // Table, Name entry, game Over), and the bot's menu moves in small letters (play, instructions,
  // high scores, a click on nothing, Enter, Esc): the last of them tell how a run ended.
  std::string trail;

  long steps = 0;   // game steps seen
  int games = 0;    // games started
  long frames = 0;
  bool quitRequested = false;

 private:
  static bool has(const engine3d::testing::Frame& f, const std::string& file) {
    for (auto& i : f.images) if (i.file == file) return true;
    return false;
  }
  static bool hasText(const engine3d::testing::Frame& f, const std::string& t) {
    for (auto& x : f.texts) if (x.text == t) return true;
    return false;
  }
  std::uint32_t next() {
    state ^= state << 13; state ^= state >> 17; state ^= state << 5;
    return state;
  }

  void menuFrame() {
    namespace T = engine3d::testing;
    typedName = false;
    if (++menuFrames < 3) return;  // let the streaks start
    menuFrames = 0;
    if (steps >= opt.totalSteps) {
      T::moveMouse(200, 400);  // Quit
      T::clickMouse(1);
      quitRequested = true;
      return;
    }
    switch (next() % 8) {
      case 0: T::moveMouse(400, 440); act('i'); break;  // Instructions
      case 1: T::moveMouse(600, 400); act('h'); break;  // High Scores
      case 2: T::moveMouse(int(next() % 800), int(next() % 120)); act('x'); break;  // nothing there
      default: T::moveMouse(400, 260); act('p'); ++games; gameSteps = 0; break;  // Play
    }
    T::clickMouse(1);
  }

  void playFrame() {
    namespace T = engine3d::testing;
    ++steps;
    ++gameSteps;
    if (gameSteps >= opt.stepsPerGame) {
      releaseAll();
      T::tapKey(kKeyEsc);
      return;
    }
    if (!firing) { T::pressKey(kKeySpace); firing = true; }
    if (gameSteps % 397 == 0) {
      // Pause, and resume a little later with Enter or Esc.
      T::tapKey(kKeyP);
      int key = next() % 2 ? kKeyEnter : kKeyEsc;
      T::schedule(T::now() + 0.05, [key] { T::tapKey(key); });
    }
    if (gameSteps % 211 == 0) T::tapKey(kKeyV);  // switch the view
    if (gameSteps % 4 != 0) return;

    float px = 0, py = 0, tx = 0, ty = 0, best = 1e9f;
    bool found = false;
    for (auto& e : T::entities()) {
      if (e.kind != "mesh") continue;
      if (e.file == "ships/shippl.x") { px = e.x; py = e.y; continue; }
      bool enemy = e.file.rfind("ships/enemy", 0) == 0 || e.file == "ships/boss.x" ||
                   e.file == "ships/asteroid.x";
      if (enemy && e.z > 2 && e.z < best) { best = e.z; tx = e.x; ty = e.y; found = true; }
    }
    if (!found) { tx = 0; ty = 1; }
    steer(kKeyLeft, kKeyRight, tx - px);
    steer(kKeyDown, kKeyUp, ty - py);
  }

  void steer(int neg, int pos, float d) {
    namespace T = engine3d::testing;
    int want = d < -0.5f ? neg : d > 0.5f ? pos : 0;
    int& held = (neg == kKeyLeft) ? heldX : heldY;
    if (held == want) return;
    if (held) T::releaseKey(held);
    if (want) T::pressKey(want);
    held = want;
  }

  void releaseAll() {
    namespace T = engine3d::testing;
    if (firing) { T::releaseKey(kKeySpace); firing = false; }
    if (heldX) { T::releaseKey(heldX); heldX = 0; }
    if (heldY) { T::releaseKey(heldY); heldY = 0; }
  }

  void see(char screen) {
    if (!trail.empty() && trail.back() == screen) return;
    act(screen);
  }
  void act(char what) {
    trail += what;
    if (trail.size() > 60) trail.erase(0, trail.size() - 60);
  }

  Options opt;
  std::uint32_t state;
  long gameSteps = 0;
  int menuFrames = 0;
  bool firing = false, typedName = false, leftTable = false;
  int heldX = 0, heldY = 0;
};
