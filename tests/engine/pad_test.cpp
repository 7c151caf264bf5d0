// SPDX-License-Identifier: Zlib
// Game controllers as keys: the program's mapping, several ways of holding one key, the sticks'
// dead zone, remapping, plugging in and out, and SDL's own controller events (virtual joystick).
#include "headless_fixture.h"

#include <SDL.h>

#include <string>
#include <tuple>
#include <vector>

using namespace engine3d;
namespace t = engine3d::testing;

namespace {

class PadTest : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    engPadMap(EngPadA, kKeySpace);
    engPadMap(EngPadRightTrigger, kKeySpace);
    engPadMap(EngPadY, kKeyV);
    engPadMap(EngPadB, kKeyEsc);
    engPadMap(EngPadLeft, kKeyLeft);
    engPadMap(EngPadLeftStickLeft, kKeyLeft);
    engPadMap(EngPadLeftStickRight, kKeyRight);
    engPadMap(EngPadLeftStickUp, kKeyUp);
    engPadMap(EngPadLeftStickDown, kKeyDown);
  }
};

TEST_F(PadTest, MappedControlsActAsTheirKeysAndOthersDoNothing) {
  t::pressPad(EngPadA);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  t::releasePad(EngPadA);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
  t::tapPad(EngPadY);
  t::tapPad(EngPadY);
  t::tapPad(EngPadX);      // mapped onto nothing
  t::tapPad(EngPadStart);  // likewise
  for (int i = 0; i < 6; ++i) engFlip(1);
  EXPECT_EQ(engKeyHit(kKeyV), 2);
  for (int code = 0; code < 256; ++code)
    if (code != kKeyV) {
      EXPECT_EQ(engKeyHit(code), 0) << code;
    }
  // The codes a control is mapped onto, and what happens to bad ones.
  EXPECT_EQ(engPadMapped(EngPadY), kKeyV);
  EXPECT_EQ(engPadMapped(EngPadX), 0);
  engPadMap(EngPadX, 999);
  engPadMap(-1, kKeyV);
  engPadMap(EngPadControls, kKeyV);
  EXPECT_EQ(engPadMapped(EngPadX), 0);
  EXPECT_EQ(engPadMapped(-1), 0);
  EXPECT_EQ(engPadMapped(EngPadControls), 0);
  t::pressPad(EngPadControls);  // not a button: ignored
  t::pressPad(EngPadLeftStickLeft);  // a stick direction is no button either
  EXPECT_EQ(engKeyDown(kKeyLeft), 0);
}

TEST_F(PadTest, AKeyHeldSeveralWaysIsDownUntilTheLastLetsGo) {
  // The keyboard's arrow, the d-pad and the stick all hold Left; only the first is a press.
  t::pressKey(kKeyLeft);
  t::pressPad(EngPadLeft);
  t::movePadAxis(0, -30000);
  t::pressPad(EngPadLeft, 1);  // a second pad
  EXPECT_EQ(engKeyDown(kKeyLeft), 1);
  EXPECT_EQ(engKeyHit(kKeyLeft), 1);
  t::releaseKey(kKeyLeft);
  EXPECT_EQ(engKeyDown(kKeyLeft), 1);
  t::releasePad(EngPadLeft);
  t::movePadAxis(0, 0);
  EXPECT_EQ(engKeyDown(kKeyLeft), 1) << "the second pad still holds it";
  t::releasePad(EngPadLeft, 1);
  EXPECT_EQ(engKeyDown(kKeyLeft), 0);
  EXPECT_EQ(engKeyHit(kKeyLeft), 0);
  // A and the trigger both fire: holding both and letting go of one keeps firing.
  t::pressPad(EngPadA);
  t::movePadAxis(5, 32767);
  t::releasePad(EngPadA);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  t::movePadAxis(5, 0);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
}

