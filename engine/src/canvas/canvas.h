// What the canvas module offers besides the 2D calls of engine3d.h.
#pragma once

#include <string>
#include <string_view>

namespace engine3d {

std::string sanitizeUtf8(std::string_view s);  // invalid bytes become U+FFFD

}  // namespace engine3d
