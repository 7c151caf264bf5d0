// SPDX-License-Identifier: Zlib
// Small WAV files for the sound tests: 16-bit PCM, written as any tool would.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace wav {

inline void put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// samples: interleaved when channels is 2.
inline bool write(const std::string& path, int rate, int channels, const std::vector<std::int16_t>& samples) {
  std::string s = "RIFF";
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  put32(s, 36 + data);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, static_cast<std::uint32_t>(channels));
  put32(s, static_cast<std::uint32_t>(rate));
  put32(s, static_cast<std::uint32_t>(rate * channels * 2));
  put16(s, static_cast<std::uint32_t>(channels * 2));
  put16(s, 16);
  s += "data";
  put32(s, data);
  for (std::int16_t v : samples) put16(s, static_cast<std::uint16_t>(v));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(s.data(), static_cast<std::streamsize>(s.size()));
  return static_cast<bool>(out);
}

// A mono tone of constant level: a square wave of `level` at `hz`, `seconds` long.
inline std::vector<std::int16_t> square(int rate, double seconds, int hz, std::int16_t level) {
  std::vector<std::int16_t> v(static_cast<std::size_t>(rate * seconds));
  const int half = rate / (2 * hz);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = (i / half) % 2 ? static_cast<std::int16_t>(-level) : level;
  return v;
}

}  // namespace wav
