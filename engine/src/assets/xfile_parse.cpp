// SPDX-License-Identifier: Zlib
// Reading the objects of a .x file. One parser over two token sources: text (words, numbers with
// ',' and ';' between them, "strings", <guids>, // and # comments) and binary (16-bit tokens with
// names, strings, integer lists and float lists). Separators are skipped wherever they stand, as
// exporters place them differently; what gives the data its shape is the counts, and each count is
// checked against the bytes left before anything is sized by it. Objects the engine does not draw
// (templates, animation, skinning, anything unknown) are skipped by matching braces without being
// read, iteratively, so neither their content nor their nesting can hurt.
#include "assets/xfile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace engine3d::xfile {

namespace {

// Turns an unpacked body into a Model in two stages. Parser walks the objects by recursive
// descent, pulling tokens from whichever lexer fits the encoding; both lexers offer the same
// calls, so the grammar is written once as a template. Layout then runs over the finished Model,
// looks up names that may have been defined later in the file, and lists the instances to draw. A
// lexer holds the read position and the error text, so a false return travels up through the
// parser and the message is picked up at the end.
constexpr int kMaxFrameDepth = 128;

// Value means that a number starts here, or that a binary list still has numbers to give. Other is
// a token that is valid but has no use in this place. Bad comes with the lexer's error already
// set, so callers return false without writing a message over it.
enum class Tok { End, OBrace, CBrace, Word, String, Guid, Value, Other, Bad };

// ---- text --------------------------------------------------------------------------------------
enum : std::uint8_t { kSpace = 1, kSep = 2, kDelim = 4, kNumStart = 8 };

// A byte may carry several flags: a comma is both a separator and a delimiter. Bytes from 128 up
// keep the value 0, which makes them ordinary name characters. So are '#' and '/', which is why a
// word is not ended by them and comments are looked for separately.
struct CharClass {
  std::uint8_t c[256] = {};
  constexpr CharClass() {
    for (int i = 0; i <= 32; ++i) c[i] = kSpace | kDelim;
    c[127] = kSpace | kDelim;
    c[int(',')] = c[int(';')] = kSep | kDelim;
    for (char d : {'{', '}', '"', '<', '>'}) c[static_cast<unsigned char>(d)] = kDelim;
    for (char d = '0'; d <= '9'; ++d) c[static_cast<unsigned char>(d)] = kNumStart;
    c[int('-')] = c[int('+')] = c[int('.')] = kNumStart;
  }
};
constexpr CharClass kClass;

// The argument is unsigned so that a byte above 127 cannot become a negative index where plain
// char is signed.
inline bool isSkip(unsigned char ch) { return kClass.c[ch] & (kSpace | kSep); }
inline bool isDelim(unsigned char ch) { return kClass.c[ch] & kDelim; }

// The position p_ moves from b_ to e_ over characters that need no terminating zero, so each read
// is preceded by a test against e_. Peeking moves over blanks, separators and comments but leaves
// p_ on the token itself; the reading methods rely on that and are called after a peek.
class TextLexer {
 public:
  static constexpr bool kText = true;
  TextLexer(const std::uint8_t* data, std::size_t size, bool compressed)
      : b_(reinterpret_cast<const char*>(data)), p_(b_), e_(b_ + size), compressed_(compressed) {}

  std::string error;

  Tok peek() {
    for (;;) {
      while (p_ < e_ && isSkip(static_cast<unsigned char>(*p_))) ++p_;
      if (p_ == e_) return Tok::End;
      const char c = *p_;
      // A '#' is a comment only here, at the start of a token. Inside a word, as in "1.#IND00", it
      // is never seen by this test because the word is read whole.
      if (c == '#' || (c == '/' && p_ + 1 < e_ && p_[1] == '/')) {
        const void* nl = std::memchr(p_, '\n', static_cast<std::size_t>(e_ - p_));
        p_ = nl ? static_cast<const char*>(nl) + 1 : e_;
        continue;
      }
      switch (c) {
        case '{': return Tok::OBrace;
        case '}': return Tok::CBrace;
        case '"': return Tok::String;
        case '<': return Tok::Guid;
        case '>': return Tok::Other;
        default: break;
      }
      // Only the first character decides, so a name such as "01_Box" is reported as a Value. Code
      // that expects a name in text must accept both kinds.
      return (kClass.c[static_cast<unsigned char>(c)] & kNumStart) ? Tok::Value : Tok::Word;
    }
  }

  void take() { ++p_; }  // one punctuation character

  // At the start of a template declaration (after peek): takes the keyword.
  bool templateKeyword() {
    // The keyword must end at a delimiter or at the end of the input, so that a longer word which
    // merely begins with "template" is still read as an ordinary type name.
    if (e_ - p_ < 8 || std::memcmp(p_, "template", 8) != 0 || (e_ - p_ > 8 && !isDelim(static_cast<unsigned char>(p_[8]))))
      return false;
    p_ += 8;
    return true;
  }

  // A name: any run of characters up to a delimiter (exporters allow more than identifiers).
  bool word(std::string_view& out) {
    const char* s = p_;
    while (p_ < e_ && !isDelim(static_cast<unsigned char>(*p_))) ++p_;
    // The view points into the input and nothing is copied. It holds as long as the body's bytes
    // do; names that go into the Model are copied by the callers.
    out = std::string_view(s, static_cast<std::size_t>(p_ - s));
    return true;
  }

  // There are no escapes: a backslash is an ordinary character, and the string runs to the next
  // quote even across lines. When none follows, p_ stays on the opening quote, so the error gives
  // the line where the string began.
  bool string(std::string& out) {
    const char* s = p_ + 1;
    const void* q = std::memchr(s, '"', static_cast<std::size_t>(e_ - s));
    if (!q) return fail("a string is not closed");
    out.assign(s, static_cast<const char*>(q));
    p_ = static_cast<const char*>(q) + 1;
    return true;
  }

  bool guid() {
    const void* q = std::memchr(p_, '>', static_cast<std::size_t>(e_ - p_));
    if (!q) return fail("a <guid> is not closed");
    p_ = static_cast<const char*>(q) + 1;
    return true;
  }

