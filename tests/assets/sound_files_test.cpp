// SPDX-License-Identifier: Zlib
// The generated sounds: the files the game plays, in the format and size it expects, loud enough
// to hear and never clipped, alone or piled up; the music loops without a click.
#include "audio/mixer.h"
#include "engine3d.h"
#include "engine3d_testing.h"
#include "common/matchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kRun = SC_RUN_DIR;

const std::vector<std::string> kEffects = {
    "sounds/shot.wav",      "sounds/enemyshot.wav", "sounds/bossshot.wav", "sounds/explode.wav",
    "sounds/ram.wav",       "sounds/hit.wav",       "sounds/rock.wav",     "sounds/bonus.wav",
    "sounds/shieldhit.wav", "sounds/levelup.wav",   "sounds/bossalarm.wav", "sounds/bossdown.wav",
    "sounds/hover.wav",     "sounds/click.wav",     "sounds/gameover.wav"};
const std::vector<std::string> kTracks = {"sounds/menu.wav", "sounds/play.wav"};

struct Wav {
  bool ok = false;
  std::string why;
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<std::int16_t> samples;
  double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

std::uint32_t le(const std::string& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Reads the chunks a plain PCM file has; anything else is reported, not guessed at.
Wav readWav(const std::string& rel) {
  Wav w;
  std::ifstream f(kRun + "/" + rel, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    w.why = "not a RIFF WAVE file";
    return w;
  }
  bool fmt = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t len = le(b, at + 4, 4);
    if (at + 8 + len > b.size()) break;
    if (id == "fmt " && len >= 16) {
      w.format = static_cast<int>(le(b, at + 8, 2));
      w.channels = static_cast<int>(le(b, at + 10, 2));
      w.rate = static_cast<int>(le(b, at + 12, 4));
      w.bits = static_cast<int>(le(b, at + 22, 2));
      fmt = true;
    } else if (id == "data" && fmt) {
      w.samples.resize(len / 2);
      std::memcpy(w.samples.data(), b.data() + at + 8, w.samples.size() * 2);
      w.ok = true;
      return w;
    }
    at += 8 + len + (len & 1);
  }
  w.why = "no format or data chunk";
  return w;
}

int peakOf(const std::vector<std::int16_t>& v) {
  int p = 0;
  for (std::int16_t s : v) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

TEST(SoundFiles, EveryOneIsA16BitMonoWavAndTheSetIsUnderSixMegabytes) {
  std::uintmax_t total = 0;
  std::vector<std::string> all = kEffects;
  all.insert(all.end(), kTracks.begin(), kTracks.end());
  for (const auto& rel : all) {
    const Wav w = readWav(rel);
    ASSERT_TRUE(w.ok) << rel << ": " << w.why;
    EXPECT_EQ(w.format, 1) << rel << " is not plain PCM";
    EXPECT_EQ(w.channels, 1) << rel;
    EXPECT_EQ(w.bits, 16) << rel;
    EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << rel << " at " << w.rate;
    total += fs::file_size(kRun + "/" + rel);
  }
  EXPECT_LT(total, 6u * 1024 * 1024);
}

TEST(SoundFiles, LengthsSuitWhenTheyPlay) {
  for (const auto& rel : kTracks) {
    const Wav w = readWav(rel);
    EXPECT_THAT(w.seconds(), InRange(30.0, 60.0)) << rel;
  }
  for (const auto& rel : kEffects) EXPECT_LT(readWav(rel).seconds(), 4.0) << rel;
  // These repeat quickly: the gun up to five times a second, the buttons as the pointer passes.
  for (const char* rel : {"sounds/shot.wav", "sounds/hover.wav", "sounds/click.wav", "sounds/hit.wav"})
    EXPECT_LE(readWav(rel).seconds(), 0.2) << rel;
}

TEST(SoundFiles, LoudEnoughToHearAndNeverClippedAndEffectsStartAndEndQuietly) {
  std::vector<std::string> all = kEffects;
  all.insert(all.end(), kTracks.begin(), kTracks.end());
  for (const auto& rel : all) {
    const Wav w = readWav(rel);
    ASSERT_TRUE(w.ok) << rel;
    const int peak = peakOf(w.samples);
    EXPECT_GT(peak, 32768 / 4) << rel << " is nearly silent";
    EXPECT_LT(peak, 32767 * 95 / 100) << rel << " reaches full scale";
  }
  for (const auto& rel : kEffects) {
    const Wav w = readWav(rel);
    EXPECT_LT(std::abs(w.samples.front()), 300) << rel << " starts with a click";
    EXPECT_LT(std::abs(w.samples.back()), 10) << rel << " ends with a click";
    // Not merely the last sample: a tail still ringing when the file runs out stops dead, however
    // short the ramp onto that last sample. The final 20 ms are 35 dB under the peak.
    const std::size_t tail = static_cast<std::size_t>(w.rate / 50);
    double energy = 0;
    for (std::size_t i = w.samples.size() - tail; i < w.samples.size(); ++i) energy += double(w.samples[i]) * w.samples[i];
    EXPECT_LT(std::sqrt(energy / double(tail)), peakOf(w.samples) / 56.0) << rel << " is cut off while it still sounds";
  }
}

// A steady offset is inaudible but eats headroom, and the speaker jumps off centre when the sound
// starts and back when it stops. Over a whole file the average is all but zero; over any half
// second of it, the lean of a run of low notes stays small.
TEST(SoundFiles, NoneCarriesASteadyOffset) {
  std::vector<std::string> all = kEffects;
  all.insert(all.end(), kTracks.begin(), kTracks.end());
  for (const auto& rel : all) {
    const Wav w = readWav(rel);
    ASSERT_TRUE(w.ok) << rel;
    double sum = 0;
    for (std::int16_t v : w.samples) sum += v;
    EXPECT_LT(std::abs(sum / double(w.samples.size())), 0.001 * 32768) << rel;
    const std::size_t half = static_cast<std::size_t>(w.rate / 2);
    double worst = 0;
    for (std::size_t at = 0; at + half <= w.samples.size(); at += half) {
      double part = 0;
      for (std::size_t i = at; i < at + half; ++i) part += w.samples[i];
      worst = std::max(worst, std::abs(part / double(half)));
    }
    EXPECT_LT(worst, 0.01 * 32768) << rel << ": some half second leans to one side";
  }
}

// A loop's join must be no bigger a step than the music takes from one sample to the next anyway.
TEST(SoundFiles, MusicJoinsItsEndToItsStartWithoutAClick) {
  for (const auto& rel : kTracks) {
    const Wav w = readWav(rel);
    ASSERT_TRUE(w.ok) << rel;
    std::vector<int> steps;
    for (std::size_t i = 1; i < w.samples.size(); ++i) steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int p99 = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), p99) << rel;
    // And it is music, not a tone or silence, all the way through: every second carries sound.
    for (std::size_t s = 0; s + w.rate <= w.samples.size(); s += w.rate) {
      std::vector<std::int16_t> second(w.samples.begin() + s, w.samples.begin() + s + w.rate);
      EXPECT_GT(peakOf(second), 32768 / 20) << rel << " is quiet at " << s / w.rate << " s";
    }
  }
}

