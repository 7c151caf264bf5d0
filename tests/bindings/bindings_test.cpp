// SPDX-License-Identifier: Zlib
// The player's controls: the defaults are today's keys, binding swaps on a conflict, reserved keys
// are refused, settings lines written by hand or damaged read as safe bindings with one message,
// writing and reading back, and the bindings as the engine then reads the keys and the pad.
#include "screens/bindings.h"
#include "store/settings.h"
#include "engine3d.h"
#include "engine3d_testing.h"
#include "facade/keys.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <set>
#include <string>
#include <vector>

namespace t = engine3d::testing;

namespace {

constexpr int kKeyF = 33, kKeyW = 17, kKeyS = 31, kKeyTab = 15, kKeyQ = 16, kKeyX = 45;
constexpr int kRightTriggerAxis = 5;  // the pad's axes as SDL numbers them

struct EngineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A bare headless engine: the bindings act through the engine's key map and pad map alone.
class BindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t::reset();
    t::useHeadless();
    t::onRuntimeError([](const std::string& m) { throw EngineError(m); });
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  }
  void TearDown() override {
    engEnd();
    t::reset();
  }
};

std::vector<Action> allActions() {
  std::vector<Action> v;
  for (int i = 0; i < kActions; ++i) v.push_back(static_cast<Action>(i));
  return v;
}

// Every action has a key and a pad control of its own, and none is reserved.
void expectSound(const Bindings& b, const std::string& context) {
  std::set<int> keys, pads;
  for (Action a : allActions()) {
    EXPECT_GT(b.key(a), 0) << context;
    EXPECT_LT(b.key(a), 256) << context;
    EXPECT_FALSE(Bindings::reserved(b.key(a))) << context;
    EXPECT_GE(b.pad(a), 0) << context;
    EXPECT_LT(b.pad(a), EngPadControls) << context;
    keys.insert(b.key(a));
    pads.insert(b.pad(a));
  }
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(kActions)) << context;
  EXPECT_EQ(pads.size(), static_cast<std::size_t>(kActions)) << context;
}

// The bindings read from a settings file's text.
std::string readFrom(Bindings& b, const std::string& text) {
  desktop::Settings s;
  std::string error;
  EXPECT_TRUE(s.parse(text, error)) << error;
  return b.read([&](const std::string& k) { return s.get(k); });
}

}  // namespace

TEST_F(BindingsTest, TheDefaultsAreTheKeysPlayReadsAndTodaysPad) {
  const Bindings b;
  const std::vector<std::pair<Action, int>> keys = {
      {Action::SteerUp, kKeyUp},  {Action::SteerDown, kKeyDown}, {Action::SteerLeft, kKeyLeft},
      {Action::SteerRight, kKeyRight}, {Action::Fire, kKeySpace}, {Action::SwitchView, kKeyV},
      {Action::Pause, kKeyP},     {Action::EndGame, kKeyEsc},
  };
  for (const auto& [a, key] : keys) {
    EXPECT_EQ(b.key(a), key) << Bindings::title(a);
    EXPECT_EQ(Bindings::defaultKey(a), key);
  }
  expectSound(b, "defaults");

  // Applied for play, the defaults leave every key as itself and the pad as play has it today.
  b.applyPlay();
  for (int code = 0; code < 256; ++code) EXPECT_EQ(engKeyMapped(code), code) << code;
  const std::vector<std::pair<int, int>> playPad = {
      {EngPadUp, kKeyUp},     {EngPadDown, kKeyDown},   {EngPadLeft, kKeyLeft},     {EngPadRight, kKeyRight},
      {EngPadLeftStickUp, kKeyUp}, {EngPadLeftStickDown, kKeyDown}, {EngPadLeftStickLeft, kKeyLeft},
      {EngPadLeftStickRight, kKeyRight}, {EngPadA, kKeySpace}, {EngPadRightTrigger, kKeySpace},
      {EngPadY, kKeyV},       {EngPadStart, kKeyP},     {EngPadBack, kKeyEsc},      {EngPadB, kKeyEsc},
  };
  auto expectPad = [](const std::vector<std::pair<int, int>>& want, const char* what) {
    for (int c = 0; c < EngPadControls; ++c) {
      int code = 0;
      for (const auto& [control, key] : want)
        if (control == c) code = key;
      EXPECT_EQ(engPadMapped(c), code) << what << " " << engPadControlName(c);
    }
  };
  expectPad(playPad, "play");

  // The menus: Start is Enter, and a key map left from play is gone.
  engKeyMap(kKeyF, kKeySpace);
  Bindings::applyMenus();
  std::vector<std::pair<int, int>> menuPad = playPad;
  for (auto& [control, key] : menuPad)
    if (control == EngPadStart) key = kKeyEnter;
  expectPad(menuPad, "menus");
  EXPECT_EQ(engKeyMapped(kKeyF), kKeyF);
}

