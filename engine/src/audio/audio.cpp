// Sound effects and music. Files are decoded once per file and, when a device is open, converted
// to its format up front; channels are handed out here on the main thread; audio/mixer does the
// mixing on the device's thread.
//
// The device is opened through SDL_mixer, which runs our mixer as its music hook. SDL_mixer's own
// channels would do, but their panning is an effect, and effects allocate a buffer in the audio
// callback on every pass.
//
// Without a device (the headless backend, no sound hardware, a driver that will not open) every
// call behaves the same and the clock decides when a channel is free again, so the game cannot
// tell, and the frame record names the sounds either way.
#include "audio/audio.h"

#include "assets/asset_file.h"
#include "audio/mixer.h"
#include "core/state.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine3d {

namespace {

constexpr int kRate = 44100;
// 512 frames at 44.1 kHz is 11.6 ms: a sound asked for just after a pass of the callback is heard
// at most about two buffers later, well inside 25 ms.
constexpr int kBufferFrames = 512;

struct SoundRec {
  std::string file;
  double seconds = 0;              // as the file has it
  std::vector<std::int16_t> pcm;   // the device's format (stereo); empty without a device
  std::uint32_t frames = 0;        // of pcm
};
using SoundPtr = std::shared_ptr<SoundRec>;

struct ChannelUse {
  std::uint32_t gen = 0;
  double ends = 0;           // engine clock; a channel is free from then on
  std::uint64_t order = 0;   // start order: the oldest is taken when all are busy
  EngSound sound = 0;
  float volume = 1, pan = 0;
};

struct Audio {
  bool tried = false;  // a device was asked for in this run of the engine
  bool open = false;
  int rate = kRate;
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

// Never destroyed: when the program exits without engEnd (the window closed, a run-time error) the
// device's thread may still be mixing from these buffers while static destructors run.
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

void send(const audio::Command& c) {
  if (A.mixer) A.mixer->send(c);
}

void mixerCallback(void* udata, Uint8* stream, int len) {
  static_cast<audio::Mixer*>(udata)->render(reinterpret_cast<std::int16_t*>(stream), len / 4);
}

// Libraries under SDL (the ALSA library in particular) print their own complaints to stderr while
// devices are probed; the one line worth reading is ours.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int nul = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nul >= 0) dup2(nul, 2);
    if (nul >= 0) close(nul);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

void openDevice() {
  if (A.tried) return;
  A.tried = true;
  if (testing::isHeadless()) return;
  std::string why;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
    } else if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
      why = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (!Mix_QuerySpec(&freq, &format, &channels) || format != AUDIO_S16SYS || channels != 2 || freq <= 0) {
      why = "the device offers no 16-bit stereo";
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (!why.empty()) {
    std::fprintf(stderr, "engine3d: no usable audio device (%s); playing without sound\n",
                 why.empty() ? "unknown reason" : why.c_str());
    std::fflush(stderr);
    return;
  }
  A.rate = freq;
  A.mixer = std::make_unique<audio::Mixer>(freq);
  audio::Command m;
  m.type = audio::Command::Master;
  m.left = A.master;
  A.mixer->send(m);
  Mix_AllocateChannels(0);
  Mix_HookMusic(mixerCallback, A.mixer.get());
  A.open = true;
}

// Converts decoded samples to the device's format. A looping track is converted with its own end
// before it and its own start after it, and the middle kept: the resampler then sees the loop
// point as the music it is, and the converted track joins up without a click.
bool convert(const Uint8* buf, std::uint32_t frames, const SDL_AudioSpec& fmt, bool looping,
             std::vector<std::int16_t>& out) {
  SDL_AudioStream* st = SDL_NewAudioStream(fmt.format, fmt.channels, fmt.freq, AUDIO_S16SYS, 2, A.rate);
  if (!st) return false;
  const std::uint32_t bpf = SDL_AUDIO_BITSIZE(fmt.format) / 8 * fmt.channels;
  const std::uint32_t pad = looping ? std::min<std::uint32_t>(frames, 2048) : 0;
  bool ok = true;
  if (pad) ok = ok && SDL_AudioStreamPut(st, buf + (frames - pad) * bpf, static_cast<int>(pad * bpf)) == 0;
  ok = ok && SDL_AudioStreamPut(st, buf, static_cast<int>(frames * bpf)) == 0;
  if (pad) ok = ok && SDL_AudioStreamPut(st, buf, static_cast<int>(pad * bpf)) == 0;
  ok = ok && SDL_AudioStreamFlush(st) == 0;
  std::vector<std::int16_t> all;
  if (ok) {
    const int avail = SDL_AudioStreamAvailable(st);
    all.resize(static_cast<std::size_t>(avail) / sizeof(std::int16_t));
    const int got = SDL_AudioStreamGet(st, all.data(), avail);
    ok = got >= 0;
    if (ok) all.resize(static_cast<std::size_t>(got) / sizeof(std::int16_t));
  }
  SDL_FreeAudioStream(st);
  if (!ok) return false;
  if (!looping) {
    out = std::move(all);
    return !out.empty();
  }
  const double ratio = static_cast<double>(A.rate) / fmt.freq;
  const std::size_t have = all.size() / 2;
  const std::size_t skip = std::min(have, static_cast<std::size_t>(std::lround(pad * ratio)));
  const std::size_t want = std::min(have - skip, static_cast<std::size_t>(std::lround(frames * ratio)));
  out.assign(all.begin() + 2 * static_cast<std::ptrdiff_t>(skip),
             all.begin() + 2 * static_cast<std::ptrdiff_t>(skip + want));
  return !out.empty();
}

SoundPtr decode(const std::string& file, const char* what, bool looping) {
  // Read as every asset is (without blocking, regular files only: a FIFO in a sound's place must
  // not hang) and handed to SDL from memory; SDL's word for a file that cannot be opened says
  // nothing useful anyway.
  std::vector<std::uint8_t> bytes;
  FileStamp stamp;
  std::string why;
  if (readAsset(file, bytes, stamp, why) && bytes.empty()) why = "the file is empty";
  if (!why.empty()) {
    std::fprintf(stderr, "engine3d: cannot load %s %s: %s\n", what, file.c_str(), why.c_str());
    return nullptr;
  }
  SDL_AudioSpec fmt{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &fmt, &buf, &len)) {
    std::fprintf(stderr, "engine3d: cannot load %s %s: %s\n", what, file.c_str(), SDL_GetError());
    return nullptr;
  }
  const std::uint32_t bpf = SDL_AUDIO_BITSIZE(fmt.format) / 8 * fmt.channels;
  const std::uint32_t frames = bpf ? len / bpf : 0;
  auto rec = std::make_shared<SoundRec>();
  rec->file = file;
  bool ok = frames > 0 && fmt.freq > 0;
  if (ok) {
    rec->seconds = static_cast<double>(frames) / fmt.freq;
    if (A.open) {
      ok = convert(buf, frames, fmt, looping, rec->pcm);
      rec->frames = static_cast<std::uint32_t>(rec->pcm.size() / 2);
    }
  }
  SDL_FreeWAV(buf);
  if (!ok) {
    std::fprintf(stderr, "engine3d: cannot load %s %s: %s\n", what, file.c_str(),
                 frames == 0 ? "it holds no samples" : SDL_GetError());
    return nullptr;
  }
  return rec;
}

SoundPtr cached(std::unordered_map<std::string, SoundPtr>& cache, const char* file, const char* what, bool looping) {
  if (!file || !*file) return nullptr;
  openDevice();
  const std::string name = file;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  SoundPtr rec = decode(name, what, looping);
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

bool playing(const ChannelUse& c) { return c.gen != 0 && clockNow() < c.ends; }

void stopChannel(ChannelUse& c, int index) {
  if (!playing(c)) return;
  c.ends = clockNow();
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

void shutdownAudio() {
  if (A.open) {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  A.open = false;
  A.tried = false;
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

}  // namespace engine3d

using namespace engine3d;

EngSound engLoadSound(const char* file) {
  SoundPtr rec = cached(A.effects, file, "sound", false);
  return rec ? A.loaded.add({rec, false}) : 0;
}

void engFreeSound(EngSound sound) {
  if (!recOf(sound, false)) return;
  for (int i = 0; i < audio::kEffectVoices; ++i)
    if (A.channels[i].sound == sound) stopChannel(A.channels[i], i);
  A.loaded.remove(sound);
}

EngChannel engPlaySound(EngSound sound, float volume, float pan) {
  const SoundRec* p = recOf(sound, false);
  if (!p) return 0;
  const SoundRec& rec = *p;
  engine().frame.sounds.push_back(rec.file);

  const double now = clockNow();
  int pick = -1;
  for (int i = 0; i < audio::kEffectVoices && pick < 0; ++i)
    if (!playing(A.channels[i])) pick = i;
  if (pick < 0) {
    // All busy: the sound that started longest ago makes way, so the newest is always heard.
    pick = 0;
    for (int i = 1; i < audio::kEffectVoices; ++i)
      if (A.channels[i].order < A.channels[pick].order) pick = i;
  }
  ChannelUse& c = A.channels[pick];
  c.gen = A.nextGen;
  A.nextGen = A.nextGen >= kMaxGen ? 1 : A.nextGen + 1;
  c.ends = now + rec.seconds;
  c.order = ++A.started;
  c.sound = sound;
  c.volume = sane(volume);
  c.pan = clampPan(pan);

  audio::Command cmd;
  cmd.type = audio::Command::Play;
  cmd.voice = static_cast<std::uint8_t>(pick);
  cmd.data = rec.pcm.data();
  cmd.frames = rec.frames;
  gainsOf(c.volume, c.pan, cmd.left, cmd.right);
  send(cmd);
  return (c.gen << kChannelBits) | static_cast<std::uint32_t>(pick + 1);
}

void engStopChannel(EngChannel channel) {
  int i;
  if (ChannelUse* c = channelOf(channel, i)) stopChannel(*c, i);
}

void engChannelVolume(EngChannel channel, float volume) {
  int i;
  ChannelUse* c = channelOf(channel, i);
  if (!c || !playing(*c)) return;
  c->volume = sane(volume);
  sendGains(*c, i);
}

void engChannelPan(EngChannel channel, float pan) {
  int i;
  ChannelUse* c = channelOf(channel, i);
  if (!c || !playing(*c)) return;
  c->pan = clampPan(pan);
  sendGains(*c, i);
}

int engChannelPlaying(EngChannel channel) {
  int i;
  const ChannelUse* c = channelOf(channel, i);
  return c && playing(*c) ? 1 : 0;
}

EngMusic engLoadMusic(const char* file) {
  SoundPtr rec = cached(A.tracks, file, "music", true);
  return rec ? A.loaded.add({rec, true}) : 0;
}

void engFreeMusic(EngMusic music) {
  if (!recOf(music, true)) return;
  if (A.music == music) engStopMusic();
  A.loaded.remove(music);
}

void engPlayMusic(EngMusic music) {
  if (!recOf(music, true)) return;
  A.music = music;
  const SoundPtr& rec = A.loaded.get(music)->rec;
  if (A.musicRec == rec) return;  // that track is on already
  A.musicRec = rec;
  engine().frame.music = A.musicRec->file;
  audio::Command cmd;
  cmd.type = audio::Command::Play;
  cmd.voice = audio::kMusicVoice;
  cmd.loop = true;
  cmd.data = A.musicRec->pcm.data();
  cmd.frames = A.musicRec->frames;
  cmd.left = cmd.right = A.musicVolume;
  send(cmd);
}

void engStopMusic() {
  if (!A.musicRec) return;
  A.music = 0;
  A.musicRec.reset();
  engine().frame.music.clear();
  audio::Command cmd;
  cmd.type = audio::Command::Stop;
  cmd.voice = audio::kMusicVoice;
  send(cmd);
}

void engMusicVolume(float volume) {
  A.musicVolume = sane(volume);
  if (!A.musicRec) return;
  audio::Command cmd;
  cmd.type = audio::Command::Gains;
  cmd.voice = audio::kMusicVoice;
  cmd.left = cmd.right = A.musicVolume;
  send(cmd);
}

void engMasterVolume(float volume) {
  A.master = sane(volume);
  audio::Command cmd;
  cmd.type = audio::Command::Master;
  cmd.left = A.master;
  send(cmd);
}
