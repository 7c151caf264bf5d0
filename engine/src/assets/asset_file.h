// SPDX-License-Identifier: Zlib
// Reading an asset file whole. Files are opened without blocking, so that a FIFO or a device in
// an asset's place cannot hang the program, and anything but a regular file is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine3d {

// A file's identity for the caches: a rewritten file is read again.
struct FileStamp {
  long long mtimeNs = 0, size = -1;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of `path` without opening it; false (with the reason) when it is missing or not a
// regular file.
bool stampAsset(const std::string& path, FileStamp& stamp, std::string& why);

// Far beyond any model or picture the engine can draw; a bigger file is a mistake, not an asset.
constexpr long long kMaxAssetBytes = 1ll << 30;

// Reads the whole of `path`, of at most `maxBytes`; false with the reason on failure. `stamp`
// describes what was read.
bool readAsset(const std::string& path, std::vector<std::uint8_t>& bytes, FileStamp& stamp, std::string& why,
               long long maxBytes = kMaxAssetBytes);

// Text that came from a file (a token a reader did not expect), as a message may show it: control
// bytes, malformed UTF-8 and the C1 controls written as \xNN, so that no newline, escape sequence or
// bell reaches the terminal; at most `most` bytes, cut where a character ends, then "...".
std::string printableText(const std::string& text, std::size_t most = 200);

}  // namespace engine3d