TEST_F(BindingsTest, BindingAKeyAnotherActionHasSwapsThem) {
  Bindings b;
  EXPECT_EQ(b.bindKey(Action::Fire, kKeyUp), Bindings::Bound::Done);
  EXPECT_EQ(b.key(Action::Fire), kKeyUp);
  EXPECT_EQ(b.key(Action::SteerUp), kKeySpace) << "steer up took fire's old key";
  EXPECT_EQ(b.bindKey(Action::Fire, kKeyF), Bindings::Bound::Done);
  EXPECT_EQ(b.key(Action::Fire), kKeyF);
  EXPECT_EQ(b.key(Action::SteerUp), kKeySpace);
  EXPECT_EQ(b.bindKey(Action::Fire, kKeyF), Bindings::Bound::Done);  // its own key: nothing moves
  EXPECT_EQ(b.key(Action::Fire), kKeyF);
  EXPECT_EQ(b.actionOfKey(kKeyF), Action::Fire);
  EXPECT_EQ(b.actionOfKey(kKeyUp), Action::Count);

  EXPECT_EQ(b.bindPad(Action::Pause, EngPadA), Bindings::Bound::Done);
  EXPECT_EQ(b.pad(Action::Pause), EngPadA);
  EXPECT_EQ(b.pad(Action::Fire), EngPadStart);
  expectSound(b, "after swaps");

  // Whatever is bound to whatever, in any order, the set stays sound.
  for (int round = 0; round < 3; ++round)
    for (Action a : allActions()) {
      for (int key = -2; key < 260; key += 7) b.bindKey(a, key);
      for (int c = -1; c <= EngPadControls; ++c) b.bindPad(a, c);
      expectSound(b, std::string("after binding ") + Bindings::title(a));
    }
  b.reset();
  EXPECT_EQ(b, Bindings());
}

TEST_F(BindingsTest, ReservedKeysAndNoKeysAreRefusedAndChangeNothing) {
  Bindings b;
  // Enter as well: the pause, the menus and the name entry take it, so no action may have it.
  for (int key : {kKeyM, kKeyMinus, kKeyEquals, kKeyF3, kKeyPadMinus, kKeyPadPlus, kKeyEnter}) {
    EXPECT_TRUE(Bindings::reserved(key)) << engKeyName(key);
    EXPECT_EQ(b.bindKey(Action::Fire, key), Bindings::Bound::Reserved) << engKeyName(key);
  }
  for (int key : {0, -1, 256}) EXPECT_EQ(b.bindKey(Action::Fire, key), Bindings::Bound::Invalid) << key;
  for (int c : {-1, static_cast<int>(EngPadControls)}) EXPECT_EQ(b.bindPad(Action::Fire, c), Bindings::Bound::Invalid);
  EXPECT_EQ(b.bindKey(Action::Count, kKeyF), Bindings::Bound::Invalid);
  EXPECT_EQ(b, Bindings());
  for (Action a : allActions()) EXPECT_FALSE(Bindings::reserved(Bindings::defaultKey(a)));
}

