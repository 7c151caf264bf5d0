// SPDX-License-Identifier: Zlib
// The player's ship: steering with inertia, the play-area clamps, the shield, the gun, hull and levels.
#include "world_fixture.h"

#include <climits>
#include <cstring>

namespace {

using engine3d::testing::pressKey;
using engine3d::testing::releaseKey;

// Steps the player's ship frame by frame on the base fixture's world and checks its state after
// the steps. Keys are pressed or released first; then player->move() advances steering, the shield
// timer and the missiles, while space->updateplayer() is the step that also fires the gun. Many
// tests write fields such as hull, shield or rch directly to start from a chosen state, so the
// order of writes and steps matters. The level is static in PlShip and so shared by the ships
// alive in a test.
class ShipTest : public WorldTest {};

// ---- steering ----------------------------------------------------------------------------------

TEST_F(ShipTest, HoldingLeftAcceleratesToOneUnitAFrameAndStopsAtTheEdge) {
  pressKey(kKeyLeft);
  float x = 0;
  for (int f = 1; f <= 10; ++f) {
    player->move();
    EXPECT_NEAR(player->xvel, -0.1f * f, 1e-5) << "frame " << f;
    // The velocity changes before the position does, so frame 1 already moves the ship by 0.1.
    // After ten frames x is -(0.1 + 0.2 + ... + 1.0) = -5.5.
    x += player->xvel;
    EXPECT_NEAR(player->x, x, 1e-4) << "frame " << f;
  }
  EXPECT_FLOAT_EQ(player->xvel, -1);
  // At one unit a frame the ship goes from -5.5 to -9.5 in frame 14, and the clamp holds it at -10
  // from frame 15 on.
  for (int f = 11; f <= 30; ++f) {
    player->move();
    EXPECT_FLOAT_EQ(player->xvel, -1) << "frame " << f;  // the clamp stops the ship, not the velocity
    EXPECT_GE(player->x, -10);
  }
  EXPECT_FLOAT_EQ(player->x, -10);
  EXPECT_FLOAT_EQ(player->model()->x(), -10);
  EXPECT_FLOAT_EQ(player->model()->z(), 0);
}

TEST_F(ShipTest, ReleasedKeyBrakesByTwoTenthsWithoutOvershooting) {
  player->xvel = -1;
  const float want[] = {-0.8f, -0.6f, -0.4f, -0.2f};
  for (float w : want) {
    player->move();
    EXPECT_NEAR(player->xvel, w, 1e-5);
  }
  // Taking 0.2 from 1 five times in float can leave a tiny remainder, so this step is checked with
  // a tolerance and the next one exactly.
  player->move();
  EXPECT_NEAR(player->xvel, 0, 1e-5);
  player->move();
  EXPECT_EQ(player->xvel, 0);  // the rounding residue is cleared, not carried past 0
  for (int i = 0; i < 5; ++i) player->move();
  EXPECT_EQ(player->xvel, 0);
}

TEST_F(ShipTest, ReversingFromFullRightSpeed) {
  player->xvel = 1;
  pressKey(kKeyLeft);
  // Against the motion the key's 0.1 and the brake's 0.2 add up to 0.3 a frame. From 0.1 the ship
  // stops at 0 for a frame instead of jumping to -0.2, and from there it gains the plain 0.1.
  const float want[] = {0.7f, 0.4f, 0.1f, 0.0f, -0.1f, -0.2f};
  for (int f = 0; f < 6; ++f) {
    player->move();
    EXPECT_NEAR(player->xvel, want[f], 1e-5) << "frame " << f + 1;
  }
}

TEST_F(ShipTest, OpposingKeysCancel) {
  pressKey(kKeyLeft);
  pressKey(kKeyRight);
  pressKey(kKeyUp);
  pressKey(kKeyDown);
  player->xvel = 0.5f;
  player->yvel = -0.3f;
  // With both keys of an axis down there is neither push nor brake: the velocity stays as set.
  // Five frames cover 2.5 and 1.5 units, too short for the edges to interfere.
  for (int f = 0; f < 5; ++f) {
    player->move();
    EXPECT_NEAR(player->xvel, 0.5f, 1e-5);
    EXPECT_NEAR(player->yvel, -0.3f, 1e-5);
  }
}

TEST_F(ShipTest, VerticalAxisUsesUpAndDownAndStaysBetweenMinusTwoAndFive) {
  pressKey(kKeyDown);
  player->move();
  EXPECT_NEAR(player->yvel, -0.1f, 1e-6);
  for (int f = 0; f < 30; ++f) player->move();
  EXPECT_FLOAT_EQ(player->y, -2);
  EXPECT_FLOAT_EQ(player->model()->y(), -2);
  player->move();
  EXPECT_FLOAT_EQ(player->y, -2);

  releaseKey(kKeyDown);
  pressKey(kKeyUp);
  // The climb starts from a downward velocity of -1, so the first frames go into turning round.
  // Forty frames leave ample room for that and for the seven units from -2 to 5.
  for (int f = 0; f < 40; ++f) player->move();
  EXPECT_FLOAT_EQ(player->y, 5);
  EXPECT_FLOAT_EQ(player->yvel, 1);

  // The velocity is still 1 here although the ship rests on the edge. While it brakes it keeps
  // pushing upwards, and the clamp has to hold y at 5 until yvel reaches 0.
  releaseKey(kKeyUp);
  pressKey(kKeyRight);
  for (int f = 0; f < 40; ++f) player->move();
  EXPECT_FLOAT_EQ(player->x, 10);
  EXPECT_FLOAT_EQ(player->y, 5);  // braked to a stop at the top edge
  EXPECT_EQ(player->yvel, 0);
}

// ---- shield --------------------------------------------------------------------------------------

TEST_F(ShipTest, StartingShieldIgnoresDamageForTheFirst199Frames) {
  // The shield starts at 200 and loses one a move, so 1 is left after move 199 and that still
  // absorbs a hit. An absorbed hit returns true and leaves the hull alone.
  for (int f = 1; f <= 199; ++f) {
    player->move();
    ASSERT_TRUE(player->damage(30)) << "frame " << f;
    ASSERT_EQ(player->hull, 100) << "frame " << f;
  }
  // Move 200 takes the shield to 0, and the same hit of 30 now lowers the hull from 100 to 70.
  player->move();
  EXPECT_EQ(player->shield, 0);
  EXPECT_TRUE(player->damage(30));
  EXPECT_EQ(player->hull, 70);
  EXPECT_STREQ(player->hullpr, "Hull: 70%");
}

TEST_F(ShipTest, ShieldFadesOverItsLastNineteenFramesThenHides) {
  const EngEntity bubble = player->shield1->en();
  for (int f = 1; f <= 181; ++f) player->move();
  EXPECT_FLOAT_EQ(info(bubble).alpha, 1.0f);
  EXPECT_TRUE(info(bubble).visible);
  // In frame f the shield holds 200 - f, and the alpha is (shield + 1) / 20. Frame 182 gives 19/20
  // = 0.95; frame 200 gives 1/20 = 0.05, but there the shield is 0 and the bubble is hidden.
  for (int f = 182; f <= 200; ++f) {
    player->move();
    EXPECT_NEAR(info(bubble).alpha, (201 - f) / 20.0f, 1e-6) << "frame " << f;
    EXPECT_EQ(info(bubble).visible, f < 200) << "frame " << f;
  }
  for (int f = 0; f < 10; ++f) player->move();
  EXPECT_EQ(player->shield, 0);  // never below 0
}

TEST_F(ShipTest, ShieldBubbleSpinsAndFollowsTheShip) {
  pressKey(kKeyRight);
  for (int f = 0; f < 8; ++f) player->move();
  const auto b = info(player->shield1->en());
  EXPECT_FLOAT_EQ(b.x, player->x);
  EXPECT_FLOAT_EQ(b.y, player->y);
  EXPECT_NE(player->shield1->yaw(), 0);
}

TEST_F(ShipTest, ShieldBonusExtendsOrRaisesTheShield) {
  player->shield = 50;
  // A half-faded bubble is set up by hand. The bonus has to add 300 to the 50 that are left and
  // also restore full opacity, since the fade would otherwise stay visible on a strong shield.
  player->shield1->alpha(0.4f);
  player->activateshieldsystem();
  EXPECT_EQ(player->shield, 350);
  EXPECT_FLOAT_EQ(info(player->shield1->en()).alpha, 1.0f);

  PlShip* p = player;
  p->shield = 1;
  p->move();  // the shield runs out: bubble hidden
  ASSERT_FALSE(info(p->shield1->en()).visible);
  // Starting from 0, the bonus must show the bubble again as well as set the counter, because
  // running out had hidden it.
  p->activateshieldsystem();
  EXPECT_EQ(p->shield, 300);
  EXPECT_TRUE(info(p->shield1->en()).visible);
  EXPECT_FLOAT_EQ(info(p->shield1->en()).alpha, 1.0f);
  EXPECT_TRUE(p->damage(50));
  EXPECT_EQ(p->hull, 100);
}

// ---- hull ----------------------------------------------------------------------------------------

TEST_F(ShipTest, DamageBelowZeroIsKeptAndShown) {
  // The starting shield would absorb the hit, so it is removed first. A hit of 5 on a hull of 3
  // gives -2, and damage() answers false once the ship is dead.
  player->shield = 0;
  player->hull = 3;
  EXPECT_FALSE(player->damage(5));
  EXPECT_EQ(player->hull, -2);
  EXPECT_STREQ(player->hullpr, "Hull: -2%");
  EXPECT_TRUE(player->dead());
  EXPECT_TRUE(space->dead());
  EXPECT_FALSE(player->damage(200));
  EXPECT_STREQ(player->hullpr, "Hull: -202%");
}

TEST_F(ShipTest, ShieldDoesNotSaveAShipThatIsAlreadyDead) {
  // A hull of 0 already counts as dead, so the shield of 100 is passed over and the hit goes
  // through to -5.
  player->hull = 0;
  player->shield = 100;
  EXPECT_FALSE(player->damage(5));
  EXPECT_EQ(player->hull, -5);
}

TEST_F(ShipTest, HealIsCappedAtOneHundred) {
  struct Row {
    int hull, amount, after;
  };
  // 95 + 15 would be 110 and is cut to 100. The row from -5 shows that healing adds to the
  // negative hull, giving 10, and that the ship then no longer counts as dead.
  for (const Row r : {Row{95, 15, 100}, Row{-5, 15, 10}, Row{100, 15, 100}, Row{40, 15, 55}}) {
    player->hull = r.hull;
    player->heal(r.amount);
    EXPECT_EQ(player->hull, r.after) << r.hull;
    EXPECT_EQ(player->hullpr, "Hull: " + std::to_string(r.after) + "%");
    EXPECT_FALSE(player->dead());
  }
}

TEST_F(ShipTest, HullArithmeticSaturatesAtTheEndsOfInt) {
  player->shield = 0;
  // Three above the smallest int, a hit of 10 would overflow, which is undefined for signed
  // integers. The result has to stop at INT_MIN.
  player->hull = INT_MIN + 3;
  EXPECT_FALSE(player->damage(10));
  EXPECT_EQ(player->hull, INT_MIN);
  EXPECT_STREQ(player->hullpr, "Hull: -2147483648%");
  // INT_MIN + INT_MAX is -1, which fits in an int, so this heal needs no saturation.
  player->heal(INT_MAX);
  EXPECT_EQ(player->hull, -1);
}

// ---- gun -----------------------------------------------------------------------------------------

// The frames (counted from 1) in which a missile leaves while the Space bar is held from the start.
std::vector<int> launchFrames(Space* space, Master* m, int frames) {
  std::vector<int> out;
  for (int f = 1; f <= frames; ++f) {
    // A shot raises rch and recharging lowers it, so a rise across one step marks a launch without
    // looking at the missile slots.
    const int before = space->player->rch;
    space->updateplayer(m);
    if (space->player->rch > before) out.push_back(f);
  }
  return out;
}

TEST_F(ShipTest, HeldSpaceBarFiresAsTheGunRecharges) {
  pressKey(kKeySpace);
  // Launches lie 12 frames apart: 1, 13, 25, 37. Those four missiles fit easily into the twelve
  // slots, so the recharge alone sets the pace.
  EXPECT_EQ(launchFrames(space, master, 37), (std::vector<int>{1, 13, 25, 37}));
}

TEST_F(ShipTest, RapidRechargeFiresEveryFifthFrame) {
  player->enablerapidrecharge();
  pressKey(kKeySpace);
  EXPECT_EQ(launchFrames(space, master, 21), (std::vector<int>{1, 6, 11, 16, 21}));
}

TEST_F(ShipTest, NoShotWithoutTheBarHeld) {
  for (int f = 0; f < 20; ++f) space->updateplayer(master);
  EXPECT_EQ(liveMissiles(), 0);
  // A tap delivered and released before the step is not a held bar.
  engine3d::testing::tapKey(kKeySpace);
  engKeyHit(kKeySpace);  // pumps the tap through
  space->updateplayer(master);
  EXPECT_EQ(liveMissiles(), 0);
}

TEST_F(ShipTest, MissileLeavesAheadOfTheShipWithTheGunsImageAndSpeed) {
  player->x = 4;
  player->y = -1;
  // The gun starts at 0.9, so this gives 1.2, the speed expected on the missiles below.
  player->chgunspd(0.3f);
  for (int gun = 1; gun <= 3; ++gun) {
    // The shot of the previous round leaves the gun recharging, so rch is cleared by hand. The
    // missiles stay in flight, which is why shot number gun lands in slot gun - 1.
    player->rch = 0;
    ASSERT_TRUE(player->fire(master));
    PlMissile* pm = player->missile(gun - 1);
    ASSERT_NE(pm, nullptr);
    EXPECT_FLOAT_EQ(pm->model()->x(), 4);
    EXPECT_FLOAT_EQ(pm->model()->y(), -1);
    EXPECT_FLOAT_EQ(pm->model()->z(), 2);
    EXPECT_FLOAT_EQ(pm->vel, 1.2f);
    EXPECT_EQ(std::string(pm->model()->image(0)), "images/missile" + std::to_string(gun) + ".bmp");
    EXPECT_EQ(player->mdmg(), gun);
    // The upgrade comes after the checks, so they see guns 1, 2 and 3. The third call finds the
    // gun at 3 and leaves it there.
    player->upgradegun();
  }
  EXPECT_EQ(player->dmg, 3);  // never past 3
  EXPECT_FALSE(player->fire(master)) << "still recharging";
}

TEST_F(ShipTest, AllTwelveSlotsFullBlocksTheShotAndLeavesTheGunReady) {
  // The slots are filled directly, since firing twelve times would need the recharge in between.
  // The ship owns what is put here.
  for (int i = 0; i < 12; ++i) player->missiles[i] = new PlMissile(master, "images/missile1.bmp", 0, 0, 2, 0.4f);
  EXPECT_FALSE(player->fire(master));
  // A blocked shot must not start the recharge, otherwise the gun would stay silent for some
  // frames after a slot becomes free.
  EXPECT_EQ(player->rch, 0);
  player->delMissile(7);
  EXPECT_EQ(player->missile(7), nullptr);
  EXPECT_TRUE(player->fire(master));
  EXPECT_NE(player->missile(7), nullptr);  // the first free slot
  EXPECT_EQ(player->missile(12), nullptr);
  EXPECT_EQ(player->missile(-1), nullptr);
  player->delMissile(12);  // out of range: nothing happens
}

TEST_F(ShipTest, MissilesAreMovedAndRetiredByTheShip) {
  // The first move takes this missile to 39.5 + 1.4 = 40.9 and leaves it in its slot; the second
  // one finds it past 40 and retires it. The missile in slot 5 is far from the limit and stays.
  player->missiles[3] = new PlMissile(master, "images/missile1.bmp", 0, 0, 39.5f, 1.4f);
  player->missiles[5] = new PlMissile(master, "images/missile1.bmp", 0, 0, 2, 0.9f);
  player->move();  // slot 3 passes 40
  EXPECT_NE(player->missile(3), nullptr);
  player->move();
  EXPECT_EQ(player->missile(3), nullptr);
  // The result tells whether a missile is still in flight: true with slot 5 filled, false once
  // that is deleted too.
  EXPECT_TRUE(player->moveMissiles());
  player->delMissile(5);
  EXPECT_FALSE(player->moveMissiles());
}

TEST_F(ShipTest, GunSpeedStaysBetweenPointFourAndOnePointFour) {
  // Eight steps from 0.9 would reach 1.7 and stop at 1.4. Fifteen steps down from there would pass
  // 0 and stop at 0.4.
  for (int i = 0; i < 8; ++i) player->chgunspd(0.1f);
  EXPECT_FLOAT_EQ(player->gunspd, 1.4f);
  for (int i = 0; i < 15; ++i) player->chgunspd(-0.1f);
  EXPECT_FLOAT_EQ(player->gunspd, 0.4f);
  player->reset();
  EXPECT_FLOAT_EQ(player->gunspd, 0.9f);
}

// ---- kills and levels ----------------------------------------------------------------------------

TEST_F(ShipTest, LevelRisesOnThe40th90th180thAnd400thKill) {
  std::vector<int> rises;
  for (int k = 1; k <= 450; ++k) {
    player->addkill();
    // Asked after every kill, inclevel() is true just on the kill that reaches a threshold. After
    // the fourth rise the level is 5 and further kills change nothing.
    if (player->inclevel()) rises.push_back(k);
    if (k == 40) {
      EXPECT_STREQ(player->levelpr, "Level 2");
    }
  }
  EXPECT_EQ(rises, (std::vector<int>{40, 90, 180, 400}));
  EXPECT_EQ(PlShip::level, 5);
  EXPECT_STREQ(player->levelpr, "Level 5");
  EXPECT_EQ(player->getkills(), 450);
  EXPECT_FALSE(player->inclevel());
}

TEST_F(ShipTest, ANewShipStartsAtLevelOne) {
  PlShip::level = 4;
  // The constructor itself resets the static level, so building a second ship also puts the
  // fixture's own ship back to level 1.
  PlShip other(master);
  EXPECT_EQ(PlShip::level, 1);
  EXPECT_STREQ(other.levelpr, "Level 1");
  EXPECT_STREQ(other.hullpr, "Hull: 100%");
  EXPECT_STREQ(other.scorepr, "0");
  EXPECT_EQ(other.shield, 200);
  EXPECT_FLOAT_EQ(other.gunspd, 0.9f);
  EXPECT_FLOAT_EQ(other.r(), 1.5f);
}

// ---- score ---------------------------------------------------------------------------------------

TEST_F(ShipTest, ScoreIsUnsigned32BitAndWraps) {
  player->getpoints(2147483648u);
  EXPECT_STREQ(player->scorepr, "2147483648");  // not shown as a negative number
  player->getpoints(2147483647u);
  EXPECT_EQ(player->points(), 4294967295u);
  EXPECT_STREQ(player->scorepr, "4294967295");
  // 4294967295 + 501 is 500 more than 2 to the power of 32, so the sum wraps to 500.
  player->getpoints(501);
  EXPECT_EQ(player->points(), 500u);
  EXPECT_STREQ(player->scorepr, "500");
}

}  // namespace