  bool u32(std::uint32_t& v, const char* what) {
    if (peek() != Tok::Value) return expected(what);
    const char* s = p_;
    if (*p_ == '+') ++p_;
    const char* digits = p_;
    std::uint64_t x = 0;
    while (p_ < e_ && *p_ >= '0' && *p_ <= '9') {
      x = x * 10 + static_cast<unsigned>(*p_ - '0');
      // Testing after every digit keeps x at 4294967295 or less before the next multiplication, so
      // the 64-bit sum cannot wrap however long the run is. "4294967296" fails on its last digit.
      if (x > 0xFFFFFFFFull) {
        p_ = s;
        return fail(std::string(what) + " is too large");
      }
      ++p_;
    }
    // The digits must reach a delimiter, which refuses "3.5" and "12abc", and there must be at
    // least one, which refuses "-1". Going back to the start lets the message quote the whole word
    // rather than its tail.
    if (p_ == digits || (p_ < e_ && !isDelim(static_cast<unsigned char>(*p_)))) {
      p_ = s;
      return expected(what);
    }
    v = static_cast<std::uint32_t>(x);
    return true;
  }

  // Tries the short decimal first, then hands the whole word up to the next delimiter to
  // readNumber. A word that is only partly a number is refused, and so are infinities and NaN,
  // except for the '#' forms below.
  bool real(float& v, const char* what) {
    if (peek() != Tok::Value) return expected(what);
    if (shortDecimal(v)) return true;
    const char* s = p_;
    const char* w = p_;
    while (w < e_ && !isDelim(static_cast<unsigned char>(*w))) ++w;
    // readNumber accepts no leading '+', so it is stepped over here.
    const char* from = (*s == '+') ? s + 1 : s;
    NumberRead r = readNumber(from, w, v);
    // A float range error covers both ends, and reading again as double tells them apart. "1e-50"
    // is a fine double and becomes 0 when narrowed, so it is accepted; "1e39" is above the largest
    // float and stays an error.
    if (r.ec == std::errc::result_out_of_range) {
      double d = 0;
      r = readNumber(from, w, d);
      if (r.ec == std::errc() && std::fabs(d) <= std::numeric_limits<float>::max()) v = static_cast<float>(d);
      else r.ec = std::errc::result_out_of_range;
    }
    if (r.ec != std::errc() || r.ptr != w || !std::isfinite(v)) {
      // "1.#IND00", "-1.#QNAN0" and the like: what some exporters write for an undefined value.
      if (std::memchr(s, '#', static_cast<std::size_t>(w - s))) {
        v = 0;
      } else {
        return fail(std::string(what) + " is not a finite number: \"" + std::string(s, w) + "\"");
      }
    }
    p_ = w;
    return true;
  }

  void skipValue() {
    while (p_ < e_ && !isDelim(static_cast<unsigned char>(*p_))) ++p_;
  }

  // Nearly every number in a model is a short decimal ("-0.6859"). When its digits fit in 24 bits
  // and at most 10 of them follow the point, both the digits and the power of ten are exact floats,
  // so one division gives the correctly rounded value, the same as from_chars, at a fraction of the
  // cost. Anything else (exponents, long mantissas, odd forms) is left to the general path.
  bool shortDecimal(float& v) {
    static constexpr float kTen[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const char* q = p_;
    const bool negative = *q == '-';
    q += negative || *q == '+';
    std::uint64_t whole = 0, frac = 0;
    int nw = 0, nf = 0;
    if (!digitRun(q, whole, nw)) return false;
    if (q < e_ && *q == '.') {
      ++q;
      if (!digitRun(q, frac, nf)) return false;
    }
    // Refuses a lone sign or point, and any word that goes on after the digits, such as "1e5" or
    // "1.#IND00".
    if (nw + nf == 0 || nf > 10 || (q < e_ && !isDelim(static_cast<unsigned char>(*q)))) return false;
    static constexpr std::uint64_t kTenInt[11] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                                  100000000, 1000000000, 10000000000};
    const std::uint64_t m = whole * kTenInt[nf] + frac;
    // Beyond 2^24 not every integer is an exact float, and the single division would round a value
    // that is already rounded. "1234.56789" gives m = 123456789 and goes to the general path.
    if (m > (1u << 24)) return false;
    const float x = nf > 0 ? static_cast<float>(m) / kTen[nf] : static_cast<float>(m);
    v = negative ? -x : x;
    p_ = q;
    return true;
  }

