// SPDX-License-Identifier: Zlib
// The BMP decoder: every layout decodes to the pixels SDL's reader gives where SDL reads it (and
// so as the engine did before it had its own), to the right pixels where SDL does not (any bit
// fields, 2 bits), and damaged headers are refused at once, before anything is allocated.
#include "assets/bmp.h"
#include "bmp/bmp_writer.h"
#include "common/alloc_watch.h"
#include "assets/assets.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using bmpw::Bytes;
using bmpw::Layout;
using engine3d::Picture;

// One decoder run: `why` is the reason for a refusal, and `largest` is what the allocation watch
// reported, which the damaged-header cases hold under a limit.
struct Decoded {
  bool ok;
  Picture pic;
  std::string why;
  std::size_t largest;
};
Decoded decode(const Bytes& b) {
  Decoded d;
  // The watch covers the decoder call alone, so the allocations that built the input bytes are not
  // counted.
  allocwatch::start();
  d.ok = engine3d::decodeBmp(b.data(), b.size(), d.pic, d.why);
  d.largest = allocwatch::stop();
  return d;
}

// SDL's reading of the same bytes, as the engine used to take it: RGBA8 and "has alpha" when the
// format has an alpha mask and some pixel is not opaque.
bool sdlDecode(const Bytes& b, Picture& out) {
  // SDL reads straight from b's memory without copying it, so b has to outlive the load.
  SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
  // The 1 hands rw over to SDL, which closes it even when the load fails.
  SDL_Surface* src = SDL_LoadBMP_RW(rw, 1);
  if (!src) return false;
  // Has to be read from the surface as loaded: after the conversion below there is an alpha mask
  // whatever the file held.
  const bool alphaMask = src->format->Amask != 0;
  // RGBA32 names the byte order R, G, B, A in memory on any machine, which is the order of
  // Picture's bytes.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(src);
  if (!s) return false;
  out.w = s->w;
  out.h = s->h;
  out.rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
  // Copied row by row because SDL may pad its rows: pitch can be more than w * 4.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * s->w * 4,
                static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                static_cast<std::size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  out.hasAlpha = false;
  if (alphaMask)
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.hasAlpha |= out.rgba[i] != 255;
  return true;
}

// `slack`: how far a channel may differ (SDL widens 6-bit green by a table of its own whose 63 is
// 254; we take 63 as 255).
void expectSameAsSdl(const Bytes& b, const std::string& what, int slack = 0) {
  Picture want;
  // A failed ASSERT leaves just this helper, so the caller goes on to its next picture.
  ASSERT_TRUE(sdlDecode(b, want)) << what << ": SDL cannot read it: " << SDL_GetError();
  Decoded d = decode(b);
  ASSERT_TRUE(d.ok) << what << ": " << d.why;
  EXPECT_EQ(d.pic.w, want.w) << what;
  EXPECT_EQ(d.pic.h, want.h) << what;
  EXPECT_EQ(d.pic.hasAlpha, want.hasAlpha) << what;
  // The loop below uses one index for both vectors, so a difference in size has to end the
  // comparison here.
  ASSERT_EQ(d.pic.rgba.size(), want.rgba.size()) << what;
  std::size_t diff = 0, first = 0;
  // diff++ runs only for a byte that is off by more than the slack, so `first` is set at the first
  // such byte and kept, while diff goes on counting.
  for (std::size_t i = 0; i < want.rgba.size(); ++i)
    if (std::abs(d.pic.rgba[i] - want.rgba[i]) > slack && diff++ == 0) first = i;
  EXPECT_EQ(diff, 0u) << what << ": first difference at byte " << first << " (pixel " << first / 4 << "): "
                      << int(d.pic.rgba[first]) << " for SDL's " << int(want.rgba[first]);
}

// A test picture: every pixel different enough to show a misplaced row or column.
std::uint32_t pattern(int x, int y, int bits) {
  // For example, pattern(2, 1, 4) is 74 + 101 + 26 = 201, and 201 % 16 = 9. For deeper pixels the
  // product wraps at 32 bits; as the factor is odd, values that differ in the bits kept still
  // differ after it.
  const std::uint32_t v = static_cast<std::uint32_t>(x * 37 + y * 101 + x * y * 13);
  if (bits <= 8) return v % (1u << bits);
  if (bits == 16) return (v * 2654435761u) & 0xFFFF;
  if (bits == 24) return (v * 2654435761u) & 0xFFFFFF;
  return v * 2654435761u;
}

