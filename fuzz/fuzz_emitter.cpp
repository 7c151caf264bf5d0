// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the emitter definition-file reader on the headless engine.
#include "3dclasses.h"
#include "engine3d_testing.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Made once before the first input and shared by every run, since each emitter needs a Master to
// be built on.
static Master* master = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine3d::testing::useHeadless();
  master = new Master(800, 600, 32, 1, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The process id keeps parallel fuzzing processes from overwriting each other's input.
  static const std::string path = "/tmp/fuzz_emitter_" + std::to_string(getpid()) + ".fx";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  // Closing flushes the bytes, so the constructor, which reopens the file by path, sees them all.
  std::fclose(f);
  FXEmitter* e = new FXEmitter(master, path.c_str(), nullptr);
  if (e->images() < 0 || e->images() > 10 || e->slots() < 0) __builtin_trap();
  // Copying reads each name up to its terminating zero.
  for (int i = 0; i < e->images(); ++i) (void)std::string(e->image(i));
  delete e;
  return 0;
}
