// SPDX-License-Identifier: Zlib
// Sound on the headless backend: no device is opened, but handles, channels and the frame record
// behave as with one.
#include "audio/audio.h"
#include "common/alloc_watch.h"
#include "common/wav.h"
#include "headless_fixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <set>
#include <vector>

namespace t = engine3d::testing;
namespace fs = std::filesystem;

namespace {

class Sound : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "sc_sound_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir = tmpl;
    shortFile = file("short.wav");  // 0.1 s
    longFile = file("long.wav");    // 2 s
    ASSERT_TRUE(wav::write(shortFile, 22050, 1, wav::square(22050, 0.1, 441, 8000)));
    ASSERT_TRUE(wav::write(longFile, 44100, 1, wav::square(44100, 2.0, 441, 8000)));
    t::onFlip([this](const t::Frame& f) { frames.push_back(f); });
    timer = engCreateTimer(10);  // each wait moves the virtual clock on by 0.1 s
  }
  void TearDown() override {
    Headless::TearDown();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  void wait(int ticks) {
    for (int i = 0; i < ticks; ++i) engWaitTimer(timer);
  }

  fs::path dir;
  std::string shortFile, longFile;
  std::vector<t::Frame> frames;
  EngTimer timer = 0;
};

TEST_F(Sound, FrameRecordNamesTheSoundsStartedSinceTheLastFlip) {
  const EngSound a = engLoadSound(shortFile.c_str()), b = engLoadSound(longFile.c_str());
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  engPlaySound(a);
  engCls();  // clearing the canvas does not take sounds out of the record
  engPlaySound(b);
  engPlaySound(a);
  engFlip(1);
  engFlip(1);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].sounds, (std::vector<std::string>{shortFile, longFile, shortFile}));
  EXPECT_TRUE(frames[1].sounds.empty());
}

TEST_F(Sound, MusicStaysInTheRecordUntilStoppedAndATrackAlreadyOnGoesOn) {
  const std::string menuFile = file("menu.wav"), playFile = file("play.wav");
  ASSERT_TRUE(wav::write(menuFile, 22050, 1, wav::square(22050, 1.0, 220, 6000)));
  ASSERT_TRUE(wav::write(playFile, 22050, 1, wav::square(22050, 1.0, 330, 6000)));
  const EngMusic menu = engLoadMusic(menuFile.c_str()), play = engLoadMusic(playFile.c_str());
  ASSERT_NE(menu, 0u);
  ASSERT_NE(play, 0u);

  engFlip(1);
  engPlayMusic(menu);
  engFlip(1);
  engFlip(1);
  engPlayMusic(menu);  // already on
  engPlayMusic(play);
  engFlip(1);
  engStopMusic();
  engFlip(1);
  engPlayMusic(play);
  engFreeMusic(play);  // a freed track stops
  engFlip(1);
  std::vector<std::string> music;
  for (auto& f : frames) music.push_back(f.music);
  EXPECT_EQ(music, (std::vector<std::string>{"", menuFile, menuFile, playFile, "", ""}));
  for (auto& f : frames) EXPECT_TRUE(f.sounds.empty());  // music is not an effect
}

TEST_F(Sound, FilesThatCannotBeReadGiveZeroAndOneLineNamingThem) {
  const std::string junk = file("junk.wav");
  { std::ofstream(junk) << "not a sound at all"; }
  const std::string missing = file("missing.wav");
  for (const std::string& f : {missing, junk}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(engLoadSound(f.c_str()), 0u) << f;
    EXPECT_EQ(engLoadMusic(f.c_str()), 0u) << f;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(f), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;  // one per load
  }
  EXPECT_EQ(engLoadSound(nullptr), 0u);
  EXPECT_EQ(engLoadSound(""), 0u);
}