TEST_F(PadTest, AStickPastItsDeadZoneIsAnArrowHeld) {
  // Axis values one after another and the arrows held after each: pressed past 40 % of the travel
  // (13106), let go below 30 % (9830); y grows downwards.
  struct Step {
    int axis, value;
    bool left, right, up, down;
  };
  const std::vector<Step> steps = {
      {0, 9000, false, false, false, false},     // inside the dead zone
      {0, 13106, false, false, false, false},    // on the mark: not past it
      {0, 13107, false, true, false, false},     // past it
      {0, 10000, false, true, false, false},     // back between the marks: still held
      {0, 9830, false, true, false, false},      // on the lower mark: still held
      {0, 9829, false, false, false, false},     // below it: let go
      {0, 10000, false, false, false, false},    // between the marks from below: not pressed
      {0, -32768, true, false, false, false},    // all the way left
      {0, 32767, false, true, false, false},     // straight across to the right
      {1, -20000, false, true, true, false},     // and up: a diagonal holds two arrows
      {1, 20000, false, true, false, true},
      {0, 0, false, false, false, true},
      {1, 0, false, false, false, false},
      {2, -32768, false, false, false, false},   // the right stick is mapped onto nothing here
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    t::movePadAxis(s.axis, s.value);
    EXPECT_EQ(engKeyDown(kKeyLeft), s.left) << "step " << i;
    EXPECT_EQ(engKeyDown(kKeyRight), s.right) << "step " << i;
    EXPECT_EQ(engKeyDown(kKeyUp), s.up) << "step " << i;
    EXPECT_EQ(engKeyDown(kKeyDown), s.down) << "step " << i;
  }
  // Each time an arrow came on was one press, as a key's would be.
  EXPECT_EQ(engKeyHit(kKeyRight), 2);
  EXPECT_EQ(engKeyHit(kKeyLeft), 1);
  EXPECT_EQ(engKeyHit(kKeyUp), 1);
  EXPECT_EQ(engKeyHit(kKeyDown), 1);
  // Bad axes and values out of range are held to what an axis can be.
  t::movePadAxis(6, 32767);
  t::movePadAxis(-1, 32767);
  t::movePadAxis(0, -1000000);
  EXPECT_EQ(engKeyDown(kKeyLeft), 1);
}

TEST_F(PadTest, RemappingAHeldButtonMovesItWithoutAPress) {
  engPadMap(EngPadStart, kKeyP);
  t::pressPad(EngPadStart);
  EXPECT_EQ(engKeyHit(kKeyP), 1);
  engPadMap(EngPadStart, kKeyEnter);  // as a screen that takes Start for Enter would
  EXPECT_EQ(engKeyDown(kKeyP), 0);
  EXPECT_EQ(engKeyDown(kKeyEnter), 1);
  EXPECT_EQ(engKeyHit(kKeyEnter), 0) << "the press was P's";
  t::releasePad(EngPadStart);
  EXPECT_EQ(engKeyDown(kKeyEnter), 0);
  t::tapPad(EngPadStart);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeyEnter), 1);
  // Mapped onto nothing while held, and the key lets go.
  t::pressPad(EngPadStart);
  EXPECT_EQ(engKeyDown(kKeyEnter), 1);
  engPadMap(EngPadStart, 0);
  EXPECT_EQ(engKeyDown(kKeyEnter), 0);
  t::releasePad(EngPadStart);
  engPadMap(EngPadStart, kKeyEnter);
  EXPECT_EQ(engKeyDown(kKeyEnter), 0) << "a release while unmapped is not lost";
}

