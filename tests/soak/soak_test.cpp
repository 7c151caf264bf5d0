// SPDX-License-Identifier: Zlib
// Whole games, headless and seeded, played by the bot through the main program: nothing may crash or trip a
// sanitizer, the live entities stay within what the world's slot arrays allow, and memory stays flat
// across games. SC_SOAK_STEPS sets the length (the long run is bench/soak.sh).
#include "bot.h"
#include "classes.h"
#include "engine3d_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
namespace T = engine3d::testing;

namespace {

// What every slot array of the world can hold at once, with the emitters' particles: dust, enemies with
// flares, enemy and player missiles with trails, explosions with lights, rock groups, bonuses with glitter,
// the boss with cannon and flare, the player's ship with flare, camera and shield, the sky box and light.
constexpr long kMaxEntities = 1150 + 20 * (2 + 75) + 14 * 41 + 12 * 41 + 25 * (1 + 100 + 1) + 30 * 7 +
                              5 * (2 + 60) + (3 + 300) + (2 + 300 + 2) + 2;

long residentKb() {
  long pages = 0, rss = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
  std::fclose(f);
  return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// A private working folder with the game's assets, so scores.dat is this run's own.
struct WorkDir {
  fs::path old = fs::current_path();
  fs::path dir;
  WorkDir() {
    dir = fs::temp_directory_path() / ("sc_soak_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* sub : {"ships", "images", "textures", "sounds"})
      fs::create_directory_symlink(fs::path(SC_RUN_DIR) / sub, dir / sub);
    fs::current_path(dir);
  }
  ~WorkDir() {
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

long envLong(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atol(v) : fallback;
}

}  // namespace

TEST(Soak, BotPlaysManyGamesThroughTheMainProgram) {
  WorkDir wd;
  Bot::Options o;
  o.totalSteps = envLong("SC_SOAK_STEPS", 3000);
  o.stepsPerGame = envLong("SC_SOAK_GAME_STEPS", 1000);
  o.seed = static_cast<std::uint32_t>(envLong("SC_SOAK_SEED", 7));
  Bot bot(o);

  long maxLive = 0, rssAfter5 = 0, rssAfter50 = 0;
  int lastGames = 0;
  T::reset();
  T::useHeadless();
  T::onRuntimeError([](const std::string& m) { FAIL() << "runtime error: " << m; std::abort(); });
  T::onFlip([&](const T::Frame& f) {
    bot.onFrame(f);
    if (bot.frames % 50 == 0) maxLive = std::max<long>(maxLive, static_cast<long>(T::entities().size()));
    if (bot.games != lastGames) {  // a game starts: the previous one is over
      if (lastGames == 5) rssAfter5 = residentKb();
      if (lastGames == 50) rssAfter50 = residentKb();
      lastGames = bot.games;
    }
  });
  fixRandSeed(o.seed);
  int status = runGame();
  T::reset();

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(bot.quitRequested) << "screens seen last: " << bot.trail;
  EXPECT_GE(bot.steps, o.totalSteps);
  EXPECT_GT(bot.games, 1);
  EXPECT_LE(maxLive, kMaxEntities);
  EXPECT_TRUE(fs::exists("scores.dat"));
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer's quarantine grows memory by design; flatness is measured without it.
  if (rssAfter50 > 0) {
    EXPECT_LE(rssAfter50, rssAfter5 + rssAfter5 / 20) << rssAfter5 << " kB -> " << rssAfter50;
  }
#endif
  std::printf("soak: %ld steps, %d games, %ld frames, max live entities %ld (bound %ld), rss after game 5 %ld kB,"
              " after game 50 %ld kB\n",
              bot.steps, bot.games, bot.frames, maxLive, kMaxEntities, rssAfter5, rssAfter50);
}
