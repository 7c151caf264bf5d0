// SPDX-License-Identifier: Zlib
// The user's own folders for the game's data and its settings.
#pragma once

#include <string>

namespace desktop {

// $XDG_DATA_HOME or $XDG_CONFIG_HOME when set to an absolute path, else the default under the home
// folder ("" when there is no home folder either).
std::string userDataHome();
std::string userConfigHome();

}  // namespace desktop
