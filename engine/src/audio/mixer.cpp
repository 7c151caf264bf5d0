// SPDX-License-Identifier: Zlib
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine3d::audio {

namespace {
// Output peaks are held below this (about -0.5 dB): a pile of loud effects is turned down, never
// clipped.
constexpr float kCeiling = 0.94f;
constexpr float kFromPcm = 1.0f / 32768.0f;
constexpr std::uint64_t kOne = 1ull << 32;  // one source frame in a voice's fixed-point position
constexpr int kMostRate = 1 << 20;          // no real sound is faster; keeps the step well in range

// 4-point cubic (Catmull-Rom) through p1 at t = 0 and p2 at t = 1: smooth enough that a tune at
// half the device's rate keeps its top end clean, and exact where a source frame falls on an
// output frame.
inline float cubic(float p0, float p1, float p2, float p3, float t) {
  const float a = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
  const float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
  const float c = 0.5f * (p2 - p0);
  return ((a * t + b) * t + c) * t + p1;
}
}  // namespace

Mixer::Mixer(int rate) : rate_(rate > 0 ? rate : 44100) {
  rampPerFrame_ = 1.0f / (0.008f * static_cast<float>(rate_));
  // The limiter lets go over about a quarter of a second: quick enough not to pump audibly after a
  // burst, slow enough not to follow the waveform itself.
  release_ = std::exp(-1.0f / (0.25f * static_cast<float>(rate_)));
}

bool Mixer::send(const Command& c) {
  const std::uint32_t h = head_.load(std::memory_order_relaxed);
  const std::uint32_t t = tail_.load(std::memory_order_acquire);
  if (h - t >= kQueue) return false;
  queue_[h % kQueue] = c;
  head_.store(h + 1, std::memory_order_release);
  return true;
}

float Mixer::step(float now, float target, int n) const {
  const float most = rampPerFrame_ * static_cast<float>(n);
  if (std::fabs(target - now) <= most) return target;
  return target > now ? now + most : now - most;
}

void Mixer::apply(const Command& c) {
  if (c.type == Command::Master) {
    masterTarget_ = std::clamp(c.left, 0.0f, 1.0f);
    return;
  }
  if (c.voice >= kVoices) return;
  Voice& v = voices_[c.voice];
  switch (c.type) {
    case Command::Play: {
      if (!c.data || c.frames == 0 || (c.channels != 1 && c.channels != 2)) return;
      const int from = c.rate > 0 ? std::min(c.rate, kMostRate) : rate_;
      if (v.active && (v.gl > 0 || v.gr > 0)) {
        // The sound it replaces fades out beside it. With every tail busy the quietest one goes.
        Voice* tail = &tails_[0];
        for (Voice& t : tails_) {
          if (!t.active) {
            tail = &t;
            break;
          }
          if (t.gl + t.gr < tail->gl + tail->gr) tail = &t;
        }
        *tail = v;
        tail->tl = tail->tr = 0;
        tail->stopping = true;
      }
      v.data = c.data;
      v.frames = c.frames;
      v.channels = c.channels;
      v.pos = 0;
      v.inc = (static_cast<std::uint64_t>(from) << 32) / static_cast<std::uint64_t>(rate_);
      v.loop = c.loop;
      v.active = true;
      v.stopping = false;
      v.gl = v.tl = std::max(0.0f, c.left);
      v.gr = v.tr = std::max(0.0f, c.right);
      return;
    }
    case Command::Stop:
      if (!v.active) return;
      v.tl = v.tr = 0;
      v.stopping = true;
      return;
    case Command::Gains:
      v.tl = std::max(0.0f, c.left);
      v.tr = std::max(0.0f, c.right);
      return;
    case Command::Master: return;
  }
}

void Mixer::mixVoice(Voice& v, float* acc, int n) {
  const float endL = step(v.gl, v.tl, n), endR = step(v.gr, v.tr, n);
  const float dl = (endL - v.gl) / static_cast<float>(n), dr = (endR - v.gr) / static_cast<float>(n);
  float gl = v.gl, gr = v.gr;
  if (v.inc == kOne && v.channels == 2)
    mixDirect(v, acc, n, gl, gr, dl, dr);
  else
    mixResampled(v, acc, n, gl, gr, dl, dr);
  v.gl = endL;
  v.gr = endR;
  if (v.stopping && endL <= 0 && endR <= 0) v.active = false;
}

// Stereo at the device's rate: frame for frame.
void Mixer::mixDirect(Voice& v, float* acc, int n, float gl, float gr, float dl, float dr) {
  std::uint32_t pos = static_cast<std::uint32_t>(v.pos >> 32);
  int i = 0;
  while (i < n && v.active) {
    const int take = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(n - i), v.frames - pos));
    const std::int16_t* s = v.data + 2 * static_cast<std::size_t>(pos);
    float* a = acc + 2 * i;
    for (int k = 0; k < take; ++k) {
      gl += dl;
      gr += dr;
      a[2 * k] += static_cast<float>(s[2 * k]) * kFromPcm * gl;
      a[2 * k + 1] += static_cast<float>(s[2 * k + 1]) * kFromPcm * gr;
    }
    i += take;
    pos += static_cast<std::uint32_t>(take);
    if (pos >= v.frames) {
      if (v.loop)
        pos = 0;
      else
        v.active = false;
    }
  }
  v.pos = static_cast<std::uint64_t>(pos) << 32;
}

