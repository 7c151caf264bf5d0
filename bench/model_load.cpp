// SPDX-License-Identifier: Zlib
// Loading the game's 20 models from a cold model cache (textures stay cached, as in the game), the
// parsing alone, and the same bytes read only, for scale. Runs in the run folder.
#include "assets/xfile.h"
#include "assets/assets.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// BM_LoadGameModels reports its item count as a literal 20, so that number must change along with
// this list.
const char* const kModels[] = {
    "ships/shippl.x",  "ships/enemy1.x",  "ships/enemy2.x",  "ships/enemy3.x",  "ships/enemy4.x",
    "ships/enemy5.x",  "ships/enemy6.x",  "ships/enemy7.x",  "ships/enemy8.x",  "ships/enemy9.x",
    "ships/enemy10.x", "ships/enemy11.x", "ships/enemy12.x", "ships/enemy13.x", "ships/enemy14.x",
    "ships/enemy15.x", "ships/boss.x",    "ships/bcannon.x", "ships/asteroid.x", "ships/asteroidsm.x"};

std::string inRun(const char* rel) { return std::string(SC_RUN_DIR) + "/" + rel; }

long long totalBytes() {
  long long n = 0;
  for (const char* m : kModels)
    if (std::FILE* f = std::fopen(inRun(m).c_str(), "rb")) {
      // The position at the end of the file is its size. A file that cannot be opened adds nothing
      // to the sum.
      std::fseek(f, 0, SEEK_END);
      n += std::ftell(f);
      std::fclose(f);
    }
  return n;
}

void BM_LoadGameModels(benchmark::State& state) {
  std::vector<std::string> files;
  for (const char* m : kModels) files.push_back(inRun(m));
  // An untimed first pass: it stops the run if a model fails to load, and it does the first-time
  // work, such as filling the texture cache, before the clock starts.
  for (auto& f : files)
    if (!engine3d::loadMeshFile(f)) {
      state.SkipWithError(("cannot load " + f).c_str());
      return;
    }
  for (auto _ : state) {
    // Emptied in every iteration, or all loads after the first round would be served from the
    // cache. The clearing is inside the timed loop, so its cost is part of the result.
    engine3d::clearMeshCache();
    for (auto& f : files) benchmark::DoNotOptimize(engine3d::loadMeshFile(f));
  }
  state.SetBytesProcessed(state.iterations() * totalBytes());
  state.SetItemsProcessed(state.iterations() * 20);
  engine3d::clearMeshCache();
}
BENCHMARK(BM_LoadGameModels)->Unit(benchmark::kMillisecond);

// The reader's share: the 20 files' bytes, already in memory, parsed into their objects (no
// drawable geometry built, no file read).
void BM_ParseGameModels(benchmark::State& state) {
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const char* m : kModels) {
    std::ifstream f(inRun(m), std::ios::binary);
    bytes.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  for (auto _ : state) {
    for (const auto& b : bytes) {
      // A new model for each file, so no parse starts with the objects of the one before; building
      // and destroying it is timed too.
      engine3d::xfile::Model model;
      std::string why;
      if (!engine3d::xfile::parse(b.data(), b.size(), model, why)) {
        state.SkipWithError(why.c_str());
        return;
      }
      benchmark::DoNotOptimize(model.meshes.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_ParseGameModels)->Unit(benchmark::kMillisecond);

// A model of n faces, each of its own material: the cost should grow with n, not with its square.
void BM_ManyMaterials(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < n; ++i)
    text += "Material m" + std::to_string(i) + " { 1.0;0.5;0.25;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";
  // All n faces reuse one triangle's three vertices, so materials and faces grow with n while the
  // vertex data stays fixed.
  text += "Mesh { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;;\n " + std::to_string(n) + ";\n";
  // Entries are separated by ";," and the last closes with ";;". For n = 2 the faces read
  // "3;0,1,2;," and then "3;0,1,2;;".
  for (int i = 0; i < n; ++i) text += i + 1 < n ? "3;0,1,2;,\n" : "3;0,1,2;;\n";
  // The two counts are materials and faces, both n. Then come the material index of each face,
  // face i taking material i, and the references by name in the same order. For n = 2: "2; 2;",
  // "0,", "1;;", "{ m0 }", "{ m1 }".
  text += " MeshMaterialList { " + std::to_string(n) + "; " + std::to_string(n) + ";\n";
  for (int i = 0; i < n; ++i) text += std::to_string(i) + (i + 1 < n ? ",\n" : ";;\n");
  for (int i = 0; i < n; ++i) text += "{ m" + std::to_string(i) + " }\n";
  text += " }\n}\n";
  // Points into text's own buffer, so text must not be modified from here on.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (auto _ : state) {
    std::string why;
    auto mesh = engine3d::readMeshBytes(bytes, text.size(), "many.x", why);
    // Each material has to end up as its own part; a reader that merged or dropped some would make
    // the timing meaningless. If only the count is wrong, why may have nothing to add to the
    // message.
    if (!mesh || mesh->parts.size() != static_cast<std::size_t>(n)) {
      state.SkipWithError(("many materials: " + why).c_str());
      return;
    }
    benchmark::DoNotOptimize(mesh.get());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// Going from 1000 to 20000 is a factor of 20: linear cost takes about 20 times as long, quadratic
// about 400 times.
BENCHMARK(BM_ManyMaterials)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ReadModelBytes(benchmark::State& state) {
  std::vector<char> buf(1 << 20);
  for (auto _ : state) {
    for (const char* m : kModels)
      if (std::FILE* f = std::fopen(inRun(m).c_str(), "rb")) {
        // A full buffer means there may be more to read; a short read ends the file. Each chunk
        // overwrites the last, as only the reading is measured.
        while (std::fread(buf.data(), 1, buf.size(), f) == buf.size()) {
        }
        std::fclose(f);
      }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_ReadModelBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
