// SPDX-License-Identifier: Zlib
// The mixer that runs in the audio callback, driven directly: what it writes for given voices.
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using engine3d::audio::Command;
using engine3d::audio::Mixer;

namespace {

constexpr int kRate = 44100;

// Interleaved stereo of one constant level on both sides.
std::vector<std::int16_t> constant(int frames, std::int16_t level) {
  return std::vector<std::int16_t>(2 * static_cast<std::size_t>(frames), level);
}

Command play(int voice, const std::vector<std::int16_t>& pcm, float left = 1, float right = 1, bool loop = false) {
  Command c;
  c.type = Command::Play;
  c.voice = static_cast<std::uint8_t>(voice);
  c.data = pcm.data();
  c.frames = static_cast<std::uint32_t>(pcm.size() / 2);
  c.left = left;
  c.right = right;
  c.loop = loop;
  return c;
}

Command of(Command::Type type, int voice, float left = 0, float right = 0) {
  Command c;
  c.type = type;
  c.voice = static_cast<std::uint8_t>(voice);
  c.left = left;
  c.right = right;
  return c;
}

std::vector<std::int16_t> render(Mixer& m, int frames) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames), 12345);
  m.render(out.data(), frames);
  return out;
}

int peak(const std::vector<std::int16_t>& v) {
  int p = 0;
  for (std::int16_t s : v) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

TEST(Mixer, SilenceWithNothingPlaying) {
  Mixer m(kRate);
  EXPECT_EQ(peak(render(m, 1000)), 0);
}

TEST(Mixer, AVoiceComesOutAtItsGainsOnEachSideThenEnds) {
  Mixer m(kRate);
  const auto pcm = constant(600, 10000);
  ASSERT_TRUE(m.send(play(3, pcm, 1.0f, 0.25f)));
  const auto out = render(m, 1000);
  for (int i = 0; i < 600; ++i) {
    ASSERT_NEAR(out[2 * i], 10000 * 32767 / 32768, 1) << i;
    ASSERT_NEAR(out[2 * i + 1], 2500, 1) << i;
  }
  for (int i = 600; i < 1000; ++i) ASSERT_EQ(out[2 * i], 0) << "after its end: " << i;
}

TEST(Mixer, ALoopingVoiceJoinsUpWithoutAGap) {
  Mixer m(kRate);
  std::vector<std::int16_t> ramp;
  for (int i = 0; i < 300; ++i) {
    ramp.push_back(static_cast<std::int16_t>(i * 50));
    ramp.push_back(static_cast<std::int16_t>(-i * 50));
  }
  ASSERT_TRUE(m.send(play(engine3d::audio::kMusicVoice, ramp, 1, 1, true)));
  std::vector<std::int16_t> out;
  for (int pass = 0; pass < 5; ++pass) {  // buffer edges fall at odd places in the loop
    auto part = render(m, 277);
    out.insert(out.end(), part.begin(), part.end());
  }
  for (int i = 0; i < 5 * 277; ++i) {
    const int want = (i % 300) * 50 * 32767 / 32768;
    ASSERT_NEAR(out[2 * i], want, 1) << i;
    ASSERT_NEAR(out[2 * i + 1], -want, 1) << i;
  }
}

// One channel of samples at a rate of its own, as the sound files hold them.
Command playMono(int voice, const std::vector<std::int16_t>& pcm, int rate, float left = 1, float right = 1,
                 bool loop = false) {
  Command c = play(voice, pcm, left, right, loop);
  c.frames = static_cast<std::uint32_t>(pcm.size());
  c.channels = 1;
  c.rate = rate;
  return c;
}

std::vector<std::int16_t> sine(int frames, double cyclesPerFrame, double level, double phase = 0) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < frames; ++i)
    s.push_back(static_cast<std::int16_t>(std::lround(level * std::sin(2 * M_PI * cyclesPerFrame * i + phase))));
  return s;
}

