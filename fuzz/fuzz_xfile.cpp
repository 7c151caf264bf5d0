// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the .x model reader, and checks what it makes of them: every index
// names a vertex, every array has the size its vertices call for, the bounds are finite.
// With XFILE_SEED_DIR set, first writes seeds there: the game's models and the reader's test files
// in every encoding (text, binary with 32- and 64-bit floats, both compressed).
#include "assets/assets.h"
#include "xfile/encode.h"
#include "xfile/samples.h"
#include "xfile/well_formed.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void writeSeeds(const std::string& dir) {
  std::filesystem::create_directories(dir);
  std::vector<std::pair<std::string, std::string>> texts = {
      {"triangle", xsamples::kTriangle}, {"quad", xsamples::kGood}, {"scene", xsamples::kScene}};
  const char* run = std::getenv("XFILE_MODELS_DIR");
  if (run)
    for (const auto& e : std::filesystem::directory_iterator(run))
      if (e.path().extension() == ".x") {
        std::ifstream f(e.path(), std::ios::binary);
        texts.emplace_back(e.path().stem().string(),
                           std::string{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()});
      }
  int n = 0;
  for (const auto& [name, text] : texts)
    for (xenc::Form form : xenc::kForms) {
      const xenc::Bytes b = xenc::encode(text, form, 4096);
      const std::string path = dir + "/" + name + "_" + std::to_string(static_cast<int>(form)) + ".x";
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
      ++n;
    }
  std::fprintf(stderr, "fuzz_xfile: wrote %d seeds to %s\n", n, dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("XFILE_SEED_DIR")) writeSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  // Textures it names are looked for in a folder that does not exist.
  auto mesh = engine3d::readMeshBytes(data, size, "/nonexistent-fuzz-folder/model.x", why);
  if (!mesh) {
    if (why.empty()) __builtin_trap();  // a failure always says why
    return 0;
  }
  if (!xcheck::problem(*mesh).empty()) __builtin_trap();
  return 0;
}
