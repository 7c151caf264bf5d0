// SPDX-License-Identifier: Zlib
// What the sound module offers: the sound calls behind engine3d.h's, and the device's life. It
// keeps its own state, never freed (a process may exit while the device mixes from it); the
// engine's clock and whether the run has a device are handed to it by its callers.
#pragma once

#include "engine3d.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine3d {

// A WAV file's bytes read as engLoadSound reads them, samples kept: 16-bit, interleaved when
// stereo, at the file's own rate. False with the reason when they are no sound.
struct WavRead {
  int channels = 0, rate = 0;
  std::uint32_t frames = 0;
  double seconds = 0;
  std::vector<std::int16_t> samples;
};
bool readWavBytes(const std::uint8_t* data, std::size_t size, WavRead& out, std::string& why);

// The engine's clock (seconds), read when a call needs it: a channel is free again once its sound
// has had its time, and without a device the clock alone decides.
using Clock = double (*)();

// The sound calls, with engine3d.h's handles and its meaning of a bad one. A load is `headless`
// when the run has no device to open (the headless backend, or one asked for before a display).
EngSound loadSound(const char* file, bool headless);
void freeSound(EngSound sound, Clock now);
// Starts `sound` on a channel as engPlaySound does; `file` is then the sound's file (for the
// frame record), left as it was for a bad handle.
EngChannel playSound(EngSound sound, float volume, float pan, Clock now, const std::string*& file);
void stopChannel(EngChannel channel, Clock now);
void setChannelVolume(EngChannel channel, float volume, Clock now);
void setChannelPan(EngChannel channel, float pan, Clock now);
bool channelPlaying(EngChannel channel, Clock now);
EngMusic loadMusic(const char* file, bool headless);
bool freeMusic(EngMusic music);  // true when that stopped the music playing
// The track's file when it started now; null for a bad handle, or the track that is on already.
const std::string* playMusic(EngMusic music);
bool stopMusic();  // true when music was playing
void setMusicVolume(float volume);
void setMasterVolume(float volume);

// When the window opens: the audio device is to open once the first frame is shown, so that its
// probe, which loads and tries the system's sound libraries, does not hold up the first picture.
// Sounds load meanwhile without it.
void audioAfterFirstFrame();

// At each flip: the first one starts opening the device, on a thread of its own (nothing on the
// headless backend, or when already started); a later one takes in a probe that failed.
void audioFrameShown();

// At engEnd: closes the device (if one was opened), then frees every sound, track and channel.
void shutdownAudio();

}  // namespace engine3d
