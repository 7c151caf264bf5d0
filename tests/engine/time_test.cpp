// SPDX-License-Identifier: Zlib
// Timers on a fixed schedule, the virtual clock and scheduled calls.
#include "headless_fixture.h"
#include "platform/pacing.h"

#include <cmath>
#include <vector>

using namespace engine3d;
namespace t = engine3d::testing;

using Time = Headless;

TEST_F(Time, TimerTicksOnTheScheduleFixedAtCreation) {
  const EngTimer timer = engCreateTimer(25);
  ASSERT_NE(timer, 0u);
  for (int i = 1; i <= 100; ++i) {
    EXPECT_EQ(engWaitTimer(timer), 1);
    EXPECT_NEAR(t::now(), i * 0.04, 1e-9);  // no drift over many ticks
  }
}

TEST_F(Time, WaitReportsEveryTickMissedSinceTheLastReturn) {
  const EngTimer timer = engCreateTimer(10);
  engWaitTimer(timer);  // t = 0.1
  // time passes elsewhere (a polling loop): 0.35 s
  while (t::now() < 0.45) engKeyHit(kKeyEsc);
  const double before = t::now();
  EXPECT_EQ(engWaitTimer(timer), 3);  // ticks 2, 3 and 4 are past
  EXPECT_EQ(t::now(), before);        // no wait: tick 4 was at 0.4
  EXPECT_EQ(engWaitTimer(timer), 1);
  EXPECT_NEAR(t::now(), 0.5, 1e-9);
}

TEST_F(Time, TwoTimersKeepTheirOwnSchedules) {
  const EngTimer a = engCreateTimer(4), b = engCreateTimer(10);
  EXPECT_EQ(engWaitTimer(a), 1);  // 0.25
  EXPECT_EQ(engWaitTimer(b), 2);  // ticks at 0.1 and 0.2 are past
  EXPECT_EQ(engWaitTimer(b), 1);  // 0.3
  EXPECT_NEAR(t::now(), 0.3, 1e-9);
  engFreeTimer(a);
  EXPECT_EQ(engWaitTimer(a), 0);
  EXPECT_EQ(engCreateTimer(0), 0u);
}

TEST_F(Time, ScheduledCallsRunInOrderWhenTheClockGetsThere) {
  std::vector<int> order;
  t::schedule(0.10, [&] { order.push_back(2); });
  t::schedule(0.05, [&] { order.push_back(1); });
  t::schedule(0.10, [&] { order.push_back(3); });  // same time: in the order scheduled
  t::schedule(0.50, [&] { order.push_back(4); });
  const EngTimer timer = engCreateTimer(5);
  engFlip(1);  // flips take no virtual time
  EXPECT_TRUE(order.empty());
  engWaitTimer(timer);  // to 0.2
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  t::reset();  // drops what is still pending
  engWaitTimer(timer);
  engWaitTimer(timer);
  EXPECT_EQ(order.size(), 3u);
}

TEST_F(Time, ACallMayScheduleAnotherAndQueueInput) {
  int fired = 0;
  t::schedule(0.02, [&] {
    ++fired;
    t::schedule(0.03, [&] {
      ++fired;
      t::tapKey(kKeySpace);
    });
  });
  const EngTimer timer = engCreateTimer(100);
  for (int i = 0; i < 5; ++i) engWaitTimer(timer);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(engKeyHit(kKeySpace), 1);
}

TEST(TimeLife, ClockStartsAgainAtEachBegin) {
  t::reset();
  t::useHeadless();
  for (int run = 0; run < 3; ++run) {
    engBegin();
    engGraphics3D(800, 600, 32, 1);
    EXPECT_EQ(t::now(), 0);
    const EngTimer timer = engCreateTimer(50);
    engWaitTimer(timer);
    EXPECT_NEAR(t::now(), 0.02, 1e-9);
    engEnd();
  }
}

// Flips that wait for the vertical blank on a display whose swap returns at once: held to the
// refresh slots, never early, never catching up after a pause.
TEST(FlipPacing, WaitingFlipsAreHeldToTheRefreshSlots) {
  const double period = 1.0 / 60;
  FlipPacer pacer(period);
  double now = 10.0;
  EXPECT_EQ(pacer.slotAfter(now), now) << "the first flip starts the rhythm";
  for (int i = 1; i <= 12; ++i) {
    now += 0.001;  // a frame drawn in a millisecond
    now = pacer.slotAfter(now);
    EXPECT_NEAR(now, 10.0 + i * period, 1e-9) << "flip " << i;
  }
  // A frame that took longer than a slot is shown when it is done, without a wait; the rhythm
  // stays on its slots, so the next frame, quick again, is on time.
  const double slot = now;
  now += 0.02;
  EXPECT_EQ(pacer.slotAfter(now), now);
  EXPECT_NEAR(pacer.peek(now + 0.001), slot + 2 * period, 1e-9);
  EXPECT_NEAR(pacer.slotAfter(now + 0.001), slot + 2 * period, 1e-9);
  now = slot + 2 * period;
  // One later than a whole slot starts a new rhythm: no two frames in one slot.
  now += 2.5 * period;
  EXPECT_EQ(pacer.slotAfter(now), now);
  // Close enough to the slot that sleeping would overshoot it: on time.
  now += period - 0.001;
  EXPECT_EQ(pacer.slotAfter(now), now);
  // After a pause (the pause screen flips once and waits): a new rhythm, no catching up.
  now += 1.0;
  EXPECT_EQ(pacer.slotAfter(now), now);
  EXPECT_NEAR(pacer.slotAfter(now + 0.001), now + period, 1e-9);
  // An unpaced flip in between also starts a new rhythm.
  pacer.unpaced();
  EXPECT_EQ(pacer.slotAfter(now + 0.002), now + 0.002);
}

