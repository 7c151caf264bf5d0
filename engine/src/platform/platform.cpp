// What every platform shares: the window the program asked for.
#include "platform/platform.h"

namespace engine3d {

WindowSetup& windowSetup() {
  static WindowSetup setup;
  return setup;
}

}  // namespace engine3d
