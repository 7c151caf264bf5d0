// SPDX-License-Identifier: Zlib
// What the game says of a file it cannot use for what it is (a model's place taken by a folder, a
// score table that is a named pipe).
#pragma once

#include <string>

// "a folder", "a named pipe", ... for the file type bits of `mode` (st_mode).
std::string kindOf(unsigned mode);