TEST_F(PadTest, UnpluggingLetsGoAndFlushingForgetsHits) {
  t::plugPad(7);
  EXPECT_EQ(engPadCount(), 1);
  t::pressPad(EngPadA, 7);
  t::movePadAxis(1, 32767, 7);
  t::pressPad(EngPadA, 8);  // pressing plugs in a pad not seen before
  EXPECT_EQ(engPadCount(), 2);
  t::unplugPad(8);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  t::unplugPad(7);
  t::unplugPad(9);  // never plugged in: nothing happens
  EXPECT_EQ(engPadCount(), 0);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  EXPECT_EQ(engKeyDown(kKeyDown), 0);
  t::tapPad(EngPadB);
  engFlip(1);
  engFlushKeys();
  EXPECT_EQ(engKeyHit(kKeyEsc), 0);
}

TEST_F(PadTest, TheNameEntryTakesNothingFromAPad) {
  t::tapPad(EngPadA);
  t::tapPad(EngPadY);
  t::typeText("Ann\n");
  EXPECT_STREQ(engInput("Name: "), "Ann");
  EXPECT_EQ(engKeyHit(kKeySpace), 0);
  EXPECT_EQ(engKeyHit(kKeyV), 0);
}

TEST_F(PadTest, TheMappingLastsUntilTheEngineEnds) {
  engEnd();
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  for (int c = 0; c < EngPadControls; ++c) EXPECT_EQ(engPadMapped(c), 0) << c;
  t::tapPad(EngPadA);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeySpace), 0);
}

// SDL's own events, from its virtual joystick laid out as a game controller, on the headless
// backend when a test asks for them.
class SdlPadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t::reset();
    t::useHeadless();
    t::onRuntimeError([](const std::string& m) { throw EngineError(m); });
    t::useHeadlessPads(true);
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
    engPadMap(EngPadA, kKeySpace);
    engPadMap(EngPadRightTrigger, kKeySpace);
    engPadMap(EngPadDown, kKeyDown);
    engPadMap(EngPadLeftStickLeft, kKeyLeft);
  }
  void TearDown() override {
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    engEnd();
    t::reset();
  }
  // Plugs in a virtual pad with SDL's usual layout: 6 axes, 15 buttons (A first, the d-pad last).
  SDL_Joystick* plug() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (index_ < 0) return nullptr;
    SDL_Joystick* j = SDL_JoystickOpen(index_);
    if (j) {
      SDL_JoystickSetVirtualAxis(j, 4, -32768);  // triggers at rest
      SDL_JoystickSetVirtualAxis(j, 5, -32768);
    }
    return j;
  }
  void unplug() {
    SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }
  int index_ = -1;
};

TEST_F(SdlPadTest, APadPluggedInDuringPlayIsHeardUntilUnplugged) {
  EXPECT_EQ(engPadCount(), 0);
  SDL_Joystick* j = plug();
  ASSERT_NE(j, nullptr) << SDL_GetError();
  EXPECT_EQ(engPadCount(), 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 0);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  EXPECT_EQ(engKeyDown(kKeyDown), 1);
  EXPECT_EQ(engKeyDown(kKeyLeft), 1);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -5000);
  EXPECT_EQ(engKeyDown(kKeyLeft), 0);
  // Pulled out while held: nothing stays held.
  SDL_JoystickClose(j);
  unplug();
  EXPECT_EQ(engPadCount(), 0);
  EXPECT_EQ(engKeyDown(kKeyDown), 0);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
}

TEST_F(SdlPadTest, APadPluggedInBeforeTheEngineStartsIsFound) {
  SDL_Joystick* j = plug();
  ASSERT_NE(j, nullptr) << SDL_GetError();
  engEnd();
  t::useHeadlessPads(true);
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  EXPECT_EQ(engPadCount(), 1);
  engPadMap(EngPadA, kKeySpace);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickClose(j);
}

TEST_F(SdlPadTest, AJoystickWithoutAKnownLayoutIsNamedAndLeftAlone) {
  ::testing::internal::CaptureStderr();
  index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
  ASSERT_GE(index_, 0) << SDL_GetError();
  EXPECT_EQ(engPadCount(), 0);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "engine3d: Virtual Joystick is not a game controller SDL knows the layout of; it is ignored\n");
}

}  // namespace