std::vector<std::uint32_t> palette(int colours) {
  std::vector<std::uint32_t> p;
  // Colours are 0xRRGGBB: the first is 0x203040, the next 0x213347. From colour 222 on the sum
  // passes 24 bits, and the mask wraps it.
  for (int i = 0; i < colours; ++i) p.push_back(static_cast<std::uint32_t>(i * 0x10307 + 0x203040) & 0xFFFFFF);
  return p;
}

TEST(Bmp, EveryLayoutSdlReadsDecodesAsSdlDoes) {
  struct Row {
    const char* what;
    Layout layout;
    int slack = 0;
  };
  std::vector<Row> rows;
  for (int bits : {1, 4, 8}) {
    for (std::uint32_t header : {12u, 40u, 124u}) {
      Layout L;
      // At 13 pixels a row takes 2, 7 or 13 bytes for 1, 4 or 8 bits. None is a multiple of four,
      // so each depth also tests the padding at the end of a row.
      L.w = 13, L.h = 7, L.bits = bits, L.headerSize = header, L.palette = palette(1 << bits);
      rows.push_back({"palette", L});
      // Top-down is written as a negative height, and the 12-byte header's height has no sign.
      // With that header the second row therefore repeats the first.
      L.topDown = header != 12;
      rows.push_back({"palette, top-down", L});
    }
    Layout few;
    few.w = 9, few.h = 5, few.bits = bits, few.palette = palette(bits == 1 ? 2 : 5);
    // A count of zero would mean the full 2^bits colours, so a shorter palette has to state its
    // size.
    few.coloursUsed = static_cast<std::uint32_t>(few.palette.size());
    rows.push_back({"a short palette", few});
  }
  for (std::uint32_t header : {40u, 108u}) {
    Layout L;
    L.w = 11, L.h = 6, L.bits = 24, L.headerSize = header;
    rows.push_back({"24 bits", L});
    L.topDown = true;
    rows.push_back({"24 bits, top-down", L});
    // The same Layout serves the following rows, so what one row sets stays until it is set back.
    L.topDown = false;
    L.bits = 16;
    rows.push_back({"16 bits, 5-5-5", L});
    L.bits = 32;
    rows.push_back({"32 bits with alpha in the fourth byte", L});
  }
  {
    Layout L;
    // With compression 3 the masks say where each colour lies. Green has six bits here, hence the
    // slack of 1 in this row alone.
    L.w = 10, L.h = 4, L.bits = 16, L.compression = 3, L.masks[0] = 0xF800, L.masks[1] = 0x07E0, L.masks[2] = 0x001F;
    rows.push_back({"16 bits, 5-6-5 fields after the header", L, 1});
    L.headerSize = 108, L.masks[0] = 0x0F00, L.masks[1] = 0x00F0, L.masks[2] = 0x000F, L.masks[3] = 0xF000;
    rows.push_back({"16 bits, 4-4-4-4 fields in a V4 header", L});
    L.bits = 32, L.masks[0] = 0x00FF0000, L.masks[1] = 0x0000FF00, L.masks[2] = 0x000000FF, L.masks[3] = 0xFF000000;
    rows.push_back({"32 bits, the usual fields with alpha (as SDL writes)", L});
    // Only red and blue trade places; the green and alpha masks carry over from the row above.
    L.headerSize = 124, L.masks[0] = 0x000000FF, L.masks[2] = 0x00FF0000, L.topDown = true;
    rows.push_back({"32 bits, red and blue swapped, top-down, V5", L});
    // masks[3] still holds the alpha mask from above, but with compression 3 a 40-byte header is
    // followed by three masks, with no place for a fourth.
    L.headerSize = 40, L.masks[0] = 0x00FF0000, L.masks[2] = 0x000000FF, L.topDown = false;
    rows.push_back({"32 bits, fields without alpha", L});
  }
  for (std::uint32_t comp : {1u, 2u}) {
    Layout L;
    // The format ties each run-length scheme to one depth: compression 1 to 8 bits, 2 to 4 bits.
    L.w = 40, L.h = 9, L.bits = comp == 1 ? 8 : 4, L.compression = comp, L.palette = palette(1 << L.bits);
    rows.push_back({comp == 1 ? "RLE8" : "RLE4", L});
  }
  for (const Row& r : rows) {
    const std::string what = std::string(r.what) + " (" + std::to_string(r.layout.bits) + " bits, header " +
                             std::to_string(r.layout.headerSize) + ")";
    const int bits = r.layout.bits, colours = static_cast<int>(r.layout.palette.size());
    const bool rle = r.layout.compression == 1 || r.layout.compression == 2;
    // For run-length layouts x / 6 gives six equal pixels in a row, so a row of 40 becomes six
    // runs of 6 and one of 4. The remainder keeps indices inside a short palette: with 5 colours,
    // 9 becomes 4. Layouts without a palette have colours = 0 and skip the division.
    expectSameAsSdl(bmpw::write(r.layout, [&](int x, int y) {
                      // Runs of equal pixels for the run-length cases, so that runs are written.
                      const std::uint32_t v = rle ? pattern(x / 6, y, bits) : pattern(x, y, bits);
                      return colours ? v % static_cast<std::uint32_t>(colours) : v;
                    }),
                    what, r.slack);
  }
  // A 32-bit picture whose fourth byte is zero everywhere is opaque, not invisible.
  Layout L;
  L.bits = 32;
  expectSameAsSdl(bmpw::write(L, [](int x, int y) { return pattern(x, y, 32) & 0xFFFFFF; }), "32 bits, alpha unused");
  // Decoded a second time because expectSameAsSdl does not hand its picture back.
  const Decoded d = decode(bmpw::write(L, [](int x, int y) { return pattern(x, y, 32) & 0xFFFFFF; }));
  EXPECT_EQ(d.pic.rgba[3], 255);
  EXPECT_FALSE(d.pic.hasAlpha);
}