// A chunk's size is held to the bytes the file has before anything reads it: a 4 KB file whose
// data chunk claims 4 GB is the 4 KB it holds (once, 4 GB were allocated for it), whichever reader
// takes it, with or without the RIFF header in front.
TEST_F(Sound, ChunkSizesAreHeldToTheFileBeforeAnyReaderSeesThem) {
  auto wavFile = [](bool riff, unsigned bits, unsigned channels, std::uint32_t claimed, std::size_t bytes) {
    std::string s = "WAVEfmt ";
    wav::put32(s, 16);
    wav::put16(s, 1);
    wav::put16(s, channels);
    wav::put32(s, 8000);
    wav::put32(s, 8000 * channels * bits / 8);
    wav::put16(s, channels * bits / 8);
    wav::put16(s, bits);
    s += "data";
    wav::put32(s, claimed);
    if (riff) {
      std::string head = "RIFF";
      wav::put32(head, claimed == 0xFFFFFFFFu ? claimed : static_cast<std::uint32_t>(bytes - 8));
      s = head + s;
    }
    const std::size_t header = s.size();
    while (s.size() < bytes) s.push_back(static_cast<char>(s.size() * 7));
    return std::make_pair(s, bytes - header);  // the file, and the data bytes it holds
  };
  const struct {
    const char* what;
    std::pair<std::string, std::size_t> file;
    unsigned frameBytes;
  } cases[] = {
      {"16-bit PCM claiming 4 GB", wavFile(true, 16, 1, 0xFFFFFFF0u, 4096), 2},
      {"8-bit PCM (SDL's reader) claiming 4 GB", wavFile(true, 8, 1, 0xFFFFFFF0u, 4096), 1},
      {"no RIFF header, 8-bit stereo, claiming 2.9 GB", wavFile(false, 8, 2, 0xABABABABu, 4000), 2},
      {"the RIFF size claiming 4 GB too", wavFile(true, 16, 2, 0xFFFFFFFFu, 4096), 4},
  };
  for (const auto& c : cases) {
    engine3d::WavRead w;
    std::string why;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.file.first.data());
    allocwatch::start();
    const bool read = engine3d::readWavBytes(bytes, c.file.first.size(), w, why);
    const std::size_t largest = allocwatch::stop();
    ASSERT_TRUE(read) << c.what << ": " << why;
    if (allocwatch::seesMalloc()) {
      EXPECT_LT(largest, 64 * 1024u) << c.what << ": more than the file asked for at once";
    }
    EXPECT_EQ(w.frames, c.file.second / c.frameBytes) << c.what;
    EXPECT_EQ(w.samples.size(), w.frames * static_cast<std::size_t>(w.channels)) << c.what;
    // And through the engine, from a file.
    const std::string path = file("claims.wav");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file.first;
    ::testing::internal::CaptureStderr();
    EXPECT_NE(engLoadSound(path.c_str()), 0u) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
  }
  // A format chunk running past the end leaves no data chunk: refused, with the reason.
  std::string fmtOnly = "RIFF";
  wav::put32(fmtOnly, 100);
  fmtOnly += "WAVEfmt ";
  wav::put32(fmtOnly, 0xFFFFFF00u);
  fmtOnly.append(200, '\1');
  engine3d::WavRead w;
  std::string why;
  EXPECT_FALSE(engine3d::readWavBytes(reinterpret_cast<const std::uint8_t*>(fmtOnly.data()), fmtOnly.size(), w, why));
  EXPECT_FALSE(why.empty());
}

TEST_F(Sound, BadHandlesDoNothing) {
  const EngSound s = engLoadSound(shortFile.c_str());
  const EngMusic m = engLoadMusic(longFile.c_str());
  const EngSound freed = engLoadSound(longFile.c_str());
  engFreeSound(freed);
  for (EngSound bad : {0u, freed, m, 0xFFFFFFFFu}) {
    EXPECT_EQ(engPlaySound(bad), 0u);
    engFreeSound(bad);
  }
  engPlayMusic(s);  // an effect is not a track
  engPlayMusic(0);
  engFreeMusic(s);
  for (EngChannel bad : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
    engStopChannel(bad);
    engChannelVolume(bad, 0.5f);
    engChannelPan(bad, -1);
    EXPECT_EQ(engChannelPlaying(bad), 0);
  }
  engMasterVolume(-3);
  engMusicVolume(std::nanf(""));
  engFlip(1);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].sounds.empty());
  EXPECT_EQ(frames[0].music, "");
  EXPECT_NE(engPlaySound(s), 0u);  // the good one still works
}

