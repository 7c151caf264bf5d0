// SPDX-License-Identifier: Zlib
// The .x reader's numbers in text, as std::from_chars reads them, in every build. The form is
// checked here, character by character, so that nothing beyond what from_chars takes is taken
// (strtod alone would also read leading spaces, a '+', hexadecimal and the locale's own point);
// the digits matched are then converted by strtod in the C locale, which rounds to nearest as
// from_chars does.
#include "assets/xfile.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace engine3d::xfile {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, last) starts with `word` in any case.
bool startsWith(const char* p, const char* last, const char* word) {
  const std::size_t n = std::strlen(word);
  if (static_cast<std::size_t>(last - p) < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (lower(p[i]) != word[i]) return false;
  return true;
}

// The C locale, made once: the program's own locale may write its decimal point otherwise.
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

template <class T>
T convert(const char* text);
template <>
float convert<float>(const char* text) {
  return strtof_l(text, nullptr, cLocale());
}
template <>
double convert<double>(const char* text) {
  return strtod_l(text, nullptr, cLocale());
}

template <class T>
NumberRead read(const char* first, const char* last, T& value) {
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  if (startsWith(p, last, "inf")) {
    p += startsWith(p, last, "infinity") ? 8 : 3;
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {p, std::errc()};
  }
  if (startsWith(p, last, "nan")) {
    p += 3;
    // "(chars)" belongs to it only when it is closed and holds letters, digits and '_' alone.
    if (p < last && *p == '(') {
      const char* q = p + 1;
      while (q < last && (isDigit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
      if (q < last && *q == ')') p = q + 1;
    }
    value = std::copysign(std::numeric_limits<T>::quiet_NaN(), negative ? T(-1) : T(1));
    return {p, std::errc()};
  }
  const char* digits = p;
  bool nonzero = false;
  int count = 0;
  for (; p < last && isDigit(*p); ++p, ++count) nonzero = nonzero || *p != '0';
  if (p < last && *p == '.') {
    ++p;
    for (; p < last && isDigit(*p); ++p, ++count) nonzero = nonzero || *p != '0';
  }
  if (count == 0) return {first, std::errc::invalid_argument};
  // An exponent counts only with at least one digit: "1e" and "1e+" are the number 1.
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (q < last && isDigit(*q)) {
      while (q < last && isDigit(*q)) ++q;
      p = q;
    }
  }
  // The matched text alone, ended, for strtod: whatever follows it in the file is not its.
  char small[64];
  std::string large;
  const std::size_t n = static_cast<std::size_t>(p - digits);
  const char* text = small;
  if (n < sizeof small) {
    std::memcpy(small, digits, n);
    small[n] = '\0';
  } else {
    large.assign(digits, n);
    text = large.c_str();
  }
  const T v = convert<T>(text);
  // Beyond the type's range either way: from_chars leaves the value as it was.
  if (std::isinf(v) || (v == 0 && nonzero)) return {p, std::errc::result_out_of_range};
  value = negative ? -v : v;
  return {p, std::errc()};
}

}  // namespace

NumberRead readNumber(const char* first, const char* last, float& value) { return read(first, last, value); }
NumberRead readNumber(const char* first, const char* last, double& value) { return read(first, last, value); }

}  // namespace engine3d::xfile
