// SPDX-License-Identifier: Zlib
// What every platform shares: the window the program asked for.
#include "platform/platform.h"

#include <chrono>
#include <thread>

namespace engine3d {

// Never destroyed, as the rest of the engine's state: a program may exit while its window is up.
WindowSetup& windowSetup() {
  static WindowSetup& setup = *new WindowSetup;
  return setup;
}

void Platform::rest(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine3d