// Any other rate, or one channel: each output frame is interpolated from the four source frames
// around it. Past either end of a looping voice the neighbours come from its other end, so the
// loop point is as smooth as the rest; a sound that is not looping has silence beyond its ends.
void Mixer::mixResampled(Voice& v, float* acc, int n, float gl, float gr, float dl, float dr) {
  const std::int16_t* d = v.data;
  const int ch = v.channels;
  const auto frames = static_cast<std::int64_t>(v.frames);
  const std::uint64_t end = static_cast<std::uint64_t>(v.frames) << 32;
  auto at = [&](std::int64_t i, int c) -> float {
    if (i < 0 || i >= frames) {
      if (!v.loop) return 0.0f;
      i = (i % frames + frames) % frames;
    }
    return static_cast<float>(d[i * ch + c]);
  };
  // Gains in samples' units, so the loops below scale once.
  gl *= kFromPcm;
  gr *= kFromPcm;
  dl *= kFromPcm;
  dr *= kFromPcm;
  constexpr float kFrac = 1.0f / 4294967296.0f;
  int k = 0;
  while (k < n && v.active) {
    const auto idx = static_cast<std::int64_t>(v.pos >> 32);
    if (idx >= 1 && idx + 2 < frames) {
      // A run of output frames whose four taps all lie inside the samples: no checks per frame.
      const std::uint64_t last = (static_cast<std::uint64_t>(frames - 3) << 32) | 0xffffffffu;
      const std::uint64_t room = (last - v.pos) / v.inc + 1;
      const int run = static_cast<int>(std::min<std::uint64_t>(room, static_cast<std::uint64_t>(n - k)));
      std::uint64_t pos = v.pos;
      float* a = acc + 2 * k;
      if (ch == 1) {
        for (int j = 0; j < run; ++j, pos += v.inc) {
          const std::int16_t* s = d + (pos >> 32) - 1;
          const float x = cubic(s[0], s[1], s[2], s[3], static_cast<float>(pos & 0xffffffffu) * kFrac);
          gl += dl;
          gr += dr;
          a[2 * j] += x * gl;
          a[2 * j + 1] += x * gr;
        }
      } else {
        for (int j = 0; j < run; ++j, pos += v.inc) {
          const std::int16_t* s = d + 2 * ((pos >> 32) - 1);
          const float t = static_cast<float>(pos & 0xffffffffu) * kFrac;
          gl += dl;
          gr += dr;
          a[2 * j] += cubic(s[0], s[2], s[4], s[6], t) * gl;
          a[2 * j + 1] += cubic(s[1], s[3], s[5], s[7], t) * gr;
        }
      }
      v.pos = pos;
      k += run;
    } else {
      const float t = static_cast<float>(v.pos & 0xffffffffu) * kFrac;
      const float l = cubic(at(idx - 1, 0), at(idx, 0), at(idx + 1, 0), at(idx + 2, 0), t);
      const float r = ch == 1 ? l : cubic(at(idx - 1, 1), at(idx, 1), at(idx + 1, 1), at(idx + 2, 1), t);
      gl += dl;
      gr += dr;
      acc[2 * k] += l * gl;
      acc[2 * k + 1] += r * gr;
      v.pos += v.inc;
      ++k;
    }
    if (v.pos >= end) {
      if (v.loop)
        v.pos %= end;
      else
        v.active = false;
    }
  }
}

void Mixer::render(std::int16_t* out, int frames) {
  std::uint32_t t = tail_.load(std::memory_order_relaxed);
  const std::uint32_t h = head_.load(std::memory_order_acquire);
  while (t != h) {
    apply(queue_[t % kQueue]);
    ++t;
  }
  tail_.store(t, std::memory_order_release);

  while (frames > 0) {
    const int n = std::min(frames, kBlock);
    std::fill(acc_, acc_ + 2 * n, 0.0f);
    for (Voice& v : voices_)
      if (v.active) mixVoice(v, acc_, n);
    for (Voice& v : tails_)
      if (v.active) mixVoice(v, acc_, n);

    const float m1 = step(master_, masterTarget_, n);
    const float dm = (m1 - master_) / static_cast<float>(n);
    float m = master_;
    for (int i = 0; i < n; ++i) {
      m += dm;
      float l = acc_[2 * i] * m, r = acc_[2 * i + 1] * m;
      // Instant attack: the envelope is never below this frame's peak, so the output never
      // exceeds the ceiling.
      const float peak = std::max(std::fabs(l), std::fabs(r));
      env_ = std::max(peak, env_ * release_);
      if (env_ < 1e-6f) env_ = 0;  // no denormals through a long silence
      if (env_ > kCeiling) {
        const float k = kCeiling / env_;
        l *= k;
        r *= k;
      }
      out[2 * i] = static_cast<std::int16_t>(std::lrint(std::clamp(l, -1.0f, 1.0f) * 32767.0f));
      out[2 * i + 1] = static_cast<std::int16_t>(std::lrint(std::clamp(r, -1.0f, 1.0f) * 32767.0f));
    }
    master_ = m1;
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace engine3d::audio
