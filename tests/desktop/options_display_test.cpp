// The options and controls screens in a real window, driven by the keyboard alone, by the mouse
// alone and by SDL's virtual game controller alone; each run leaves a picture of the screens in
// the run folder (options_keys_shot.bmp, controls_keys_shot.bmp, ...) to look at.
#include "store/score_file.h"
#include "store/settings.h"
#include "frontend/frontend_fixture.h"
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
  // Runs the program with one step a frame (a step may save the canvas of the frame before it),
  // then Esc on every frame.
  void run(const std::vector<std::function<void(const T::Frame&)>>& steps) {
    std::size_t next = 0;
    Recorder rec([&](const T::Frame& f, long) {
      if (next < steps.size()) steps[next++](f);
      else T::tapKey(kKeyEsc);
    });
    EXPECT_EQ(runWith({"--windowed"}), 0);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec.overran);
  }

  ScratchDir dir;
  EnvGuard env;
};

using StepFn = std::function<void(const T::Frame&)>;
StepFn key(int k) {
  return [k](const T::Frame&) { T::tapKey(k); };
}
StepFn snap(const std::string& name, OptionsScreen want) {
  return [name, want](const T::Frame& f) {
    EXPECT_EQ(optionsScreenOf(f), want) << name;
    EXPECT_TRUE(T::saveCanvas(shot(name)));
  };
}
const StepFn kWait = [](const T::Frame&) {};

TEST_F(gl_options, TheKeyboardAlone) {
  run({kWait, key(kKeyO), key(kKeyDown), key(kKeyDown), key(kKeyLeft), kWait, snap("options_keys_shot.bmp", OptionsScreen::Options),
       key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyEnter), key(kKeyDown),
       key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyEnter), key(kKeyM), kWait,
       snap("controls_refused_shot.bmp", OptionsScreen::Controls), key(33), kWait,
       snap("controls_keys_shot.bmp", OptionsScreen::Controls)});
  EXPECT_EQ(saved(desktop::kMusicVolume), "90");
  EXPECT_EQ(saved("fire"), "F");
}

TEST_F(gl_options, TheMouseAlone) {
  auto move = [](int x, int y) { return [x, y](const T::Frame&) { T::moveMouse(x, y); }; };
  auto click = [](const T::Frame&) { T::clickMouse(1); };
  const int effects = 162 + 34, controls = 162 + 7 * 34, fire = 162 + 4 * 34, back = 162 + 9 * 34;  // the lines, 34 apart
  run({kWait, move(62, 538), kWait, snap("menu_options_lit_shot.bmp", OptionsScreen::None), click, move(500, effects), kWait, click, kWait,
       snap("options_mouse_shot.bmp", OptionsScreen::Options), move(300, controls), kWait, click, move(300, fire),
       kWait, click, kWait, snap("controls_waiting_shot.bmp", OptionsScreen::Controls), click, move(300, back), kWait,
       click, move(300, back), kWait, click, move(200, 400), kWait, click});
  EXPECT_EQ(saved(desktop::kEffectsVolume), "90");
  EXPECT_EQ(saved("fire"), "-") << "a click while waiting cancels";
}

TEST_F(gl_options, TheVirtualPadAlone) {
  SDL_Joystick* joy = nullptr;
  int index = -1;
  std::vector<SDL_GameControllerButton> held;
  auto tap = [&](SDL_GameControllerButton b) {
    return [&, b](const T::Frame&) {
      for (auto h : held) SDL_JoystickSetVirtualButton(joy, h, 0);
      held.clear();
      SDL_JoystickSetVirtualButton(joy, b, 1);
      held.push_back(b);
    };
  };
  auto rest = [&](const T::Frame&) {
    for (auto h : held) SDL_JoystickSetVirtualButton(joy, h, 0);
    held.clear();
  };
  auto plug = [&](const T::Frame&) {
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  };
  run({kWait, plug, kWait, kWait, tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT), rest,
       tap(SDL_CONTROLLER_BUTTON_A), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), rest,  // sound off
       kWait, snap("options_pad_shot.bmp", OptionsScreen::Options),
       // to Controls, then the fire line, bound to the pad's X
       tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest,
       tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest,
       tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest,
       tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest, tap(SDL_CONTROLLER_BUTTON_A), rest,
       tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest,
       tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest, tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN), rest,
       tap(SDL_CONTROLLER_BUTTON_A), rest, kWait, tap(SDL_CONTROLLER_BUTTON_X), rest, kWait,
       snap("controls_pad_shot.bmp", OptionsScreen::Controls), tap(SDL_CONTROLLER_BUTTON_B), rest,
       tap(SDL_CONTROLLER_BUTTON_B), rest, tap(SDL_CONTROLLER_BUTTON_BACK), rest});
  if (joy) SDL_JoystickClose(joy);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
  EXPECT_EQ(saved(desktop::kSound), "off");
  EXPECT_EQ(saved("pad_fire"), "X");
}

}  // namespace
