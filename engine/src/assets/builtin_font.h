// SPDX-License-Identifier: Zlib
// The built-in bitmap font (see builtin_font.cpp).
#pragma once

#include <string>

namespace engine3d {

// The whole multiple of the 10-pixel cell that comes nearest to `height` pixels (1 to 8).
int builtinFontScale(int height);
// The font at that multiple, as BDF text (stays valid for the life of the process).
const std::string& builtinFontBdf(int scale);

}  // namespace engine3d
