// SPDX-License-Identifier: Zlib
// Building an emitter from a binary definition file: slot count, image names and the spawn
// parameters, little-endian. The reader is safe on any file: a short file reads as zeros from
// where it ends, and out-of-range counts are brought into range.
#include "facade/particles.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

// Beyond this the count can only be a damaged file; the game's largest emitter has 300 slots.
constexpr int kMaxSlots = 100000;
constexpr int kNameBytes = 60;
constexpr int kMaxNames = FXEmitter::kImages;
constexpr std::size_t kRecordBytes = 84;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads n bytes; whatever lies past the end of the file reads as zero.
void readBytes(std::FILE* f, unsigned char* out, std::size_t n) {
  const std::size_t got = std::fread(out, 1, n, f);
  if (got < n) std::memset(out + got, 0, n - got);
}

std::uint32_t le32(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

int readInt(std::FILE* f) {
  unsigned char b[4];
  readBytes(f, b, 4);
  return static_cast<int>(le32(b));
}

int intAt(const unsigned char* rec, std::size_t off) { return static_cast<int>(le32(rec + off)); }

float floatAt(const unsigned char* rec, std::size_t off) {
  const std::uint32_t bits = le32(rec + off);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

FXEmitter::FXEmitter(Master* master, const char* filen, Entity* parent) : Entity(master) {
  entity = engCreatePivot(parent ? parent->en() : 0);
  numf = 0;
  // A FIFO, socket or device in the file's place would block the open (or the reads) for ever:
  // those count as files that cannot be opened.
  std::error_code ec;
  const auto kind = filen ? std::filesystem::status(filen, ec).type() : std::filesystem::file_type::none;
  const bool openable = kind == std::filesystem::file_type::regular || kind == std::filesystem::file_type::directory;
  std::unique_ptr<std::FILE, FileCloser> file(filen && openable ? std::fopen(filen, "rb") : nullptr);
  if (!file) engRuntimeError(filen ? filen : "");  // fatal, with the file name as the message
  std::FILE* f = file.get();

  int slots = readInt(f);
  if (slots < 0) slots = 0;
  if (slots > kMaxSlots) slots = kMaxSlots;
  int names = readInt(f);
  if (names < 0) names = 0;

  // Held until construction completes, so that nothing leaks if anything below throws.
  std::unique_ptr<char[][kNameBytes]> owned(new char[kMaxNames][kNameBytes]());
  int kept = 0;
  char scratch[kNameBytes];
  for (int n = 0; n < names; ++n) {
    // Names past the end of the file (or after a read error) would all be empty: stop.
    if (std::feof(f) || std::ferror(f)) break;
    char* buf = kept < kMaxNames ? owned[kept] : scratch;
    bool complete = false;
    int len = 0;
    while (len < kNameBytes) {
      const int ch = std::fgetc(f);
      if (ch == EOF) break;
      buf[len++] = static_cast<char>(ch);
      if (ch == 0) {
        complete = true;
        break;
      }
    }
    // A name without its zero byte within 60 bytes (or cut off by the end of the file) is dropped.
    if (complete && kept < kMaxNames) {
      addParticle(owned[kept]);
      namepos[kept] = n + 1;
      ++kept;
    }
  }

  unsigned char rec[kRecordBytes];
  readBytes(f, rec, kRecordBytes);
  scale1 = floatAt(rec, 0);
  scale2 = floatAt(rec, 4);
  vel1 = floatAt(rec, 8);
  vel2 = floatAt(rec, 12);
  startangle1 = floatAt(rec, 16);
  startangle2 = floatAt(rec, 20);
  turnsp1 = floatAt(rec, 24);
  turnsp2 = floatAt(rec, 28);
  p1 = floatAt(rec, 32);
  p2 = floatAt(rec, 36);
  y1 = floatAt(rec, 40);
  y2 = floatAt(rec, 44);
  r1 = floatAt(rec, 48);
  r2 = floatAt(rec, 52);
  decay1 = floatAt(rec, 56);
  decay2 = floatAt(rec, 60);
  d_alph = floatAt(rec, 64);
  d_size = floatAt(rec, 68);
  grav1 = floatAt(rec, 72);
  grav2 = floatAt(rec, 76);
  setProbability(intAt(rec, 80));
  file.reset();
  deffile = filen;

  FX** slotArray = slots > 0 ? new FX*[slots]() : nullptr;
  // Nothing can throw from here on: hand the storage to the emitter.
  particles = slotArray;
  maxp = slots;
  ownedNames = std::move(owned);
}

std::string FXEmitter::emptyNameMessage(const char* file) const {
  for (int k = 0; ownedNames && k < kMaxNames; ++k)
    if (file == ownedNames[k])
      return "emitter file " + deffile + ": particle image name " + std::to_string(namepos[k]) + " is empty";
  return file ? file : "";
}
