// SPDX-License-Identifier: Zlib
// Sound through a real device: SDL's "disk" driver writes the mixed output to a file, which these
// tests read back; a driver that cannot open leaves a silent engine that works all the same.
#include "common/wav.h"
#include "engine3d.h"
#include "engine3d_testing.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace t = engine3d::testing;
namespace fs = std::filesystem;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    t::reset();
    std::string tmpl = (fs::temp_directory_path() / "sc_device_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir = tmpl;
    out = (dir / "out.raw").string();
    tone = (dir / "tone.wav").string();
    ASSERT_TRUE(wav::write(tone, 22050, 1, wav::square(22050, 0.3, 441, 12000)));
  }
  void TearDown() override {
    engEnd();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    t::reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void openDisk() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
    engFlip(1);  // the device opens once the first frame is shown
  }
  // The disk driver writes 16-bit stereo at 44.1 kHz, as asked for.
  std::vector<std::int16_t> written() const {
    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> v(bytes.size() / 2);
    std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
  }
  std::size_t writtenBytes() const {
    std::error_code ec;
    auto n = fs::file_size(out, ec);
    return ec ? 0 : static_cast<std::size_t>(n);
  }

  fs::path dir;
  std::string out, tone;
};

TEST_F(Device, TheOutputIsSilentUntilASoundStartsThenCarriesItOnItsSide) {
  openDisk();
  const EngSound s = engLoadSound(tone.c_str());
  ASSERT_NE(s, 0u);
  sleepMs(300);
  const std::size_t before = writtenBytes() / 2;
  ASSERT_GT(before, 0u) << "the device runs";
  const EngChannel c = engPlaySound(s, 1.0f, -1.0f);  // hard left
  ASSERT_NE(c, 0u);
  sleepMs(500);
  engEnd();
  const auto pcm = written();
  ASSERT_GT(pcm.size(), before + 2 * 44100 / 10);
  for (std::size_t i = 0; i < before; ++i) ASSERT_EQ(pcm[i], 0) << "before the sound, at " << i;
  int leftPeak = 0, rightPeak = 0;
  for (std::size_t i = before; i + 1 < pcm.size(); i += 2) {
    leftPeak = std::max(leftPeak, std::abs(static_cast<int>(pcm[i])));
    rightPeak = std::max(rightPeak, std::abs(static_cast<int>(pcm[i + 1])));
  }
  EXPECT_GT(leftPeak, 10000);
  EXPECT_EQ(rightPeak, 0);
}

// Nothing of the device's start-up comes before the first picture: sounds load meanwhile, and
// the device opens at the first flip.
TEST_F(Device, OpensOnceTheFirstFrameIsShown) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  ASSERT_NE(engLoadSound(tone.c_str()), 0u);
  sleepMs(300);
  EXPECT_EQ(writtenBytes(), 0u) << "no device before the first frame";
  engFlip(1);
  sleepMs(300);
  EXPECT_GT(writtenBytes(), 0u) << "the device runs once a frame is shown";
}

