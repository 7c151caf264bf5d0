// Sound through a real device: SDL's "disk" driver writes the mixed output to a file, which these
// tests read back; a driver that cannot open leaves a silent engine that works all the same.
#include "common/wav.h"
#include "engine3d.h"
#include "engine3d_testing.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>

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

// Each test plays a generated square wave, then judges the raw samples left on disk, the
// allocations counted on the audio thread, or the engine's state without a device. The Device
// fixture supplies a temporary folder and a tone, and openDisk points SDL at out.raw before it
// starts the engine. Timing is real: tests sleep while audio runs, use the file's size as a
// position marker, and end the engine before reading the samples. The allocation test routes SDL's
// allocator through wrappers that share one atomic counter.
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// SetUp opens no device, so each test can still choose its driver through the environment.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    t::reset();
    std::string tmpl = (fs::temp_directory_path() / "sc_device_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and dir can be taken only
    // afterwards.
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir = tmpl;
    out = (dir / "out.raw").string();
    tone = (dir / "tone.wav").string();
    ASSERT_TRUE(wav::write(tone, 22050, 1, wav::square(22050, 0.3, 441, 12000)));
  }
  void TearDown() override {
    // Also covers a test that returned early at a failed ASSERT, before its own engEnd.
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
  }
  // The disk driver writes 16-bit stereo at 44.1 kHz, as asked for.
  std::vector<std::int16_t> written() const {
    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The division drops an odd trailing byte, and the copy below uses v.size() * 2 to match.
    std::vector<std::int16_t> v(bytes.size() / 2);
    std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
  }
  std::size_t writtenBytes() const {
    std::error_code ec;
    auto n = fs::file_size(out, ec);
    // A file that does not exist yet counts as empty.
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
  // Whatever is on disk now was mixed before the sound starts. Halving the bytes gives an index
  // into pcm that counts both channels.
  const std::size_t before = writtenBytes() / 2;
  ASSERT_GT(before, 0u) << "the device runs";
  const EngChannel c = engPlaySound(s, 1.0f, -1.0f);  // hard left
  ASSERT_NE(c, 0u);
  sleepMs(500);
  engEnd();
  const auto pcm = written();
  // 2 * 44100 / 10 is 8820 samples, a tenth of a second of stereo, well under the half second
  // slept.
  ASSERT_GT(pcm.size(), before + 2 * 44100 / 10);
  for (std::size_t i = 0; i < before; ++i) ASSERT_EQ(pcm[i], 0) << "before the sound, at " << i;
  int leftPeak = 0, rightPeak = 0;
  // Samples alternate left and right, so before must be even for pcm[i] to be a left one.
  for (std::size_t i = before; i + 1 < pcm.size(); i += 2) {
    leftPeak = std::max(leftPeak, std::abs(static_cast<int>(pcm[i])));
    rightPeak = std::max(rightPeak, std::abs(static_cast<int>(pcm[i + 1])));
  }
  EXPECT_GT(leftPeak, 10000);
  EXPECT_EQ(rightPeak, 0);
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
  // Taken 100 ms after the stop, so that sound already on its way is written before the mark.
  const std::size_t stopped = writtenBytes() / 2;
  sleepMs(200);
  engEnd();
  const auto pcm = written();
  // Sound all the way through the loop points (no gap of silence longer than a half wave).
  std::size_t first = 0;
  while (first < pcm.size() && pcm[first] == 0) ++first;
  ASSERT_LT(first, pcm.size());
  std::size_t run = 0, longest = 0;
  // Covers 44100 interleaved samples, half a second, which passes several loop points and ends
  // before the stop at 600 ms.
  for (std::size_t i = first; i < first + 2 * 44100 / 2 && i < pcm.size(); ++i) {
    run = pcm[i] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // Twenty interleaved samples are ten stereo frames, about 0.23 ms.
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
  // Compares only the first eight characters, so a thread name may continue after the prefix.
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
// Forwarded uncounted: only allocations matter to the test.
void watchedFree(void* p) { g_free(p); }

TEST_F(Device, TheAudioThreadAllocatesNothingWhileSoundsPlay) {
  // The originals must be fetched before the wrappers go in, because the wrappers forward to them.
  SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
  SDL_SetMemoryFunctions(watchedMalloc, watchedCalloc, watchedRealloc, watchedFree);
  openDisk();
  const EngSound s = engLoadSound(tone.c_str());
  const EngMusic m = engLoadMusic(tone.c_str());
  sleepMs(100);
  // Allocations made while the device opens are left out by comparing against this baseline.
  const int atStart = g_audioThreadAllocs.load();
  engPlayMusic(m);
  for (int i = 0; i < 40; ++i) {
    // The pan steps through -1, -0.5, 0, 0.5 and 1 as i % 5 goes from 0 to 4.
    const EngChannel c = engPlaySound(s, 0.8f, (i % 5 - 2) / 2.0f);
    engChannelPan(c, -0.3f);
    engChannelVolume(c, 0.4f);
    engMusicVolume(i % 2 ? 0.3f : 1.0f);
    sleepMs(10);
  }
  sleepMs(200);
  EXPECT_EQ(g_audioThreadAllocs.load() - atStart, 0);
  engEnd();
  // The check above is an EXPECT, so even a failure reaches this restore.
  SDL_SetMemoryFunctions(g_malloc, g_calloc, g_realloc, g_free);
}

TEST_F(Device, ADriverThatCannotOpenLeavesASilentEngineAndOneLine) {
  struct Case {
    const char* driver;
    const char* file;  // for the disk driver, or null
  };
  // One case fails on the driver's name, the other on an output file whose folder does not exist.
  const Case cases[] = {{"no-such-driver", nullptr}, {"disk", "/nonexistent-folder/out.raw"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    t::reset();
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    if (c.file) setenv("SDL_DISKAUDIOFILE", c.file, 1);
    engBegin();
    ASSERT_EQ(engGraphics3D(800, 600, 32, 1), 1);
    std::vector<t::Frame> frames;
    t::onFlip([&](const t::Frame& f) { frames.push_back(f); });
    ::testing::internal::CaptureStderr();
    const EngSound s = engLoadSound(tone.c_str());
    const EngMusic m = engLoadMusic(tone.c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Two loads but one newline: the second load must not repeat the message.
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

}  // namespace
