// SPDX-License-Identifier: Zlib
// The game with a real window and a real (file) sound device, and with none that works.
#include "frontend/frontend_fixture.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace fe;

namespace {

std::vector<std::int16_t> readPcm(const std::string& path) {
  const std::string b = slurp(path);
  std::vector<std::int16_t> v(b.size() / 2);
  std::memcpy(v.data(), b.data(), v.size() * 2);
  return v;
}

class GameDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    T::onRuntimeError([](const std::string& msg) { throw RuntimeErrorThrown(msg); });
    fixRandSeed(7u);
    out = (dir.path() / "out.raw").string();
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    T::reset();
  }
  // Play from the menu, fire for 60 steps (a window draws several frames a step), Esc, leave the
  // table, quit.
  int playOneGame() {
    long playFrom = -1;
    bool escGiven = false;  // Esc once, on the first frame of the 60th step
    rec = std::make_unique<Recorder>(OneRound([&](const T::Frame& f, long) {
                                       if (screenOf(f) != Screen::Play) return;
                                       if (playFrom < 0) {
                                         playFrom = f.steps;
                                         T::pressKey(kKeySpace);
                                       }
                                       if (f.steps - playFrom == 60 && !escGiven) {
                                         T::tapKey(kKeyEsc);
                                         escGiven = true;
                                       }
                                     }),
                                     4000);
    const int status = runGame();
    T::onFlip(nullptr);
    return status;
  }

  ScratchDir dir;
  std::string out;
  std::unique_ptr<Recorder> rec;
};

TEST_F(GameDevice, AGameIsHeardThroughTheDevice) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  EXPECT_EQ(playOneGame(), 0);
  EXPECT_FALSE(rec->overran);
  long shots = 0;
  for (auto& f : rec->frames)
    for (auto& s : f.sounds) shots += s == "sounds/shot.wav";
  EXPECT_GE(shots, 3);
  const auto pcm = readPcm(out);
  ASSERT_GT(pcm.size(), 44100u * 2);
  long loud = 0;
  for (std::int16_t v : pcm) loud += std::abs(static_cast<int>(v)) > 1000;
  EXPECT_GT(loud, 44100) << "music and effects were mixed into the output";
}

// The first shot of a game without music, through the device: what the device had been given up
// to the frame before the shot is silence, and the shot itself follows straight after.
TEST_F(GameDevice, TheFirstShotBreaksTheSilence) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  // The effects only: with no tune to load, the output is silent between sounds.
  fs::remove(dir.path() / "sounds");
  fs::create_directory(dir.path() / "sounds");
  for (auto& e : fs::directory_iterator(fs::path(SC_RUN_DIR) / "sounds"))
    if (e.path().filename() != "menu.wav" && e.path().filename() != "play.wav")
      fs::create_symlink(e.path(), dir.path() / "sounds" / e.path().filename());
  auto bytes = [&] {
    std::error_code ec;
    const auto n = fs::file_size(out, ec);
    return ec ? std::size_t(0) : static_cast<std::size_t>(n);
  };
  std::vector<std::size_t> marks;  // bytes the device had written at each flip
  long playFrom = -1;
  bool escGiven = false;
  OneRound round([&](const T::Frame& f, long) {
    if (screenOf(f) != Screen::Play) return;
    if (playFrom < 0) playFrom = f.steps;
    if (f.steps - playFrom == 40) T::pressKey(kKeySpace);  // long after the click has died away
    if (f.steps - playFrom == 70 && !escGiven) {
      T::tapKey(kKeyEsc);
      escGiven = true;
    }
  });
  Recorder script(
      [&](const T::Frame& f, long i) {
        marks.push_back(bytes());
        round(f, i);
      },
      4000);
  ::testing::internal::CaptureStderr();  // the missing tunes are named there
  const int status = runGame();
  const std::string err = ::testing::internal::GetCapturedStderr();
  T::onFlip(nullptr);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(script.overran);
  EXPECT_NE(err.find("sounds/play.wav"), std::string::npos) << err;

  const auto& fr = script.frames;
  long shot = -1;
  for (std::size_t i = 0; i < fr.size() && shot < 0; ++i)
    for (auto& s : fr[i].sounds)
      if (s == "sounds/shot.wav") shot = static_cast<long>(i);
  ASSERT_GT(shot, 25);
  for (long i = shot - 25; i < shot; ++i) ASSERT_TRUE(fr[i].sounds.empty()) << "frame " << i << " was to be quiet";

  const auto pcm = readPcm(out);
  const std::size_t before = marks[shot - 1] / 2;  // samples, left and right interleaved
  const std::size_t quiet = 2 * 44100 * 3 / 10;
  ASSERT_GT(before, quiet) << "the device had been running for a while";
  for (std::size_t i = before - quiet; i < before; ++i) ASSERT_EQ(pcm[i], 0) << "before the shot, at " << i;
  int peak = 0;
  std::size_t first = pcm.size();
  for (std::size_t i = before; i < pcm.size() && i < marks[shot] / 2 + quiet; ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    if (pcm[i] != 0 && first == pcm.size()) first = i;
  }
  EXPECT_GT(peak, 3000) << "the shot was not in the output";
  EXPECT_LT(first, pcm.size());
}