// Sources at other rates and with one channel come out at the mixer's rate, as long as they are
// and with the tone they had: the interpolation follows the waveform closely, not in steps.
TEST(Mixer, OtherRatesAndMonoAreResampledToTheMixersRate) {
  struct Case {
    int rate;
    int channels;
  };
  const Case cases[] = {{22050, 1}, {11025, 1}, {48000, 1}, {22050, 2}, {32000, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
    Mixer m(kRate);
    const int frames = c.rate / 10;  // a tenth of a second
    const double hz = 440;
    const auto mono = sine(frames, hz / c.rate, 12000);
    std::vector<std::int16_t> pcm;
    for (std::int16_t x : mono) {
      pcm.push_back(x);
      if (c.channels == 2) pcm.push_back(static_cast<std::int16_t>(-x));
    }
    Command cmd = playMono(1, pcm, c.rate, 1.0f, 0.5f);
    cmd.channels = static_cast<std::uint8_t>(c.channels);
    cmd.frames = static_cast<std::uint32_t>(frames);
    ASSERT_TRUE(m.send(cmd));
    const auto out = render(m, kRate / 5);
    const int length = kRate / 10;
    // Away from the very start and end (where silence lies beside it), every output frame is the
    // tone at that moment, on each side at its gain and sign.
    for (int i = 8; i < length - 8; ++i) {
      const double want = 12000 * std::sin(2 * M_PI * hz * i / kRate);
      ASSERT_NEAR(out[2 * i], want, 60) << i;
      ASSERT_NEAR(out[2 * i + 1], (c.channels == 2 ? -want : want) * 0.5, 40) << i;
    }
    for (int i = length + 2; i < kRate / 5; ++i) ASSERT_EQ(out[2 * i], 0) << "it ended in time, " << i;
  }
}

TEST(Mixer, AResampledLoopJoinsUpWithoutAClick) {
  // A whole number of cycles in the loop: played round, it is one endless tone. The join falls near
  // a crest, where the slope is not zero, so neighbours taken from anywhere but the loop's other
  // end show.
  const int frames = 2205;  // a tenth of a second at 22,050 Hz
  const double phase = 1.2;
  const auto pcm = sine(frames, 21.0 / frames, 15000, phase);
  Mixer m(kRate);
  ASSERT_TRUE(m.send(playMono(engine3d::audio::kMusicVoice, pcm, 22050, 1, 1, true)));
  std::vector<std::int16_t> out;
  for (int pass = 0; pass < 7; ++pass) {  // buffer edges fall at odd places in the loop
    auto part = render(m, 1111);
    out.insert(out.end(), part.begin(), part.end());
  }
  const double perFrame = 2 * M_PI * 21.0 / (2 * frames);  // the tone's phase step at 44.1 kHz
  for (std::size_t i = 1; i < out.size() / 2; ++i) {
    const double want = 15000 * std::sin(perFrame * static_cast<double>(i) + phase);
    ASSERT_NEAR(out[2 * i], want, 40) << i;
  }
}

TEST(Mixer, ChannelCountsItCannotMixAreRefused) {
  Mixer m(kRate);
  const auto pcm = constant(600, 10000);
  for (int channels : {0, 3, 6}) {
    Command c = play(0, pcm);
    c.channels = static_cast<std::uint8_t>(channels);
    m.send(c);
  }
  EXPECT_EQ(peak(render(m, 500)), 0);
}

TEST(Mixer, TwentyFourLoudEffectsTogetherStayUnderFullScale) {
  Mixer m(kRate);
  std::vector<std::vector<std::int16_t>> sounds;
  for (int v = 0; v < 24; ++v) {
    // Full-scale squares of different pitches, in phase at the start: the worst a pile can be.
    std::vector<std::int16_t> s;
    const int half = 20 + v * 3;
    for (int i = 0; i < 4000; ++i) {
      const std::int16_t x = (i / half) % 2 ? -32768 : 32767;
      s.push_back(x);
      s.push_back(x);
    }
    sounds.push_back(std::move(s));
  }
  for (int v = 0; v < 24; ++v) ASSERT_TRUE(m.send(play(v, sounds[v])));
  const auto out = render(m, 4000);
  EXPECT_LT(peak(out), 32767);
  EXPECT_GT(peak(out), 28000) << "turned down to just under full scale, not to a whisper";
  // No wrap-around: a sum of positive samples never comes out negative.
  EXPECT_GT(out[0], 0);
  EXPECT_GT(out[1], 0);
}

TEST(Mixer, ASoundBelowTheCeilingPassesUntouched) {
  Mixer m(kRate);
  std::vector<std::int16_t> s;
  for (int i = 0; i < 2000; ++i) {
    const auto x = static_cast<std::int16_t>(std::lround(29000 * std::sin(i * 0.05)));
    s.push_back(x);
    s.push_back(x);
  }
  m.send(play(0, s));
  const auto out = render(m, 2000);
  for (int i = 0; i < 2000; ++i) ASSERT_NEAR(out[2 * i], s[2 * i], 1) << i;
}

TEST(Mixer, GainChangesAndStopsGlideInsteadOfClicking) {
  Mixer m(kRate);
  const auto pcm = constant(kRate, 20000);
  m.send(play(5, pcm));
  render(m, 1000);
  m.send(of(Command::Gains, 5, 0.5f, 0.5f));
  auto out = render(m, 2000);
  EXPECT_GT(out[0], 19000) << "no jump at the change";
  for (int i = 1; i < 2000; ++i) ASSERT_LE(std::abs(out[2 * i] - out[2 * i - 2]), 60) << i;
  EXPECT_NEAR(out[2 * 1999], 10000, 2);
  m.send(of(Command::Stop, 5));
  out = render(m, 2000);
  for (int i = 1; i < 2000; ++i) ASSERT_LE(out[2 * i], out[2 * i - 2]) << "fades down, " << i;
  EXPECT_EQ(out[2 * 1999], 0);
}

TEST(Mixer, ANewSoundOnABusyVoiceLetsTheOldOneFadeInsteadOfCuttingIt) {
  Mixer m(kRate);
  const auto loud = constant(kRate, 20000);
  const auto quiet = constant(kRate, 1000);
  m.send(play(7, loud));
  render(m, 500);
  m.send(play(7, quiet));
  const auto out = render(m, 1000);
  EXPECT_GT(out[0], 19000) << "the old sound does not stop dead";
  for (int i = 1; i < 1000; ++i) ASSERT_LE(std::abs(out[2 * i] - out[2 * i - 2]), 60) << i;
  EXPECT_NEAR(out[2 * 999], 1000, 2) << "then only the new one is heard";
}

TEST(Mixer, MasterGainScalesEverythingAndZeroIsSilence) {
  Mixer m(kRate);
  const auto pcm = constant(kRate, 16000);
  m.send(play(0, pcm));
  m.send(play(engine3d::audio::kMusicVoice, pcm, 1, 1, true));
  m.send(of(Command::Master, 0, 0.25f));
  auto out = render(m, 2000);  // glides from 1 to 0.25 within about 8 ms
  EXPECT_NEAR(out[2 * 1999], 8000, 2);
  m.send(of(Command::Master, 0, 0));
  out = render(m, 2000);
  EXPECT_EQ(out[2 * 1999], 0);
  EXPECT_EQ(out[2 * 1999 + 1], 0);
}

TEST(Mixer, AFullQueueRefusesInsteadOfWaitingAndDrainsAtTheNextPass) {
  Mixer m(kRate);
  const auto pcm = constant(100, 1000);
  int accepted = 0;
  while (accepted < 10000 && m.send(play(accepted % 32, pcm))) ++accepted;
  EXPECT_GE(accepted, 64);
  EXPECT_LT(accepted, 10000);
  render(m, 10);
  EXPECT_TRUE(m.send(play(0, pcm)));
}

TEST(Mixer, CommandsForVoicesOutOfRangeOrWithoutSamplesAreIgnored) {
  Mixer m(kRate);
  const auto pcm = constant(100, 1000);
  m.send(play(200, pcm));
  Command none = play(1, pcm);
  none.data = nullptr;
  m.send(none);
  Command empty = play(2, pcm, 1, 1, true);
  empty.frames = 0;  // a looping voice of no frames must not spin
  m.send(empty);
  m.send(of(Command::Stop, 99));
  EXPECT_EQ(peak(render(m, 500)), 0);
}

}  // namespace
