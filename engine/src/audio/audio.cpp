// SPDX-License-Identifier: Zlib
// Sound effects and music. Files are decoded once per file and kept as they are (16-bit, mono or
// stereo, at their own rate); channels are handed out here on the main thread; audio/mixer
// resamples, pans and mixes them on the device's thread.
//
// The device is opened on a thread of its own, started once the window is up, so that a slow
// sound server or a failing probe never holds back the first frame. Until it is open, effects are
// not sent anywhere (they would only be heard late); the music and the volumes are handed over as
// it opens. The main thread learns of a failure at its next sound call and says so then; a probe
// that settles within a few milliseconds of its start (a driver that does not exist, a file that
// cannot be written) is waited for, so that its line comes at the first sound call after all.
//
// The device is SDL's own, with our mixer as its callback: SDL_mixer would add nothing we use, and
// it brings some sixty codec libraries (and their load time) into the process.
//
// Without a device (the headless backend, no sound hardware, a driver that will not open) every
// call behaves the same and the clock decides when a channel is free again, so the game cannot
// tell, and the frame record names the sounds either way.
#include "audio/audio.h"

#include "assets/asset_file.h"
#include "audio/mixer.h"
#include "handles/handles.h"
#include "report/report.h"

#include <SDL.h>
#include <dlfcn.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine3d {

namespace {

constexpr int kRate = 44100;
// 512 frames at 44.1 kHz is 11.6 ms: a sound asked for just after a pass of the callback is heard
// at most about two buffers later, well inside 25 ms. In the browser the callback runs on the page's
// one thread, between frames: a buffer must outlast the longest frame, or the sound breaks up.
#ifdef __EMSCRIPTEN__
constexpr int kBufferFrames = 2048;
#else
constexpr int kBufferFrames = 512;
#endif

#ifdef __EMSCRIPTEN__
// Browsers let a page's sound start only once the player has pressed a key or clicked on it; a
// device opened before would stay silent (and the browser says so in its console).
EM_JS(int, pageLetsSoundStart, (), {
  return typeof navigator === 'undefined' || !navigator.userActivation || navigator.userActivation.hasBeenActive ? 1 : 0;
});
#endif

struct SoundRec {
  std::string file;
  double seconds = 0;              // as the file has it
  // The samples: 16-bit, interleaved when stereo, inside `store` (the file's own bytes when it is
  // plain 16-bit PCM, else a converted copy); none without a device.
  std::vector<std::uint8_t> store;
  const std::int16_t* pcm = nullptr;
  std::uint32_t frames = 0;        // of pcm
  std::uint8_t channels = 1;
  int rate = 0;
};
using SoundPtr = std::shared_ptr<SoundRec>;

struct ChannelUse {
  std::uint32_t gen = 0;
  double ends = 0;           // engine clock; a channel is free from then on
  std::uint64_t order = 0;   // start order: the oldest is taken when all are busy
  EngSound sound = 0;
  float volume = 1, pan = 0;
};

enum DeviceState : int { Idle, Opening, Open, Silent };

struct Audio {
  bool tried = false;  // a device was asked for in this run of the engine
  bool awaitingFrame = false;  // a window is up and its first frame not yet shown
  std::atomic<int> state{Idle};
  std::thread opener;
  // Held by the main thread while it changes the music or the volumes, and by the opener while it
  // hands them to the new mixer: each is then sent exactly once, by one thread.
  std::mutex gate;
  std::condition_variable settled;  // the probe is over, either way (under gate)
  std::chrono::steady_clock::time_point probeStart;
  std::string why;    // why no device opened (empty on the headless backend), written before Silent
  bool told = false;  // the main thread has seen Silent
  int rate = kRate;
  SDL_AudioDeviceID device = 0;
  std::unique_ptr<audio::Mixer> mixer;
  std::unordered_map<std::string, SoundPtr> effects, tracks;  // decoded files
  // Effects and tracks share one table, so that a handle of one kind never names the other.
  struct Loaded {
    SoundPtr rec;
    bool music = false;
  };
  Slots<Loaded> loaded;
  ChannelUse channels[audio::kEffectVoices];
  std::uint32_t nextGen = 1;
  std::uint64_t started = 0;
  EngMusic music = 0;  // playing now
  SoundPtr musicRec;
  float master = 1, musicVolume = 1;
};

// The sound module's state. Never destroyed: when the program exits without engEnd (the window
// closed, a run-time error) the device's thread may still be mixing from these buffers while
// static destructors run.
Audio& A = *new Audio;

constexpr int kChannelBits = 6;  // channel handle: generation << 6 | (channel + 1)
constexpr std::uint32_t kMaxGen = (1u << (32 - kChannelBits)) - 1;

float sane(float v) { return v >= 0 ? (v <= 1 ? v : 1.0f) : 0.0f; }  // NaN becomes 0

float clampPan(float pan) { return pan >= -1 ? (pan <= 1 ? pan : 1.0f) : (pan < -1 ? -1.0f : 0.0f); }  // NaN: 0

void gainsOf(float volume, float pan, float& left, float& right) {
  // The near side stays at full level and the far one falls along a quarter cosine: a sound
  // in the middle is as loud as recorded on both sides.
  const float far = std::cos(std::fabs(pan) * 1.5707963f);
  left = volume * (pan > 0 ? far : 1.0f);
  right = volume * (pan < 0 ? far : 1.0f);
}

bool deviceOpen() { return A.state.load(std::memory_order_acquire) == Open; }

void send(const audio::Command& c) {
  if (deviceOpen()) A.mixer->send(c);
}

// The device's thread. It runs only between the unpausing (after the mixer is made) and the close.
void mixerCallback(void*, Uint8* stream, int len) {
  A.mixer->render(reinterpret_cast<std::int16_t*>(stream), len / 4);
}

// The ALSA library prints its own complaints to stderr while devices are probed (a machine with
// no sound card gets eight lines); the one line worth reading is ours. SDL loads the library
// itself; its error handler is process-wide, so it is set to say nothing before the probe.
// Redirecting stderr instead would hide the main thread's messages while the probe runs.
[[maybe_unused]] void alsaSaysNothing(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
#ifndef __EMSCRIPTEN__  // no ALSA, and no dynamic loading, in the browser
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!lib) return;  // not the driver SDL chose
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(alsaSaysNothing);
  dlclose(lib);  // SDL still holds it
#endif
}

