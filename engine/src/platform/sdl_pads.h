// SPDX-License-Identifier: Zlib
// Game controllers through SDL's game controller interface, for the window's platform and, when a
// test asks, for the headless backend.
#pragma once

#include <utility>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace engine3d {

struct Input;

class SdlPads {
 public:
  ~SdlPads();
  // Starts SDL's controller support (it stays up, as the video does) and opens the pads plugged in
  // already; they reach the input state at the next pump. Says once on stderr when it cannot.
  void start();
  void stop();  // closes the pads
  // Takes a joystick or controller event into `in`: true when it was one.
  bool take(const SDL_Event& ev, Input& in);
  // Before a pump: the pads opened by start() are plugged into `in`.
  void announce(Input& in);
  // Without a window: asks SDL for the pads' news and takes it, leaving every other event queued.
  void pumpAlone(Input& in);

 private:
  bool open(int deviceIndex);
  std::vector<std::pair<int, _SDL_GameController*>> open_;  // SDL's instance id, the controller
  std::vector<int> fresh_;  // opened by start(), not yet plugged into the input state
  bool started_ = false;
};

}  // namespace engine3d
