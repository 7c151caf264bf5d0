// SPDX-License-Identifier: Zlib
// The 16-byte header of a .x file, and the MSZIP form of the compressed encodings: after the header
// a 32-bit size of the whole unpacked file (header included), then blocks of a 16-bit unpacked size,
// a 16-bit packed size (counting the "CK" mark), "CK" and raw deflate data that may refer back to
// the previous block's bytes.
#include "assets/xfile.h"

#include <zlib.h>

#include <cstring>

namespace engine3d::xfile {

namespace {

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// Deflate cannot expand data by more than this factor (about 1032:1 at best), so a block that
// claims more than its packed bytes could give is damaged before a byte of it is inflated.
constexpr std::size_t kMaxInflateRatio = 1040;
constexpr std::size_t kWindow = 32768;

struct Inflater {
  z_stream z{};
  bool ok = false;
  Inflater() { ok = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok) inflateEnd(&z);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

bool inflateBlocks(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& body, std::string& why) {
  if (size < 20) {
    why = "byte " + std::to_string(size) + ": the compressed file ends before its unpacked size";
    return false;
  }
  const std::uint32_t total = le32(data + 16);
  Inflater inf;
  if (!inf.ok) {
    why = "cannot start the decompressor";
    return false;
  }
  body.clear();
  std::size_t p = 20;
  while (p < size) {
    const std::size_t at = p;
    if (size - p < 4) {
      why = "byte " + std::to_string(at) + ": a compressed block header is cut off";
      return false;
    }
    const std::size_t unpacked = le16(data + p), packed = le16(data + p + 2);
    p += 4;
    if (packed < 2 || packed > size - p) {
      why = "byte " + std::to_string(at) + ": a compressed block of " + std::to_string(packed) +
            " bytes runs past the end of the file";
      return false;
    }
    if (data[p] != 'C' || data[p + 1] != 'K') {
      why = "byte " + std::to_string(p) + ": a compressed block lacks its \"CK\" mark";
      return false;
    }
    if (unpacked > (packed - 2) * kMaxInflateRatio) {
      why = "byte " + std::to_string(at) + ": a compressed block claims more bytes than it can hold";
      return false;
    }
    const std::size_t before = body.size();
    body.resize(before + unpacked);
    if (inflateReset(&inf.z) != Z_OK) {
      why = "byte " + std::to_string(at) + ": the decompressor failed";
      return false;
    }
    // Each block may copy from the one before it.
    if (before > 0) {
      const std::size_t dict = before < kWindow ? before : kWindow;
      if (inflateSetDictionary(&inf.z, body.data() + before - dict, static_cast<uInt>(dict)) != Z_OK) {
        why = "byte " + std::to_string(at) + ": the decompressor failed";
        return false;
      }
    }
    inf.z.next_in = const_cast<Bytef*>(data + p + 2);
    inf.z.avail_in = static_cast<uInt>(packed - 2);
    inf.z.next_out = body.data() + before;
    inf.z.avail_out = static_cast<uInt>(unpacked);
    const int rc = inflate(&inf.z, Z_SYNC_FLUSH);
    const std::size_t got = unpacked - inf.z.avail_out;
    if ((rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && got == unpacked)) || got != unpacked) {
      why = "byte " + std::to_string(at) + ": a compressed block is damaged (" +
            (inf.z.msg ? std::string(inf.z.msg) : std::to_string(got) + " of " + std::to_string(unpacked) + " bytes") +
            ")";
      return false;
    }
    p += packed;
  }
  if (body.size() + 16 < total) {
    why = "the compressed data ends early: " + std::to_string(body.size() + 16) + " of " + std::to_string(total) +
          " bytes";
    return false;
  }
  return true;
}

}  // namespace

bool unpack(const std::uint8_t* data, std::size_t size, Body& body, std::string& why) {
  if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
    why = "not a DirectX model (no \"xof \" header)";
    return false;
  }
  auto digit = [&](int i) { return data[i] >= '0' && data[i] <= '9'; };
  if (!digit(4) || !digit(5) || !digit(6) || !digit(7) || data[4] != '0' || data[5] != '3') {
    why = "unknown format version \"" + std::string(reinterpret_cast<const char*>(data) + 4, 4) + "\"";
    return false;
  }
  const std::string kind(reinterpret_cast<const char*>(data) + 8, 4);
  bool compressed = false;
  if (kind == "txt ") {
    body.encoding = Encoding::Text;
  } else if (kind == "bin ") {
    body.encoding = Encoding::Binary;
  } else if (kind == "tzip") {
    body.encoding = Encoding::Text, compressed = true;
  } else if (kind == "bzip") {
    body.encoding = Encoding::Binary, compressed = true;
  } else {
    why = "unknown encoding \"" + kind + "\"";
    return false;
  }
  if (std::memcmp(data + 12, "0032", 4) == 0) {
    body.floatBytes = 4;
  } else if (std::memcmp(data + 12, "0064", 4) == 0) {
    body.floatBytes = 8;
  } else {
    why = "unknown float size \"" + std::string(reinterpret_cast<const char*>(data) + 12, 4) + "\"";
    return false;
  }
  body.compressed = compressed;
  if (compressed) {
    if (!inflateBlocks(data, size, body.unpacked, why)) return false;
    body.data = body.unpacked.data();
    body.size = body.unpacked.size();
  } else {
    body.data = data + 16;
    body.size = size - 16;
  }
  return true;
}

}  // namespace engine3d::xfile
