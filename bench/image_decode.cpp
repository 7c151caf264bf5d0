// SPDX-License-Identifier: Zlib
// Decoding the game's BMP pictures, all of them from memory: the engine's own decoder, and SDL's
// reader with the conversion to RGBA that the engine made before it had its own, for scale.
#include "assets/bmp.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Takes the files directly inside the three folders, without descending into subfolders. The
// extension must match ".bmp" exactly, so ".BMP" is passed over, and a missing folder throws from
// the directory iterator.
std::vector<std::vector<std::uint8_t>> gamePictures() {
  std::vector<std::vector<std::uint8_t>> all;
  for (const char* sub : {"images", "textures", "ships"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(SC_RUN_DIR) + "/" + sub))
      if (e.path().extension() == ".bmp") {
        std::ifstream f(e.path(), std::ios::binary);
        // Stream buffer iterators copy the raw bytes; formatted extraction would skip whitespace
        // values and spoil the picture.
        all.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      }
  return all;
}

std::int64_t totalBytes(const std::vector<std::vector<std::uint8_t>>& all) {
  std::int64_t n = 0;
  for (const auto& b : all) n += static_cast<std::int64_t>(b.size());
  return n;
}

void BM_DecodeGamePictures(benchmark::State& state) {
  const auto all = gamePictures();
  for (auto _ : state) {
    for (const auto& b : all) {
      engine3d::Picture pic;
      std::string why;
      if (!engine3d::decodeBmp(b.data(), b.size(), pic, why)) {
        // SkipWithError only marks the run as failed, so the return is needed to leave both loops.
        state.SkipWithError(why.c_str());
        return;
      }
      benchmark::DoNotOptimize(pic.rgba.data());
    }
  }
  // Counts the bytes of the BMP files, not of the decoded pixels. Both decoders use this same
  // measure, so their rates compare directly.
  state.SetBytesProcessed(state.iterations() * totalBytes(all));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_DecodeGamePictures)->Unit(benchmark::kMillisecond);

void BM_DecodeGamePicturesWithSdl(benchmark::State& state) {
  const auto all = gamePictures();
  for (auto _ : state) {
    for (const auto& b : all) {
      // The final 1 has SDL close the memory stream whether or not the load succeeds, which leaves
      // just the two surfaces to free here.
      SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1);
      SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
      if (!rgba) {
        state.SkipWithError(SDL_GetError());
        // s is null when the load itself failed, which SDL_FreeSurface accepts; when only the
        // conversion failed, this releases the loaded surface.
        SDL_FreeSurface(s);
        return;
      }
      benchmark::DoNotOptimize(rgba->pixels);
      SDL_FreeSurface(rgba);
      SDL_FreeSurface(s);
    }
  }
  state.SetBytesProcessed(state.iterations() * totalBytes(all));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_DecodeGamePicturesWithSdl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
