// SPDX-License-Identifier: Zlib
// Feeds arbitrary bytes to the WAV reader as engLoadSound reads a file (its own reader for plain
// 16-bit PCM, SDL's for the rest), and checks what it makes of them: one or two channels at a
// positive rate, as many samples as frames say, and a reason for every refusal. Chunk sizes are
// held to the file, so no input may make it allocate much more than its own size.
// With WAV_SEED_DIR set, first writes seeds there: PCM of every width, float, mu-law and A-law,
// with extra chunks, and the game's own sounds (WAV_GAME_DIR) cut to WAV_SEED_MAX bytes.
#include "audio/audio.h"
#include "common/wav.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A WAV of `frames` frames in the given format, with `extra` chunks before the data.
std::string make(unsigned tag, unsigned channels, unsigned bits, unsigned frames, const std::string& extra) {
  std::string fmt;
  wav::put16(fmt, tag);
  wav::put16(fmt, channels);
  wav::put32(fmt, 8000);
  wav::put32(fmt, 8000 * channels * bits / 8);
  wav::put16(fmt, channels * bits / 8);
  wav::put16(fmt, bits);
  std::string data;
  for (unsigned i = 0; i < frames * channels * bits / 8; ++i) data.push_back(static_cast<char>(i * 37 + 11));
  std::string body = "WAVEfmt ";
  wav::put32(body, static_cast<std::uint32_t>(fmt.size()));
  body += fmt + extra + "data";
  wav::put32(body, static_cast<std::uint32_t>(data.size()));
  body += data;
  if (data.size() & 1) body.push_back(0);
  std::string s = "RIFF";
  wav::put32(s, static_cast<std::uint32_t>(body.size()));
  return s + body;
}

void writeSeeds(const std::string& dir) {
  fs::create_directories(dir);
  int n = 0;
  auto save = [&](const std::string& name, const std::string& b) {
    std::ofstream(dir + "/" + name, std::ios::binary).write(b.data(), static_cast<long>(b.size()));
    ++n;
  };
  std::string list = "LIST";
  wav::put32(list, 4);
  list += "INFO";
  std::string fact = "fact";
  wav::put32(fact, 4);
  wav::put32(fact, 40);
  const struct {
    const char* name;
    unsigned tag, bits;
  } kinds[] = {{"pcm8", 1, 8}, {"pcm16", 1, 16}, {"pcm24", 1, 24}, {"pcm32", 1, 32},
               {"float32", 3, 32}, {"alaw", 6, 8}, {"mulaw", 7, 8}};
  for (const auto& k : kinds)
    for (unsigned channels : {1u, 2u}) {
      const std::string base = std::string(k.name) + "_" + std::to_string(channels);
      save(base + ".wav", make(k.tag, channels, k.bits, 40, ""));
      save(base + "_chunks.wav", make(k.tag, channels, k.bits, 41, list + fact));
    }
  std::uintmax_t most = 16384;
  if (const char* m = std::getenv("WAV_SEED_MAX")) most = std::strtoull(m, nullptr, 10);
  if (const char* game = std::getenv("WAV_GAME_DIR")) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(game, ec))
      if (e.path().extension() == ".wav" && e.is_regular_file()) {
        std::ifstream f(e.path(), std::ios::binary);
        std::string b{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        if (b.size() > most) b.resize(most);  // a cut file: its data chunk claims more than is there
        save("game_" + e.path().filename().string(), b);
      }
  }
  std::fprintf(stderr, "fuzz_wav: wrote %d seeds to %s\n", n, dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("WAV_SEED_DIR")) writeSeeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine3d::WavRead w;
  std::string why;
  if (!engine3d::readWavBytes(data, size, w, why)) {
    if (why.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if ((w.channels != 1 && w.channels != 2) || w.rate <= 0 || w.frames == 0) __builtin_trap();
  if (w.samples.size() != static_cast<std::size_t>(w.frames) * w.channels) __builtin_trap();
  return 0;
}