TEST_F(BindingsTest, SettingsLinesReadAsSafeBindingsWithOneMessage) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<Action, int>> keys;  // the rest at their defaults
    std::vector<std::pair<Action, int>> pads;
    std::vector<std::string> said;  // each in the message; none: no message
  };
  const std::vector<Case> cases = {
      {"nothing set", "# only a comment\nview = chase\n", {}, {}, {}},
      {"rebound by hand, any case",
       "fire = f\nsteer_up = W\nsteer_down = s\npause = TAB\npad_fire = x\npad_pause = leftshoulder\n",
       {{Action::Fire, kKeyF}, {Action::SteerUp, kKeyW}, {Action::SteerDown, kKeyS}, {Action::Pause, kKeyTab}},
       {{Action::Fire, EngPadX}, {Action::Pause, EngPadLeftShoulder}},
       {}},
      {"two swapped", "steer_up = Down\nsteer_down = Up\n", {{Action::SteerUp, kKeyDown}, {Action::SteerDown, kKeyUp}}, {}, {}},
      {"unknown names", "fire = Spacebar\nsteer_left = A\npad_fire = Triangle\n", {{Action::SteerLeft, kKeyA}}, {},
       {"fire = Spacebar names no key", "pad_fire = Triangle names no pad control", "default keys for Fire",
        "default pad controls for Fire"}},
      {"a reserved key", "fire = M\n", {}, {}, {"fire = M is a key the game keeps for itself"}},
      {"Enter, kept for the pause and the menus", "switch_view = Return\n", {}, {},
       {"switch_view = Return is a key the game keeps for itself"}},
      {"an empty value", "fire =\n", {}, {}, {"names no key"}},
      {"a key on two actions", "fire = Q\nswitch_view = Q\npause = X\n", {{Action::Pause, kKeyX}}, {},
       {"fire = Q meets switch_view", "default keys for Fire, Switch view"}},
      {"a default meeting a line", "fire = Up\n", {}, {}, {"fire = Up meets steer_up"}},
      // fire and view go back to their defaults, and pause, which took V, follows them back.
      {"a chain of meetings", "fire = Q\nswitch_view = Q\npause = V\n", {}, {}, {"pause = V meets switch_view"}},
      {"every action on one key",
       "steer_up = Space\nsteer_down = Space\nsteer_left = Space\nsteer_right = Space\nfire = Space\n"
       "switch_view = Space\npause = Space\nend_game = Space\n"
       "pad_steer_up = A\npad_steer_down = A\npad_steer_left = A\npad_steer_right = A\npad_fire = A\n"
       "pad_switch_view = A\npad_pause = A\npad_end_game = A\n",
       {}, {},
       {"default keys for Steer up, Steer down, Steer left, Steer right, Switch view, Pause, End the game",
        "default pad controls for Steer up"}},
  };
  for (const Case& c : cases) {
    Bindings b;
    b.bindKey(Action::Fire, kKeyQ);  // reading starts over from the defaults
    const std::string said = readFrom(b, c.text);
    Bindings want;
    for (const auto& [a, key] : c.keys) want.bindKey(a, key);
    for (const auto& [a, control] : c.pads) want.bindPad(a, control);
    for (Action a : allActions()) {
      EXPECT_EQ(b.key(a), want.key(a)) << c.what << ": " << Bindings::title(a);
      EXPECT_EQ(b.pad(a), want.pad(a)) << c.what << ": " << Bindings::title(a);
    }
    expectSound(b, c.what);
    if (c.said.empty()) {
      EXPECT_EQ(said, "") << c.what;
    }
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(said.find('\n'), std::string::npos) << "one line: " << said;
  }
}