TEST_F(Device, MusicLoopsOnThroughTheDeviceUntilStopped) {
  openDisk();
  const std::string track = (dir / "track.wav").string();
  ASSERT_TRUE(wav::write(track, 22050, 1, wav::square(22050, 0.1, 220, 9000)));  // loops every 0.1 s
  const EngMusic m = engLoadMusic(track.c_str());
  ASSERT_NE(m, 0u);
  engPlayMusic(m);
  sleepMs(600);
  engStopMusic();
  sleepMs(100);
  const std::size_t stopped = writtenBytes() / 2;
  sleepMs(200);
  engEnd();
  const auto pcm = written();
  // Sound all the way through the loop points (no gap of silence longer than a half wave).
  std::size_t first = 0;
  while (first < pcm.size() && pcm[first] == 0) ++first;
  ASSERT_LT(first, pcm.size());
  std::size_t run = 0, longest = 0;
  for (std::size_t i = first; i < first + 2 * 44100 / 2 && i < pcm.size(); ++i) {
    run = pcm[i] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 20u);
  for (std::size_t i = stopped; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << "after the stop, at " << i;
}

// The audio callback must not allocate: SDL's allocator is watched on SDL's audio thread while
// effects start, pan, glide and loop.
std::atomic<int> g_audioThreadAllocs{0};
SDL_malloc_func g_malloc;
SDL_calloc_func g_calloc;
SDL_realloc_func g_realloc;
SDL_free_func g_free;
void countIfAudioThread() {
  char name[17] = {};
  prctl(PR_GET_NAME, name, 0, 0, 0);
  if (std::strncmp(name, "SDLAudio", 8) == 0) ++g_audioThreadAllocs;
}
void* watchedMalloc(size_t n) {
  countIfAudioThread();
  return g_malloc(n);
}
void* watchedCalloc(size_t a, size_t b) {
  countIfAudioThread();
  return g_calloc(a, b);
}
void* watchedRealloc(void* p, size_t n) {
  countIfAudioThread();
  return g_realloc(p, n);
}
void watchedFree(void* p) { g_free(p); }

TEST_F(Device, TheAudioThreadAllocatesNothingWhileSoundsPlay) {
  SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
  SDL_SetMemoryFunctions(watchedMalloc, watchedCalloc, watchedRealloc, watchedFree);
  openDisk();
  const EngSound s = engLoadSound(tone.c_str());
  const EngMusic m = engLoadMusic(tone.c_str());
  sleepMs(100);
  const int atStart = g_audioThreadAllocs.load();
  engPlayMusic(m);
  for (int i = 0; i < 40; ++i) {
    const EngChannel c = engPlaySound(s, 0.8f, (i % 5 - 2) / 2.0f);
    engChannelPan(c, -0.3f);
    engChannelVolume(c, 0.4f);
    engMusicVolume(i % 2 ? 0.3f : 1.0f);
    sleepMs(10);
  }
  sleepMs(200);
  EXPECT_EQ(g_audioThreadAllocs.load() - atStart, 0);
  engEnd();
  SDL_SetMemoryFunctions(g_malloc, g_calloc, g_realloc, g_free);
}

TEST_F(Device, ADriverThatCannotOpenLeavesASilentEngineAndOneLine) {
  struct Case {
    const char* driver;
    const char* file;  // for the disk driver, or null
  };
  const Case cases[] = {{"no-such-driver", nullptr}, {"disk", "/nonexistent-folder/out.raw"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    t::reset();
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    if (c.file) setenv("SDL_DISKAUDIOFILE", c.file, 1);
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
    engFlip(1);  // the device opens once the first frame is shown
    std::vector<t::Frame> frames;
    t::onFlip([&](const t::Frame& f) { frames.push_back(f); });
    ::testing::internal::CaptureStderr();
    const EngSound s = engLoadSound(tone.c_str());
    const EngMusic m = engLoadMusic(tone.c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no usable audio device"), std::string::npos) << err;
    ASSERT_NE(s, 0u);
    ASSERT_NE(m, 0u);
    const EngChannel ch = engPlaySound(s);
    EXPECT_NE(ch, 0u);
    EXPECT_EQ(engChannelPlaying(ch), 1) << "busy for the sound's length, as with a device";
    engPlayMusic(m);
    engFlip(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].sounds, std::vector<std::string>{tone});
    EXPECT_EQ(frames[0].music, tone);
    engEnd();
    unsetenv("SDL_DISKAUDIOFILE");
  }
}

// A WAV file of any of the layouts tools write: the sample format, extra chunks before the samples,
// the extensible header. `tone` is mono; stereo files get it on the left and silence on the right.
std::string wavOf(int rate, int channels, int bits, bool extensible, bool extraChunk, const std::vector<std::int16_t>& tone) {
  std::string data;
  for (std::int16_t v : tone)
    for (int c = 0; c < channels; ++c) {
      const int x = c == 0 ? v : 0;
      if (bits == 8) data.push_back(static_cast<char>((x >> 8) + 128));
      else wav::put16(data, static_cast<std::uint16_t>(x));
    }
  std::string fmt;
  wav::put16(fmt, extensible ? 0xFFFE : 1);
  wav::put16(fmt, static_cast<std::uint32_t>(channels));
  wav::put32(fmt, static_cast<std::uint32_t>(rate));
  wav::put32(fmt, static_cast<std::uint32_t>(rate * channels * bits / 8));
  wav::put16(fmt, static_cast<std::uint32_t>(channels * bits / 8));
  wav::put16(fmt, static_cast<std::uint32_t>(bits));
  if (extensible) {
    wav::put16(fmt, 22);
    wav::put16(fmt, static_cast<std::uint32_t>(bits));
    wav::put32(fmt, channels == 1 ? 4 : 3);  // centre; left and right
    fmt += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);  // PCM
  }
  std::string body = "WAVEfmt ";
  wav::put32(body, static_cast<std::uint32_t>(fmt.size()));
  body += fmt;
  if (extraChunk) {  // an odd length, padded, as the format has it
    body += "LIST";
    wav::put32(body, 5);
    body += std::string("INFOx\0", 6);
  }
  body += "data";
  wav::put32(body, static_cast<std::uint32_t>(data.size()));
  body += data;
  std::string file = "RIFF";
  wav::put32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

// Whatever the file's rate and layout, the device gets the sound at its own rate, as long as it
// was and as loud, on the side it was sent to.
TEST_F(Device, EverySampleLayoutIsHeardAtItsLengthAndLevel) {
  struct Case {
    const char* what;
    int rate, channels, bits;
    bool extensible, extraChunk;
  };
  const Case cases[] = {{"16-bit mono at 22,050 Hz", 22050, 1, 16, false, false},
                        {"16-bit stereo at 44,100 Hz after another chunk", 44100, 2, 16, false, true},
                        {"8-bit mono at 11,025 Hz", 11025, 1, 8, false, false},
                        {"16-bit mono at 48,000 Hz, extensible header", 48000, 1, 16, true, false},
                        {"16-bit stereo at 32,000 Hz, extensible header", 32000, 2, 16, true, true}};
  openDisk();
  std::vector<EngSound> sounds;
  for (const Case& c : cases) {
    const std::string file = (dir / (std::to_string(sounds.size()) + ".wav")).string();
    std::ofstream(file, std::ios::binary) << wavOf(c.rate, c.channels, c.bits, c.extensible, c.extraChunk,
                                                    wav::square(c.rate, 0.25, 250, 12000));
    sounds.push_back(engLoadSound(file.c_str()));
    ASSERT_NE(sounds.back(), 0u) << c.what;
  }
  sleepMs(300);
  std::vector<std::size_t> marks;
  for (EngSound s : sounds) {
    marks.push_back(writtenBytes() / 2);
    engPlaySound(s, 1.0f, -1.0f);
    sleepMs(450);
  }
  marks.push_back(writtenBytes() / 2);
  engEnd();
  const auto pcm = written();
  for (std::size_t k = 0; k < sounds.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    std::size_t first = 0, last = 0;
    int leftPeak = 0, rightPeak = 0;
    for (std::size_t i = marks[k] & ~std::size_t(1); i + 1 < marks[k + 1] && i + 1 < pcm.size(); i += 2) {
      leftPeak = std::max(leftPeak, std::abs(static_cast<int>(pcm[i])));
      rightPeak = std::max(rightPeak, std::abs(static_cast<int>(pcm[i + 1])));
      if (pcm[i] != 0) {
        if (!first) first = i;
        last = i;
      }
    }
    ASSERT_GT(first, 0u) << "silent";
    EXPECT_NEAR(static_cast<double>(last - first) / 2, 44100 * 0.25, 44100 * 0.01);
    EXPECT_GT(leftPeak, 11000);
    EXPECT_LT(leftPeak, 14000) << "no ringing far past the square's own level";
    EXPECT_EQ(rightPeak, 0);
  }
}

// The device opens on its own thread, and a slow one holds nothing up. Here the disk driver's output
// is a FIFO that nobody reads yet, so opening it waits for as long as the test likes. Meanwhile the
// window shows frames and every sound call returns; the effect started then is not heard later (it
// would be late), and the music asked for starts as soon as the device is there.
TEST_F(Device, ADeviceStillOpeningHoldsNothingUpAndGetsTheMusicWhenItOpens) {
  const std::string fifo = (dir / "out.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
  engBegin();
  ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
  const std::string loud = (dir / "loud.wav").string();
  ASSERT_TRUE(wav::write(loud, 22050, 1, wav::square(22050, 2.0, 300, 20000)));
  const EngSound s = engLoadSound(loud.c_str());
  const EngMusic m = engLoadMusic(tone.c_str());
  ASSERT_NE(s, 0u);
  ASSERT_NE(m, 0u);
  const EngChannel c = engPlaySound(s, 1.0f, -1.0f);  // hard left, for two seconds
  EXPECT_EQ(engChannelPlaying(c), 1) << "the channel is busy all the same";
  engMusicVolume(0.5f);
  engPlayMusic(m);
  long flips = 0;
  t::onFlip([&](const t::Frame&) { ++flips; });
  for (int i = 0; i < 5; ++i) engFlip(1);
  EXPECT_EQ(flips, 5);

  // Now the device may open: read all it writes until it closes.
  std::vector<std::int16_t> pcm;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::int16_t buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) pcm.insert(pcm.end(), buf, buf + n / 2);
    ::close(fd);
  });
  sleepMs(600);
  engEnd();
  reader.join();
  ASSERT_GT(pcm.size(), 2u * 44100 / 5) << "the device ran";
  int peak = 0;
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    ASSERT_EQ(pcm[i], pcm[i + 1]) << "only the music, the same on both sides, at " << i;
  }
  EXPECT_GT(peak, 5000) << "the music was heard";
  EXPECT_LT(peak, 7000) << "at the volume set while the device was opening";
}

}  // namespace
