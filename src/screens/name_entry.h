// SPDX-License-Identifier: Zlib
// The name entry after a game whose score earns a place in the table.
#pragma once

#include <cstdint>
#include <string>

class Master;

// Asks for the player's name under "Your score: N" on the menus' sky, in a field that takes at most
// `most` bytes (what the table keeps), and returns it as typed ("" for nothing).
std::string entername(Master* m, std::uint32_t score, int most);
