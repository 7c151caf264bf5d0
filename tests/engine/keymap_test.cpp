// SPDX-License-Identifier: Zlib
// The key map (a key read as another code), its meeting with pads and the typed-line editor, and
// the names of keys and pad controls in both directions.
#include "headless_fixture.h"

#include <string>
#include <vector>

using namespace engine3d;
namespace t = engine3d::testing;

using KeyMapTest = Headless;

namespace {
constexpr int kKeyF = 33, kKeyW = 17, kKeyQ = 16;
}

TEST_F(KeyMapTest, AMappedKeyHitsAndHoldsAsItsCodeAndNoLongerAsItself) {
  engKeyMap(kKeyF, kKeySpace);
  EXPECT_EQ(engKeyMapped(kKeyF), kKeySpace);
  t::pressKey(kKeyF);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  EXPECT_EQ(engKeyDown(kKeyF), 0);
  t::releaseKey(kKeyF);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  t::tapKey(kKeyF);
  for (int i = 0; i < 3; ++i) engFlip(1);
  EXPECT_EQ(engKeyHit(kKeySpace), 2);
  EXPECT_EQ(engKeyHit(kKeyF), 0);

  // The key it was read as before stays itself unless mapped too; mapped to nothing it is silent.
  t::tapKey(kKeySpace);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
  engKeyMap(kKeySpace, 0);
  EXPECT_EQ(engKeyMapped(kKeySpace), 0);
  t::pressKey(kKeySpace);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  t::releaseKey(kKeySpace);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeySpace), 0);
  for (int code = 1; code < 256; ++code) EXPECT_EQ(engKeyHitPending(code), 0) << code;

  // Two keys swapped, and one code read from two keys at once: held until the last lets go.
  engKeyMap(kKeyUp, kKeyDown);
  engKeyMap(kKeyDown, kKeyUp);
  engKeyMap(kKeyW, kKeyUp);
  t::pressKey(kKeyUp);
  EXPECT_EQ(engKeyDown(kKeyDown), 1);
  EXPECT_EQ(engKeyDown(kKeyUp), 0);
  t::releaseKey(kKeyUp);
  t::pressKey(kKeyDown);
  t::pressKey(kKeyW);
  t::releaseKey(kKeyDown);
  EXPECT_EQ(engKeyDown(kKeyUp), 1);
  t::releaseKey(kKeyW);
  EXPECT_EQ(engKeyDown(kKeyUp), 0);
  EXPECT_EQ(engKeyHit(kKeyDown), 1);
  EXPECT_EQ(engKeyHit(kKeyUp), 2);

  // Back to every key as itself.
  engKeyMapReset();
  for (int code = 0; code < 256; ++code) EXPECT_EQ(engKeyMapped(code), code);
  t::tapKey(kKeyF);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeyF), 1);
  EXPECT_EQ(engKeyHit(kKeySpace), 0);
}

TEST_F(KeyMapTest, RemappingAHeldKeyMovesItWithoutAHitAndBadArgumentsAreIgnored) {
  t::pressKey(kKeyQ);
  EXPECT_EQ(engKeyDown(kKeyQ), 1);
  EXPECT_EQ(engKeyHit(kKeyQ), 1);
  engKeyMap(kKeyQ, kKeyEsc);
  EXPECT_EQ(engKeyDown(kKeyEsc), 1);
  EXPECT_EQ(engKeyDown(kKeyQ), 0);
  EXPECT_EQ(engKeyHit(kKeyEsc), 0) << "the press was Q's";
  engKeyMap(kKeyQ, kKeyQ);  // itself again
  EXPECT_EQ(engKeyDown(kKeyQ), 1);
  EXPECT_EQ(engKeyDown(kKeyEsc), 0);
  t::releaseKey(kKeyQ);

  engKeyMap(-1, kKeySpace);
  engKeyMap(256, kKeySpace);
  engKeyMap(kKeyQ, 256);
  engKeyMap(kKeyQ, -5);
  engKeyMap(0, kKeySpace);
  EXPECT_EQ(engKeyMapped(kKeyQ), kKeyQ);
  EXPECT_EQ(engKeyMapped(-1), 0);
  EXPECT_EQ(engKeyMapped(256), 0);
  EXPECT_EQ(engKeyMapped(0), 0);
  t::tapKey(kKeyQ);
  engFlip(1);
  EXPECT_EQ(engKeyHit(kKeyQ), 1);
  EXPECT_EQ(engKeyHit(kKeySpace), 0);
}

