// SPDX-License-Identifier: Zlib
// The engine's mixer: a fixed set of voices over 16-bit samples as their files hold them (mono or
// stereo, at the file's own rate), fed by a lock-free queue of commands from the main thread. Each
// voice is resampled to the device's rate and panned as it is mixed, so no converted copy of a
// sound is ever held. render() runs in the audio callback, so it allocates nothing, takes no lock
// and touches no file: every sample buffer it reads belongs to the main thread's sound cache, which
// lives until the device is closed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace engine3d::audio {

constexpr int kEffectVoices = 32;
constexpr int kMusicVoice = kEffectVoices;  // the one looping track
constexpr int kVoices = kEffectVoices + 1;

struct Command {
  enum Type : std::uint8_t { Play, Stop, Gains, Master };
  Type type = Play;
  std::uint8_t voice = 0;
  bool loop = false;
  const std::int16_t* data = nullptr;  // interleaved left, right; or one channel
  std::uint32_t frames = 0;
  std::uint8_t channels = 2;  // 1: the same sample feeds both sides, at their gains
  int rate = 0;               // of the samples; 0 means the mixer's own
  float left = 0, right = 0;  // target gains; Master uses left only
};

class Mixer {
 public:
  explicit Mixer(int rate);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Main thread. False when the queue is full: the command is dropped, nothing waits.
  bool send(const Command& c);

  // Audio thread: takes in the queued commands, then writes `frames` interleaved stereo frames.
  void render(std::int16_t* out, int frames);

  int rate() const { return rate_; }

 private:
  struct Voice {
    const std::int16_t* data = nullptr;
    std::uint32_t frames = 0;
    std::uint64_t pos = 0;   // in source frames, 32.32 fixed point
    std::uint64_t inc = 0;   // source frames per output frame, 32.32
    std::uint8_t channels = 2;
    bool active = false, loop = false, stopping = false;
    float gl = 0, gr = 0;  // gains now
    float tl = 0, tr = 0;  // gains being moved to
  };
  // A voice cut off by a new sound on its channel fades out here instead of clicking.
  static constexpr int kTails = 4;
  static constexpr int kBlock = 256;
  static constexpr int kQueue = 512;

  void apply(const Command& c);
  void mixVoice(Voice& v, float* acc, int n);
  void mixDirect(Voice& v, float* acc, int n, float gl, float gr, float dl, float dr);
  void mixResampled(Voice& v, float* acc, int n, float gl, float gr, float dl, float dr);
  float step(float now, float target, int n) const;

  int rate_;
  float rampPerFrame_;  // how far a gain may move in one frame (full scale in about 8 ms)
  float release_;       // limiter's recovery per frame
  std::array<Voice, kVoices> voices_{};
  std::array<Voice, kTails> tails_{};
  float master_ = 1, masterTarget_ = 1;
  float env_ = 0;  // limiter's peak envelope
  float acc_[2 * kBlock] = {};

  std::array<Command, kQueue> queue_{};
  std::atomic<std::uint32_t> head_{0};  // written by the main thread
  std::atomic<std::uint32_t> tail_{0};  // written by the audio thread
};

}  // namespace engine3d::audio