  // Reads the decimal digits at q (fewer than 8 of them; a longer run, rare in models, is refused
  // and read the general way): their value and count. Eight bytes are looked at together where the
  // input has them, which spares a branch per digit.
  bool digitRun(const char*& q, std::uint64_t& value, int& count) const {
    if (e_ - q >= 8) {
      std::uint64_t w;
      std::memcpy(&w, q, 8);
      if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
      // XOR with '0' in each byte maps '0'..'9' to 0..9. Adding 0x76 below then leaves those under
      // 0x80, since 9 + 0x76 is 0x7F, while 10 and above reach the high bit. The OR with x catches
      // bytes that had the high bit to begin with.
      const std::uint64_t x = w ^ 0x3030303030303030ull;  // a digit byte becomes 0..9
      // The high bit of each byte from the first non-digit on (a carry only ever starts at one).
      const std::uint64_t nondigit = (x | (x + 0x7676767676767676ull)) & 0x8080808080808080ull;
      // All eight bytes are digits, so the run has at least eight and is refused, as the slower
      // loop below also does.
      if (nondigit == 0) return false;
      // The word is in little-endian order, so the lowest marked byte is the first character that
      // is not a digit, and its index is the number of digits before it.
      const int n = __builtin_ctzll(nondigit) >> 3;
      count = n;
      q += n;
      // Without this case the shift below would be by 64 bits, which is undefined for a 64-bit
      // value.
      if (n == 0) {
        value = 0;
        return true;
      }
      // The n digits moved to the top bytes, zeros before them, and summed in three steps.
      std::uint64_t d = x << (8 * (8 - n));
      // Each byte becomes ten times itself plus the next digit, so every second byte holds a
      // two-digit number. For "123" the bytes 0 0 0 0 0 1 2 3 give the pairs 00, 00, 01 and 23.
      // The multiplications below weight the pairs by 1000000, 10000, 100 and 1 and add them in
      // the upper half: 1 * 100 + 23 = 123.
      d = d * 10 + (d >> 8);
      d = (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
           (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
      value = static_cast<std::uint32_t>(d);
      return true;
    }
    // Fewer than eight bytes are left, so loading eight would read past the end of the input; the
    // digits are taken one at a time.
    std::uint64_t m = 0;
    int n = 0;
    for (; q < e_ && static_cast<unsigned char>(*q - '0') <= 9; ++q) {
      if (++n >= 8) return false;
      m = m * 10 + static_cast<std::uint64_t>(*q - '0');
    }
    value = m;
    count = n;
    return true;
  }

  // After an object's '{': on to just past its matching '}'.
  bool skipBody() {
    const char* start = p_;
    long depth = 1;
    while (p_ < e_) {
      const char c = *p_;
      if (c == '"') {
        const void* q = std::memchr(p_ + 1, '"', static_cast<std::size_t>(e_ - p_ - 1));
        if (!q) return fail("a string is not closed");
        p_ = static_cast<const char*>(q) + 1;
        continue;
      }
      // A '#' counts as a comment only after a delimiter or at the very start, which agrees with
      // how words are read elsewhere: in "a#b" it belongs to the name.
      if ((c == '#' && (p_ == b_ || isDelim(static_cast<unsigned char>(p_[-1])))) ||
          (c == '/' && p_ + 1 < e_ && p_[1] == '/')) {
        const void* nl = std::memchr(p_, '\n', static_cast<std::size_t>(e_ - p_));
        p_ = nl ? static_cast<const char*>(nl) + 1 : e_;
        continue;
      }
      ++p_;
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) return true;
    }
    // Back to where the body began, so that the error names the line of the unclosed object and
    // not the last line of the file.
    p_ = start;
    return fail("an object is not closed before the end of the file");
  }

  // The most values the rest of the input could hold: each takes a character and a separator.
  std::size_t maxValues() const { return static_cast<std::size_t>(e_ - p_) / 2 + 1; }

  bool fail(const std::string& what) {
    error = where() + ": " + what;
    return false;
  }

  bool expected(const char* what) {
    // Peeking again moves p_ over blanks and comments to the offending token, so the line reported
    // is the token's own.
    const Tok t = peek();
    std::string found;
    switch (t) {
      case Tok::End: found = "the end of the file"; break;
      case Tok::OBrace: found = "\"{\""; break;
      case Tok::CBrace: found = "\"}\""; break;
      case Tok::String: found = "a string"; break;
      default: {
        const char* w = p_;
        while (w < e_ && w - p_ < 24 && !isDelim(static_cast<unsigned char>(*w))) ++w;
        // A delimiter such as '<' gives an empty word, so that one character is quoted instead.
        // Longer words are cut at 24 characters.
        found = "\"" + std::string(p_, w == p_ ? p_ + 1 : w) + "\"";
      }
    }
    return fail(std::string("expected ") + what + ", found " + found);
  }

 private:
  std::string where() const {
    std::size_t line = 1;
    // Lines are counted only when an error is written, which spares the lexer from keeping a count
    // while it reads.
    for (const char* q = b_; q < p_; ++q) line += *q == '\n';
    return "line " + std::to_string(line) + (compressed_ ? " of the unpacked text" : "");
  }

  const char* b_;
  const char* p_;
  const char* e_;
  bool compressed_;
};

// ---- binary ------------------------------------------------------------------------------------
enum : std::uint16_t {
  kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntList = 6, kFloatList = 7,
  kOBrace = 10, kCBrace = 11, kComma = 19, kSemicolon = 20, kTemplate = 31
};

// Assembled byte by byte, so the position needs no alignment and the result does not depend on the
// machine's byte order.
inline std::uint32_t rd16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
inline std::uint32_t rd32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first; shifted as an int, a value of 128 or more would run
  // into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
// Punctuation and type keywords: a bare 16-bit token with nothing after it.
inline bool isBareToken(std::uint32_t t) { return (t >= 10 && t <= 20) || t == 31 || (t >= 40 && t <= 53); }

// Numbers come in lists that may span several fields of an object, so the lexer remembers where it
// is: while left_ is above 0, p_ stands inside a list's data and list_ tells its element type. All
// left_ elements are known to lie before e_, which is what lets u32 and real read them without a
// bounds check. Token codes are looked at only when left_ is 0.
class BinLexer {
 public:
  static constexpr bool kText = false;
  BinLexer(const std::uint8_t* data, std::size_t size, int floatBytes, bool compressed)
      : b_(data), p_(data), e_(data + size), fsize_(static_cast<std::size_t>(floatBytes)), compressed_(compressed) {}

  std::string error;

  Tok peek() {
    // Must come before any look at the bytes: within a list they are numbers, not token codes.
    if (left_ > 0) return Tok::Value;
    for (;;) {
      if (p_ == e_) return Tok::End;
      if (e_ - p_ < 2) return bad("a token is cut off");
      const std::uint32_t t = rd16(p_);
      switch (t) {
        case kName: return Tok::Word;
        case kString: return Tok::String;
        case kInteger: return Tok::Value;
        case kGuid: return Tok::Guid;
        case kIntList:
        case kFloatList: {
          std::size_t n = 0;
          if (!listSize(n)) return Tok::Bad;
          // Skipping empty lists here also protects start(): a list of zero would leave left_ at
          // 0, and the decrement after the first read would wrap it around.
          if (n == 0) {  // an empty list holds nothing to read
            p_ += 6;
            continue;
          }
          return Tok::Value;
        }
        case kOBrace: return Tok::OBrace;
        case kCBrace: return Tok::CBrace;
        case kComma:
        case kSemicolon: p_ += 2; continue;
        default:
          if (isBareToken(t)) return Tok::Other;
          return bad("unknown token " + std::to_string(t));
      }
    }
  }

  void take() { p_ += 2; }

  bool templateKeyword() {
    if (left_ > 0 || e_ - p_ < 2 || rd16(p_) != kTemplate) return false;
    p_ += 2;
    return true;
  }