// Run-length streams written by hand, with what the writer above never writes: moves, rows and
// pictures that end early, two colours alternating in a four-bit run, literal runs of odd length.
TEST(Bmp, RunLengthStreamsDecodeAsSdlDoes) {
  // Lets the writer make a valid header and palette, cuts its pixels off and appends the given
  // stream. The file size at offset 2 is then set again to match the new length.
  auto file = [](int bits, int w, int h, std::initializer_list<std::uint8_t> stream) {
    Layout L;
    L.w = w, L.h = h, L.bits = bits, L.compression = bits == 8 ? 1 : 2, L.palette = palette(1 << bits);
    Bytes b = bmpw::write(L, [](int, int) { return 0u; });
    // The pixel offset is stored low byte first. Its fourth byte is left out, as a header and at
    // most 256 colours stay far below 2^24.
    b.resize(b[10] | b[11] << 8 | b[12] << 16);  // up to the pixels
    b.insert(b.end(), stream);
    bmpw::set32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
  };
  // In the first stream, 2, 5 draws two pixels of colour 5; 0, 2, 3, 1 moves three right and one
  // row on, to x = 5; 2, 7 draws two of colour 7; 0, 0 ends the row; 3, 9 draws three of colour 9;
  // 0, 1 ends the picture. A zero followed by 3 or more starts that many literal pixels, padded to
  // an even number of bytes. In RLE4 the run 9, 0x12 gives 1, 2, 1, 2 and so on, ending on 1.
  const struct {
    const char* what;
    Bytes bytes;
  } rows[] = {
      {"RLE8, a move right and down", file(8, 8, 4, {2, 5, 0, 2, 3, 1, 2, 7, 0, 0, 3, 9, 0, 1})},
      {"RLE8, rows and the picture ending early", file(8, 8, 4, {3, 1, 0, 0, 8, 2, 0, 0, 0, 1})},
      {"RLE8, literal runs of odd and even length", file(8, 8, 2, {0, 5, 1, 2, 3, 4, 5, 0, 3, 9, 0, 0,
                                                                   0, 4, 6, 7, 8, 9, 4, 3, 0, 1})},
      {"RLE8, a move to the last row", file(8, 6, 5, {0, 2, 2, 4, 4, 11, 0, 1})},
      {"RLE4, two colours alternating", file(4, 9, 3, {9, 0x12, 0, 0, 5, 0x34, 4, 0xF0, 0, 0, 0, 1})},
      {"RLE4, literal runs of odd length", file(4, 9, 2, {0, 5, 0x12, 0x34, 0x50, 0, 4, 0x66, 0, 0,
                                                          0, 3, 0xAB, 0xC0, 6, 0x7E, 0, 1})},
      {"RLE4, a move", file(4, 9, 3, {2, 0x11, 0, 2, 4, 1, 3, 0x23, 0, 1})},
  };
  for (const auto& r : rows) expectSameAsSdl(r.bytes, r.what);
}

