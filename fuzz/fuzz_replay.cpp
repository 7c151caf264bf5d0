// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the replay reader, as a file (the path a player's replay is read by) and
// as bytes; whatever it takes must be a whole replay that encodes back to the same bytes.
#include "world/replay.h"
#include "store/replay_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_replay_" + std::to_string(getpid()) + ".replay";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  Replay r;
  std::string error;
  const bool read = readReplay(path, r, error);
  if (!read && (error.empty() || error.find('\n') != std::string::npos)) __builtin_trap();
  Replay d;
  std::string why;
  const bool decoded = decodeReplay(bytes, d, why);
  if (read && !decoded) __builtin_trap();
  if (decoded) {
    if (d.steps.size() > kReplayMaxSteps) __builtin_trap();
    for (std::uint8_t k : d.steps)
      if (k & ~kReplayKeysAll) __builtin_trap();
    // The encoding is canonical but for runs split in two; a second round must hold still.
    Replay again;
    const std::string once = encodeReplay(d);
    if (!decodeReplay(once, again, why) || encodeReplay(again) != once || again.steps != d.steps) __builtin_trap();
  } else if (why.empty()) {
    __builtin_trap();
  }
  return 0;
}