  bool word(std::string_view& out) {
    std::size_t n = 0;
    if (!counted(n)) return false;
    // The characters follow a two-byte token and a four-byte length, hence the 6. As in text, the
    // view points into the input.
    out = std::string_view(reinterpret_cast<const char*>(p_ + 6), n);
    p_ += 6 + n;
    return true;
  }

  bool string(std::string& out) {
    std::size_t n = 0;
    if (!counted(n)) return false;
    out.assign(reinterpret_cast<const char*>(p_ + 6), n);
    p_ += 6 + n;
    return true;
  }

  bool guid() {
    // Two bytes of token and sixteen of guid.
    if (e_ - p_ < 18) return fail("a guid is cut off");
    p_ += 18;
    return true;
  }

  bool u32(std::uint32_t& v, const char* what) {
    if (left_ == 0 && !start(what)) return false;
    // A float list is refused where an integer is wanted, while real() accepts integers; a count
    // or an index must never come from rounding.
    if (list_ != kIntList) return fail(std::string("expected ") + what + ", found a float");
    v = rd32(p_);
    p_ += 4;
    --left_;
    return true;
  }

  bool real(float& v, const char* what) {
    if (left_ == 0 && !start(what)) return false;
    if (list_ == kIntList) {  // a whole number where a float may stand
      v = static_cast<float>(rd32(p_));
      p_ += 4;
    } else if (fsize_ == 8) {
      double d;
      std::memcpy(&d, p_, 8);
      p_ += 8;
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // refused together with values too large for a float.
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return fail(std::string(what) + " is not a finite number");
      v = static_cast<float>(d);
    } else {
      std::memcpy(&v, p_, 4);
      p_ += 4;
      if (!std::isfinite(v)) return fail(std::string(what) + " is not a finite number");
    }
    --left_;
    return true;
  }

  // Drops everything left in the current list, not a single number. If none is open, the next
  // integer token or list is stepped over with its header.
  void skipValue() {
    if (left_ > 0) {
      p_ += static_cast<std::size_t>(left_) * elem();
      left_ = 0;
      return;
    }
    std::size_t n = 0;
    const std::uint32_t t = rd16(p_);
    if (t == kInteger) {
      p_ += e_ - p_ >= 6 ? 6 : e_ - p_;
    } else if (listSize(n)) {
      p_ += 6 + n * (t == kIntList ? 4 : fsize_);
    }
  }

  // Starts on a token boundary, since a '{' is only ever seen with no list open. Names, strings
  // and numbers are stepped over by their length, because their bytes could otherwise be taken for
  // brace tokens.
  bool skipBody() {
    long depth = 1;
    for (;;) {
      if (e_ - p_ < 2) return fail("an object is not closed before the end of the data");
      const std::uint32_t t = rd16(p_);
      std::size_t n = 0;
      switch (t) {
        case kName:
        case kString:
          if (!counted(n)) return false;
          p_ += 6 + n;
          break;
        case kInteger:
          if (e_ - p_ < 6) return fail("a number is cut off");
          p_ += 6;
          break;
        case kGuid:
          if (!guid()) return false;
          break;
        case kIntList:
        case kFloatList:
          if (!listSize(n)) return false;
          p_ += 6 + n * (t == kIntList ? 4 : fsize_);
          break;
        default:
          if (!isBareToken(t)) return fail("unknown token " + std::to_string(t));
          p_ += 2;
          if (t == kOBrace) ++depth;
          if (t == kCBrace && --depth == 0) return true;
      }
    }
  }

  // No number takes less than 4 bytes, so this is an upper bound. Adding left_ and 1 can only
  // loosen it, never refuse a count that would fit.
  std::size_t maxValues() const { return left_ + static_cast<std::size_t>(e_ - p_) / 4 + 1; }

  bool fail(const std::string& what) {
    // The body starts after the 16-byte header, so 16 is added to give an offset in the file. For
    // compressed data the offset is one in the unpacked bytes, and the message says so.
    error = "byte " + std::to_string((p_ - b_) + (compressed_ ? 0 : 16)) +
            (compressed_ ? " of the unpacked data" : "") + ": " + what;
    return false;
  }

  bool expected(const char* what) {
    const Tok t = peek();
    const char* found = t == Tok::End ? "the end of the data" : t == Tok::Word ? "a name" : t == Tok::String ? "a string"
                        : t == Tok::OBrace ? "\"{\"" : t == Tok::CBrace ? "\"}\"" : "another token";
    // peek() has then written its own, more exact message, which must not be replaced.
    if (t == Tok::Bad) return false;
    return fail(std::string("expected ") + what + ", found " + found);
  }

 private:
  std::size_t elem() const { return list_ == kIntList ? 4 : fsize_; }

  Tok bad(const std::string& what) {
    fail(what);
    return Tok::Bad;
  }

  // The count of a name or string token, checked against what is left.
  bool counted(std::size_t& n) {
    if (e_ - p_ < 6) return fail("a name is cut off");
    n = rd32(p_ + 2);
    if (n > static_cast<std::size_t>(e_ - p_) - 6) return fail("a name of " + std::to_string(n) + " bytes runs past the end");
    return true;
  }

  bool listSize(std::size_t& n) {
    if (e_ - p_ < 6) return fail("a list is cut off");
    n = rd32(p_ + 2);
    const std::size_t each = rd16(p_) == kIntList ? 4 : fsize_;
    // Dividing the space left avoids the multiplication n * each. With 20 bytes after the header
    // and 8-byte floats, 20 / 8 = 2, so a count of 3 is refused.
    if (n > (static_cast<std::size_t>(e_ - p_) - 6) / each)
      return fail("a list of " + std::to_string(n) + " numbers runs past the end");
    return true;
  }

  // Begins reading the next number token or list.
  bool start(const char* what) {
    const Tok t = peek();
    if (t != Tok::Value) return t == Tok::Bad ? false : expected(what);
    const std::uint32_t tok = rd16(p_);
    // A single integer is treated as an integer list of one element. Only the token is stepped
    // over, which leaves p_ on its four bytes just as it would be on list data.
    if (tok == kInteger) {
      if (e_ - p_ < 6) return fail("a number is cut off");
      list_ = kIntList;
      left_ = 1;
      p_ += 2;
      return true;
    }
    std::size_t n = 0;
    if (!listSize(n)) return false;
    list_ = static_cast<std::uint16_t>(tok);
    left_ = static_cast<std::uint32_t>(n);
    p_ += 6;
    return true;
  }