TEST(Bmp, EveryPictureOfTheGameDecodesAsSdlDoes) {
  int n = 0;
  for (const char* sub : {"images", "textures", "ships"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(SC_RUN_DIR) + "/" + sub)) {
      // The comparison is case-sensitive, so a file ending in .BMP would be passed over.
      if (e.path().extension() != ".bmp") continue;
      std::ifstream f(e.path(), std::ios::binary);
      const Bytes b{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
      expectSameAsSdl(b, e.path().string());
      ++n;
    }
  // Without a lower bound the test would pass on empty folders, having compared nothing.
  EXPECT_GE(n, 60);
}

TEST(Bmp, AnyBitFieldsAndTwoBitPalettesThatSdlRefuses) {
  // 10 bits a colour and 2 of alpha.
  Layout L;
  // 56 bytes is the 40-byte header with four masks inside it, alpha included.
  L.w = 3, L.h = 1, L.bits = 32, L.compression = 3, L.headerSize = 56;
  L.masks[0] = 0x3FF00000, L.masks[1] = 0x000FFC00, L.masks[2] = 0x000003FF, L.masks[3] = 0xC0000000;
  const std::uint32_t px[3] = {0xFFFFFFFFu, 0x40000000u | (1023u << 20) | (512u << 10) | 0u, 0x80000000u | 3u};
  Decoded d = decode(bmpw::write(L, [&](int x, int) { return px[x]; }));
  ASSERT_TRUE(d.ok) << d.why;
  // Each channel is value * 255 / maximum, rounded down: green 512 of 1023 gives 127, blue 3 of
  // 1023 gives 0, and alpha 1 and 2 of 3 give 85 and 170.
  const std::vector<std::uint8_t> want = {255, 255, 255, 255, 255, 127, 0, 85, 0, 0, 0, 170};
  EXPECT_EQ(d.pic.rgba, want);
  EXPECT_TRUE(d.pic.hasAlpha);
  // Alpha bit fields after a 40-byte header, 1-5-5-5 in 16 bits.
  Layout A;
  // Compression 6 puts four masks after the 40-byte header, where 3 puts three. Red 4 of 31
  // becomes 32, and the single alpha bit becomes 0 or 255.
  A.w = 2, A.h = 1, A.bits = 16, A.compression = 6;
  A.masks[0] = 0x7C00, A.masks[1] = 0x03E0, A.masks[2] = 0x001F, A.masks[3] = 0x8000;
  d = decode(bmpw::write(A, [](int x, int) { return x ? 0x8000u | (4u << 10) : 0x001Fu; }));
  ASSERT_TRUE(d.ok) << d.why;
  EXPECT_EQ(d.pic.rgba, (std::vector<std::uint8_t>{0, 0, 255, 0, 32, 0, 0, 255}));
  // Two bits a pixel.
  Layout T;
  // Four pixels fill a byte, so the fifth in each row comes from a second byte, and the next row
  // starts only after the padding.
  T.w = 5, T.h = 2, T.bits = 2, T.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  d = decode(bmpw::write(T, [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 4); }));
  ASSERT_TRUE(d.ok) << d.why;
  EXPECT_EQ(d.pic.rgba[4 * 4 + 0], 0);   // (4, 0): index 0, black
  EXPECT_EQ(d.pic.rgba[5 * 4 + 0], 255);  // (0, 1): index 1, red
  EXPECT_EQ(d.pic.rgba[7 * 4 + 2], 255);  // (2, 1): index 3, blue
}

