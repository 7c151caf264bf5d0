// SPDX-License-Identifier: Zlib
// Numbers in text models: every form an exporter may write reads as the nearest float, exactly as
// the standard library's from_chars reads it, whichever way the reader takes to get there.
#include "assets/xfile.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

float standard(const std::string& s) {
  float v = 0;
  const char* b = s.data() + (s[0] == '+' ? 1 : 0);
  std::from_chars(b, s.data() + s.size(), v);
  return v;
}

TEST(Numbers, ReadAsTheNearestFloatExactlyAsFromCharsReadsThem) {
  std::vector<std::string> numbers = {
      "0", "-0", "+0", "1", "-1", "+3.25", "1.", ".5", "-.5", "0.000000", "-1.697900", "16777216", "16777217",
      "16777215.5", "0.16777217", "1.0000000001", "0.00000000001", "0.1", "0.2", "0.3", "3.4028234", "1e3",
      "-2.5E-3", "123456789012", "0.1234567890123", "4294967296.0", "1.5e38", "7.038531e-26", "0.0000001",
      "99999999", "8388609.5", "0.33333333333333333333",
  };
  // Short decimals of every length, as model files are full of them, and long ones.
  std::mt19937 rng(7);
  for (int i = 0; i < 4000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 12);
    std::string d;
    for (int k = 0; k < digits; ++k) d += static_cast<char>('0' + rng() % 10);
    const int point = static_cast<int>(rng() % (digits + 1));
    std::string s = (rng() % 2 ? "-" : "") + d.substr(0, point) + "." + d.substr(point);
    if (s == "." || s == "-.") s += "0";
    numbers.push_back(s);
  }
  std::string text = "xof 0303txt 0032\nMesh {\n" + std::to_string(numbers.size()) + ";\n";
  for (const std::string& n : numbers) text += n + ";" + n + ";" + n + ";,\n";
  text += "1; 3;0,1,2;;\n}\n";
  engine3d::xfile::Model model;
  std::string why;
  ASSERT_TRUE(engine3d::xfile::parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), model, why))
      << why;
  ASSERT_EQ(model.meshes.size(), 1u);
  const std::vector<float>& got = model.meshes[0].positions;
  ASSERT_EQ(got.size(), numbers.size() * 3);
  int wrong = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const float want = standard(numbers[i]);
    for (int k = 0; k < 3; ++k) {
      const float v = got[i * 3 + static_cast<std::size_t>(k)];
      // Bit for bit: the sign of a zero included.
      if (std::signbit(v) != std::signbit(want) || v != want) {
        if (++wrong <= 10) ADD_FAILURE() << "\"" << numbers[i] << "\" read as " << v << ", not " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

namespace {

template <class T>
void expectAsFromChars(const std::string& s) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  T want = static_cast<T>(-7.25), got = static_cast<T>(-7.25);
  const auto w = std::from_chars(b, e, want);
  const engine3d::xfile::NumberRead g = engine3d::xfile::readNumber(b, e, got);
  EXPECT_EQ(g.ptr - b, w.ptr - b) << "\"" << s << "\": how much is read";
  EXPECT_EQ(static_cast<int>(g.ec), static_cast<int>(w.ec)) << "\"" << s << "\": the outcome";
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << "\"" << s << "\"";
  } else {
    EXPECT_TRUE(std::signbit(got) == std::signbit(want) && got == want)
        << "\"" << s << "\" read as " << std::hexfloat << got << ", not " << want;
  }
}

}  // namespace

// The reader's own conversion takes exactly the forms from_chars takes, stops where it stops, and
// says out of range where it does, in float and in double: every build then reads a model the same.
TEST(Numbers, TheReadersConversionIsFromCharsInEveryForm) {
  const std::vector<std::string> forms = {
      // plain, signed, points, exponents
      "1", "-1", "0", "-0", "00012", ".5", "-.5", "5.", "1.e3", "1E5", "1e+5", "-2.5E-3", "1.5e-3x", "1,5",
      // what from_chars does not take, or takes only the start of
      "+1", " 1", "", "-", ".", "-.", "e5", "1e", "1e+", "1e-", "0x1p3", "1..2", "--1", "1e5.5",
      // infinities and NaNs in any case, and where their words end
      "inf", "-INF", "Infinity", "infinit", "infx", "nan", "-NaN", "NaN(abc_12)", "nan(", "nan(a-b)", "nanx",
      // the edges of the range
      "3.4028235e38", "3.40282357e38", "1e39", "1e308", "1e309", "1e-39", "1e-45", "1e-46", "-1e-50", "1e-400",
      "0e999", "0.000e-999", "4.9e-324", "2.4e-324",
      // long mantissas
      "0.33333333333333333333333333333333333333333333333333333333333333333333333333333333",
      "16777217.000000000000000000000000000000000000000000000000000000000000000000000000001",
  };
  for (const std::string& s : forms) {
    expectAsFromChars<float>(s);
    expectAsFromChars<double>(s);
  }
}
