// SPDX-License-Identifier: Zlib
#include "assets/bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine3d {

namespace {

// Decodes a BMP held in memory into RGBA rows, top row first. The public overloads differ only in
// the pixel limit and in whether 24-bit rows may be left for later; they all run one decoder. That
// decoder reads the header, then masks or palette, then weighs the claimed size against the bytes
// present, and only then allocates pixels. From there 24-bit data goes to its own converter,
// run-length data to a small command loop, and the rest through a row loop using the palette or
// the channel masks. Failures return false with a reason.
enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6 };

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is widened to unsigned before the shift, since 128 or more shifted by 24 does not
// fit a signed int.
std::uint32_t le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

// One colour channel under a mask, scaled to 0..255 (v * 255 / max, rounded down as SDL does for
// the common 5-bit channels, so that such pictures look as they always did).
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
  // Takes the mask apart: 0x7C00 gives shift 10 and max 31, and 32 & 31 is 0, so it passes. 0x0500
  // gives max 5, and 6 & 5 is 4, so the gap is refused. A zero mask is accepted and means the
  // channel is absent.
  bool set(std::uint32_t m) {
    mask = m;
    if (!m) return true;
    shift = std::countr_zero(m);
    max = m >> shift;
    return ((max + 1) & max) == 0;  // one run of bits
  }
  // Returns `none` for an absent channel. A 5-bit value of 16 becomes 16 * 255 / 31 = 131. The
  // product is 64-bit because a wide mask times 255 would overflow 32 bits.
  std::uint8_t get(std::uint32_t px, std::uint8_t none) const {
    if (!mask) return none;
    const std::uint64_t v = (px & mask) >> shift;
    if (max == 255) return static_cast<std::uint8_t>(v);  // the usual 8-bit channel, without a division
    return static_cast<std::uint8_t>(v * 255 / max);
  }
};

// Sizes are 64-bit so that negating the lowest 32-bit height cannot overflow.
struct Header {
  std::int64_t w = 0, h = 0;
  bool topDown = false;
  std::uint32_t bits = 0, compression = kRgb, colours = 0;
  std::size_t headerEnd = 0;  // where the palette (or the masks after a 40-byte header) start
  std::size_t paletteEntry = 4;
};

std::string num(std::int64_t v) { return std::to_string(v); }

}  // namespace

static bool decodeAny(const std::uint8_t* data, std::size_t size, Picture& out, std::string& why, Bmp24Rows& later,
                      bool& deferred, bool mayDefer, std::uint64_t maxPixels);

constexpr std::uint64_t kAnyPixels = ~std::uint64_t(0);

bool decodeBmp(const std::uint8_t* data, std::size_t size, Picture& out, std::string& why) {
  Bmp24Rows later;
  bool deferred = false;
  return decodeAny(data, size, out, why, later, deferred, false, kAnyPixels);
}

bool decodeBmp(const std::uint8_t* data, std::size_t size, Picture& out, std::string& why, std::uint64_t maxPixels) {
  Bmp24Rows later;
  bool deferred = false;
  return decodeAny(data, size, out, why, later, deferred, false, maxPixels);
}

bool decodeBmp(const std::uint8_t* data, std::size_t size, Picture& out, std::string& why, Bmp24Rows& later,
               bool& deferred) {
  return decodeAny(data, size, out, why, later, deferred, true, kAnyPixels);
}

// `rows.pixelsAt` counts from the start of the file, so `data` must be the same whole file the
// header was checked in, still alive when a deferred conversion runs. No bounds are tested here.
// File pixels are stored blue, green, red.
std::vector<std::uint8_t> convertBmp24(const std::uint8_t* data, int w, int h, const Bmp24Rows& rows) {
  const std::size_t W = static_cast<std::size_t>(w), H = static_cast<std::size_t>(h);
  std::vector<std::uint8_t> rgba(W * H * 4);
  for (std::size_t r = 0; r < H; ++r) {
    const std::uint8_t* in = data + rows.pixelsAt + r * rows.stride;
    std::uint8_t* o = rgba.data() + (rows.topDown ? r : H - 1 - r) * W * 4;
    for (std::size_t x = 0; x < W; ++x, o += 4, in += 3) o[0] = in[2], o[1] = in[1], o[2] = in[0], o[3] = 255;
  }
  return rgba;
}

