// What the core needs of the sound module.
#pragma once

namespace engine3d {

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