  const std::uint8_t* b_;
  const std::uint8_t* p_;
  const std::uint8_t* e_;
  std::size_t fsize_;
  bool compressed_;
  std::uint16_t list_ = 0;
  std::uint32_t left_ = 0;
};

// ---- objects -----------------------------------------------------------------------------------
template <class Lex>
class Parser {
 public:
  Parser(Lex& lx, Model& m) : lx_(lx), m_(m) {}

  bool file() {
    for (;;) {
      const Tok t = lx_.peek();
      // The keyword is an ordinary word in text but a token of its own in binary, which peek()
      // reports as Other, so both kinds are tried. Templates are dropped without being used to
      // interpret anything.
      if ((t == Tok::Word || t == Tok::Other) && lx_.templateKeyword()) {
        if (!skipObject()) return false;
        continue;
      }
      switch (t) {
        case Tok::End: return true;
        case Tok::Bad: return false;
        case Tok::Word: {
          std::string_view type;
          if (!lx_.word(type)) return false;
          bool ok;
          if (type == "Mesh") {
            ok = mesh(newMesh(true));
          } else if (type == "Frame") {
            const int f = newFrame();
            // Recorded before its contents are read, so rootFrames keeps the order of the file.
            m_.rootFrames.push_back(f);
            ok = frame(f, 1);
          } else if (type == "Material") {
            ok = material(newMaterial(true));
          } else {
            ok = skipObject();  // the header, animation sets, anything unknown
          }
          if (!ok) return false;
          break;
        }
        case Tok::CBrace: return lx_.fail("a \"}\" closes nothing");
        default:
          if (!stray()) return false;
      }
    }
  }

 private:
  // Skips what stands where an object or the closing brace was expected.
  bool stray() {
    std::string s;
    switch (lx_.peek()) {
      case Tok::Value: lx_.skipValue(); return true;
      case Tok::String: return lx_.string(s);
      case Tok::Guid: return lx_.guid();
      case Tok::Other: lx_.take(); return true;
      case Tok::OBrace: lx_.take(); return lx_.skipBody();  // a reference where none is used
      case Tok::Bad: return false;
      default: return lx_.expected("an object");
    }
  }

  // "Type [name] { [<guid>]": the type is already read.
  bool open(std::string* name) {
    Tok t = lx_.peek();
    // In text a name may begin with a digit and then peeks as a Value. In binary, names have their
    // own token, so a number here is not a name.
    if (t == Tok::Word || (Lex::kText && t == Tok::Value)) {
      std::string_view n;
      if (!lx_.word(n)) return false;
      if (name) name->assign(n);
      t = lx_.peek();
    }
    if (t != Tok::OBrace) return lx_.expected("\"{\"");
    lx_.take();
    if (lx_.peek() == Tok::Guid && !lx_.guid()) return false;
    return true;
  }

  bool skipObject() { return open(nullptr) && lx_.skipBody(); }

  // Everything left in an object whose data is read: skipped up to and past its '}'.
  bool rest() {
    for (;;) {
      switch (lx_.peek()) {
        case Tok::CBrace: lx_.take(); return true;
        case Tok::End: return lx_.expected("\"}\"");
        case Tok::Word: {
          std::string_view type;
          if (!lx_.word(type) || !skipObject()) return false;
          break;
        }
        default:
          if (!stray()) return false;
      }
    }
  }

  // After a reference's '{': "[Name] [<guid>] }". Gives the name (empty when there is none).
  bool reference(std::string& name) {
    lx_.take();
    Tok t = lx_.peek();
    if (t == Tok::Word || (Lex::kText && t == Tok::Value)) {
      std::string_view n;
      if (!lx_.word(n)) return false;
      name.assign(n);
      t = lx_.peek();
    }
    if (t == Tok::Guid) {
      if (!lx_.guid()) return false;
      t = lx_.peek();
    }
    if (t != Tok::CBrace) return lx_.skipBody();  // not a plain reference: nothing to use
    lx_.take();
    return true;
  }

  // valuesEach is the least number of values one element takes. A vertex takes 3, so with 60
  // characters of text left, maxValues() is 31 and at most 31 / 3 = 10 vertices are accepted.
  // Callers size their vectors only after this has passed.
  bool count(std::uint32_t& n, const char* what, std::size_t valuesEach) {
    if (!lx_.u32(n, what)) return false;
    if (valuesEach && n > lx_.maxValues() / valuesEach)
      return lx_.fail(std::string(what) + " is " + std::to_string(n) + ", more than the rest of the file can hold");
    return true;
  }

  int newMesh(bool top) {
    m_.meshes.emplace_back();
    m_.meshes.back().topLevel = top;
    return static_cast<int>(m_.meshes.size() - 1);
  }
  int newFrame() {
    m_.frames.emplace_back();
    return static_cast<int>(m_.frames.size() - 1);
  }
  int newMaterial(bool top) {
    m_.materials.emplace_back();
    m_.materials.back().topLevel = top;
    return static_cast<int>(m_.materials.size() - 1);
  }