TEST_F(KeyMapTest, PadsMapOntoTheCodesTheProgramReads) {
  // A pad control mapped onto Space and a key mapped onto Space hold one key between them.
  engPadMap(EngPadA, kKeySpace);
  engKeyMap(kKeyF, kKeySpace);
  t::pressPad(EngPadA);
  EXPECT_EQ(engKeyDown(kKeySpace), 1);
  t::pressKey(kKeyF);
  t::releasePad(EngPadA);
  EXPECT_EQ(engKeyDown(kKeySpace), 1) << "F still holds it";
  t::releaseKey(kKeyF);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  EXPECT_EQ(engKeyHit(kKeySpace), 2);
  // A pad press while the key is held through the map is no new press, as with the key itself.
  t::pressKey(kKeyF);
  t::pressPad(EngPadA);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
  t::releaseKey(kKeyF);
  t::releasePad(EngPadA);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
}

TEST_F(KeyMapTest, TheTypedLineReadsKeysAsTypedNeverThroughTheMap) {
  // Letters mapped onto the program's codes still type themselves, and their presses while the
  // line is read are no command afterwards; the Enter that ends the line stays a hit as the code
  // the map makes of it.
  engKeyMap(kKeyA, kKeyP);
  engKeyMap(kKeyV, kKeyEsc);
  engKeyMap(kKeyEnter, kKeySpace);
  t::schedule(0.05, [] {
    t::tapKey(kKeyA);
    t::tapKey(kKeyV);
    t::typeText("Ava");
    t::tapKey(kKeyEnter);
    t::typeText("\n");
  });
  EXPECT_STREQ(engInput("Name: "), "Ava");
  EXPECT_EQ(engKeyHit(kKeyP), 0);
  EXPECT_EQ(engKeyHit(kKeyEsc), 0);
  EXPECT_EQ(engKeyHit(kKeyA), 0);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
  EXPECT_EQ(engKeyHit(kKeyEnter), 0);
}

TEST_F(KeyMapTest, KeyNamesRoundTripAndUnknownNamesAreNone) {
  // Every key the engine knows has a name that reads back as that key; among them the game's.
  const std::vector<std::pair<int, const char*>> named = {
      {kKeyEsc, "Escape"}, {kKeyMinus, "-"},  {kKeyEquals, "="},    {kKeyP, "P"},         {kKeyEnter, "Return"},
      {kKeyA, "A"},        {kKeyV, "V"},      {kKeyM, "M"},         {kKeySpace, "Space"}, {kKeyF3, "F3"},
      {kKeyPadMinus, "Keypad -"}, {kKeyPadPlus, "Keypad +"}, {kKeyUp, "Up"}, {kKeyLeft, "Left"},
      {kKeyRight, "Right"}, {kKeyDown, "Down"}, {29, "Left Ctrl"},  {156, "Keypad Enter"}, {86, "Non-US Backslash"},
  };
  for (const auto& [code, name] : named) {
    EXPECT_STREQ(engKeyName(code), name) << code;
    EXPECT_EQ(engKeyFromName(name), code) << name;
  }
  int namedCodes = 0;
  for (int code = 0; code < 256; ++code) {
    const std::string name = engKeyName(code);
    if (name.empty()) continue;
    ++namedCodes;
    EXPECT_EQ(engKeyFromName(name.c_str()), code) << name;
  }
  EXPECT_GE(namedCodes, 100);
  EXPECT_EQ(engKeyFromName("space"), kKeySpace);
  EXPECT_EQ(engKeyFromName("LEFT CTRL"), 29);
  for (const char* bad : {"", "Spacebar", " Space", "Space ", "Keypad", "F13", "\xff", "Left  Ctrl"})
    EXPECT_EQ(engKeyFromName(bad), 0) << bad;
  EXPECT_EQ(engKeyFromName(nullptr), 0);
  for (int bad : {0, -1, 84, 256, 1000}) EXPECT_STREQ(engKeyName(bad), "") << bad;
}

TEST_F(KeyMapTest, PadControlNamesRoundTripAndUnknownNamesAreNone) {
  for (int c = 0; c < EngPadControls; ++c) {
    const std::string name = engPadControlName(c);
    EXPECT_FALSE(name.empty()) << c;
    EXPECT_EQ(engPadControlFromName(name.c_str()), c) << name;
  }
  EXPECT_STREQ(engPadControlName(EngPadA), "A");
  EXPECT_STREQ(engPadControlName(EngPadStart), "Start");
  EXPECT_STREQ(engPadControlName(EngPadBack), "Back");
  EXPECT_STREQ(engPadControlName(EngPadUp), "DPadUp");
  EXPECT_STREQ(engPadControlName(EngPadLeftTrigger), "LeftTrigger");
  EXPECT_EQ(engPadControlFromName("righttrigger"), EngPadRightTrigger);
  for (const char* bad : {"", "Up", "Trigger", "A ", "Z"}) EXPECT_EQ(engPadControlFromName(bad), -1) << bad;
  EXPECT_EQ(engPadControlFromName(nullptr), -1);
  EXPECT_STREQ(engPadControlName(-1), "");
  EXPECT_STREQ(engPadControlName(EngPadControls), "");
}

