// SPDX-License-Identifier: Zlib
// The game in a real window played with a game controller: SDL's virtual joystick, plugged in
// while the menu shows, through SDL's own controller events.
#include "frontend/frontend_fixture.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace fe;

namespace {

// A pad with SDL's usual layout (6 axes, 15 buttons: A first, the d-pad last).
class VirtualPad {
 public:
  ~VirtualPad() { unplug(); }
  bool plug() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (index_ < 0) return false;
    joy_ = SDL_JoystickOpen(index_);
    if (!joy_) return false;
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);  // the triggers at rest
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    return true;
  }
  void unplug() {
    if (joy_) SDL_JoystickClose(joy_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    joy_ = nullptr;
    index_ = -1;
  }
  bool plugged() const { return joy_ != nullptr; }
  void press(SDL_GameControllerButton b) { SDL_JoystickSetVirtualButton(joy_, b, 1); }
  void release(SDL_GameControllerButton b) { SDL_JoystickSetVirtualButton(joy_, b, 0); }
  // Pressed now, let go at the next frame (wherever the program has gone by then).
  void tap(SDL_GameControllerButton b) {
    press(b);
    pending_.push_back(b);
  }
  void releasePending() {
    for (auto b : pending_) release(b);
    pending_.clear();
  }
  void axis(SDL_GameControllerAxis a, int v) { SDL_JoystickSetVirtualAxis(joy_, a, static_cast<Sint16>(v)); }

 private:
  int index_ = -1;
  SDL_Joystick* joy_ = nullptr;
  std::vector<SDL_GameControllerButton> pending_;
};

bool hasSound(const T::Frame& f, const char* file) {
  return std::find(f.sounds.begin(), f.sounds.end(), file) != f.sounds.end();
}

class gl_pad : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::setUnpacedFlips(true);
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    fixRandSeed(20261218u);
  }
  void TearDown() override {
    T::onFlip(nullptr);
    T::reset();
  }
  ScratchDir dir;
};

TEST_F(gl_pad, MenuSteerFireViewPauseAndEscWithAPadPluggedInAtTheMenu) {
  VirtualPad pad;
  int menus = 0;
  long menu = 0, play = 0, table = 0;
  long lastStep = -1;
  std::optional<float> x0, x1;
  int shots = 0;
  std::optional<bool> visibleBefore, visibleAfter;
  bool paused = false;
  long resumedAt = -1;
  std::string lit;
  std::unique_ptr<Recorder> rec;
  rec = std::make_unique<Recorder>(
      [&](const T::Frame& f, long) {
        pad.releasePending();
        const Screen s = screenOf(f);
        if (s != Screen::Menu) menu = 0;
        if (s != Screen::Table) table = 0;
        switch (s) {
          case Screen::Menu: {
            if (menu == 0) ++menus;
            const long i = menu++;
            if (menus == 1) {
              if (i == 1) {
                ASSERT_TRUE(pad.plug()) << SDL_GetError();
              }
              // Up lights Play from wherever the pointer left the highlight (or from none).
              if (i == 3) pad.tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
              if (i == 5) {
                for (auto& im : f.images)
                  if (im.file.find("_on.bmp") != std::string::npos) lit = im.file;
                pad.tap(SDL_CONTROLLER_BUTTON_A);
              }
            } else if (i == 1) {
              pad.tap(SDL_CONTROLLER_BUTTON_BACK);  // Esc: quits
            }
            return;
          }
          case Screen::Play: {
            // A window draws frames between the steps too: the script counts steps, acting on
            // each step's first frame.
            if (f.steps == lastStep) return;
            lastStep = f.steps;
            const long i = play++;
            if (paused && resumedAt < 0) resumedAt = i;
            if (i == 1) x0 = shipX(), pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
            if (i == 11) x1 = shipX(), pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
            if (i == 12) pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
            if (i > 12 && i <= 20) shots += hasSound(f, "sounds/shot.wav");
            if (i == 20) pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
            if (i == 22) visibleBefore = shipVisible(), pad.tap(SDL_CONTROLLER_BUTTON_Y);
            if (i == 25) visibleAfter = shipVisible();
            if (i == 26) pad.tap(SDL_CONTROLLER_BUTTON_START);
            if (i == 40) pad.tap(SDL_CONTROLLER_BUTTON_B);  // Esc: the game ends
            return;
          }
          case Screen::Pause: {
            paused = true;
            const double t = T::now();
            // Start was still held when the pause began: let go, then press it again to go on.
            T::schedule(t + 0.1, [&pad] { pad.release(SDL_CONTROLLER_BUTTON_START); });
            T::schedule(t + 0.2, [&pad] { pad.press(SDL_CONTROLLER_BUTTON_START); });
            T::schedule(t + 0.3, [&pad] { pad.release(SDL_CONTROLLER_BUTTON_START); });
            T::schedule(t + 10, [&] {  // a pause deaf to the pad: ended with Enter, noted
              if (resumedAt < 0) T::tapKey(kKeyEnter);
            });
            return;
          }
          case Screen::Entry: T::typeText("Pad\n"); return;
          case Screen::Table:
            if (++table == 2) pad.tap(SDL_CONTROLLER_BUTTON_START);  // Enter: leaves it
            return;
          default: return;
        }
      },
      3000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  std::vector<Screen> path = rec->screens();
  path.erase(std::unique(path.begin(), path.end()), path.end());
  EXPECT_FALSE(rec->overran) << "the pad lost its way: " << ::testing::PrintToString(path);
  EXPECT_EQ(lit, "images/playc_on.bmp");
  ASSERT_TRUE(x0 && x1);
  EXPECT_LT(*x1, *x0 - 1) << "the stick steers left";
  EXPECT_GT(shots, 0) << "the trigger fires";
  EXPECT_EQ(visibleBefore, true);
  EXPECT_EQ(visibleAfter, false) << "Y switches the view";
  EXPECT_TRUE(paused);
  EXPECT_EQ(resumedAt, 27) << "Start paused, and Start resumed";
  EXPECT_EQ(play, 41) << "B ended the game (steps of play)";
  EXPECT_EQ(menus, 2) << "Back quit from the menu";
}

}  // namespace