  bool frame(int fi, int depth) {
    // This method calls itself for each nested frame, and Layout::walk later descends the same
    // tree, so the limit bounds the stack in both. Root frames have depth 1, so 128 levels pass
    // and a 129th fails.
    if (depth > kMaxFrameDepth) return lx_.fail("frames nested deeper than " + std::to_string(kMaxFrameDepth));
    if (!open(nullptr)) return false;
    bool haveMatrix = false;
    for (;;) {
      switch (lx_.peek()) {
        case Tok::CBrace: lx_.take(); return true;
        case Tok::End: return lx_.expected("\"}\" to end a Frame");
        case Tok::Word: {
          std::string_view type;
          if (!lx_.word(type)) return false;
          bool ok;
          // Only the first matrix counts; a second one falls through to skipObject(). A frame
          // without any keeps the identity it was made with.
          if (type == "FrameTransformMatrix" && !haveMatrix) {
            haveMatrix = true;
            ok = matrix(fi);
          } else if (type == "Frame") {
            const int child = newFrame();
            // The frame is looked up again after newFrame(), which may have moved all frames; a
            // reference taken earlier would dangle.
            m_.frames[fi].children.push_back(child);
            ok = frame(child, depth + 1);
          } else if (type == "Mesh") {
            const int mi = newMesh(false);
            m_.frames[fi].meshes.push_back(mi);
            ok = mesh(mi);
          } else {
            ok = skipObject();
          }
          if (!ok) return false;
          break;
        }
        case Tok::OBrace: {
          std::string name;
          if (!reference(name)) return false;
          if (!name.empty()) {
            // The name is stored first so that the size gives its one-based position: the first
            // reference becomes -1, the second -2. Starting at -1 keeps references apart from mesh
            // 0, and Layout::run turns the entry back with -e - 1.
            m_.frames[fi].meshRefs.push_back(std::move(name));
            // Negative entries stand for references, kept in the file's order among the meshes.
            m_.frames[fi].meshes.push_back(-static_cast<int>(m_.frames[fi].meshRefs.size()));
          }
          break;
        }
        default:
          if (!stray()) return false;
      }
    }
  }

  bool matrix(int fi) {
    if (!open(nullptr)) return false;
    float m[16];
    // Sixteen values in the order they are stored, row by row. With row vectors the translation
    // therefore lies in elements 12 to 14.
    for (float& v : m)
      if (!lx_.real(v, "a matrix value")) return false;
    std::memcpy(m_.frames[fi].matrix, m, sizeof m);
    return rest();
  }

  // Vertices and faces come first, in fixed order, and the child objects after them in any order.
  // The children depend on this: normals, colours and material lists are checked against the
  // vertex and face counts read here.
  bool mesh(int mi) {
    std::string name;
    if (!open(&name)) return false;
    std::uint32_t nv = 0, nf = 0;
    if (!count(nv, "the vertex count", 3)) return false;
    {
      Mesh& me = m_.meshes[mi];
      me.name = std::move(name);
      me.vertices = nv;
      me.positions.resize(std::size_t(nv) * 3);
      for (float& v : me.positions)
        if (!lx_.real(v, "a vertex coordinate")) return false;
      if (!count(nf, "the face count", 1)) return false;
      me.faceStart.reserve(std::size_t(nf) + 1);
      // Faces may have any number of corners, so only their boundaries are kept. A triangle, a
      // triangle and a quad give 0, 3, 6, 10, and face f covers faceStart[f] up to faceStart[f +
      // 1].
      me.faceStart.push_back(0);
      // Three corners a face is a guess that saves regrowing for triangle meshes; it is capped by
      // what the input could hold, and larger faces simply let the vector grow.
      me.faceIndex.reserve(std::min(std::size_t(nf) * 3, lx_.maxValues()));
      for (std::uint32_t f = 0; f < nf; ++f) {
        std::uint32_t k = 0;
        if (!count(k, "a face's vertex count", 1)) return false;
        for (std::uint32_t j = 0; j < k; ++j) {
          std::uint32_t idx = 0;
          if (!lx_.u32(idx, "a face's vertex index")) return false;
          if (idx >= nv)
            return lx_.fail("face " + std::to_string(f) + " names vertex " + std::to_string(idx) + " of " +
                            std::to_string(nv));
          me.faceIndex.push_back(idx);
        }
        me.faceStart.push_back(static_cast<std::uint32_t>(me.faceIndex.size()));
      }
    }
    bool normals = false, uvs = false, colors = false, materials = false;
    for (;;) {
      switch (lx_.peek()) {
        case Tok::CBrace: lx_.take(); return true;
        case Tok::End: return lx_.expected("\"}\" to end a Mesh");
        case Tok::Word: {
          std::string_view type;
          if (!lx_.word(type)) return false;
          bool ok;
          // Only the first of each is used (further texture coordinate sets are for other passes).
          if (type == "MeshNormals" && !normals) {
            ok = normals = meshNormals(mi);
          } else if (type == "MeshTextureCoords" && !uvs) {
            ok = uvs = textureCoords(mi);
          } else if (type == "MeshVertexColors" && !colors) {
            ok = colors = vertexColors(mi);
          } else if (type == "MeshMaterialList" && !materials) {
            ok = materials = materialList(mi);
          } else {
            ok = skipObject();  // skinning, duplication indices, vertex declarations, unknown data
          }
          if (!ok) return false;
          break;
        }
        default:
          if (!stray()) return false;
      }
    }
  }

  // Normals have a count of their own and are not tied to vertices, so one vertex can have
  // different normals in different faces. Their face list must repeat the mesh's faces corner for
  // corner; that is what lets normalIndex share faceStart with faceIndex.
  bool meshNormals(int mi) {
    if (!open(nullptr)) return false;
    std::uint32_t nn = 0, nf = 0;
    if (!count(nn, "the normal count", 3)) return false;
    Mesh& me = m_.meshes[mi];
    me.normals.resize(std::size_t(nn) * 3);
    for (float& v : me.normals)
      if (!lx_.real(v, "a normal")) return false;
    // Read without the size check of count(), since the next test requires it to equal a face
    // count that has already been read.
    if (!lx_.u32(nf, "the normal face count")) return false;
    if (nf != me.faces())
      return lx_.fail("the normals give " + std::to_string(nf) + " faces for the mesh's " + std::to_string(me.faces()));
    me.normalIndex.resize(me.faceIndex.size());
    for (std::uint32_t f = 0; f < nf; ++f) {
      std::uint32_t k = 0;
      if (!lx_.u32(k, "a normal face's corner count")) return false;
      const std::uint32_t s = me.faceStart[f], corners = me.faceStart[f + 1] - s;
      if (k != corners)
        return lx_.fail("normal face " + std::to_string(f) + " has " + std::to_string(k) + " corners, the face " +
                        std::to_string(corners));
      for (std::uint32_t j = 0; j < k; ++j) {
        std::uint32_t idx = 0;
        if (!lx_.u32(idx, "a normal index")) return false;
        if (idx >= nn)
          return lx_.fail("normal face " + std::to_string(f) + " names normal " + std::to_string(idx) + " of " +
                          std::to_string(nn));
        // With faceStart 0, 3, 7, corner 2 of face 1 goes to entry 3 + 2 = 5, beside the same
        // corner's vertex in faceIndex.
        me.normalIndex[s + j] = idx;
      }
    }
    me.hasNormals = true;
    return rest();
  }

