// SPDX-License-Identifier: Zlib
// The sound half of engine3d.h: the sound module plays, on the engine's clock, and the frame
// record names what started and what music is on.
#include "audio/audio.h"
#include "core/engine.h"

using namespace engine3d;

// Hands the public sound calls to the audio module, passing clockNow where timing matters and the
// headless flag when loading. The results of the play, stop and free calls decide whether
// engine().frame changes: started sounds pile up in a list, while music is one name that is
// replaced or cleared.
EngSound engLoadSound(const char* file) { return loadSound(file, testing::isHeadless()); }

void engFreeSound(EngSound sound) { freeSound(sound, clockNow); }

EngChannel engPlaySound(EngSound sound, float volume, float pan) {
  const std::string* file = nullptr;
  const EngChannel channel = playSound(sound, volume, pan, clockNow, file);
  // A null file means there is no name to record; the same sound started twice is listed twice.
  if (file) engine().frame.sounds.push_back(*file);
  return channel;
}

void engStopChannel(EngChannel channel) { stopChannel(channel, clockNow); }

void engChannelVolume(EngChannel channel, float volume) { setChannelVolume(channel, volume, clockNow); }

void engChannelPan(EngChannel channel, float pan) { setChannelPan(channel, pan, clockNow); }

int engChannelPlaying(EngChannel channel) { return channelPlaying(channel, clockNow) ? 1 : 0; }

EngMusic engLoadMusic(const char* file) { return loadMusic(file, testing::isHeadless()); }

void engFreeMusic(EngMusic music) {
  if (freeMusic(music)) engine().frame.music.clear();
}

void engPlayMusic(EngMusic music) {
  if (const std::string* file = playMusic(music)) engine().frame.music = *file;
}

void engStopMusic() {
  if (stopMusic()) engine().frame.music.clear();
}

void engMusicVolume(float volume) { setMusicVolume(volume); }

void engMasterVolume(float volume) { setMasterVolume(volume); }