audio::Command musicCommand() {
  audio::Command cmd;
  cmd.type = audio::Command::Play;
  cmd.voice = audio::kMusicVoice;
  cmd.loop = true;
  cmd.data = A.musicRec->pcm;
  cmd.frames = A.musicRec->frames;
  cmd.channels = A.musicRec->channels;
  cmd.rate = A.musicRec->rate;
  cmd.left = cmd.right = A.musicVolume;
  return cmd;
}

// Runs on the opener thread (or on the main thread when a sound is loaded before any window).
void probeDevice() {
  std::string why;
  SDL_AudioDeviceID dev = 0;
  SDL_AudioSpec have{};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else {
    quietAlsa();
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = mixerCallback;
    // Any rate the device likes (the mixer resamples to it); SDL converts any other format or
    // channel count, so ours is always 16-bit stereo. It opens paused.
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
      why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (have.format != AUDIO_S16SYS || have.channels != 2 || have.freq <= 0) {
      why = "the device offers no 16-bit stereo";
      SDL_CloseAudioDevice(dev);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (!why.empty()) {
    std::lock_guard<std::mutex> g(A.gate);
    A.why = why;
    A.state.store(Silent, std::memory_order_release);
    A.settled.notify_all();
    return;
  }
  const int freq = have.freq;
  auto mixer = std::make_unique<audio::Mixer>(freq);
  std::lock_guard<std::mutex> g(A.gate);
  A.device = dev;
  A.rate = freq;
  A.mixer = std::move(mixer);
  audio::Command m;
  m.type = audio::Command::Master;
  m.left = A.master;
  A.mixer->send(m);
  if (A.musicRec) A.mixer->send(musicCommand());  // asked for while the device was opening
  SDL_PauseAudioDevice(dev, 0);
  A.state.store(Open, std::memory_order_release);
  A.settled.notify_all();
}

// Long enough for a probe that fails at once, under sanitizers too; short beside what the game does
// between opening its window and its first sound call.
constexpr auto kQuickProbe = std::chrono::milliseconds(20);

// Main thread, at each sound call: takes in a failed probe (once), then says so.
void notice() {
  if (A.told) return;
  if (A.state.load(std::memory_order_acquire) == Opening) {
    std::unique_lock<std::mutex> g(A.gate);
    A.settled.wait_until(g, A.probeStart + kQuickProbe,
                         [] { return A.state.load(std::memory_order_acquire) != Opening; });
  }
  if (A.state.load(std::memory_order_acquire) != Silent) return;
  A.told = true;
  if (A.opener.joinable()) A.opener.join();
  if (!A.why.empty()) {
    reportf("engine3d: no usable audio device (%s); playing without sound", A.why.c_str());
    std::fflush(stderr);
  }
  // Samples kept for a device that never came are of no use now.
  for (auto* cache : {&A.effects, &A.tracks})
    for (auto& [name, rec] : *cache) {
      std::vector<std::uint8_t>().swap(rec->store);
      rec->pcm = nullptr;
      rec->frames = 0;
    }
}

// `headless`: the run has no device to open (the headless backend, or one asked for before any
// display).
void startDevice(bool background, bool headless) {
  if (A.tried) return;
  if (A.awaitingFrame) {
    if (!background) return;  // a sound loaded before the first frame: the frame opens the device
    A.awaitingFrame = false;
  }
  A.tried = true;
  if (headless) {
    A.state.store(Silent, std::memory_order_release);
    notice();
    return;
  }
  A.state.store(Opening, std::memory_order_release);
#ifdef __EMSCRIPTEN__
  background = false;  // no threads in the browser build: SDL's Web Audio device opens at once
#endif
  if (background) {
    A.probeStart = std::chrono::steady_clock::now();
    try {
      A.opener = std::thread(probeDevice);
      return;
    } catch (const std::system_error&) {
      // No thread to be had: open it here, late rather than never.
    }
  }
  probeDevice();
  notice();
}

// The common case, 16-bit PCM of one or two channels: where its samples lie in the file's bytes,
// so that they are used there and never copied. False for anything else (SDL's reader then has
// its say, and the last word on a damaged file).
bool plainWav(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t& len, int& channels, int& rate) {
  if constexpr (std::endian::native != std::endian::little) return false;
  auto u16 = [&](std::size_t p) { return static_cast<unsigned>(b[p] | b[p + 1] << 8); };
  auto u32 = [&](std::size_t p) { return static_cast<std::uint32_t>(u16(p) | u16(p + 2) << 16); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  bool fmt = false;
  for (std::size_t p = 12; p + 8 <= b.size();) {
    const std::size_t body = p + 8, size = u32(p + 4);
    if (size > b.size() - body) return false;
    if (std::memcmp(b.data() + p, "fmt ", 4) == 0) {
      if (size < 16) return false;
      unsigned tag = u16(body);
      if (tag == 0xFFFE && size >= 26) tag = u16(body + 24);  // extensible: the sub-format's code
      channels = static_cast<int>(u16(body + 2));
      rate = static_cast<int>(u32(body + 4));
      if (tag != 1 || u16(body + 14) != 16 || (channels != 1 && channels != 2) || rate <= 0) return false;
      fmt = true;
    } else if (std::memcmp(b.data() + p, "data", 4) == 0) {
      const std::size_t frame = 2 * static_cast<std::size_t>(channels);
      at = body;
      len = fmt ? size / frame * frame : 0;
      return len > 0 && at % 2 == 0;
    }
    p = body + size + (size & 1);
  }
  return false;
}

// Every chunk held to the bytes the file has, before anything reads the sizes: a data chunk of a
// 4 KB file claiming 4 GB would otherwise be allocated whole. A chunk cut short by the end of the
// file (an interrupted copy) keeps what is there, as it always did: its size becomes what is left,
// and so does the RIFF size when it claims more than the file. Anything but a RIFF WAVE file is
// left for SDL to refuse; SDL also takes chunks after a bare "WAVE", without the RIFF header.
void fitWavChunks(std::vector<std::uint8_t>& b) {
  std::size_t first = 0;
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0) first = 12;
  else if (b.size() >= 4 && std::memcmp(b.data(), "WAVE", 4) == 0) first = 4;
  else return;
  auto get32 = [&](std::size_t p) {
    return static_cast<std::uint64_t>(b[p] | b[p + 1] << 8 | b[p + 2] << 16) | static_cast<std::uint64_t>(b[p + 3]) << 24;
  };
  auto set32 = [&](std::size_t p, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) b[p + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  if (first == 12 && get32(4) > b.size() - 8) set32(4, b.size() - 8);
  for (std::size_t p = first; p + 8 <= b.size();) {
    const std::size_t body = p + 8;
    const std::uint64_t size = get32(p + 4), left = b.size() - body;
    if (size > left) {
      set32(p + 4, left);
      return;  // it ends at the end of the file
    }
    p = body + static_cast<std::size_t>(size) + (size & 1);
  }
}

// Turns what SDL decoded into 16-bit samples of at most two channels at the file's own rate.
bool toSource(const Uint8* buf, Uint32 len, const SDL_AudioSpec& fmt, std::vector<std::uint8_t>& out) {
  const int channels = fmt.channels >= 2 ? 2 : 1;
  if (fmt.format == AUDIO_S16SYS && fmt.channels == channels) {
    out.assign(buf, buf + len / 2 * 2);
    return true;
  }
  SDL_AudioStream* st = SDL_NewAudioStream(fmt.format, fmt.channels, fmt.freq, AUDIO_S16SYS,
                                           static_cast<Uint8>(channels), fmt.freq);
  if (!st) return false;
  std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> held(st, SDL_FreeAudioStream);
  bool ok = SDL_AudioStreamPut(st, buf, static_cast<int>(len)) == 0 && SDL_AudioStreamFlush(st) == 0;
  if (ok) {
    const int avail = SDL_AudioStreamAvailable(st);
    out.resize(static_cast<std::size_t>(avail));
    const int got = SDL_AudioStreamGet(st, out.data(), avail);
    ok = got >= 0;
    if (ok) out.resize(static_cast<std::size_t>(got));
  }
  return ok;
}

// A WAV file's bytes as a sound: null with the reason when they are none. The samples are kept
// only when `keep` (there is a device to play them).
SoundPtr decodeWav(std::vector<std::uint8_t> bytes, const std::string& file, bool keep, std::string& why) {
  if (bytes.empty()) {
    why = "the file is empty";
    return nullptr;
  }
  fitWavChunks(bytes);
  std::size_t at = 0, size = 0;
  int channels = 0, rate = 0;
  if (plainWav(bytes, at, size, channels, rate)) {
    auto rec = std::make_shared<SoundRec>();
    rec->file = file;
    rec->channels = static_cast<std::uint8_t>(channels);
    rec->rate = rate;
    const auto frames = size / (2 * static_cast<std::size_t>(channels));
    rec->seconds = static_cast<double>(frames) / rate;
    if (keep) {
      rec->frames = static_cast<std::uint32_t>(std::min<std::size_t>(frames, std::numeric_limits<std::uint32_t>::max()));
      rec->store = std::move(bytes);
      rec->pcm = reinterpret_cast<const std::int16_t*>(rec->store.data() + at);
    }
    return rec;
  }
  SDL_AudioSpec fmt{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &fmt, &buf, &len)) {
    why = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Uint8, void (*)(Uint8*)> held(buf, SDL_FreeWAV);
  std::vector<std::uint8_t>().swap(bytes);  // SDL has its own copy now
  const std::uint32_t bpf = SDL_AUDIO_BITSIZE(fmt.format) / 8 * fmt.channels;
  const std::uint32_t frames = bpf ? len / bpf : 0;
  auto rec = std::make_shared<SoundRec>();
  rec->file = file;
  bool ok = frames > 0 && fmt.freq > 0;
  if (ok) {
    rec->seconds = static_cast<double>(frames) / fmt.freq;
    rec->channels = fmt.channels >= 2 ? 2 : 1;
    rec->rate = fmt.freq;
    if (keep) {
      ok = toSource(buf, len, fmt, rec->store);
      rec->pcm = reinterpret_cast<const std::int16_t*>(rec->store.data());
      rec->frames = static_cast<std::uint32_t>(rec->store.size() / (2u * rec->channels));
      ok = ok && rec->frames > 0;
    }
  }
  if (!ok) {
    why = frames == 0 ? "it holds no samples" : SDL_GetError();
    return nullptr;
  }
  return rec;
}

SoundPtr decode(const std::string& file, const char* what) {
  // Read as every asset is (without blocking, regular files only: a FIFO in a sound's place must
  // not hang) and handed to SDL from memory; SDL's word for a file that cannot be opened says
  // nothing useful anyway.
  std::string why;
  SoundPtr rec;
  try {
    std::vector<std::uint8_t> bytes;
    FileStamp stamp;
    if (readAsset(file, bytes, stamp, why))
      rec = decodeWav(std::move(bytes), file, A.state.load(std::memory_order_acquire) != Silent, why);
  } catch (const std::bad_alloc&) {
    why = "not enough memory for its samples";
  } catch (const std::length_error&) {
    why = "not enough memory for its samples";
  }
  if (!rec) reportf("engine3d: cannot load %s %s: %s", what, file.c_str(), printableText(why).c_str());
  return rec;
}

SoundPtr cached(std::unordered_map<std::string, SoundPtr>& cache, const char* file, const char* what, bool headless) {
  if (!file || !*file) return nullptr;
  startDevice(false, headless);  // a sound loaded before any window: no video start-up to overlap with
  notice();
  const std::string name = file;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  SoundPtr rec = decode(name, what);
  if (rec) cache.emplace(name, rec);
  return rec;
}

SoundRec* recOf(std::uint32_t handle, bool music) {
  Audio::Loaded* l = A.loaded.get(handle);
  return l && l->music == music ? l->rec.get() : nullptr;
}

ChannelUse* channelOf(EngChannel ch, int& index) {
  index = static_cast<int>(ch & ((1u << kChannelBits) - 1)) - 1;
  if (index < 0 || index >= audio::kEffectVoices) return nullptr;
  ChannelUse& c = A.channels[index];
  if (c.gen == 0 || c.gen != (ch >> kChannelBits)) return nullptr;
  return &c;
}

bool playing(const ChannelUse& c, Clock now) { return c.gen != 0 && now() < c.ends; }

void stopVoice(ChannelUse& c, int index, Clock now) {
  if (!playing(c, now)) return;
  c.ends = now();
  audio::Command cmd;
  cmd.type = audio::Command::Stop;
  cmd.voice = static_cast<std::uint8_t>(index);
  send(cmd);
}

void sendGains(const ChannelUse& c, int index) {
  audio::Command cmd;
  cmd.type = audio::Command::Gains;
  cmd.voice = static_cast<std::uint8_t>(index);
  gainsOf(c.volume, c.pan, cmd.left, cmd.right);
  send(cmd);
}

}  // namespace

bool readWavBytes(const std::uint8_t* data, std::size_t size, WavRead& out, std::string& why) {
  out = WavRead{};
  try {
    SoundPtr rec = decodeWav(std::vector<std::uint8_t>(data, data + size), "", true, why);
    if (!rec) return false;
    out.channels = rec->channels;
    out.rate = rec->rate;
    out.frames = rec->frames;
    out.seconds = rec->seconds;
    out.samples.assign(rec->pcm, rec->pcm + std::size_t(rec->frames) * rec->channels);
    return true;
  } catch (const std::bad_alloc&) {
    why = "not enough memory for its samples";
  }
  return false;
}

void audioAfterFirstFrame() {
  if (!A.tried) A.awaitingFrame = true;
}

void audioFrameShown() {
#ifdef __EMSCRIPTEN__
  // Until the first key or click the device waits, and with it the music: heard from its start.
  if (A.awaitingFrame && !pageLetsSoundStart()) return;
#endif
  if (A.awaitingFrame) startDevice(true, false);  // only a window waits for its first frame
  // A probe that failed is taken in here, in case no sound call comes soon: the line is said and
  // the samples kept for the device are let go.
  else if (!A.told && A.state.load(std::memory_order_acquire) == Silent) notice();
}

void shutdownAudio() {
  if (A.opener.joinable()) A.opener.join();
  notice();
  if (deviceOpen()) {
    SDL_CloseAudioDevice(A.device);
    A.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  A.state.store(Idle, std::memory_order_release);
  A.why.clear();
  A.told = false;
  A.tried = false;
  A.awaitingFrame = false;
  A.mixer.reset();  // the device's thread is gone: nothing reads the buffers any more
  A.loaded.clear();
  A.effects.clear();
  A.tracks.clear();
  for (ChannelUse& c : A.channels) c = ChannelUse{};
  A.started = 0;
  A.music = 0;
  A.musicRec.reset();
  A.master = A.musicVolume = 1;
  A.rate = kRate;
}

EngSound loadSound(const char* file, bool headless) {
  SoundPtr rec = cached(A.effects, file, "sound", headless);
  return rec ? A.loaded.add({rec, false}) : 0;
}

void freeSound(EngSound sound, Clock now) {
  notice();
  if (!recOf(sound, false)) return;
  for (int i = 0; i < audio::kEffectVoices; ++i)
    if (A.channels[i].sound == sound) stopVoice(A.channels[i], i, now);
  A.loaded.remove(sound);
}

EngChannel playSound(EngSound sound, float volume, float pan, Clock now, const std::string*& file) {
  notice();
  const SoundRec* p = recOf(sound, false);
  if (!p) return 0;
  const SoundRec& rec = *p;
  file = &rec.file;

  const double t = now();
  int pick = -1;
  for (int i = 0; i < audio::kEffectVoices && pick < 0; ++i)
    if (!playing(A.channels[i], now)) pick = i;
  if (pick < 0) {
    // All busy: the sound that started longest ago makes way, so the newest is always heard.
    pick = 0;
    for (int i = 1; i < audio::kEffectVoices; ++i)
      if (A.channels[i].order < A.channels[pick].order) pick = i;
  }
  ChannelUse& c = A.channels[pick];
  c.gen = A.nextGen;
  A.nextGen = A.nextGen >= kMaxGen ? 1 : A.nextGen + 1;
  c.ends = t + rec.seconds;
  c.order = ++A.started;
  c.sound = sound;
  c.volume = sane(volume);
  c.pan = clampPan(pan);

  audio::Command cmd;
  cmd.type = audio::Command::Play;
  cmd.voice = static_cast<std::uint8_t>(pick);
  cmd.data = rec.pcm;
  cmd.frames = rec.frames;
  cmd.channels = rec.channels;
  cmd.rate = rec.rate;
  gainsOf(c.volume, c.pan, cmd.left, cmd.right);
  send(cmd);  // dropped while the device is still opening: it would be heard late
  return (c.gen << kChannelBits) | static_cast<std::uint32_t>(pick + 1);
}

void stopChannel(EngChannel channel, Clock now) {
  notice();
  int i;
  if (ChannelUse* c = channelOf(channel, i)) stopVoice(*c, i, now);
}

void setChannelVolume(EngChannel channel, float volume, Clock now) {
  notice();
  int i;
  ChannelUse* c = channelOf(channel, i);
  if (!c || !playing(*c, now)) return;
  c->volume = sane(volume);
  sendGains(*c, i);
}

void setChannelPan(EngChannel channel, float pan, Clock now) {
  notice();
  int i;
  ChannelUse* c = channelOf(channel, i);
  if (!c || !playing(*c, now)) return;
  c->pan = clampPan(pan);
  sendGains(*c, i);
}

bool channelPlaying(EngChannel channel, Clock now) {
  int i;
  const ChannelUse* c = channelOf(channel, i);
  return c && playing(*c, now);
}

EngMusic loadMusic(const char* file, bool headless) {
  SoundPtr rec = cached(A.tracks, file, "music", headless);
  return rec ? A.loaded.add({rec, true}) : 0;
}

bool freeMusic(EngMusic music) {
  notice();
  if (!recOf(music, true)) return false;
  const bool stopped = A.music == music && stopMusic();
  A.loaded.remove(music);
  return stopped;
}

const std::string* playMusic(EngMusic music) {
  notice();
  if (!recOf(music, true)) return nullptr;
  A.music = music;
  const SoundPtr& rec = A.loaded.get(music)->rec;
  if (A.musicRec == rec) return nullptr;  // that track is on already
  std::lock_guard<std::mutex> g(A.gate);
  A.musicRec = rec;
  send(musicCommand());
  return &A.musicRec->file;
}

bool stopMusic() {
  notice();
  if (!A.musicRec) return false;
  std::lock_guard<std::mutex> g(A.gate);
  A.music = 0;
  A.musicRec.reset();
  audio::Command cmd;
  cmd.type = audio::Command::Stop;
  cmd.voice = audio::kMusicVoice;
  send(cmd);
  return true;
}

void setMusicVolume(float volume) {
  notice();
  std::lock_guard<std::mutex> g(A.gate);
  A.musicVolume = sane(volume);
  if (!A.musicRec) return;
  audio::Command cmd;
  cmd.type = audio::Command::Gains;
  cmd.voice = audio::kMusicVoice;
  cmd.left = cmd.right = A.musicVolume;
  send(cmd);
}

void setMasterVolume(float volume) {
  notice();
  std::lock_guard<std::mutex> g(A.gate);
  A.master = sane(volume);
  audio::Command cmd;
  cmd.type = audio::Command::Master;
  cmd.left = A.master;
  send(cmd);
}

}  // namespace engine3d
