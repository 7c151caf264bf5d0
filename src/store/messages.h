// SPDX-License-Identifier: Zlib
// What the game says on standard error, and text from a file cleaned for a message.
#pragma once

#include <cstddef>
#include <string>

namespace desktop {

// One line on stderr, "starcorridor: " and `line`.
void warn(const std::string& line);
// Text from a file as a message may show it: control bytes, malformed UTF-8 and the C1 controls
// written as \xNN (so no newline, escape sequence or bell reaches the terminal), and at most `most`
// bytes of it, cut where a character ends and followed by "..." and how long it was.
std::string printable(const std::string& text, std::size_t most = 64);

}  // namespace desktop