static bool decodeAny(const std::uint8_t* data, std::size_t size, Picture& out, std::string& why, Bmp24Rows& later,
                      bool& deferred, bool mayDefer, std::uint64_t maxPixels) {
  deferred = false;
  // 18 bytes cover the 14-byte file header and the size field of the header after it, so both
  // reads below are in range and size - 14 cannot wrap.
  if (size < 18 || data[0] != 'B' || data[1] != 'M') {
    why = "not a BMP picture";
    return false;
  }
  const std::uint32_t offBits = le32(data + 10);
  const std::uint32_t hsize = le32(data + 14);
  if (hsize != 12 && hsize != 16 && hsize < 40) {
    why = "unknown BMP header size " + num(hsize);
    return false;
  }
  if (hsize > size - 14) {
    why = "the BMP header runs past the end of the file";
    return false;
  }
  const std::uint8_t* hd = data + 14;
  Header H;
  H.headerEnd = 14 + hsize;
  if (hsize == 12) {  // the old core header: 16-bit sizes, 3-byte palette entries
    H.w = le16(hd + 4);
    // The cast brings back the sign: 0xFFF0 is read as -16, a top-down picture of 16 rows.
    H.h = static_cast<std::int16_t>(le16(hd + 6));
    H.bits = le16(hd + 10);
    H.paletteEntry = 3;
  } else {
    H.w = static_cast<std::int32_t>(le32(hd + 4));
    H.h = static_cast<std::int32_t>(le32(hd + 8));
    H.bits = le16(hd + 14);
    // The shorter headers have no such fields, so they keep uncompressed pixels and a full
    // palette.
    if (hsize >= 40) {
      H.compression = le32(hd + 16);
      H.colours = le32(hd + 32);
    }
  }
  if (H.h < 0) {
    H.topDown = true;
    H.h = -H.h;
  }
  if (H.w <= 0 || H.h <= 0) {
    why = "the picture is " + num(H.w) + " x " + num(H.h) + " pixels";
    return false;
  }
  const std::uint32_t bits = H.bits;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    why = num(bits) + " bits per pixel is not a BMP layout";
    return false;
  }
  const std::uint32_t comp = H.compression;
  if (comp == kJpeg || comp == kPng) {
    why = std::string("the picture is embedded ") + (comp == kJpeg ? "JPEG" : "PNG") + ", not BMP pixels";
    return false;
  }
  const bool rle = comp == kRle8 || comp == kRle4;
  if ((comp == kRle8 && bits != 8) || (comp == kRle4 && bits != 4) ||
      ((comp == kBitfields || comp == kAlphaBitfields) && bits != 16 && bits != 32) ||
      (comp != kRgb && !rle && comp != kBitfields && comp != kAlphaBitfields)) {
    why = "compression " + num(comp) + " does not go with " + num(bits) + " bits per pixel";
    return false;
  }

  // Colour masks: those of the file with bit fields (in a V2+ header, or just after a 40-byte one),
  // else the usual ones. A 32-bit file without fields keeps its fourth byte as alpha unless that is
  // zero everywhere (writers that leave it unused).
  Channel R, G, B, A;
  bool zeroAlphaMeansOpaque = false;
  std::size_t palettePos = H.headerEnd;
  if (comp == kBitfields || comp == kAlphaBitfields) {
    std::uint32_t m[4] = {0, 0, 0, 0};
    // A header that holds the masks has them 40 bytes in. Otherwise, the 64-byte header included,
    // they are read from just behind the header, and whatever follows moves back by their length.
    const bool inHeader = hsize >= 52 && hsize != 64;
    const int n = comp == kAlphaBitfields || (inHeader && hsize >= 56) ? 4 : 3;
    const std::size_t at = inHeader ? 14 + 40 : H.headerEnd;
    if (at + 4 * n > size) {
      why = "the colour masks run past the end of the file";
      return false;
    }
    for (int i = 0; i < n; ++i) m[i] = le32(data + at + 4 * i);
    if (!inHeader) palettePos = at + 4 * n;
    if (!R.set(m[0]) || !G.set(m[1]) || !B.set(m[2]) || !A.set(m[3])) {
      why = "a colour mask is not one run of bits";
      return false;
    }
  } else if (bits == 16) {
    R.set(0x7C00), G.set(0x03E0), B.set(0x001F);
  } else if (bits == 32) {
    R.set(0x00FF0000), G.set(0x0000FF00), B.set(0x000000FF), A.set(0xFF000000);
    zeroAlphaMeansOpaque = true;
  }

  // The palette.
  std::vector<std::uint8_t> pal;  // RGB triples
  std::size_t palSize = 0;
  if (bits <= 8) {
    const std::size_t full = std::size_t(1) << bits;
    // A count of zero stands for the full palette, 256 entries at 8 bits, so palSize is at least
    // 1.
    palSize = H.colours ? H.colours : full;
    if (palSize > full) {
      why = "the palette has " + num(H.colours) + " colours, more than " + num(bits) + " bits can name";
      return false;
    }
    // The position is tested first; otherwise size - palettePos could wrap round to a huge number.
    if (palettePos > size || palSize * H.paletteEntry > size - palettePos) {
      why = "the palette runs past the end of the file";
      return false;
    }
    pal.resize(palSize * 3);
    for (std::size_t i = 0; i < palSize; ++i) {
      // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
      const std::uint8_t* e = data + palettePos + i * H.paletteEntry;
      pal[i * 3] = e[2], pal[i * 3 + 1] = e[1], pal[i * 3 + 2] = e[0];
    }
    palettePos += palSize * H.paletteEntry;
  }

  // A zero offset means the pixels follow directly after the header, masks and palette.
  const std::size_t pixelsAt = offBits ? offBits : palettePos;
  if (pixelsAt > size) {
    why = "the pixels start past the end of the file";
    return false;
  }
  const std::size_t avail = size - pixelsAt;
  const std::uint64_t w = static_cast<std::uint64_t>(H.w), h = static_cast<std::uint64_t>(H.h);
  // Rows are padded to four bytes: 5 pixels of 24 bits use 15 bytes and have a stride of 16. The
  // last row is only required to have its 15, so a file without the final padding is accepted.
  const std::uint64_t rowBytes = (w * bits + 7) / 8, stride = (w * bits + 31) / 32 * 4;
  // Before anything is allocated: could the file's bytes hold that many pixels at all? Run-length
  // data is allowed up to 256 pixels a byte (a run gives 255 from two bytes, and rows may end early).
  const unsigned __int128 need = rle ? static_cast<unsigned __int128>(w) * h
                                     : static_cast<unsigned __int128>(stride) * (h - 1) + rowBytes;
  const unsigned __int128 room = rle ? static_cast<unsigned __int128>(avail) * 256 : avail;
  if (need > room || w * h > (std::uint64_t(1) << 40)) {
    why = "the header claims " + num(H.w) + " x " + num(H.h) + " pixels, more than the file's " + num(avail) +
          " bytes of pixels can hold";
    return false;
  }
  if (rle && (H.w > kMaxRunLengthSide || H.h > kMaxRunLengthSide || w * h > kMaxRunLengthPixels)) {
    why = "the run-length picture claims " + num(H.w) + " x " + num(H.h) + " pixels, more than the " +
          num(kMaxRunLengthPixels) + " (and " + num(kMaxRunLengthSide) + " a side) such a picture may have";
    return false;
  }
  // Tested ahead of the 24-bit branch as well, so the limit holds for every layout.
  if (w * h > maxPixels) {
    why = "the picture is " + num(H.w) + " x " + num(H.h) + " pixels, more than the " +
          num(static_cast<std::int64_t>(maxPixels)) + " it may have";
    return false;
  }

  // Up to here `out` has not been touched. Later failures, such as a bad colour index, can leave
  // it partly filled.
  out.w = static_cast<int>(w);
  out.h = static_cast<int>(h);
  if (bits == 24) {  // nothing is left that could fail: converted now, or left for later
    later.pixelsAt = pixelsAt;
    later.stride = static_cast<std::size_t>(stride);
    later.topDown = H.topDown;
    out.hasAlpha = false;
    deferred = mayDefer;
    if (mayDefer) out.rgba.clear();
    else out.rgba = convertBmp24(data, out.w, out.h, later);
    return true;
  }
  out.rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
  const std::uint8_t* px = data + pixelsAt;
  auto rowOut = [&](std::uint64_t fileRow) {
    const std::uint64_t y = H.topDown ? fileRow : h - 1 - fileRow;
    return out.rgba.data() + y * w * 4;
  };
  // The palette may be shorter than the pixel bits can name, so each index is checked: with 16
  // colours in an 8-bit file, index 16 fails the decode.
  auto putIndex = [&](std::uint8_t* o, std::uint32_t idx) {
    if (idx >= palSize) {
      why = "a pixel names colour " + num(idx) + " of a palette of " + num(static_cast<std::int64_t>(palSize));
      return false;
    }
    o[0] = pal[idx * 3], o[1] = pal[idx * 3 + 1], o[2] = pal[idx * 3 + 2], o[3] = 255;
    return true;
  };

  if (rle) {
    // Pixels a run skips keep the first palette colour.
    for (std::size_t i = 0; i < w * h; ++i)
      if (!putIndex(out.rgba.data() + i * 4, 0)) return false;
    std::uint64_t x = 0, row = 0;
    std::size_t p = 0;
    const bool four = comp == kRle4;
    // Pixels beyond the row's end or the last row are dropped without checking their index, but x
    // still advances. A long run does not wrap; only the commands below change the row.
    auto put = [&](std::uint32_t idx) {
      if (x < w && row < h && !putIndex(rowOut(row) + x * 4, idx)) return false;
      ++x;
      return true;
    };
    for (;;) {
      // p never passes avail, because each command's length is checked before p moves, so this
      // subtraction cannot wrap.
      if (avail - p < 2) {
        why = "the run-length pixels end before the end-of-picture mark";
        return false;
      }
      const std::uint32_t n = px[p], v = px[p + 1];
      p += 2;
      if (n > 0) {
        // Four-bit runs alternate two colours, high half first: count 5 with byte 0x12 gives 1, 2,
        // 1, 2, 1.
        for (std::uint32_t i = 0; i < n; ++i)
          if (!put(four ? (i % 2 ? v & 15 : v >> 4) : v)) return false;
      } else if (v == 0) {
        x = 0, ++row;
      } else if (v == 1) {
        break;
      } else if (v == 2) {
        if (avail - p < 2) {
          why = "the run-length pixels end inside a move";
          return false;
        }
        // A move adds to the current position and does not return x to the row's start. Rows count
        // in file order, so in a bottom-up picture it goes upwards.
        x += px[p], row += px[p + 1];
        p += 2;
      } else {
        // Literal runs fill an even number of bytes: 5 four-bit pixels take 3 bytes and are padded
        // to 4.
        const std::size_t bytes = four ? (v + 1) / 2 : v, padded = bytes + (bytes & 1);
        if (avail - p < padded) {
          why = "the run-length pixels end inside a literal run";
          return false;
        }
        for (std::uint32_t i = 0; i < v; ++i) {
          const std::uint32_t b = px[p + (four ? i / 2 : i)];
          if (!put(four ? (i % 2 ? b & 15 : b >> 4) : b)) return false;
        }
        p += padded;
      }
      // Also ends data that has closed its last row but lacks the end-of-picture mark.
      if (row >= h) break;  // nothing more can be drawn
    }
    out.hasAlpha = false;
    return true;
  }

  bool anyAlpha = false, anyNotOpaque = false;
  // One loop per kind of row, so that nothing is decided per pixel but the pixel.
  for (std::uint64_t r = 0; r < h; ++r) {
    const std::uint8_t* in = px + r * stride;
    std::uint8_t* o = rowOut(r);
    if (bits <= 8) {
      for (std::uint64_t x = 0; x < w; ++x, o += 4) {
        const std::uint64_t bit = x * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, the low half.
        const std::uint32_t idx = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (!putIndex(o, idx)) return false;
      }
    } else {
      for (std::uint64_t x = 0; x < w; ++x, o += 4) {
        const std::uint32_t v = bits == 16 ? le16(in + x * 2) : le32(in + x * 4);
        // A missing colour channel reads as 0 and a missing alpha as 255, so 16-bit pixels without
        // masks come out opaque.
        o[0] = R.get(v, 0), o[1] = G.get(v, 0), o[2] = B.get(v, 0), o[3] = A.get(v, 255);
        anyAlpha |= o[3] != 0;
        anyNotOpaque |= o[3] != 255;
      }
    }
  }
  // Can only be decided after the last pixel, hence the second pass. Files that give their own
  // masks keep their zero alpha.
  if (zeroAlphaMeansOpaque && !anyAlpha)
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  // anyNotOpaque was gathered before the alpha was overwritten, so it is still true for an
  // all-zero channel; the last condition rules that case out.
  out.hasAlpha = A.mask && anyNotOpaque && !(zeroAlphaMeansOpaque && !anyAlpha);
  return true;
}

}  // namespace engine3d
