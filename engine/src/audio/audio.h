// What the core needs of the sound module.
#pragma once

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
