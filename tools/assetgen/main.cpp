// SPDX-License-Identifier: Zlib
// assetgen <run folder>: writes ships/, images/, textures/ and sounds/ under the run folder.
#include "assetgen.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// Creates the four asset folders, then runs the generators in turn between initText and
// shutdownText, with one Out collecting what each wrote. Wrong usage returns 2; a folder or font
// failure stops at once with 1. A failed file only clears out.ok, so the later generators still
// run before 1 is returned.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen <run folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  ag::Out out;
  out.root = argv[1];
  for (const char* sub : {"ships", "images", "textures", "sounds"}) {
    std::error_code ec;
    fs::create_directories(fs::path(out.root) / sub, ec);
    if (ec) {
      std::fprintf(stderr, "assetgen: cannot create %s/%s: %s\n", out.root.c_str(), sub, ec.message().c_str());
      return 1;
    }
  }
  if (!ag::initText()) return 1;
  ag::makeModels(out);
  ag::makeModelTextures(out);
  ag::makeSprites(out);
  ag::makeTextures(out);
  ag::makeScreens(out);
  ag::makeSounds(out);
  ag::makeIcons(out);
  ag::shutdownText();

  std::uintmax_t total = 0;
  // A file whose size cannot be read adds nothing to the total; success is judged by out.ok alone.
  for (const auto& rel : out.written) {
    std::error_code ec;
    auto n = fs::file_size(fs::path(out.root) / rel, ec);
    if (!ec) total += n;
  }
  if (!out.ok) {
    std::fprintf(stderr, "assetgen: some files could not be written\n");
    return 1;
  }
  std::printf("assetgen: wrote %zu files, %.2f MB, into %s\n", out.written.size(), total / 1048576.0, out.root.c_str());
  return 0;
}
