// What the core needs of the sound module.
#pragma once

namespace engine3d {

// At engEnd: closes the device (if one was opened), then frees every sound, track and channel.
void shutdownAudio();

}  // namespace engine3d