TEST(Bmp, DamagedHeadersAreRefusedAtOnceWithTheReason) {
  Layout base;
  base.w = 8, base.h = 8;
  const Bytes good = bmpw::write(base, [](int x, int y) { return pattern(x, y, 24); });
  // Overwrites four header bytes: 18 is the width, 22 the height, 30 the compression. At 28 the
  // depth has just two bytes, so the write also covers the low half of the compression. A nonzero
  // `keep` sets the file length; the good file has 54 + 192 = 246 bytes, so 645 or 1024 lengthens
  // it with zeros.
  auto patched = [&](std::size_t at, std::uint32_t v, std::size_t keep = 0) {
    Bytes b = good;
    bmpw::set32(b, at, v);
    if (keep) b.resize(keep);
    return b;
  };
  // The palette written is always full, so `used` alone makes the header wrong: pal(4, 17) claims
  // 17 colours where 4 bits can name 16.
  auto pal = [&](int bits, std::uint32_t used) {
    Layout L;
    L.bits = bits, L.palette = palette(1 << bits), L.coloursUsed = used;
    return bmpw::write(L, [](int, int) { return 0u; });
  };
  Layout rle;
  rle.w = 8, rle.h = 2, rle.bits = 8, rle.compression = 1, rle.palette = palette(256);
  Bytes rleCut = bmpw::write(rle, [](int, int) { return 1u; });
  rleCut.resize(rleCut.size() - 4);  // the last row's end and the end-of-picture mark
  const Bytes pal8 = pal(8, 0);
  Bytes title = patched(18, 33554496u, 645);
  // At four bytes a pixel, 33,554,496 x 64 needs 8,589,950,976 bytes, which 32-bit arithmetic
  // would wrap to a harmless-looking 16,384.
  bmpw::set32(title, 22, 64);
  // 1 KB claiming one column of 1,073,741,824 rows (which once ended in a smashed stack on the real window).
  Bytes column = patched(18, 1, 1024);
  // A 24-bit row of one pixel is padded to 4 bytes, and 4 * 1,073,741,824 is exactly 2^32, which
  // wraps to 0 in 32 bits.
  bmpw::set32(column, 22, 1073741824u);
  Layout small;
  // Three colours in a 4-bit picture leave indices 3 to 15 without a colour. The header is sound,
  // so only the pixel of index 9 gives the fault away.
  small.bits = 4, small.palette = palette(3), small.coloursUsed = 3;
  const struct {
    const char* what;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      // A 645-byte title picture claiming 33,554,496 x 64 pixels.
      {"a huge width", title, "claims 33554496 x 64 pixels, more than the file's 591 bytes"},
      {"a huge height in 1 KB", patched(22, 1073741824u, 1024), "claims 8 x 1073741824 pixels"},
      {"one column, a huge height, in 1 KB", column, "claims 1 x 1073741824 pixels, more than the file's 970 bytes"},
      {"a tall top-down one", patched(22, static_cast<std::uint32_t>(-2000000000)), "claims 8 x 2000000000 pixels"},
      {"the largest sizes", patched(22, 0x7FFFFFFFu, 0) , "claims 8 x 2147483647"},
      {"a row short", Bytes(good.begin(), good.end() - 1), "more than the file's 191 bytes of pixels can hold"},
      {"no width", patched(18, 0), "the picture is 0 x 8 pixels"},
      {"a negative width", patched(18, static_cast<std::uint32_t>(-4)), "the picture is -4 x 8 pixels"},
      {"7 bits a pixel", patched(28, 7 | (0u << 16)), "7 bits per pixel is not a BMP layout"},
      {"JPEG inside", patched(30, 4), "embedded JPEG"},
      {"run-length 24 bits", patched(30, 1), "compression 1 does not go with 24 bits per pixel"},
      {"an unknown header", patched(14, 20), "unknown BMP header size 20"},
      {"a header past the end", Bytes(good.begin(), good.begin() + 30), "the BMP header runs past the end"},
      {"pixels past the end", patched(10, 100000), "the pixels start past the end of the file"},
      {"not a BMP", Bytes{'P', 'K', 3, 4}, "not a BMP picture"},
      {"more colours than bits name", pal(4, 17), "the palette has 17 colours, more than 4 bits can name"},
      {"a palette past the end", Bytes(pal8.begin(), pal8.begin() + 200), "the palette runs past the end"},
      {"a pixel beyond the palette", bmpw::write(small, [](int x, int) { return x == 2 ? 9u : 1u; }),
       "a pixel names colour 9 of a palette of 3"},
      {"run-length without its end", rleCut, "end before the end-of-picture mark"},
  };
  for (const auto& c : cases) {
    Decoded d = decode(c.bytes);
    EXPECT_FALSE(d.ok) << c.what;
    // The reason need only contain the expected words, so each case lists just the part that tells
    // it from the others.
    EXPECT_NE(d.why.find(c.reason), std::string::npos) << c.what << ": " << d.why;
    // The sound sizes here are tiny (8 x 8 pixels take 256 bytes as RGBA), so an allocation of 64
    // KB or more would have to come from a false size in the header.
    EXPECT_LT(d.largest, 64 * 1024u) << c.what << ": allocated before refusing";
  }
  // Masks that are no run of bits.
  Layout m;
  // 0x00FF00FF sets bits 0 to 7 and 16 to 23, with a gap between, so no single shift and width can
  // take the red value out.
  m.bits = 32, m.compression = 3, m.masks[0] = 0x00FF00FF, m.masks[1] = 0x0000FF00, m.masks[2] = 0xFF;
  Decoded d = decode(bmpw::write(m, [](int, int) { return 0u; }));
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.why, "a colour mask is not one run of bits");
}

