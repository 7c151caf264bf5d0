// SPDX-License-Identifier: Zlib
// Writes BMP files of every layout for the decoder's tests: any header size, bit depth,
// compression, masks and row order, from a function giving each pixel (palette index or RGBA).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace bmpw {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);  // a patch past the end grows the file instead of writing beyond it
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Layout {
  int w = 4, h = 3;
  int bits = 24;
  std::uint32_t headerSize = 40;  // 12 core, 40 info, 52 V2, 56 V3, 108 V4, 124 V5
  std::uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with alpha
  bool topDown = false;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // R, G, B, A for bit fields (and written into V2+ headers)
  std::vector<std::uint32_t> palette;     // 0xRRGGBB
  std::uint32_t coloursUsed = 0;          // the header's count (0: all)
};

// `value(x, y)` with y from the top: a palette index for 8 bits and less, else the raw pixel value
// (already packed through the masks; for 24 bits 0xRRGGBB).
inline Bytes write(const Layout& L, const std::function<std::uint32_t(int, int)>& value) {
  Bytes b = {'B', 'M'};
  put32(b, 0);  // file size, set below
  put32(b, 0);
  put32(b, 0);  // pixel offset, set below
  put32(b, L.headerSize);
  if (L.headerSize == 12) {
    put16(b, static_cast<std::uint32_t>(L.w));
    put16(b, static_cast<std::uint32_t>(L.topDown ? -L.h : L.h));
    put16(b, 1);
    put16(b, static_cast<std::uint32_t>(L.bits));
  } else {
    put32(b, static_cast<std::uint32_t>(L.w));
    put32(b, static_cast<std::uint32_t>(L.topDown ? -L.h : L.h));
    put16(b, 1);
    put16(b, static_cast<std::uint32_t>(L.bits));
    put32(b, L.compression);
    put32(b, 0);  // image size: readers must not need it
    put32(b, 2835);
    put32(b, 2835);
    put32(b, L.coloursUsed);
    put32(b, 0);
    if (L.headerSize >= 52) {
      for (int i = 0; i < 3; ++i) put32(b, L.masks[i]);
      if (L.headerSize >= 56) put32(b, L.masks[3]);
    }
    while (b.size() < 14 + L.headerSize) b.push_back(0);  // colour space and the rest: unused
    if (L.headerSize == 40 && (L.compression == 3 || L.compression == 6))
      for (int i = 0; i < (L.compression == 6 ? 4 : 3); ++i) put32(b, L.masks[i]);
  }
  for (std::uint32_t c : L.palette) {
    b.push_back(c & 0xFF);
    b.push_back((c >> 8) & 0xFF);
    b.push_back((c >> 16) & 0xFF);
    if (L.headerSize != 12) b.push_back(0);
  }
  set32(b, 10, static_cast<std::uint32_t>(b.size()));
  auto fileRow = [&](int r) { return L.topDown ? r : L.h - 1 - r; };
  if (L.compression == 1 || L.compression == 2) {
    const bool four = L.compression == 2;
    for (int r = 0; r < L.h; ++r) {
      const int y = fileRow(r);
      int x = 0;
      // The first three pixels of a row as a literal run, the rest as runs of equal pixels.
      if (L.w >= 3) {
        b.push_back(0);
        b.push_back(3);
        if (four) {
          b.push_back(static_cast<std::uint8_t>(value(0, y) << 4 | value(1, y)));
          b.push_back(static_cast<std::uint8_t>(value(2, y) << 4));
        } else {
          for (int k = 0; k < 3; ++k) b.push_back(static_cast<std::uint8_t>(value(k, y)));
          b.push_back(0);  // to a 16-bit boundary
        }
        x = 3;
      }
      while (x < L.w) {
        int n = 1;
        while (x + n < L.w && n < 255 && value(x + n, y) == value(x, y)) ++n;
        b.push_back(static_cast<std::uint8_t>(n));
        const std::uint32_t v = value(x, y);
        b.push_back(static_cast<std::uint8_t>(four ? (v << 4 | v) : v));
        x += n;
      }
      b.push_back(0);
      b.push_back(0);  // end of line
    }
    b.push_back(0);
    b.push_back(1);  // end of picture
  } else {
    const int stride = (L.w * L.bits + 31) / 32 * 4;
    for (int r = 0; r < L.h; ++r) {
      const int y = fileRow(r);
      Bytes row(static_cast<std::size_t>(stride), 0);
      for (int x = 0; x < L.w; ++x) {
        const std::uint32_t v = value(x, y);
        if (L.bits <= 8) {
          const int bit = x * L.bits;
          row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - L.bits - bit % 8));
        } else {
          const int bytes = L.bits / 8;
          for (int k = 0; k < bytes; ++k) row[x * bytes + k] = static_cast<std::uint8_t>(v >> (8 * k));
        }
      }
      b.insert(b.end(), row.begin(), row.end());
    }
  }
  set32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

}  // namespace bmpw
