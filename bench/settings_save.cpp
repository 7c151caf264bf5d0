// SPDX-License-Identifier: Zlib
// Writing the settings, as V or Alt+Enter does at once during play, beside the score table's own
// safe write (the reference): both go through a new file, fsync and a rename in the same folder.
#include "classes.h"
#include "store/settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A folder of its own on the same disk as the run folder (not a memory file system).
struct Folder {
  Folder() {
    std::string tmpl = (fs::current_path() / "bench_settings_XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

void BM_SettingsSave(benchmark::State& state) {
  Folder dir;
  desktop::Settings s;
  s.load((dir.path / "settings.ini").string());
  s.set("volume", "80");
  s.set("future_key", "kept as written");
  bool on = false;
  std::string error;
  for (auto _ : state) {
    s.setBool(desktop::kFullscreen, on = !on);
    if (!s.save(error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_SettingsSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScoreTableWrite(benchmark::State& state) {
  Folder dir;
  const std::string path = (dir.path / "scores.dat").string();
  ScoreTable t = readScores(path.c_str());
  std::uint32_t score = 1;
  for (auto _ : state) {
    t.scores[0] = ++score;
    if (!writeScores(path.c_str(), t)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_ScoreTableWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