// Run-length pixels cost the file two bytes for 255 of them: what such a picture may claim is
// capped, and a claim beyond the cap is refused before its pixels are allocated, however large the
// file. Pictures within it (the game's own sizes, a strip as wide as a texture can be) still decode.
TEST(Bmp, RunLengthPicturesAreHeldToTheCapBeforeAnythingIsAllocated) {
  // A picture of w x h as runs of 255 (one row end after each row), the file grown to `bytes` with
  // row ends: as many pixels as the file's bytes can claim.
  auto runs = [](int bits, std::uint32_t w, std::uint32_t h, std::size_t bytes) {
    Layout L;
    L.w = 1, L.h = 1, L.bits = bits, L.compression = bits == 8 ? 1 : 2, L.palette = palette(1 << bits);
    Bytes b = bmpw::write(L, [](int, int) { return 1u; });
    b.resize(b.size() - 4);  // the one row and the end mark, written again below
    bmpw::set32(b, 18, w);
    bmpw::set32(b, 22, h);
    while (b.size() + 2 < bytes) b.insert(b.end(), {255, 0x11});
    b.insert(b.end(), {0, 1});
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
  } refused[] = {
      // 1 MB claiming 256,000,000 pixels: 1 GB of pixels before the cap.
      {"1 MB of RLE8 claiming 16000 x 16000", runs(8, 16000, 16000, 1 << 20)},
      {"RLE4 one pixel over the cap", runs(4, 4097, 4096, 1 << 17)},
      {"RLE8 one pixel wider than a texture", runs(8, 16385, 1, 1 << 12)},
      {"RLE8 one pixel taller than a texture", runs(8, 1, 16385, 1 << 12)},
  };
  for (const auto& c : refused) {
    const Decoded d = decode(c.bytes);
    EXPECT_FALSE(d.ok) << c.what;
    EXPECT_NE(d.why.find("the run-length picture claims"), std::string::npos) << c.what << ": " << d.why;
    EXPECT_LT(d.largest, 2 * c.bytes.size()) << c.what << ": allocated before refusing";
  }
  const struct {
    const char* what;
    Bytes bytes;
  } taken[] = {
      {"RLE8 of the game's 1024 x 1024", runs(8, 1024, 1024, 1 << 13)},
      {"RLE4 as wide as a texture can be", runs(4, 16384, 4, 1 << 10)},
  };
  for (const auto& c : taken) {
    const Decoded d = decode(c.bytes);
    EXPECT_TRUE(d.ok) << c.what << ": " << d.why;
  }
}