// Under the pause picture the tune goes on, quieter; when play goes on, so does its level.
TEST_F(GameDevice, TheMusicIsTurnedDownUnderThePause) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  auto bytes = [&] {
    std::error_code ec;
    const auto n = fs::file_size(out, ec);
    return ec ? std::size_t(0) : static_cast<std::size_t>(n);
  };
  std::vector<std::size_t> marks;
  long playFrom = -1, paused = -1;
  bool escGiven = false;
  OneRound round([&](const T::Frame& f, long i) {
    if (screenOf(f) == Screen::Pause) {
      paused = i;
      T::schedule(T::now() + 1.5, [] { T::tapKey(kKeyEnter); });
      return;
    }
    if (playFrom < 0) playFrom = f.steps;
    if (f.steps - playFrom == 50 && paused < 0) T::tapKey(kKeyP);
    if (f.steps - playFrom == 90 && !escGiven) {
      T::tapKey(kKeyEsc);
      escGiven = true;
    }
  });
  Recorder script(
      [&](const T::Frame& f, long i) {
        marks.push_back(bytes());
        round(f, i);
      },
      4000);
  EXPECT_EQ(runGame(), 0);
  T::onFlip(nullptr);
  ASSERT_FALSE(script.overran);
  ASSERT_GT(paused, 30);
  ASSERT_LT(paused + 30, static_cast<long>(script.frames.size()));
  for (long i = paused - 30; i <= paused + 30; ++i)
    ASSERT_TRUE(script.frames[i].sounds.empty()) << "frame " << i << ": the tune was to be heard alone";
  EXPECT_EQ(script.frames[paused].music, "sounds/play.wav");

  const auto pcm = readPcm(out);
  const std::size_t margin = 2 * 44100 * 15 / 100;  // the device's buffers, and the glide
  auto rms = [&](std::size_t from, std::size_t to) {
    double e = 0;
    to = std::min(to, pcm.size());
    for (std::size_t i = from; i < to; ++i) e += double(pcm[i]) * pcm[i];
    return to > from ? std::sqrt(e / double(to - from)) : 0.0;
  };
  const double before = rms(marks[paused - 26] / 2, marks[paused - 1] / 2);
  const double under = rms(marks[paused] / 2 + margin, marks[paused + 1] / 2 - margin);
  const double after = rms(marks[paused + 1] / 2 + margin, marks[paused + 27] / 2);
  ASSERT_GT(before, 500) << "the tune was playing";
  EXPECT_GT(under, before * 0.15) << "still heard under the pause";
  EXPECT_LT(under, before * 0.5) << "and turned down";
  EXPECT_GT(after, before * 0.6) << "back up when play goes on";
}

TEST_F(GameDevice, WithoutAUsableDeviceTheGameStillPlays) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  ::testing::internal::CaptureStderr();
  const int status = playOneGame();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(rec->overran);
  EXPECT_GE(rec->count(Screen::Play), 60);  // frames: at least one a step
  // Said once for the run, not once for every world or every file.
  std::size_t lines = 0;
  for (std::size_t at = err.find("no usable audio device"); at != std::string::npos;
       at = err.find("no usable audio device", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << err;
  long shots = 0;
  for (auto& f : rec->frames)
    for (auto& s : f.sounds) shots += s == "sounds/shot.wav";
  EXPECT_GE(shots, 3) << "still recorded: the game cannot tell";
}

// Left of the ship sounds left, right sounds right, level with it from the middle.
TEST_F(GameDevice, EffectsArePannedBySideOfTheShip) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  auto* m = new Master(800, 600, 32, 1, true);
  loadsounds();
  m->flip(1);  // the device opens once the first frame is shown
  struct Case {
    float ship, source;
  };
  const Case cases[] = {{5, -5}, {-8, 2}, {3, 3}};
  std::vector<std::size_t> marks;
  auto bytes = [&] {
    std::error_code ec;
    return static_cast<std::size_t>(fs::file_size(out, ec));
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const Case& c : cases) {
    marks.push_back(bytes() / 2);
    soundlistener(c.ship);
    sound(Sfx::Explode, c.source);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  marks.push_back(bytes() / 2);
  delsounds();
  delete m;
  const auto pcm = readPcm(out);
  std::vector<double> ratio;
  for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
    double l = 0, r = 0;
    for (std::size_t i = marks[k] & ~std::size_t(1); i + 1 < marks[k + 1] && i + 1 < pcm.size(); i += 2) {
      l += double(pcm[i]) * pcm[i];
      r += double(pcm[i + 1]) * pcm[i + 1];
    }
    ASSERT_GT(l + r, 0) << "case " << k << " was silent";
    ratio.push_back(l / (l + r));
  }
  EXPECT_GT(ratio[0], 0.8) << "ten units to the left";
  EXPECT_LT(ratio[1], 0.2) << "ten units to the right";
  EXPECT_NEAR(ratio[2], 0.5, 0.02) << "straight ahead";
}

}  // namespace
