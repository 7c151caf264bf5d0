// SPDX-License-Identifier: Zlib
// Each event of play names its sound in the frame record, once, and only when it happens.
#include "enemies/enemy_world.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace T = engine3d::testing;

namespace {

// Checks which sound files the game names in a frame record when shots, hits, rams, kills, bonuses
// and boss events happen. Each test sets up ship, enemies, rocks, bonus or boss by hand, then runs
// a single update section of the game inside `during`, which returns the sounds of that one frame.
// Comparing the whole list also proves that nothing else was heard and fixes the order, while
// `count` looks at one file and ignores the rest. State left by one step carries into the next
// within a test, so several cases depend on the order they run in.
class Heard : public EnemyWorld {
 protected:
  void SetUp() override {
    EnemyWorld::SetUp();
    fillEnemySlots();  // parked far off: nothing spawns into the enemy section
  }
  // The sounds started while `act` runs, as the next frame record names them.
  std::vector<std::string> during(const std::function<void()>& act) {
    master->flip(1);  // whatever came before goes into a frame of its own
    std::vector<std::string> got;
    // The hook goes in after the first flip, so it sees only the frame that closes `act`. If `act`
    // flipped by itself, `got` would keep just the last frame's sounds.
    T::onFlip([&](const T::Frame& f) { got = f.sounds; });
    act();
    master->flip(1);
    // The hook holds a reference to the local `got`, so it must come off before this returns.
    T::onFlip(nullptr);
    return got;
  }
  static long count(const std::vector<std::string>& v, const std::string& file) {
    return std::count(v.begin(), v.end(), file);
  }
  // Replaces the boss with one at z 30. Tests aim their missiles at that depth, and `arrived`
  // decides whether strikes count.
  void parkBoss(bool arrived, int hull) {
    delete space->boss;
    space->boss = new Boss(master, player);
    space->boss->st1 = arrived;
    space->boss->hull = hull;
    space->boss->z = 30;
    space->boss->rch = 1000;  // no shot unless a case asks for one
  }
  Bonus* bonusAt(float x, float y, float z) {
    delete space->bonuses[0];
    Bonus* b = new Bonus(master, 0);
    // With no speed of its own the bonus stays where the test puts it during the step.
    b->xv = b->yv = b->zv = 0;
    b->model()->position(x, y, z, 1);
    space->bonuses[0] = b;
    return b;
  }
  AsteroidMover* rockAt(float x, float y, float z) {
    delete space->asteroids[0];
    auto* g = new AsteroidMover(2, master);
    // Only the first rock of the group is swapped for one of size 2, at the given place and with
    // zeros for its remaining arguments.
    delete g->a[0];
    g->a[0] = new Asteroid(master, 2, x, y, z, 0, 0, 0, 0, 0, 0);
    space->asteroids[0] = g;
    return g;
  }
};

TEST_F(Heard, TheGunIsHeardAtEachShotAndNotWhileItRecharges) {
  // The key stays down through both steps, so the silence of the second comes from the recharge
  // and not from a released key.
  T::pressKey(kKeySpace);
  auto first = during([&] { space->updateplayer(master); });
  auto next = during([&] { space->updateplayer(master); });
  EXPECT_EQ(first, std::vector<std::string>{"sounds/shot.wav"});
  EXPECT_TRUE(next.empty()) << "recharging: no shot, no sound";
}

TEST_F(Heard, MissilesOnEnemies) {
  struct Case {
    const char* what;
    int hull;
    int missiles;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a hit it survives", 5, 1, {"sounds/hit.wav"}},
      {"a kill", 1, 1, {"sounds/explode.wav"}},
      {"a hit and then the kill in one step", 2, 2, {"sounds/hit.wav", "sounds/explode.wav"}},
  };
  for (const Case& c : cases) {
    Enemy* e = place(0, 0, -4, 1, 30);
    e->hull = c.hull;
    // The missiles share the enemy's exact position, so all of them strike in the same step. With
    // hull 2 and two missiles, the first leaves 1 and is a hit, the second leaves 0 and is the
    // kill.
    for (int j = 0; j < c.missiles; ++j) missileAt(j, -4, 1, 30);
    EXPECT_EQ(during([&] { space->updateenemies(master); }), c.want) << c.what;
  }
}

TEST_F(Heard, ARamIsARamNotAHitOnTheShield) {
  place(0, 0, player->model()->x(), player->model()->y(), 0);
  EXPECT_EQ(during([&] { space->updateenemies(master); }), std::vector<std::string>{"sounds/ram.wav"});
}

TEST_F(Heard, TheKillThatRaisesTheLevelOrCallsTheBoss) {
  // One short of the 40th kill, so the single missile below brings the level up.
  player->enemiesdest = 39;
  Enemy* e = place(0, 0, 3, 1, 30);
  e->hull = 1;
  missileAt(0, 3, 1, 30);
  auto level = during([&] { space->updateenemies(master); });
  EXPECT_EQ(count(level, "sounds/levelup.wav"), 1);
  EXPECT_EQ(count(level, "sounds/explode.wav"), 1);

  PlShip::level = 4;  // 165 kills raise no level from here
  // The next kill is the 165th, the one that calls the boss.
  player->enemiesdest = 164;
  e = place(0, 0, 3, 1, 30);
  e->hull = 1;
  missileAt(0, 3, 1, 30);
  auto boss = during([&] { space->updateenemies(master); });
  ASSERT_NE(space->boss, nullptr);
  EXPECT_EQ(count(boss, "sounds/bossalarm.wav"), 1);
  EXPECT_EQ(count(boss, "sounds/levelup.wav"), 0);
}

TEST_F(Heard, EnemiesFireWithASoundForEveryShotThatLeaves) {
  // Kinds 7 and 8 alternate, spread over x from -9 to 10 at one height and depth.
  for (int i = 0; i < 20; ++i) place(i, 7 + i % 2, -9.0f + i, 3, 40);  // armed kinds, in the firing window
  long shots = 0, heard = 0;
  for (int step = 0; step < 400 && shots < 5; ++step) {
    const int before = enemyMissiles();
    auto s = during([&] { space->updateenemies(master); });
    shots += enemyMissiles() - before;
    heard += count(s, "sounds/enemyshot.wav");
    // Emptied only after the new missiles are counted, so that the next step starts from none. The
    // enemies are then put back in place for another try.
    clearEnemyMissiles();
    for (int i = 0; i < 20; ++i) place(i, 7 + i % 2, -9.0f + i, 3, 40);
  }
  // Without a single shot the comparison below would pass as 0 equal to 0.
  ASSERT_GT(shots, 0) << "the seed gave no shot";
  EXPECT_EQ(heard, shots);
}

TEST_F(Heard, DamageToTheShipAndTheHullRunningOut) {
  player->hull = 30;
  space->emissiles[0] = new EnemyMissile(master, player, player->model()->x(), player->model()->y(), 0, 5);
  EXPECT_EQ(during([&] { space->updateemissiles(master); }), std::vector<std::string>{"sounds/shieldhit.wav"});

  player->shield = 100;  // the shield takes it: still a hit to hear
  space->emissiles[0] = new EnemyMissile(master, player, player->model()->x(), player->model()->y(), 0, 5);
  EXPECT_EQ(during([&] { space->updateemissiles(master); }), std::vector<std::string>{"sounds/shieldhit.wav"});

  // With the shield down the blow reaches the hull, and 3 is little enough for it to run out.
  player->shield = 0;
  player->hull = 3;
  space->emissiles[0] = new EnemyMissile(master, player, player->model()->x(), player->model()->y(), 0, 5);
  EXPECT_EQ(during([&] { space->updateemissiles(master); }),
            (std::vector<std::string>{"sounds/shieldhit.wav", "sounds/gameover.wav"}));

  // The hull already gone: further damage is heard as a hit, the end only once.
  space->emissiles[0] = new EnemyMissile(master, player, player->model()->x(), player->model()->y(), 0, 5);
  EXPECT_EQ(during([&] { space->updateemissiles(master); }), std::vector<std::string>{"sounds/shieldhit.wav"});
}

// However the last of the hull goes, the end is heard once, beside the sound of the blow itself.
TEST_F(Heard, EveryWayOfLosingTheLastHullSoundsTheEndOnce) {
  struct Case {
    const char* what;
    const char* blow;
    std::function<void()> strike;  // puts the blow on the ship and runs the section that lands it
  };
  // Read when the strike runs, not when the table is built, so each blow lands where the ship is
  // then.
  const auto shipX = [&] { return player->model()->x(); };
  const auto shipY = [&] { return player->model()->y(); };
  const Case cases[] = {
      {"an enemy's missile", "sounds/shieldhit.wav",
       [&] {
         space->emissiles[0] = new EnemyMissile(master, player, shipX(), shipY(), 0, 5);
         space->updateemissiles(master);
       }},
      {"an enemy rams", "sounds/ram.wav",
       [&] {
         place(0, 0, shipX(), shipY(), 0);
         space->updateenemies(master);
       }},
      {"a rock rams", "sounds/shieldhit.wav",
       [&] {
         // The loop variable is a reference to the slot itself, so setting it to null empties the
         // slot. Only the rock placed next can then ram.
         for (auto*& g : space->asteroids) {
           delete g;
           g = nullptr;
         }
         rockAt(shipX(), shipY(), 0);
         space->updateasteroids(master);
       }},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, since the one before left the hull at zero or below. It is not
    // restored before the second strike, which therefore falls on a wreck.
    player->shield = 0;
    player->hull = 2;
    const auto last = during(c.strike);
    EXPECT_LE(player->hull, 0) << c.what << ": the blow was meant to end it";
    EXPECT_EQ(count(last, c.blow), 1) << c.what;
    EXPECT_EQ(count(last, "sounds/gameover.wav"), 1) << c.what;
    const auto after = during(c.strike);  // a wreck struck again: the blow, not the end
    EXPECT_EQ(count(after, c.blow), 1) << c.what;
    EXPECT_EQ(count(after, "sounds/gameover.wav"), 0) << c.what;
  }
}

TEST_F(Heard, RocksStruckAndRocksRammed) {
  for (auto*& g : space->asteroids) {
    delete g;
    g = nullptr;
  }
  rockAt(5, 2, 20);
  missileAt(0, 5, 2, 20);
  auto struck = during([&] { space->updateasteroids(master); });
  EXPECT_EQ(count(struck, "sounds/rock.wav"), 1);
  EXPECT_EQ(count(struck, "sounds/shieldhit.wav"), 0);

  // Replacing the group in slot 0 also removes whatever the missile left of the first rock.
  rockAt(player->model()->x(), player->model()->y(), 0);
  auto rammed = during([&] { space->updateasteroids(master); });
  EXPECT_EQ(count(rammed, "sounds/shieldhit.wav"), 1);
  EXPECT_EQ(count(rammed, "sounds/rock.wav"), 0);
}

// One knock per missile that strikes, however many rocks it takes or makes.
TEST_F(Heard, EachMissileIntoTheRocksKnocksOnce) {
  struct Rock {
    int size;
    float x;
  };
  struct Case {
    const char* what;
    std::vector<Rock> rocks;   // one group, all at y 2, z 20
    std::vector<float> shots;  // missiles' x
    long knocks;
  };
  // Two small rocks at x 5 with one missile there give 1 knock, not 2, while rocks at -6 and 6
  // with a missile each give 2.
  const Case cases[] = {
      {"the large rock split", {{2, 5}}, {5}, 1},
      {"two small rocks taken by one missile", {{1, 5}, {1, 5}}, {5}, 1},
      {"two missiles, a small rock each", {{1, -6}, {1, 6}}, {-6, 6}, 2},
      {"a missile wide of the rocks", {{1, 5}}, {-6}, 0},
  };
  for (const Case& c : cases) {
    for (auto*& g : space->asteroids) {
      delete g;
      g = nullptr;
    }
    auto* g = new AsteroidMover(static_cast<int>(c.rocks.size()), master);
    for (std::size_t i = 0; i < c.rocks.size(); ++i) {
      // Every rock of the group is replaced, so none is left where the constructor put it to be
      // struck by chance.
      delete g->a[i];
      g->a[i] = new Asteroid(master, c.rocks[i].size, c.rocks[i].x, 2, 20, 0, 0, 0, 0, 0, 0);
    }
    space->asteroids[0] = g;
    for (std::size_t j = 0; j < c.shots.size(); ++j) missileAt(static_cast<int>(j), c.shots[j], 2, 20);
    EXPECT_EQ(count(during([&] { space->updateasteroids(master); }), "sounds/rock.wav"), c.knocks) << c.what;
    // Clears the missile slots so that one which struck nothing cannot fly on into another case.
    for (int j = 0; j < 12; ++j) player->delMissile(j);
  }
}

TEST_F(Heard, ABonusCaughtAndOneMissed) {
  bonusAt(player->model()->x(), player->model()->y(), 0);
  EXPECT_EQ(during([&] { space->updatebonuses(master); }), std::vector<std::string>{"sounds/bonus.wav"});
  // Well away from the ship and standing still, so this step cannot catch it.
  bonusAt(8, 4, 60);
  EXPECT_TRUE(during([&] { space->updatebonuses(master); }).empty());
}

TEST_F(Heard, TheBossFiresAndIsBeatenOnce) {
  parkBoss(true, 100);
  // Overrides the 1000 from `parkBoss`, so the boss is ready to fire in this very step.
  space->boss->rch = 0;
  EXPECT_EQ(count(during([&] { space->updateboss(master); }), "sounds/bossshot.wav"), 1);

  // Hull 1 makes the missile fatal if it counted, so silence shows that it did not.
  parkBoss(false, 1);  // still flying in: strikes do nothing
  missileAt(0, 0, 0, 30);
  EXPECT_TRUE(during([&] { space->updateboss(master); }).empty());

  parkBoss(true, 1);
  missileAt(0, 0, 0, 30);
  EXPECT_EQ(during([&] { space->updateboss(master); }), std::vector<std::string>{"sounds/bossdown.wav"});
  // Aimed at the boss's present depth, since it may have moved from 30. The boss is not parked
  // again, because this strike must find it already beaten.
  missileAt(0, 0, 0, space->boss->zcoord());  // struck again as it flees
  EXPECT_TRUE(during([&] { space->updateboss(master); }).empty());
}

}  // namespace