// A picture whose pixels the heap cannot hold is a failed load naming the file, never an abort.
TEST(Bmp, NoMemoryForThePixelsIsAFailedLoadNamingTheFile) {
  const std::string path = ::testing::TempDir() + "bmp_no_memory.bmp";
  Layout L;
  L.w = 1024, L.h = 1024;  // 3 MB in the file, 4 MB of pixels
  const Bytes b = bmpw::write(L, [](int x, int y) { return pattern(x, y, 24); });
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
  for (std::size_t most : {std::size_t(1) << 20, b.size() + 4096}) {  // the file cannot be read; its pixels cannot be made
    ::testing::internal::CaptureStderr();
    allocwatch::failAbove(most);
    std::shared_ptr<engine3d::ImageRec> image;
    std::shared_ptr<engine3d::TextureRec> texture;
    EXPECT_NO_THROW({
      image = engine3d::loadImageFile(path);
      texture = engine3d::loadTextureFile(path, 1);
    });
    allocwatch::failAbove(0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(image);
    EXPECT_FALSE(texture);
    EXPECT_EQ(err, "engine3d: cannot load image " + path + ": not enough memory for its pixels\n" +
                       "engine3d: cannot load texture " + path + ": not enough memory for its pixels\n");
    engine3d::clearAssetCaches();
  }
  EXPECT_TRUE(engine3d::loadImageFile(path));  // with the memory back, it loads
  engine3d::clearAssetCaches();
}

// A picture that failed is remembered for its file, as a model is: asked for again it fails
// without a word (a particle picture is asked for at every spawn), until the file changes.
TEST(Bmp, AFailedPictureIsSaidOnceUntilItsFileChanges) {
  const std::string path = ::testing::TempDir() + "bmp_said_once.bmp";
  Layout L;
  const Bytes good = bmpw::write(L, [](int x, int y) { return pattern(x, y, 24); });
  auto put = [&](const Bytes& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                  static_cast<long>(b.size()));
  };
  put(Bytes(good.begin(), good.begin() + 40));
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(engine3d::loadImageFile(path));
    EXPECT_FALSE(engine3d::loadTextureFile(path, 1 | 2));
    EXPECT_FALSE(engine3d::loadTextureFile(path, 1));
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err.substr(0, 1000);  // one for the image, one for the texture
  EXPECT_NE(err.find("cannot load image " + path), std::string::npos) << err;
  EXPECT_NE(err.find("cannot load texture " + path), std::string::npos) << err;
  // The same bytes but for one: read again, said again.
  Bytes other(good.begin(), good.begin() + 41);
  put(other);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(engine3d::loadImageFile(path));
  EXPECT_FALSE(engine3d::loadImageFile(path));
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Mended: it loads.
  put(good);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(engine3d::loadImageFile(path));
  EXPECT_TRUE(engine3d::loadTextureFile(path, 1));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  engine3d::clearAssetCaches();
}

// Through the engine: a picture that cannot be a texture is refused with one line naming it.
TEST(Bmp, TheLoadersSayWhichFileAndWhy) {
  const std::string path = ::testing::TempDir() + "bmp_damaged.bmp";
  Layout L;
  Bytes b = bmpw::write(L, [](int, int) { return 0u; });
  // Only the width is patched, so the message still names the real height of 3 and the 36 bytes of
  // pixels, 12 to a row.
  bmpw::set32(b, 18, 33554496u);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the loaders open it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(engine3d::loadImageFile(path));
  EXPECT_FALSE(engine3d::loadTextureFile(path, 1));
  // Ends the capture, so it comes after both loads and before the check that reads the text.
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string why = "the header claims 33554496 x 3 pixels, more than the file's 36 bytes of pixels can hold\n";
  // Compared whole, so each loader must print exactly one line, and the failed image load must not
  // silence the texture load of the same path.
  EXPECT_EQ(err, "engine3d: cannot load image " + path + ": " + why + "engine3d: cannot load texture " + path + ": " + why);
  // The caches outlive a single test, so they are cleared before another one runs in this process.
  engine3d::clearAssetCaches();
}

}  // namespace