TEST_F(Sound, AChannelPlaysForTheSoundsLengthThenIsFreeAndItsHandleStale) {
  const EngSound s = engLoadSound(shortFile.c_str());
  const EngChannel c = engPlaySound(s);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(engChannelPlaying(c), 1);
  wait(2);  // 0.2 s: past its 0.1 s
  EXPECT_EQ(engChannelPlaying(c), 0);
  const EngChannel again = engPlaySound(s);  // the same channel, a new handle
  EXPECT_NE(again, c);
  engStopChannel(c);  // stale: must not stop the new one
  engChannelVolume(c, 0);
  EXPECT_EQ(engChannelPlaying(again), 1);
  engStopChannel(again);
  EXPECT_EQ(engChannelPlaying(again), 0);
}

TEST_F(Sound, WhenEveryChannelIsBusyTheOldestMakesWayForTheNewest) {
  const std::string five = file("five.wav");
  ASSERT_TRUE(wav::write(five, 22050, 1, wav::square(22050, 5.0, 441, 8000)));
  const EngSound s = engLoadSound(five.c_str());
  std::vector<EngChannel> ch;
  std::set<EngChannel> slots;
  for (int i = 0; i < 32; ++i) {
    ch.push_back(engPlaySound(s));
    slots.insert(ch.back() & 63);
    wait(1);  // each starts later than the one before
  }
  EXPECT_EQ(slots.size(), 32u) << "at least 24 channels, and every one of them used before any is taken";
  for (EngChannel c : ch) ASSERT_EQ(engChannelPlaying(c), 1);
  const EngChannel newest = engPlaySound(s), next = engPlaySound(s);
  EXPECT_EQ(engChannelPlaying(newest), 1);
  EXPECT_EQ(engChannelPlaying(next), 1);
  EXPECT_EQ(engChannelPlaying(ch[0]), 0);
  EXPECT_EQ(engChannelPlaying(ch[1]), 0);
  for (int i = 2; i < 32; ++i) EXPECT_EQ(engChannelPlaying(ch[i]), 1) << i;
  EXPECT_EQ(engChannelPlaying(engPlaySound(s)), 1);  // and so on: the newest is never the one cut
  EXPECT_EQ(engChannelPlaying(ch[2]), 0);
}

TEST_F(Sound, FreeingASoundStopsItsChannelsOnly) {
  const EngSound a = engLoadSound(longFile.c_str());
  const EngSound b = engLoadSound(longFile.c_str());  // the same file, its own handle
  const EngChannel ca = engPlaySound(a), cb = engPlaySound(b);
  engFreeSound(a);
  EXPECT_EQ(engChannelPlaying(ca), 0);
  EXPECT_EQ(engChannelPlaying(cb), 1);
}

TEST_F(Sound, EndingTheEngineFreesEverythingAndStopsTheMusic) {
  const EngSound s = engLoadSound(shortFile.c_str());
  const EngMusic m = engLoadMusic(longFile.c_str());
  engPlayMusic(m);
  const EngChannel c = engPlaySound(s);
  engEnd();
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  t::onFlip([this](const t::Frame& f) { frames.push_back(f); });
  EXPECT_EQ(engPlaySound(s), 0u);
  EXPECT_EQ(engChannelPlaying(c), 0);
  engFlip(1);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().music, "");
}

// The sound keys are read beside a loop's own queries: reading them must not take in input early.
TEST_F(Sound, PendingKeyHitsAreReadWithoutTakingInInput) {
  t::tapKey(kKeyM);
  EXPECT_EQ(engKeyHitPending(kKeyM), 0);  // not delivered yet
  engFlip(1);                             // delivers the press
  EXPECT_EQ(engKeyHitPending(kKeyM), 1);
  EXPECT_EQ(engKeyHitPending(kKeyM), 0);
  EXPECT_EQ(engKeyHitPending(-1), 0);
  EXPECT_EQ(engKeyHitPending(256), 0);
  t::tapKey(kKeyMinus);
  t::tapKey(kKeyEquals);
  engFlip(1);  // press of 12; its release and the tap of 13 wait for later pumps
  EXPECT_EQ(engKeyHitPending(kKeyEquals), 0);
  EXPECT_EQ(engKeyHitPending(kKeyMinus), 1);
}

}  // namespace