// The worst pile-up the game can make: two dozen of the loudest effects at once through the mixer.
TEST(SoundFiles, TwentyFourEffectsAtOnceStayUnderFullScale) {
  std::vector<std::vector<std::int16_t>> stereo;
  const std::vector<std::string> loud = {"sounds/explode.wav", "sounds/ram.wav",      "sounds/bossshot.wav",
                                         "sounds/bossdown.wav", "sounds/shieldhit.wav", "sounds/rock.wav"};
  for (int i = 0; i < 24; ++i) {
    const Wav w = readWav(loud[i % loud.size()]);
    ASSERT_TRUE(w.ok);
    std::vector<std::int16_t> s;
    for (std::int16_t v : w.samples) {
      s.push_back(v);
      s.push_back(v);
    }
    stereo.push_back(std::move(s));
  }
  engine3d::audio::Mixer mixer(44100);
  for (int i = 0; i < 24; ++i) {
    engine3d::audio::Command c;
    c.voice = static_cast<std::uint8_t>(i);
    c.data = stereo[i].data();
    c.frames = static_cast<std::uint32_t>(stereo[i].size() / 2);
    c.left = c.right = 1;
    ASSERT_TRUE(mixer.send(c));
  }
  std::vector<std::int16_t> out(2 * 512 * 172);  // two seconds, in passes of the callback's size
  for (std::size_t at = 0; at < out.size(); at += 2 * 512) mixer.render(out.data() + at, 512);
  const int peak = peakOf(out);
  EXPECT_LT(peak, 32767);
  EXPECT_GT(peak, 20000) << "still loud";
}

TEST(SoundFiles, EveryOneLoadsThroughTheEngine) {
  engine3d::testing::useHeadless();
  engBegin();
  for (const auto& rel : kEffects) EXPECT_NE(engLoadSound((kRun + "/" + rel).c_str()), 0u) << rel;
  for (const auto& rel : kTracks) EXPECT_NE(engLoadMusic((kRun + "/" + rel).c_str()), 0u) << rel;
  engEnd();
}

}  // namespace
