// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the BMP decoder, both ways the loaders call it (whole, and with a
// 24-bit picture's rows converted later), and checks what it makes of them: a picture of the size
// it claims, the same pixels either way, and a reason for every refusal.
// With BMP_SEED_DIR set, first writes seeds there: every layout the decoder reads, small, and the
// game's own pictures (BMP_GAME_DIRS: folders, separated by ':') that fit in BMP_SEED_MAX bytes.
#include "assets/bmp.h"
#include "bmp/bmp_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint32_t> palette(int n) {
  std::vector<std::uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back(static_cast<std::uint32_t>(i * 0x102030 + 0x405060) & 0xFFFFFF);
  return p;
}

void writeSeeds(const std::string& dir) {
  fs::create_directories(dir);
  int n = 0;
  auto save = [&](const std::string& name, const bmpw::Bytes& b) {
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    ++n;
  };
  struct Kind {
    const char* name;
    int bits;
    std::uint32_t compression;
    std::uint32_t masks[4];
  } kinds[] = {
      {"pal1", 1, 0, {}},          {"pal2", 2, 0, {}},
      {"pal4", 4, 0, {}},          {"pal8", 8, 0, {}},
      {"rle4", 4, 2, {}},          {"rle8", 8, 1, {}},
      {"rgb16", 16, 0, {}},        {"rgb24", 24, 0, {}},
      {"rgb32", 32, 0, {}},        {"fields16", 16, 3, {0xF800, 0x07E0, 0x001F, 0}},
      {"fields32", 32, 3, {0xFF0000, 0xFF00, 0xFF, 0}}, {"alpha32", 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
  };
  for (const Kind& k : kinds)
    for (std::uint32_t header : {12u, 40u, 56u, 124u}) {
      if (header == 12 && (k.compression != 0 || k.bits == 2)) continue;
      for (bool topDown : {false, true}) {
        if (topDown && (k.compression == 1 || k.compression == 2)) continue;
        bmpw::Layout L;
        L.w = 13, L.h = 5, L.bits = k.bits, L.headerSize = header, L.compression = k.compression;
        L.topDown = topDown;
        for (int i = 0; i < 4; ++i) L.masks[i] = k.masks[i];
        if (k.bits <= 8) L.palette = palette(1 << k.bits);
        const bmpw::Bytes b = bmpw::write(L, [&](int x, int y) {
          const std::uint32_t v = static_cast<std::uint32_t>(x / 3 + y * 7);
          return k.bits <= 8 ? v % (1u << k.bits) : v * 0x01030507u;
        });
        save(std::string(k.name) + "_" + std::to_string(header) + (topDown ? "_down" : "") + ".bmp", b);
      }
    }
  std::uintmax_t most = 65536;
  if (const char* m = std::getenv("BMP_SEED_MAX")) most = std::strtoull(m, nullptr, 10);
  if (const char* dirs = std::getenv("BMP_GAME_DIRS")) {
    std::stringstream list(dirs);
    for (std::string d; std::getline(list, d, ':');) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(d, ec))
        if (e.path().extension() == ".bmp" && e.is_regular_file() && e.file_size() <= most) {
          fs::copy_file(e.path(), dir + "/game_" + e.path().filename().string(), fs::copy_options::overwrite_existing);
          ++n;
        }
    }
  }
  std::fprintf(stderr, "fuzz_bmp: wrote %d seeds to %s\n", n, dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("BMP_SEED_DIR")) writeSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine3d::Picture whole, later;
  std::string why, whyLater;
  const bool ok = engine3d::decodeBmp(data, size, whole, why);
  engine3d::Bmp24Rows rows;
  bool deferred = false;
  const bool okLater = engine3d::decodeBmp(data, size, later, whyLater, rows, deferred);
  if (ok != okLater) __builtin_trap();
  if (!ok) {
    if (why.empty() || why != whyLater) __builtin_trap();  // a refusal always says why, the same either way
    return 0;
  }
  if (whole.w <= 0 || whole.h <= 0 || whole.w != later.w || whole.h != later.h) __builtin_trap();
  if (whole.rgba.size() != static_cast<std::size_t>(whole.w) * whole.h * 4) __builtin_trap();
  if (deferred) later.rgba = engine3d::convertBmp24(data, later.w, later.h, rows);
  if (later.rgba != whole.rgba || later.hasAlpha != whole.hasAlpha) __builtin_trap();
  return 0;
}