TEST_F(BindingsTest, BindingsWrittenIntoSettingsReadBackAsTheyWere) {
  Bindings b;
  b.bindKey(Action::Fire, kKeyF);
  b.bindKey(Action::SteerLeft, kKeyRight);  // a swap
  b.bindKey(Action::EndGame, 29);            // Left Ctrl: a name with a space
  b.bindKey(Action::Pause, 156);
  b.bindPad(Action::Fire, EngPadRightTrigger);
  b.bindPad(Action::SteerUp, EngPadLeftStickUp);

  desktop::Settings s;
  std::string error;
  ASSERT_TRUE(s.parse("# mine\nview = cockpit\nsomething_else = 3\n", error));
  b.write([&](const std::string& k, const std::string& v) { s.set(k, v); });
  const std::string text = s.text();
  EXPECT_NE(text.find("fire = F\n"), std::string::npos) << text;
  EXPECT_NE(text.find("end_game = Left Ctrl\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pad_fire = RightTrigger\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# mine\nview = cockpit\nsomething_else = 3\n"), std::string::npos) << text;

  Bindings back;
  EXPECT_EQ(readFrom(back, text), "");
  EXPECT_EQ(back, b);
  // The defaults written and read back are the defaults.
  Bindings d, dback;
  desktop::Settings s2;
  d.write([&](const std::string& k, const std::string& v) { s2.set(k, v); });
  EXPECT_EQ(readFrom(dback, s2.text()), "");
  EXPECT_EQ(dback, Bindings());
}

TEST_F(BindingsTest, InPlayTheBoundKeysAndControlsActAndTheOldOnesDoNot) {
  Bindings b;
  b.bindKey(Action::Fire, kKeyF);
  b.bindKey(Action::Pause, kKeyTab);
  b.bindKey(Action::SteerUp, kKeyW);
  b.bindKey(Action::SteerDown, kKeySpace);  // fire's old key, now steering
  b.bindPad(Action::Fire, EngPadX);
  b.applyPlay();

  t::tapKey(kKeyF);
  t::tapKey(kKeyTab);
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeySpace), 1) << "F fires";
  EXPECT_EQ(engKeyHit(kKeyP), 1) << "Tab pauses";
  t::tapKey(kKeyP);
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeyP), 0) << "P no longer pauses";
  t::pressKey(kKeySpace);
  EXPECT_EQ(engKeyDown(kKeyDown), 1) << "Space steers down";
  EXPECT_EQ(engKeyDown(kKeySpace), 0) << "and does not fire";
  t::releaseKey(kKeySpace);
  t::pressKey(kKeyUp);
  EXPECT_EQ(engKeyDown(kKeyUp), 0) << "Up no longer steers";
  t::releaseKey(kKeyUp);
  t::pressKey(kKeyW);
  EXPECT_EQ(engKeyDown(kKeyUp), 1);
  t::releaseKey(kKeyW);
  // Keys no action had are left alone, and so are the reserved ones.
  t::tapKey(kKeyM);
  t::tapKey(kKeyEnter);
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeyM), 1);
  EXPECT_EQ(engKeyHit(kKeyEnter), 1);
  engFlushKeys();

  // The pad: X fires, A no longer does, the trigger still does.
  t::tapPad(EngPadX);
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
  t::tapPad(EngPadA);
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeySpace), 0);
  t::movePadAxis(kRightTriggerAxis, 32767);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  t::movePadAxis(kRightTriggerAxis, 0);

  // The name typed after play is the text typed, whatever the keys mean in play.
  engFlushKeys();
  t::schedule(0.05, [] {
    t::tapKey(kKeyF);
    t::tapKey(kKeyW);
    t::typeText("Fw\n");
  });
  EXPECT_STREQ(engInput("Name: "), "Fw");
  EXPECT_EQ(engKeyHit(kKeySpace), 0);
  EXPECT_EQ(engKeyHit(kKeyUp), 0);
}
