// SPDX-License-Identifier: Zlib
// Pixels that wait deflated for the driver: they come back exactly, or stay as they were when
// packing gains nothing, and damaged packed data gives nothing rather than wrong pixels.
#include "assets/assets.h"
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Builds small RGBA pictures from a function of x, y and channel, then sends them through
// packPixels and unpackPixels. The first test checks that a round trip returns the same bytes and
// that just one of the two buffers holds them after packing. The second spoils a good packed
// buffer in several ways and expects an empty result.
std::vector<std::uint8_t> picture(int w, int h, const std::function<std::uint8_t(int, int, int)>& byte) {
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) px[(std::size_t(y) * w + x) * 4 + k] = byte(x, y, k);
  return px;
}

TEST(assets_packed_pixels, PackedPicturesComeBackExactlyOrAreLeftAsTheyWere) {
  std::uint32_t seed = 12345;
  // The seed is captured by reference, so each byte advances it and the sequence is the same on
  // every run; the top byte is taken because an LCG's low bits repeat quickly.
  auto noise = [&seed](int, int, int) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> px;
    bool packs;
  };
  const Case cases[] = {
      {"glow on black", picture(64, 64, [](int x, int y, int k) {
         // Squared distance from the centre: 0 gives 255, 450 gives 255 - 127 = 128, and 900 or
         // more is black.
         const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
         return static_cast<std::uint8_t>(k == 3 ? 255 : d < 900 ? 255 - d * 255 / 900 : 0);
       }), true},
      {"flat colour", picture(100, 30, [](int, int, int k) { return static_cast<std::uint8_t>(k * 60); }), true},
      {"noise", picture(64, 64, noise), false},
      {"one pixel", picture(1, 1, [](int, int, int k) { return static_cast<std::uint8_t>(k); }), false},
  };
  for (const Case& c : cases) {
    // Packing empties rgba when it succeeds, so it works on a copy and c.px stays for the
    // comparison.
    std::vector<std::uint8_t> rgba = c.px, packed;
    engine3d::packPixels(rgba, packed);
    EXPECT_EQ(rgba.empty(), c.packs) << c.what;
    EXPECT_EQ(!packed.empty(), c.packs) << c.what;
    if (c.packs) {
      EXPECT_LT(packed.size(), c.px.size()) << c.what;
    }
    EXPECT_EQ(engine3d::unpackPixels(rgba, packed, c.px.size()), c.px) << c.what;
  }
}

TEST(assets_packed_pixels, DamagedOrShortPackedDataGivesNoPixels) {
  std::vector<std::uint8_t> rgba = picture(32, 32, [](int x, int, int) { return static_cast<std::uint8_t>(x); });
  const std::size_t size = rgba.size();
  std::vector<std::uint8_t> packed;
  engine3d::packPixels(rgba, packed);
  // Stops here if nothing was packed, since indexing the empty copy below would be undefined.
  ASSERT_FALSE(packed.empty());
  std::vector<std::uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
  std::vector<std::uint8_t> flipped = packed;
  flipped[flipped.size() / 2] ^= 0x5a;
  const std::vector<std::uint8_t> none;
  EXPECT_TRUE(engine3d::unpackPixels(none, cut, size).empty());
  EXPECT_TRUE(engine3d::unpackPixels(none, flipped, size).empty());
  // The stream is intact but holds 4096 bytes, not the 4100 asked for.
  EXPECT_TRUE(engine3d::unpackPixels(none, packed, size + 4).empty()) << "fewer pixels than the picture needs";
  EXPECT_TRUE(engine3d::unpackPixels(none, none, size).empty());
}

}  // namespace
