// SPDX-License-Identifier: Zlib
// Text-to-number converters.
#include "3dclasses.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

TEST(Converters, Table) {
  struct Case {
    std::string text;
    int asInt;  // base 10 unless a prefix selects another
    double asReal;
  };
  // 2^32 + 5 wraps to 5; 99999999999 wraps to 99999999999 mod 2^32 = 1215752191.
  const std::vector<Case> cases = {
      {"0x1F", 31, 10},
      {"017", 15, 17},
      {"0b101", 5, 101},
      {"1,000", 1000, 1000},
      {"-12", -12, -12},
      {"-0x10", -10, -10},
      {"12a", 130, 120},
      {"5.5", 505, 5.5},
      {"3/4", 304, 0.75},
      {"", 0, 0},
      {"0", 0, 0},
      {"4294967301", 5, 4294967301.0},
      {"99999999999", 1215752191, 99999999999.0},
      {"-2147483648", INT_MIN, -2147483648.0},
      {"3/0", 300, 0.0},
      {"-7/0", -700, 0.0},
      {"3/", 30, 0.0},
      {"1/0.5", 10005, 2.0},
      {"-1.25", -1025, -1.25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strToInt(c.text.c_str(), 10), c.asInt) << c.text;
    EXPECT_DOUBLE_EQ(strToReal(c.text.c_str()), c.asReal) << c.text;
  }
  EXPECT_EQ(strToInt("ff", 16), 255);
  EXPECT_EQ(strToInt("0x1F", 2), 31);  // the prefix wins over the base given
  EXPECT_EQ(strToInt(nullptr, 10), 0);
  EXPECT_EQ(strToReal(nullptr), 0.0);
}

TEST(Converters, NeverReadPast4096Characters) {
  // Exactly 4096 characters and no terminator: AddressSanitizer reports any read beyond.
  std::vector<char> digits(4096, '7');
  const int i = strToInt(digits.data(), 10);
  (void)i;
  std::vector<char> hex(4096, 'f');
  hex[0] = '0';
  hex[1] = 'x';
  (void)strToInt(hex.data(), 10);
  std::vector<char> commas(4096, ',');
  EXPECT_EQ(strToInt(commas.data(), 10), 0);
  EXPECT_EQ(strToReal(commas.data()), 0.0);
  std::vector<char> real(4096, '1');
  real[0] = '.';
  const double r = strToReal(real.data());
  EXPECT_GT(r, 0.11);
  EXPECT_LT(r, 0.112);
  // Within the limit a long number still wraps in a defined way: 4000 nines mod 2^32.
  std::string nines(4000, '9');
  unsigned expect = 0;
  for (char ch : nines) expect = expect * 10u + static_cast<unsigned>(ch - '0');
  EXPECT_EQ(strToInt(nines.c_str(), 10), static_cast<int>(expect));
}

}  // namespace