// A virtual display of 100 Hz whose frames take 3 ms to draw, the sixth of them 14 ms (it misses
// its refresh): flips show at the refreshes and the clock goes there; the timer query for the next
// flip answers for the moment that flip will be seen, and the plain one for now.
TEST_F(Time, OnAVirtualDisplayFlipsKeepItsRefreshAndTheTimerAnswersForWhenTheNextIsSeen) {
  t::useVirtualDisplay(0.01, [](long frame) { return frame == 6 ? 0.014 : 0.003; });
  const EngTimer timer = engCreateTimer(25);
  std::vector<double> shown;
  t::onShown([&](long, double at) { shown.push_back(at); });
  float now = -1, atFlip = -1;
  EXPECT_EQ(engTimerPending(timer, &now), 0) << "the clock runs: no tick is due before its time";
  EXPECT_EQ(now, 0);
  for (int i = 1; i <= 8; ++i) {
    const double before = t::now();
    const int dueAtFlip = engTimerPendingAtFlip(timer, &atFlip);
    EXPECT_EQ(t::now(), before) << "asking does not move the clock";
    engFlip(1);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(i));
    const double at = shown.back();
    EXPECT_NEAR(t::now(), at, 1e-12);
    EXPECT_NEAR(atFlip, std::fmod(at, 0.04) / 0.04, 1e-4) << "flip " << i << " seen at " << at;
    EXPECT_EQ(dueAtFlip, at >= 0.04 ? 1 : 0) << "flip " << i;
  }
  // The first flip starts the rhythm after its drawing; the slow sixth is seen when it is done, and
  // the rhythm goes on where it was.
  const std::vector<double> expected{0.003, 0.013, 0.023, 0.033, 0.043, 0.057, 0.063, 0.073};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(shown[i], expected[i], 1e-9) << "flip " << i + 1;
  engWaitTimer(timer);  // tick 1 (0.04) was past
  EXPECT_EQ(engTimerPending(timer, &now), 0);
  EXPECT_NEAR(now, (0.073 - 0.04) / 0.04, 1e-4);
  t::onShown(nullptr);
}

// Without a display that keeps time the headless clock moves only by waits: both queries find a
// tick due, so a loop that draws until then draws once a step.
TEST_F(Time, TheHeadlessClockHasATickDueForTheNextFlipToo) {
  const EngTimer timer = engCreateTimer(25);
  float fraction = -1;
  EXPECT_EQ(engTimerPendingAtFlip(timer, &fraction), 1);
  EXPECT_EQ(fraction, 0);
  EXPECT_EQ(engTimerPendingAtFlip(0, &fraction), 0);
}

// A held timer's schedule stops: no tick comes and its fraction stays while it is held, and once
// let go every tick comes later by the time it was held.
TEST_F(Time, AHeldTimerGoesOnFromWhereItStopped) {
  t::useVirtualDisplay(0.01);
  const EngTimer timer = engCreateTimer(25);
  engWaitTimer(timer);  // 0.04
  while (t::now() < 0.05 - 1e-9) engKeyHit(kKeyEsc);  // 1 ms polls up to 0.05
  engHoldTimer(timer, 1);
  float fraction = -1;
  while (t::now() < 0.5) engKeyHit(kKeyEsc);  // held past where ticks 2 to 12 were
  EXPECT_EQ(engTimerPending(timer, &fraction), 0);
  EXPECT_NEAR(fraction, 0.25, 1e-3);
  EXPECT_EQ(engTimerPendingAtFlip(timer, &fraction), 0);
  EXPECT_NEAR(fraction, 0.25, 1e-3);
  const double heldFor = t::now() - 0.05;
  engHoldTimer(timer, 0);
  EXPECT_EQ(engTimerPending(timer, &fraction), 0);
  EXPECT_NEAR(fraction, 0.25, 1e-3);
  EXPECT_EQ(engWaitTimer(timer), 1);
  EXPECT_NEAR(t::now(), 0.08 + heldFor, 1e-9) << "tick 2, moved on by the hold";
  // A wait lets a held timer go on by itself; a bad handle is ignored.
  engHoldTimer(timer, 1);
  engHoldTimer(0, 1);
  EXPECT_EQ(engWaitTimer(timer), 1);
  EXPECT_NEAR(t::now(), 0.12 + heldFor, 1e-9);
}

TEST(FlipPacing, PeekSaysWhenAFlipWouldBeShownWithoutTakingTheSlot) {
  const double period = 1.0 / 60;
  FlipPacer pacer(period);
  EXPECT_EQ(pacer.peek(5.0), 5.0) << "no rhythm yet: at once";
  pacer.slotAfter(5.0);
  EXPECT_NEAR(pacer.peek(5.004), 5.0 + period, 1e-12);
  EXPECT_NEAR(pacer.peek(5.004), 5.0 + period, 1e-12) << "peeking takes nothing";
  EXPECT_EQ(pacer.peek(5.02), 5.02) << "past the slot: when it is done";
  EXPECT_EQ(pacer.peek(6.0), 6.0) << "after a pause: a new rhythm";
  EXPECT_TRUE(pacer.holdsSwap());
  pacer.driverHolds(false);
  EXPECT_FALSE(pacer.holdsSwap());
}
