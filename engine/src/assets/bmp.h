// SPDX-License-Identifier: Zlib
// BMP pictures decoded into RGBA8, top row first: 1, 2, 4, 8 bits with a palette (RLE4 and RLE8
// too), 16 and 32 bits through any colour masks, 24 bits; bottom-up and top-down; the core, info
// and V2 to V5 headers. The header is checked against the file's own bytes before anything is
// allocated, so a damaged header fails at once with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine3d {

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  // The file has an alpha channel worth the name: some pixel is not fully opaque.
  bool hasAlpha = false;
};

bool decodeBmp(const std::uint8_t* data, std::size_t size, Picture& out, std::string& why);
// As decodeBmp, refusing (before anything is allocated) a picture of more than `maxPixels`.
bool decodeBmp(const std::uint8_t* data, std::size_t size, Picture& out, std::string& why, std::uint64_t maxPixels);

// Run-length pixels are bounded only loosely by the file (a run gives 255 pixels from two bytes), so
// what such a picture may claim is capped: each side within the largest texture drivers take, and
// 16 times the game's largest picture (1024 x 1024) in all, 64 MB decoded.
constexpr std::int64_t kMaxRunLengthSide = 16384;
constexpr std::uint64_t kMaxRunLengthPixels = 4096 * 4096;

// Where the rows of a plain 24-bit picture lie in its file. Once decodeBmp has checked the header,
// converting them cannot fail: they may be converted later, or elsewhere.
struct Bmp24Rows {
  std::size_t pixelsAt = 0, stride = 0;
  bool topDown = false;
};
// As decodeBmp, but a plain 24-bit picture is left unconverted (out.rgba empty, its rows in
// `later`, which is then true); any other is decoded as decodeBmp does.
bool decodeBmp(const std::uint8_t* data, std::size_t size, Picture& out, std::string& why, Bmp24Rows& later,
               bool& deferred);
// The rows into RGBA (opaque): the bytes and the picture's size as decodeBmp found them.
std::vector<std::uint8_t> convertBmp24(const std::uint8_t* data, int w, int h, const Bmp24Rows& rows);

}  // namespace engine3d
