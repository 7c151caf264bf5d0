#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine3d::audio {

namespace {
// Output peaks are held below this (about -0.5 dB): a pile of loud effects is turned down, never
// clipped.
constexpr float kCeiling = 0.94f;
constexpr float kFromPcm = 1.0f / 32768.0f;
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
      if (!c.data || c.frames == 0) return;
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
      v.pos = 0;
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
  int i = 0;
  while (i < n && v.active) {
    const int take = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(n - i), v.frames - v.pos));
    const std::int16_t* s = v.data + 2 * static_cast<std::size_t>(v.pos);
    float* a = acc + 2 * i;
    for (int k = 0; k < take; ++k) {
      gl += dl;
      gr += dr;
      a[2 * k] += static_cast<float>(s[2 * k]) * kFromPcm * gl;
      a[2 * k + 1] += static_cast<float>(s[2 * k + 1]) * kFromPcm * gr;
    }
    i += take;
    v.pos += static_cast<std::uint32_t>(take);
    if (v.pos >= v.frames) {
      if (v.loop)
        v.pos = 0;
      else
        v.active = false;
    }
  }
  v.gl = endL;
  v.gr = endR;
  if (v.stopping && endL <= 0 && endR <= 0) v.active = false;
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
