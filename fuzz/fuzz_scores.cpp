// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the score-table reader as scores.dat.
#include "classes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_scores_" + std::to_string(getpid()) + ".dat";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  ScoreTable t = readScores(path.c_str());
  for (int i = 0; i < 10; ++i) {
    // Every name must be a terminated string of at most 25 bytes.
    if (std::memchr(t.names[i], 0, sizeof t.names[i]) == nullptr || std::strlen(t.names[i]) > 25) __builtin_trap();
  }
  return 0;
}
