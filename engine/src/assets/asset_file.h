// Reading an asset file whole. Files are opened without blocking, so that a FIFO or a device in
// an asset's place cannot hang the program, and anything but a regular file is refused.
#pragma once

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

}  // namespace engine3d
