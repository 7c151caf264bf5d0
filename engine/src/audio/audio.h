// What the core needs of the sound module.
#pragma once

namespace engine3d {

// Once the window is up: starts opening the audio device on a thread of its own (nothing on the
// headless backend, or when already started).
void startAudio();

// At engEnd: closes the device (if one was opened), then frees every sound, track and channel.
void shutdownAudio();

}  // namespace engine3d
