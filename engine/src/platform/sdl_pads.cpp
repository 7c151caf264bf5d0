// SPDX-License-Identifier: Zlib
// Game controllers: SDL's events become the input state's pad controls (input/pad.cpp).
#include "platform/sdl_pads.h"

#include "input/input.h"
#include "report/report.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace engine3d {

SdlPads::~SdlPads() { stop(); }

void SdlPads::start() {
  if (started_) return;
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    static bool told = false;  // once a run: playing on without a pad is fine
    if (!told) reportf("engine3d: no game controllers: %s", SDL_GetError());
    told = true;
    return;
  }
  started_ = true;
  // SDL tells of pads plugged in before its start with events, but only the first time it starts.
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
    if (open(i)) fresh_.push_back(open_.back().first);
}

void SdlPads::stop() {
  for (auto& [id, gc] : open_) SDL_GameControllerClose(gc);
  open_.clear();
  fresh_.clear();
  started_ = false;
}

bool SdlPads::open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return false;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (auto& p : open_)
    if (p.first == id) return false;  // the event of a pad that start() opened
  SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
  if (!gc) {
    reportf("engine3d: cannot open the game controller %s: %s",
            SDL_GameControllerNameForIndex(deviceIndex) ? SDL_GameControllerNameForIndex(deviceIndex) : "?",
            SDL_GetError());
    return false;
  }
  open_.emplace_back(id, gc);
  return true;
}

void SdlPads::announce(Input& in) {
  for (int id : fresh_) padPlugged(in, id);
  fresh_.clear();
}

bool SdlPads::take(const SDL_Event& ev, Input& in) {
  if (ev.type >= SDL_JOYAXISMOTION && ev.type < SDL_CONTROLLERAXISMOTION) {
    if (ev.type == SDL_JOYDEVICEADDED && started_ && !SDL_IsGameController(ev.jdevice.which)) {
      // Joysticks SDL has no layout for are left alone; say so, or a player wonders why.
      const char* name = SDL_JoystickNameForIndex(ev.jdevice.which);
      reportf("engine3d: %s is not a game controller SDL knows the layout of; it is ignored",
              name ? name : "a joystick");
    }
    return true;  // the raw joystick's side of what comes as controller events
  }
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (started_ && open(ev.cdevice.which)) padPlugged(in, open_.back().first);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = std::find_if(open_.begin(), open_.end(), [&](auto& p) { return p.first == ev.cdevice.which; });
      if (it != open_.end()) {
        SDL_GameControllerClose(it->second);
        open_.erase(it);
      }
      padUnplugged(in, ev.cdevice.which);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // SDL's buttons A to the d-pad's right are numbered as EngPadControl's; the rest (paddles,
      // touch pads) have no place there.
      if (ev.cbutton.button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
        padButton(in, ev.cbutton.which, ev.cbutton.button, ev.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      padAxis(in, ev.caxis.which, ev.caxis.axis, ev.caxis.value);
      return true;
    default:
      return ev.type >= SDL_CONTROLLERAXISMOTION && ev.type <= SDL_CONTROLLERSENSORUPDATE;
  }
}

void SdlPads::pumpAlone(Input& in) {
  if (!started_) return;
  announce(in);
  SDL_PumpEvents();
  SDL_Event ev[16];
  for (;;) {
    const int n = SDL_PeepEvents(ev, 16, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) take(ev[i], in);
  }
}

}  // namespace engine3d
