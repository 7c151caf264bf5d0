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

// Reads the whole of `path`; false with the reason on failure. `stamp` describes what was read.
bool readAsset(const std::string& path, std::vector<std::uint8_t>& bytes, FileStamp& stamp, std::string& why);

}  // namespace engine3d
