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
