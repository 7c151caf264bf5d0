// The testing hooks' own contract: what reset clears, frame numbering, settings.
#include "headless_fixture.h"

using namespace engine3d;
namespace t = engine3d::testing;

using Hooks = Headless;

TEST_F(Hooks, ResetClearsHooksScheduleAndPendingInput) {
  int flips = 0, errors = 0, scheduled = 0;
  t::onFlip([&](const t::Frame&) { ++flips; });
  t::onRuntimeError([&](const std::string&) { ++errors; });
  t::schedule(0.01, [&] { ++scheduled; });
  t::pressKey(kKeySpace);
  t::typeText("abc\n");
  t::moveMouse(5, 5);
  t::reset();
  t::onRuntimeError([](const std::string& m) { throw EngineError(m); });
  engFlip(1);
  const EngTimer timer = engCreateTimer(10);
  engWaitTimer(timer);
  EXPECT_EQ(flips, 0);
  EXPECT_EQ(scheduled, 0);
  EXPECT_EQ(engKeyDown(kKeySpace), 0);
  EXPECT_EQ(engMouseX(), 0);
  EXPECT_THROW(engRuntimeError("x"), EngineError);
  EXPECT_EQ(errors, 0);
  t::typeText("\n");
  EXPECT_STREQ(engInput(""), "");  // the earlier text was dropped
}

TEST_F(Hooks, FramesAreNumberedFromOneAtEachBegin) {
  std::vector<long> numbers;
  t::onFlip([&](const t::Frame& f) { numbers.push_back(f.number); });
  engFlip(1);
  engFlip(0);
  engEnd();
  engBegin();
  engGraphics3D(800, 600, 32, 1);
  engFlip(1);
  EXPECT_EQ(numbers, (std::vector<long>{1, 2, 1}));
}

TEST_F(Hooks, AHookMayReplaceItselfWhileRunning) {
  int first = 0, second = 0;
  t::onFlip([&](const t::Frame&) {
    ++first;
    t::onFlip([&](const t::Frame&) { ++second; });
  });
  engFlip(1);
  engFlip(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(Hooks, UnpacedFlipsIsASettingThatOutlivesReset) {
  EXPECT_FALSE(unpacedFlips());
  t::setUnpacedFlips(true);
  t::reset();
  EXPECT_TRUE(unpacedFlips());
  t::setUnpacedFlips(false);
  EXPECT_FALSE(unpacedFlips());
}

TEST_F(Hooks, HeadlessIsKnownBeforeAndAfterOpening) {
  EXPECT_TRUE(t::isHeadless());
  engEnd();
  EXPECT_TRUE(t::isHeadless());  // chosen, not yet open
  engBegin();
  engGraphics3D(800, 600, 32, 1);
  EXPECT_TRUE(platform()->headless());
}
