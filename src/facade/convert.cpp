// SPDX-License-Identifier: Zlib
// Text-to-number converters. Both stop at the terminating zero or after 4096 characters, so a
// buffer without a terminator is never read past that length.
#include "facade/convert.h"

namespace {
constexpr int kMaxChars = 4096;

int hexDigit(char ch) {
  if (ch >= '1' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return 0;
}
}  // namespace

int strToInt(const char* strnum, int base1) {
  if (!strnum) return 0;
  const bool negative = strnum[0] == '-';
  unsigned base = static_cast<unsigned>(base1);
  int pos = 0;
  if (strnum[0] == '0') {
    if (strnum[1] == 'b') {
      base = 2;
      pos = 2;
    } else if (strnum[1] == 'x') {
      base = 16;
      pos = 2;
    } else {
      base = 8;
      pos = 1;
    }
  }
  // Unsigned arithmetic: a long digit string wraps around (the same bits as two's complement)
  // instead of overflowing.
  unsigned number = 0;
  for (; pos < kMaxChars && strnum[pos] != '\0'; ++pos) {
    if (strnum[pos] == ',') continue;
    number = number * base + static_cast<unsigned>(hexDigit(strnum[pos]));
  }
  if (negative) number = 0u - number;
  return static_cast<int>(number);
}

double strToReal(const char* strnum) {
  if (!strnum) return 0.0;
  const double sign = strnum[0] == '-' ? -1.0 : 1.0;
  double num1 = 0.0, num2 = 0.0, mul = 1.0;
  bool decpoint = false, divbar = false;
  int used = 0;
  for (int pos = 0; used < kMaxChars && strnum[pos] != '\0'; ++pos) {
    const char ch = strnum[pos];
    if (ch == ',') {
      used += 1;
    } else if (ch == '.') {
      used += 1;
      decpoint = true;
    } else if (ch == '/') {
      used += 1;
      divbar = true;
      decpoint = false;
      mul = 1.0;
    } else {
      used += 2;
      double& cur = divbar ? num2 : num1;
      if (decpoint)
        mul /= 10.0;
      else
        cur *= 10.0;
      const double digit = (ch >= '1' && ch <= '9') ? ch - '0' : 0.0;
      cur += decpoint ? digit * mul : digit;
    }
  }
  if (divbar) {
    // A zero denominator has no sensible quotient; 0 is the defined answer.
    if (num2 == 0.0) return 0.0;
    return sign * num1 / num2;
  }
  return sign * num1;
}
