// SPDX-License-Identifier: Zlib
#include "store/messages.h"

#include <cstdio>

namespace desktop {

void warn(const std::string& line) {
  std::fprintf(stderr, "starcorridor: %s\n", line.c_str());
  std::fflush(stderr);
}

std::string printable(const std::string& text, std::size_t most) {
  std::string out;
  std::size_t i = 0;
  auto escape = [&](unsigned char c) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
  };
  // The limit counts what is written, not what is read: 16 control bytes at four characters each
  // fill the default 64.
  while (i < text.size() && out.size() < most) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length of the UTF-8 character that starts here, 0 where none does.
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // Checking the length first keeps the loop below from reading past the end of the text.
    if (n > 1 && (i + n > text.size() || c == 0xC0 || c == 0xC1 || c > 0xF4)) n = 0;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 0;
    // For C2 9B (U+009B), C2 is escaped now and 9B, which starts no character, on the next pass.
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (n == 0 || c1 || c < 0x20 || c == 0x7F) {
      escape(c);
      // Only one byte is passed over, so a good character right after a broken start is still kept
      // whole.
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace desktop
