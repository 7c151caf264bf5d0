// SPDX-License-Identifier: Zlib
// Replays in a real window: the title menu left alone for 20 s shows the demo game, which moves on
// from frame to frame, and a key brings the menu back without pressing its lit button; and a
// replay watched with --replay. Each leaves a picture in the run folder for a look
// (attract_demo.bmp, replay_watch.bmp).
#include "frontend/frontend_fixture.h"
#include "store/score_file.h"
#include "world/replay.h"
#include "store/replay_file.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace fe;

namespace {

const std::string kDemoMark = "DEMO \xE2\x80\x94 press any key";

std::string markOf(const T::Frame& f) {
  for (auto& t : f.texts)
    if (t.text == kDemoMark || t.text.rfind("REPLAY  step ", 0) == 0) return t.text;
  return "";
}

class gl_replays : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    fixRandSeed(20261218u);
    fs::copy_file(fs::path(SC_RUN_DIR) / "demo.replay", dir.path() / "demo.replay");
  }
  void TearDown() override {
    T::onFlip(nullptr);
    T::reset();
  }
  std::vector<Screen> path() const {
    std::vector<Screen> s = rec->screens();
    s.erase(std::remove(s.begin(), s.end(), Screen::Other), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
  }

  ScratchDir dir;
  std::unique_ptr<Recorder> rec;
};

TEST_F(gl_replays, IdleTitleMenuShowsTheDemoAndAKeyBringsItBackUntouched) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point menuAt{}, demoAt{};
  bool menuSeen = false;
  long demoFrames = 0, menusAfter = 0, plainPlay = 0;
  std::vector<std::uint8_t> early, late;
  rec = std::make_unique<Recorder>(
      [&](const T::Frame& f, long) {
        switch (screenOf(f)) {
          case Screen::Menu:
            if (!menuSeen) menuSeen = true, menuAt = Clock::now();
            // After the demo: Esc quits from the menu once it has shown for a while.
            if (demoFrames > 0 && ++menusAfter == 40) T::tapKey(kKeyEsc);
            return;
          case Screen::Play:
            if (markOf(f) != kDemoMark) {
              ++plainPlay;
              return;
            }
            if (demoFrames++ == 0) demoAt = Clock::now();
            if (demoFrames == 20) early = T::readCanvas();
            if (demoFrames == 80) {
              late = T::readCanvas();
              T::saveCanvas((fs::path(SC_RUN_DIR) / "attract_demo.bmp").string());
              // Enter would press the menu's lit Play: it ends the demo and nothing more.
              T::tapKey(kKeyEnter);
            }
            return;
          default: return;
        }
      },
      100000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_FALSE(rec->overran);
  ASSERT_GE(demoFrames, 80);
  EXPECT_LE(demoFrames, 82) << "the demo went on after the key";
  EXPECT_GE(std::chrono::duration<double>(demoAt - menuAt).count(), 20.0);
  EXPECT_NE(early, late) << "the demo's frames do not move on";
  EXPECT_EQ(plainPlay, 0) << "the key after the demo started a game";
  EXPECT_EQ(path(), (std::vector<Screen>{Screen::Menu, Screen::Play, Screen::Menu}));
  EXPECT_FALSE(fs::exists("scores.dat"));
}

TEST_F(gl_replays, ReplaySwitchShowsTheGameWithItsMark) {
  const std::string home = (dir.path() / "home").string();
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) setenv(v, home.c_str(), 1);
  unsetenv("STARCORRIDOR_DATA");
  long frames = 0;
  std::string shotMark;
  rec = std::make_unique<Recorder>(
      [&](const T::Frame& f, long) {
        if (screenOf(f) != Screen::Play) return;
        if (++frames == 400) {
          shotMark = markOf(f);
          T::saveCanvas((fs::path(SC_RUN_DIR) / "replay_watch.bmp").string());
          T::tapKey(kKeyEsc);
        }
      },
      100000);
  std::vector<std::string> args = {"starcorridor", "--windowed", "--replay", "demo.replay"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EQ(runGame(static_cast<int>(args.size()), argv.data()), 0);
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(v);
  T::onFlip(nullptr);
  EXPECT_EQ(shotMark.rfind("REPLAY  step ", 0), 0u) << shotMark;
  EXPECT_EQ(path(), std::vector<Screen>{Screen::Play});
  EXPECT_FALSE(fs::exists("scores.dat"));
}

// The table with an entry lit that has a game behind it (table_lit.bmp).
TEST_F(gl_replays, TheTableLightsAnEntryWithItsGame) {
  desktop::setScoreFilePath("scores.dat");
  spit("scores.dat", scoreFile({{"Ann", 900}}));
  Replay demo;
  std::string error;
  ASSERT_TRUE(readReplay("demo.replay", demo, error)) << error;
  ASSERT_EQ(enterScore("scores.dat", 500, "Bob", &demo), 1);
  long menus = 0, tables = 0;
  rec = std::make_unique<Recorder>(
      [&](const T::Frame& f, long) {
        switch (screenOf(f)) {
          case Screen::Menu:
            if (++menus == 2) T::moveMouse(600, 400);
            if (menus == 4) T::clickMouse(1);
            if (tables > 0) T::tapKey(kKeyEsc);
            return;
          case Screen::Table:
            if (++tables == 2) T::tapKey(kKeyDown), T::tapKey(kKeyDown);
            if (tables == 6) {
              T::saveCanvas((fs::path(SC_RUN_DIR) / "table_lit.bmp").string());
              T::tapKey(kKeyEnter);
            }
            return;
          default: return;
        }
      },
      100000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  EXPECT_GE(tables, 6);
}

}  // namespace
