// SPDX-License-Identifier: Zlib
// Writes a text .x file in the other encodings, for the reader's tests and the fuzz seeds: binary
// (names, strings, integer and float lists as binary tokens; a number with a point, an exponent or
// a minus sign is a float, any other a whole number) with 32- or 64-bit floats, and either of them MSZIP-packed
// with zlib, in blocks of a chosen size that refer back to the block before.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace xenc {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The text after the 16-byte header, turned into binary tokens.
inline Bytes textToBinaryBody(const std::string& text, int floatBytes) {
  Bytes out;
  std::vector<std::uint32_t> ints;
  std::vector<double> floats;
  auto flush = [&] {
    if (!ints.empty()) {
      put16(out, 6);
      put32(out, static_cast<std::uint32_t>(ints.size()));
      for (auto v : ints) put32(out, v);
      ints.clear();
    }
    if (!floats.empty()) {
      put16(out, 7);
      put32(out, static_cast<std::uint32_t>(floats.size()));
      for (double d : floats) {
        if (floatBytes == 8) {
          std::uint64_t bits;
          std::memcpy(&bits, &d, 8);
          put32(out, static_cast<std::uint32_t>(bits));
          put32(out, static_cast<std::uint32_t>(bits >> 32));
        } else {
          const float f = static_cast<float>(d);
          std::uint32_t bits;
          std::memcpy(&bits, &f, 4);
          put32(out, bits);
        }
      }
      floats.clear();
    }
  };
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto delim = [](char c) {
    return c <= ' ' || c == ',' || c == ';' || c == '{' || c == '}' || c == '"' || c == '<' || c == '>';
  };
  while (i < n) {
    const char c = text[i];
    if (c <= ' ' || c == ',' || c == ';') {
      ++i;
      continue;
    }
    if (c == '#' || (c == '/' && i + 1 < n && text[i + 1] == '/')) {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '{' || c == '}') {
      flush();
      put16(out, c == '{' ? 10 : 11);
      ++i;
      continue;
    }
    if (c == '"') {
      flush();
      const std::size_t e = text.find('"', i + 1);
      const std::string s = text.substr(i + 1, e - i - 1);
      put16(out, 2);
      put32(out, static_cast<std::uint32_t>(s.size()));
      out.insert(out.end(), s.begin(), s.end());
      put16(out, 20);  // the string's terminator
      i = e + 1;
      continue;
    }
    if (c == '<') {
      flush();
      const std::size_t e = text.find('>', i);
      put16(out, 5);
      for (int k = 0; k < 16; ++k) out.push_back(static_cast<std::uint8_t>(k));
      i = e + 1;
      continue;
    }
    std::size_t e = i;
    while (e < n && !delim(text[e])) ++e;
    const std::string w = text.substr(i, e - i);
    i = e;
    const bool number = (w[0] >= '0' && w[0] <= '9') || w[0] == '-' || w[0] == '+' || w[0] == '.';
    // Binary whole numbers are unsigned: a negative one can only be a float.
    if (number && w.find_first_of(".eE#-") != std::string::npos) {
      if (!ints.empty()) flush();
      floats.push_back(std::strtod(w.c_str(), nullptr));
    } else if (number) {
      if (!floats.empty()) flush();
      ints.push_back(static_cast<std::uint32_t>(std::strtoul(w.c_str(), nullptr, 10)));
    } else {
      flush();
      if (w == "template") {
        put16(out, 31);
        continue;
      }
      put16(out, 1);
      put32(out, static_cast<std::uint32_t>(w.size()));
      out.insert(out.end(), w.begin(), w.end());
    }
  }
  flush();
  return out;
}

// MSZIP: the unpacked size of the whole file, then blocks of at most `block` unpacked bytes.
inline Bytes mszip(const Bytes& body, std::size_t block = 32768) {
  Bytes out;
  put32(out, static_cast<std::uint32_t>(body.size() + 16));
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> buf(compressBound(static_cast<uLong>(block)) + 64);
  for (std::size_t at = 0; at < body.size(); at += block) {
    const std::size_t len = std::min(block, body.size() - at);
    deflateReset(&z);
    if (at > 0) {
      const std::size_t dict = std::min<std::size_t>(at, 32768);
      deflateSetDictionary(&z, body.data() + at - dict, static_cast<uInt>(dict));
    }
    z.next_in = const_cast<Bytef*>(body.data() + at);
    z.avail_in = static_cast<uInt>(len);
    z.next_out = buf.data();
    z.avail_out = static_cast<uInt>(buf.size());
    deflate(&z, Z_FINISH);
    const std::size_t packed = buf.size() - z.avail_out;
    put16(out, static_cast<std::uint32_t>(len));
    put16(out, static_cast<std::uint32_t>(packed + 2));
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(packed));
  }
  deflateEnd(&z);
  return out;
}

enum class Form { Text, Binary, Binary64, TextZip, BinaryZip };
inline const char* name(Form f) {
  switch (f) {
    case Form::Text: return "text";
    case Form::Binary: return "binary";
    case Form::Binary64: return "binary, 64-bit floats";
    case Form::TextZip: return "compressed text";
    case Form::BinaryZip: return "compressed binary";
  }
  return "?";
}
constexpr Form kForms[] = {Form::Text, Form::Binary, Form::Binary64, Form::TextZip, Form::BinaryZip};

// A whole file from the text form of one (its first 16 bytes, "xof 0303txt 0032", are replaced).
inline Bytes encode(const std::string& textFile, Form form, std::size_t block = 32768) {
  const std::string text = textFile.size() >= 16 ? textFile.substr(16) : std::string();
  auto head = [](const char* kind, const char* floats) { return bytes(std::string("xof 0303") + kind + floats); };
  Bytes out;
  switch (form) {
    case Form::Text: return bytes(textFile);
    case Form::Binary:
      out = head("bin ", "0032");
      for (auto b : textToBinaryBody(text, 4)) out.push_back(b);
      return out;
    case Form::Binary64:
      out = head("bin ", "0064");
      for (auto b : textToBinaryBody(text, 8)) out.push_back(b);
      return out;
    case Form::TextZip:
      out = head("tzip", "0032");
      for (auto b : mszip(bytes(text), block)) out.push_back(b);
      return out;
    case Form::BinaryZip:
      out = head("bzip", "0032");
      for (auto b : mszip(textToBinaryBody(text, 4), block)) out.push_back(b);
      return out;
  }
  return out;
}

}  // namespace xenc
