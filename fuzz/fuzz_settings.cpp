// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the settings reader, as text and as settings.ini on disk. Whatever it
// keeps must be written back as a file that reads whole, the same again, with the same values.
// The reader names bad lines on stderr: run it with -close_fd_mask=2.
#include "store/settings.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

void roundTrip(const desktop::Settings& s) {
  const std::string once = s.text();
  desktop::Settings again;
  std::string error;
  check(again.parse(once, error));
  check(again.text() == once);
  for (const char* key : {desktop::kFullscreen, desktop::kView, desktop::kSound, desktop::kVolume,
                          desktop::kShowFps, desktop::kClassic})
    check(again.get(key) == s.get(key));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  desktop::Settings s;
  std::string error;
  s.parse(text, error);
  roundTrip(s);
  // A setting changed by the player goes in as a line that reads back.
  s.set(desktop::kVolume, "40");
  roundTrip(s);
  check(s.getInt(desktop::kVolume, 0, 100, 100) == 40);

  // The same bytes as the file itself.
  static const std::string path = "/tmp/fuzz_settings_" + std::to_string(getpid()) + ".ini";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  desktop::Settings loaded;
  loaded.load(path);
  roundTrip(loaded);
  return 0;
}