TEST_F(KeyMapTest, EngBeginStartsWithEveryKeyAsItself) {
  engKeyMap(kKeyF, kKeySpace);
  engEnd();
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  EXPECT_EQ(engKeyMapped(kKeyF), kKeyF);
}

// The named constants of engine3d.h are the codes of the keys and controls they name: each one's
// name as the engine gives it, a table of every constant (a wrong value names another key).
TEST_F(KeyMapTest, EveryNamedKeyAndControlIsTheOneItsNameSays) {
  struct Named {
    int code;
    const char* name;
  };
  const Named keys[] = {
      {ENG_KEY_ESCAPE, "Escape"},
      {ENG_KEY_1, "1"},
      {ENG_KEY_2, "2"},
      {ENG_KEY_3, "3"},
      {ENG_KEY_4, "4"},
      {ENG_KEY_5, "5"},
      {ENG_KEY_6, "6"},
      {ENG_KEY_7, "7"},
      {ENG_KEY_8, "8"},
      {ENG_KEY_9, "9"},
      {ENG_KEY_0, "0"},
      {ENG_KEY_MINUS, "-"},
      {ENG_KEY_EQUALS, "="},
      {ENG_KEY_BACKSPACE, "Backspace"},
      {ENG_KEY_TAB, "Tab"},
      {ENG_KEY_Q, "Q"},
      {ENG_KEY_W, "W"},
      {ENG_KEY_E, "E"},
      {ENG_KEY_R, "R"},
      {ENG_KEY_T, "T"},
      {ENG_KEY_Y, "Y"},
      {ENG_KEY_U, "U"},
      {ENG_KEY_I, "I"},
      {ENG_KEY_O, "O"},
      {ENG_KEY_P, "P"},
      {ENG_KEY_LEFT_BRACKET, "["},
      {ENG_KEY_RIGHT_BRACKET, "]"},
      {ENG_KEY_RETURN, "Return"},
      {ENG_KEY_ENTER, "Return"},
      {ENG_KEY_LEFT_CTRL, "Left Ctrl"},
      {ENG_KEY_A, "A"},
      {ENG_KEY_S, "S"},
      {ENG_KEY_D, "D"},
      {ENG_KEY_F, "F"},
      {ENG_KEY_G, "G"},
      {ENG_KEY_H, "H"},
      {ENG_KEY_J, "J"},
      {ENG_KEY_K, "K"},
      {ENG_KEY_L, "L"},
      {ENG_KEY_SEMICOLON, ";"},
      {ENG_KEY_APOSTROPHE, "'"},
      {ENG_KEY_GRAVE, "`"},
      {ENG_KEY_LEFT_SHIFT, "Left Shift"},
      {ENG_KEY_BACKSLASH, "\\"},
      {ENG_KEY_Z, "Z"},
      {ENG_KEY_X, "X"},
      {ENG_KEY_C, "C"},
      {ENG_KEY_V, "V"},
      {ENG_KEY_B, "B"},
      {ENG_KEY_N, "N"},
      {ENG_KEY_M, "M"},
      {ENG_KEY_COMMA, ","},
      {ENG_KEY_PERIOD, "."},
      {ENG_KEY_SLASH, "/"},
      {ENG_KEY_RIGHT_SHIFT, "Right Shift"},
      {ENG_KEY_KP_MULTIPLY, "Keypad *"},
      {ENG_KEY_LEFT_ALT, "Left Alt"},
      {ENG_KEY_SPACE, "Space"},
      {ENG_KEY_CAPS_LOCK, "CapsLock"},
      {ENG_KEY_F1, "F1"},
      {ENG_KEY_F2, "F2"},
      {ENG_KEY_F3, "F3"},
      {ENG_KEY_F4, "F4"},
      {ENG_KEY_F5, "F5"},
      {ENG_KEY_F6, "F6"},
      {ENG_KEY_F7, "F7"},
      {ENG_KEY_F8, "F8"},
      {ENG_KEY_F9, "F9"},
      {ENG_KEY_F10, "F10"},
      {ENG_KEY_NUM_LOCK, "Numlock"},
      {ENG_KEY_SCROLL_LOCK, "ScrollLock"},
      {ENG_KEY_KP_7, "Keypad 7"},
      {ENG_KEY_KP_8, "Keypad 8"},
      {ENG_KEY_KP_9, "Keypad 9"},
      {ENG_KEY_KP_MINUS, "Keypad -"},
      {ENG_KEY_KP_4, "Keypad 4"},
      {ENG_KEY_KP_5, "Keypad 5"},
      {ENG_KEY_KP_6, "Keypad 6"},
      {ENG_KEY_KP_PLUS, "Keypad +"},
      {ENG_KEY_KP_1, "Keypad 1"},
      {ENG_KEY_KP_2, "Keypad 2"},
      {ENG_KEY_KP_3, "Keypad 3"},
      {ENG_KEY_KP_0, "Keypad 0"},
      {ENG_KEY_KP_PERIOD, "Keypad ."},
      {ENG_KEY_NON_US_BACKSLASH, "Non-US Backslash"},
      {ENG_KEY_F11, "F11"},
      {ENG_KEY_F12, "F12"},
      {ENG_KEY_KP_EQUALS, "Keypad ="},
      {ENG_KEY_KP_ENTER, "Keypad Enter"},
      {ENG_KEY_RIGHT_CTRL, "Right Ctrl"},
      {ENG_KEY_KP_DIVIDE, "Keypad /"},
      {ENG_KEY_PRINT_SCREEN, "PrintScreen"},
      {ENG_KEY_RIGHT_ALT, "Right Alt"},
      {ENG_KEY_PAUSE, "Pause"},
      {ENG_KEY_HOME, "Home"},
      {ENG_KEY_UP, "Up"},
      {ENG_KEY_PAGE_UP, "PageUp"},
      {ENG_KEY_LEFT, "Left"},
      {ENG_KEY_RIGHT, "Right"},
      {ENG_KEY_END, "End"},
      {ENG_KEY_DOWN, "Down"},
      {ENG_KEY_PAGE_DOWN, "PageDown"},
      {ENG_KEY_INSERT, "Insert"},
      {ENG_KEY_DELETE, "Delete"},
      {ENG_KEY_LEFT_GUI, "Left GUI"},
      {ENG_KEY_RIGHT_GUI, "Right GUI"},
      {ENG_KEY_APPLICATION, "Application"},
  };
  for (const Named& k : keys) EXPECT_STREQ(engKeyName(k.code), k.name) << k.code;
  const Named pads[] = {
      {ENG_PAD_A, "A"},
      {ENG_PAD_B, "B"},
      {ENG_PAD_X, "X"},
      {ENG_PAD_Y, "Y"},
      {ENG_PAD_BACK, "Back"},
      {ENG_PAD_GUIDE, "Guide"},
      {ENG_PAD_START, "Start"},
      {ENG_PAD_LEFT_STICK, "LeftStick"},
      {ENG_PAD_RIGHT_STICK, "RightStick"},
      {ENG_PAD_LEFT_SHOULDER, "LeftShoulder"},
      {ENG_PAD_RIGHT_SHOULDER, "RightShoulder"},
      {ENG_PAD_UP, "DPadUp"},
      {ENG_PAD_DOWN, "DPadDown"},
      {ENG_PAD_LEFT, "DPadLeft"},
      {ENG_PAD_RIGHT, "DPadRight"},
      {ENG_PAD_LEFT_STICK_UP, "LeftStickUp"},
      {ENG_PAD_LEFT_STICK_DOWN, "LeftStickDown"},
      {ENG_PAD_LEFT_STICK_LEFT, "LeftStickLeft"},
      {ENG_PAD_LEFT_STICK_RIGHT, "LeftStickRight"},
      {ENG_PAD_RIGHT_STICK_UP, "RightStickUp"},
      {ENG_PAD_RIGHT_STICK_DOWN, "RightStickDown"},
      {ENG_PAD_RIGHT_STICK_LEFT, "RightStickLeft"},
      {ENG_PAD_RIGHT_STICK_RIGHT, "RightStickRight"},
      {ENG_PAD_LEFT_TRIGGER, "LeftTrigger"},
      {ENG_PAD_RIGHT_TRIGGER, "RightTrigger"},
  };
  for (const Named& p : pads) EXPECT_STREQ(engPadControlName(p.code), p.name) << p.code;
  EXPECT_EQ(static_cast<int>(ENG_PAD_CONTROLS), static_cast<int>(EngPadControls));
  EXPECT_EQ(static_cast<int>(ENG_PAD_START), static_cast<int>(EngPadStart));
  EXPECT_EQ(static_cast<int>(ENG_PAD_RIGHT_TRIGGER), static_cast<int>(EngPadRightTrigger));
}
