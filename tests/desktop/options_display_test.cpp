// SPDX-License-Identifier: Zlib
// The options and controls screens in a real window, driven by the keyboard alone, by the mouse
// alone and by SDL's virtual game controller alone; each run leaves a picture of the screens in
// the run folder (options_keys_shot.bmp, controls_keys_shot.bmp, ...) to look at.
#include "store/score_file.h"
#include "store/settings.h"
#include "frontend/frontend_fixture.h"
#include "line_screens.h"
#include "program_run.h"

#include <SDL.h>

#include <functional>

using namespace fe;

namespace {

std::string shot(const std::string& name) { return std::string(SC_RUN_DIR) + "/" + name; }

class gl_options : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::setUnpacedFlips(true);
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    fixRandSeed(20261218u);
    env.set("XDG_CONFIG_HOME", (dir.path() / "config").string());
    env.set("XDG_DATA_HOME", (dir.path() / "data").string());
    env.set("STARCORRIDOR_DATA", std::nullopt);
  }
  void TearDown() override {
    T::onFlip(nullptr);
    T::reset();
    desktop::setScoreFilePath("scores.dat");
    setsoundon(true);
    setsoundvolume(100);
    seteffectsvolume(100);
    setmusicvolume(100);
  }
  std::string saved(const char* key) {
    desktop::Settings s;
    s.load((dir.path() / "config" / "starcorridor" / "settings.ini").string());
    return s.get(key).value_or("-");
  }
  // Runs the program on a script of steps (a step may save the canvas of the frame before it), then
  // Esc on every frame.
  void run(const std::vector<lines::Step>& steps) {
    std::size_t next = 0;
    Recorder rec([&](const T::Frame& f, long) {
      if (next < steps.size()) next += steps[next](f) ? 1 : 0;
      else T::tapKey(kKeyEsc);
    });
    EXPECT_EQ(runWith({"--windowed"}), 0);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec.overran);
    EXPECT_EQ(next, steps.size()) << "the script lost its way";
  }

  ScratchDir dir;
  EnvGuard env;
};

using lines::does;
using lines::key;
using lines::kWait;
using lines::pointAt;
using lines::Step;
using lines::toLine;

Step snap(const std::string& name, OptionsScreen want) {
  return [name, want](const T::Frame& f) {
    EXPECT_EQ(optionsScreenOf(f), want) << name;
    EXPECT_TRUE(T::saveCanvas(shot(name)));
    return true;
  };
}

TEST_F(gl_options, TheKeyboardAlone) {
  run({kWait, key(kKeyO), toLine("Music volume"), key(kKeyLeft), kWait, snap("options_keys_shot.bmp", OptionsScreen::Options),
       toLine("Controls\xE2\x80\xA6"), key(kKeyEnter), toLine("Fire"), key(kKeyEnter), key(kKeyM), kWait,
       snap("controls_refused_shot.bmp", OptionsScreen::Controls), key(33), kWait,
       snap("controls_keys_shot.bmp", OptionsScreen::Controls)});
  EXPECT_EQ(saved(desktop::kMusicVolume), "90");
  EXPECT_EQ(saved("fire"), "F");
}

TEST_F(gl_options, TheMouseAlone) {
  auto move = [](int x, int y) { return does([x, y] { T::moveMouse(x, y); }); };
  const Step click = does([] { T::clickMouse(1); });
  // The title menu's Options and Quit buttons; on the screens of lines, the lines by their labels
  // (the volume's right half steps it up, its left half down).
  run({kWait, move(62, 538), kWait, snap("menu_options_lit_shot.bmp", OptionsScreen::None), click,
       pointAt("Effects volume", 500), kWait, click, kWait, snap("options_mouse_shot.bmp", OptionsScreen::Options),
       pointAt("Controls\xE2\x80\xA6", 300), kWait, click, pointAt("Fire", 300), kWait, click, kWait,
       snap("controls_waiting_shot.bmp", OptionsScreen::Controls), click, pointAt("Back", 300), kWait, click,
       pointAt("Back", 300), kWait, click, move(200, 400), kWait, click});
  EXPECT_EQ(saved(desktop::kEffectsVolume), "90");
  EXPECT_EQ(saved("fire"), "-") << "a click while waiting cancels";
}

TEST_F(gl_options, TheVirtualPadAlone) {
  SDL_Joystick* joy = nullptr;
  int index = -1;
  std::vector<SDL_GameControllerButton> held;
  auto press = [&](SDL_GameControllerButton b) {
    for (auto h : held) SDL_JoystickSetVirtualButton(joy, h, 0);
    held.clear();
    SDL_JoystickSetVirtualButton(joy, b, 1);
    held.push_back(b);
  };
  auto letGo = [&] {
    for (auto h : held) SDL_JoystickSetVirtualButton(joy, h, 0);
    held.clear();
  };
  auto tap = [&](SDL_GameControllerButton b) { return does([&, b] { press(b); }); };
  const Step rest = does(letGo);
  // The d-pad, pressed and let go on frames in turn, until the line labelled `label` is lit.
  auto padTo = [&](const std::string& label) {
    return toLine(label, [&](bool down) {
      if (!held.empty()) letGo();
      else press(down ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_UP);
    });
  };
  const Step plug = does([&] {
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  });
  run({kWait, plug, kWait, kWait, tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT), rest,
       tap(SDL_CONTROLLER_BUTTON_A), rest, padTo("Sound"), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), rest,  // sound off
       kWait, snap("options_pad_shot.bmp", OptionsScreen::Options),
       // to Controls, then the fire line, bound to the pad's X
       padTo("Controls\xE2\x80\xA6"), rest, tap(SDL_CONTROLLER_BUTTON_A), rest, padTo("Fire"), rest,
       tap(SDL_CONTROLLER_BUTTON_A), rest, kWait, tap(SDL_CONTROLLER_BUTTON_X), rest, kWait,
       snap("controls_pad_shot.bmp", OptionsScreen::Controls), tap(SDL_CONTROLLER_BUTTON_B), rest,
       tap(SDL_CONTROLLER_BUTTON_B), rest, tap(SDL_CONTROLLER_BUTTON_BACK), rest});
  if (joy) SDL_JoystickClose(joy);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
  EXPECT_EQ(saved(desktop::kSound), "off");
  EXPECT_EQ(saved("pad_fire"), "X");
}

}  // namespace
