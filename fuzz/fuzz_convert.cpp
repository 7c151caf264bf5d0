// SPDX-License-Identifier: Zlib
// Feeds arbitrary text to the two text-to-number converters.
#include "3dclasses.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  int base = data[0] % 37;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // zero-terminated copy
  (void)strToInt(text.c_str(), base);
  (void)strToReal(text.c_str());
  return 0;
}
