// SPDX-License-Identifier: Zlib
// Play in a real window: frames drawn between the 25 steps a second, each with the display over
// it and the scene moved on a little, and the classic loop's one frame a step.
#include "frontend/frontend_fixture.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace fe;

namespace {

class gl_smooth : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    fixRandSeed(20261218u);
  }
  void TearDown() override {
    T::onFlip(nullptr);
    T::reset();
  }

  struct Seen {
    long steps;
    bool hud;
  };
  // One game of about `playSteps` steps with the gun held, ended by Esc; every frame of play noted,
  // and the canvas of two frames drawn after the same step kept (when there were such).
  void playOneGame(long playSteps, const std::vector<std::string>& args) {
    bool quitting = false;
    long menuFrames = 0, tables = 0;
    rec = std::make_unique<Recorder>(
        [&](const T::Frame& f, long) {
          switch (screenOf(f)) {
            case Screen::Menu:
              if (menuFrames == 0) T::moveMouse(quitting ? 200 : 400, quitting ? 400 : 260);
              if (++menuFrames == 3) T::clickMouse(1);
              return;
            case Screen::Play: {
              if (play.empty()) T::pressKey(kKeySpace);
              const bool sameStep = !play.empty() && play.back().steps == f.steps;
              bool hud = false;
              for (auto& t : f.texts) hud = hud || t.text.rfind("Hull: ", 0) == 0;
              play.push_back({f.steps, hud});
              // The canvas of the first two frames of one step that come after the first second.
              if (f.steps - play.front().steps > 25 && between.size() < 2) {
                if (sameStep && between.empty()) between.push_back(previous);
                if (sameStep || !between.empty()) between.push_back(T::readCanvas());
              }
              if (between.empty()) previous = T::readCanvas();
              if (f.steps - play.front().steps == playSteps) T::tapKey(kKeyEsc);
              return;
            }
            case Screen::Entry: T::typeText("Smooth\n"); return;
            case Screen::Table:
              if (++tables == 2) {
                T::tapKey(kKeyEnter);
                quitting = true;
                menuFrames = 0;
              }
              return;
            default: return;
          }
        },
        20000);
    std::vector<std::string> argv = {"starcorridor"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> p;
    for (auto& a : argv) p.push_back(a.data());
    p.push_back(nullptr);
    EXPECT_EQ(args.empty() ? runGame() : runGame(static_cast<int>(argv.size()), p.data()), 0);
    T::onFlip(nullptr);
    EXPECT_FALSE(rec->overran);
  }

  ScratchDir dir;
  std::unique_ptr<Recorder> rec;
  std::vector<Seen> play;
  std::vector<std::uint8_t> previous;
  std::vector<std::vector<std::uint8_t>> between;
};

TEST_F(gl_smooth, FramesBetweenStepsCarryTheDisplayAndMoveTheSceneOn) {
  playOneGame(50, {});
  ASSERT_FALSE(play.empty());
  for (std::size_t k = 1; k < play.size(); ++k)
    ASSERT_LE(play[k].steps - play[k - 1].steps, 1) << "every step is drawn, frame " << k;
  const long steps = play.back().steps - play.front().steps + 1;
  EXPECT_GE(steps, 50);
  // The engine paces flips to 60 a second: well over one frame a step, however slow the machine.
  EXPECT_GT(static_cast<long>(play.size()), steps * 3 / 2) << play.size() << " frames for " << steps << " steps";
  for (const Seen& s : play) EXPECT_TRUE(s.hud) << "the display over every frame";
  ASSERT_EQ(between.size(), 2u) << "two frames drawn after one step";
  EXPECT_NE(between[0], between[1]) << "a frame between steps moves the scene on";
}

TEST_F(gl_smooth, TheClassicLoopDrawsOneFrameAStep) {
  const fs::path home = dir.path() / "home";
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) setenv(v, home.c_str(), 1);
  unsetenv("STARCORRIDOR_DATA");
  playOneGame(30, {"--classic", "--windowed"});
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(v);
  ASSERT_GE(play.size(), 30u);
  for (std::size_t k = 1; k < play.size(); ++k)
    EXPECT_EQ(play[k].steps, play[k - 1].steps + 1) << "frame " << k;
  EXPECT_TRUE(between.empty());
}

}  // namespace