  bool textureCoords(int mi) {
    if (!open(nullptr)) return false;
    std::uint32_t n = 0;
    if (!count(n, "the texture coordinate count", 2)) return false;
    Mesh& me = m_.meshes[mi];
    // Coordinates carry no index and belong to vertices by position, so a different count would
    // leave some without a partner.
    if (n != me.vertices)
      return lx_.fail("the mesh has " + std::to_string(me.vertices) + " vertices but " + std::to_string(n) +
                      " texture coordinates");
    me.uvs.resize(std::size_t(n) * 2);
    for (float& v : me.uvs)
      if (!lx_.real(v, "a texture coordinate")) return false;
    me.hasUvs = true;
    return rest();
  }

  bool vertexColors(int mi) {
    if (!open(nullptr)) return false;
    std::uint32_t n = 0;
    // Each entry is an index and four colour values, five in all.
    if (!count(n, "the vertex colour count", 5)) return false;
    Mesh& me = m_.meshes[mi];
    // Entries may cover only some vertices and come in any order, so all start white. If a vertex
    // is listed twice, the later entry replaces the earlier one.
    me.colors.assign(std::size_t(me.vertices) * 4, 1.0f);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t idx = 0;
      if (!lx_.u32(idx, "a vertex colour's index")) return false;
      if (idx >= me.vertices)
        return lx_.fail("a vertex colour names vertex " + std::to_string(idx) + " of " + std::to_string(me.vertices));
      for (int k = 0; k < 4; ++k)
        if (!lx_.real(me.colors[std::size_t(idx) * 4 + k], "a colour value")) return false;
    }
    me.hasColors = true;
    return rest();
  }

  // Reads the slot of each face first and then the materials that fill the slots. A slot starts at
  // -1 and stays so if the file gives fewer materials than it announced.
  bool materialList(int mi) {
    if (!open(nullptr)) return false;
    std::uint32_t nm = 0, ni = 0;
    if (!count(nm, "the material count", 1)) return false;
    if (!count(ni, "the face material count", 1)) return false;
    {
      Mesh& me = m_.meshes[mi];
      const std::size_t faces = me.faces();
      // One index for every face, or a single one for all of them.
      if (ni != faces && ni != 1)
        return lx_.fail("the material list gives " + std::to_string(ni) + " face materials for " + std::to_string(faces) +
                        " faces");
      me.slots.assign(nm, -1);
      me.faceSlot.resize(faces);
      for (std::uint32_t i = 0; i < ni; ++i) {
        std::uint32_t s = 0;
        if (!lx_.u32(s, "a face's material index")) return false;
        if (s >= nm)
          return lx_.fail("face " + std::to_string(i) + " names material " + std::to_string(s) + " of " +
                          std::to_string(nm));
        // The test matters for a mesh with no faces whose list still gives one index: faceSlot is
        // then empty and there is nowhere to store it.
        if (i < faces) me.faceSlot[i] = s;
      }
      // Spreads the single index over the mesh: with six faces and the index 2, faceSlot becomes
      // six entries of 2.
      if (ni == 1)
        for (auto& s : me.faceSlot) s = me.faceSlot.empty() ? 0 : me.faceSlot[0];
    }
    std::uint32_t next = 0;  // the slot the next material fills
    for (;;) {
      switch (lx_.peek()) {
        case Tok::CBrace: lx_.take(); return true;
        case Tok::End: return lx_.expected("\"}\" to end a MeshMaterialList");
        case Tok::Word: {
          std::string_view type;
          if (!lx_.word(type)) return false;
          if (type == "Material") {
            const int mat = newMaterial(false);
            if (!material(mat)) return false;
            // Materials written in place and references share one counter, so slots follow the
            // file's order whichever form is used. Materials beyond the announced count are still
            // read and kept in the Model, but fill no slot.
            if (next < nm) m_.meshes[mi].slots[next] = mat;
            ++next;
          } else if (!skipObject()) {
            return false;
          }
          break;
        }
        case Tok::OBrace: {
          std::string name;
          if (!reference(name)) return false;
          if (next < nm && !name.empty()) m_.meshes[mi].slotRefs.emplace_back(next, std::move(name));
          // Advances even when the reference gave no name, so that the following materials keep
          // their own slots; the nameless one stays -1.
          ++next;
          break;
        }
        default:
          if (!stray()) return false;
      }
    }
  }

  // The eleven numbers have a fixed order: four of face colour, one of power, three specular and
  // three emissive, hence the offsets 4, 5 and 8 below. The loop after them looks for a texture
  // name and skips other child objects.
  bool material(int mat) {
    std::string name;
    if (!open(&name)) return false;
    float v[11];
    static const char* const what[11] = {"a face colour", "a face colour", "a face colour", "a face colour",
                                         "the specular power", "a specular colour", "a specular colour",
                                         "a specular colour", "an emissive colour", "an emissive colour",
                                         "an emissive colour"};
    for (int i = 0; i < 11; ++i)
      if (!lx_.real(v[i], what[i])) return false;
    {
      Material& m = m_.materials[mat];
      m.name = std::move(name);
      std::memcpy(m.face, v, sizeof m.face);
      m.power = v[4];
      std::memcpy(m.specular, v + 5, sizeof m.specular);
      std::memcpy(m.emissive, v + 8, sizeof m.emissive);
    }
    bool texture = false;
    for (;;) {
      switch (lx_.peek()) {
        case Tok::CBrace: lx_.take(); return true;
        case Tok::End: return lx_.expected("\"}\" to end a Material");
        case Tok::Word: {
          std::string_view type;
          if (!lx_.word(type)) return false;
          bool ok;
          // Both spellings are accepted, and only the first texture is used.
          if ((type == "TextureFilename" || type == "TextureFileName") && !texture) {
            texture = true;
            ok = textureFilename(mat);
          } else {
            ok = skipObject();
          }
          if (!ok) return false;
          break;
        }
        default:
          if (!stray()) return false;
      }
    }
  }

  bool textureFilename(int mat) {
    if (!open(nullptr)) return false;
    if (lx_.peek() != Tok::String) return lx_.expected("a quoted file name");
    std::string file;
    if (!lx_.string(file)) return false;
    m_.materials[mat].texture = std::move(file);
    return rest();
  }

  Lex& lx_;
  Model& m_;
};

// ---- after reading: references and the drawn copies ---------------------------------------------
void multiply(const float a[16], const float b[16], float out[16]) {
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
  std::memcpy(out, r, sizeof r);
}

// Runs once reading has succeeded. The lookup tables key on views of names held in the Model, so
// neither meshes nor materials may be added or renamed while they are in use; only the instance
// list grows here.
class Layout {
 public:
  Layout(Model& m, std::size_t budget) : m_(m), budget_(budget) {}

  bool run(std::string& why) {
    resolveMaterials();
    std::unordered_map<std::string_view, int> byName;
    for (int pass = 0; pass < 2; ++pass)  // meshes outside frames win over meshes of the same name inside
      for (std::size_t i = 0; i < m_.meshes.size(); ++i)
        if (m_.meshes[i].topLevel == (pass == 0) && !m_.meshes[i].name.empty())
          byName.emplace(m_.meshes[i].name, static_cast<int>(i));
    // Marks meshes that some frame refers to. One that stands outside the frames is drawn where
    // they place it, and must not be drawn a second time at the origin.
    std::vector<bool> referenced(m_.meshes.size(), false);
    for (Frame& f : m_.frames) {
      std::vector<int> resolved;
      resolved.reserve(f.meshes.size());
      for (int e : f.meshes) {
        if (e >= 0) {
          resolved.push_back(e);
          continue;
        }
        auto it = byName.find(f.meshRefs[static_cast<std::size_t>(-e - 1)]);
        if (it == byName.end()) continue;  // names something other than a mesh
        resolved.push_back(it->second);
        referenced[static_cast<std::size_t>(it->second)] = true;
      }
      // From here on the frame's list holds plain mesh indices, with no negative entries left;
      // walk() relies on that.
      f.meshes = std::move(resolved);
    }
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Drawing order is set here: free-standing meshes first, with an identity matrix, then each
    // root frame with everything below it.
    for (std::size_t i = 0; i < m_.meshes.size(); ++i)
      if (m_.meshes[i].topLevel && !referenced[i] && !add(static_cast<int>(i), identity, why)) return false;
    for (int root : m_.rootFrames)
      if (!walk(root, identity, why)) return false;
    return true;
  }

 private:
  // Runs after the whole file is read, so a mesh may refer to a material that is defined further
  // down. Duplicate names are settled as for meshes: the first one entered is kept.
  void resolveMaterials() {
    std::unordered_map<std::string_view, int> byName;
    for (int pass = 0; pass < 2; ++pass)  // materials outside meshes first
      for (std::size_t i = 0; i < m_.materials.size(); ++i)
        if (m_.materials[i].topLevel == (pass == 0) && !m_.materials[i].name.empty())
          byName.emplace(m_.materials[i].name, static_cast<int>(i));
    for (Mesh& me : m_.meshes)
      for (auto& [slot, name] : me.slotRefs) {
        auto it = byName.find(name);
        if (slot < me.slots.size()) me.slots[slot] = it == byName.end() ? -1 : it->second;  // unknown: plain white
      }
  }

  bool add(int mesh, const float world[16], std::string& why) {
    // The cost of a copy is its number of face corners. The total is kept over all copies and
    // tested before the instance is stored.
    used_ += m_.meshes[static_cast<std::size_t>(mesh)].faceIndex.size();
    if (used_ > budget_) {
      why = "its frames draw more copies of its meshes than the file could describe";
      return false;
    }
    Model::Instance in;
    in.mesh = mesh;
    std::memcpy(in.matrix, world, sizeof in.matrix);
    m_.instances.push_back(in);
    return true;
  }

  // A frame's own meshes, then its children's, each under the frame's world matrix.
  bool walk(int fi, const float parent[16], std::string& why) {
    float world[16];
    // The frame's own matrix stands on the left because points are row vectors: they pass through
    // the frame first and then through its parents.
    multiply(m_.frames[static_cast<std::size_t>(fi)].matrix, parent, world);
    for (int mesh : m_.frames[static_cast<std::size_t>(fi)].meshes)
      if (!add(mesh, world, why)) return false;
    for (int child : m_.frames[static_cast<std::size_t>(fi)].children)
      if (!walk(child, world, why)) return false;
    return true;
  }

  Model& m_;
  std::size_t budget_;
  std::size_t used_ = 0;
};

// Fetches the message from the lexer, where every failure of the parser is recorded. Objects read
// before the failure remain in out.
template <class Lex>
bool run(Lex& lx, Model& out, std::string& why) {
  Parser<Lex> p(lx, out);
  if (!p.file()) {
    why = lx.error.empty() ? "cannot be read" : lx.error;
    return false;
  }
  return true;
}

}  // namespace

// Clears the result, unpacks, reads with the lexer that suits the encoding, then lays out the
// instances. The lexers only point into body, which lives until the end of this function; whatever
// the Model keeps has been copied out of it.
bool parse(const std::uint8_t* data, std::size_t size, Model& out, std::string& why) {
  out = Model{};
  Body body;
  if (!unpack(data, size, body, why)) return false;
  bool ok;
  if (body.encoding == Encoding::Text) {
    TextLexer lx(body.data, body.size, body.compressed);
    ok = run(lx, out, why);
  } else {
    BinLexer lx(body.data, body.size, body.floatBytes, body.compressed);
    ok = run(lx, out, why);
  }
  if (!ok) return false;
  // Copies of a mesh cost a reference each; what they may add up to is bounded by the file's size.
  Layout layout(out, 16 * (body.size + 64));
  return layout.run(why);
}

}  // namespace engine3d::xfile
