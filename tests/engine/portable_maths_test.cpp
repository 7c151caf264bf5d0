// SPDX-License-Identifier: Zlib
// The scene's trigonometry (maths/portable.cpp): the same bits on every machine, and as close to
// the exact values as a float can be.
#include "headless_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace engine3d;

namespace {

std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float fromBits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}
// Distance in representable floats (0 for equal, 1 for neighbours).
std::int64_t ulps(float a, float b) {
  auto ord = [](float f) {
    const std::uint32_t u = bits(f);
    return u >> 31 ? -std::int64_t(u & 0x7fffffff) : std::int64_t(u);
  };
  const std::int64_t d = ord(a) - ord(b);
  return d < 0 ? -d : d;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

}  // namespace

// Inputs of recorded games on which the desktop's C library and the browser's gave different bits:
// the scene turns to the bits pinned here on both (the correctly rounded ones).
TEST(PortableMaths, TheSceneTurnsToTheSameBitsOnEveryMachine) {
  // eulerToMat(pitch) holds -sin and cos of the pitch: 16.875 and -61.578 degrees as the game turns.
  const Mat3 a = eulerToMat(16.875f, 0, 0);
  EXPECT_EQ(bits(a.m[1][2]), bits(-0x1.294062p-2f)) << "sin: got " << a.m[1][2];
  const Mat3 b = eulerToMat(-0x1.eca01ep+5f, 0, 0);
  EXPECT_EQ(bits(b.m[1][1]), bits(0x1.e761dap-2f)) << "cos: got " << b.m[1][1];
  // matToEuler's yaw is atan2(-m02, m22).
  Mat3 m;
  m.m[0][2] = -0x1.dab7dap-1f;
  m.m[2][2] = -0x1.7f98dap-2f;
  float pitch, yaw, roll;
  matToEuler(m, pitch, yaw, roll);
  EXPECT_EQ(bits(yaw), bits(portableAtan2(0x1.dab7dap-1f, -0x1.7f98dap-2f) / kDeg));
  EXPECT_EQ(bits(portableAtan2(0x1.dab7dap-1f, -0x1.7f98dap-2f)), bits(0x1.f46bb8p+0f));
  EXPECT_EQ(bits(portableHypot(-0x1.b33344p+1f, -0x1.25fffcp+7f)), bits(0x1.26141ep+7f));
}

// The edges as the C library defines them: signed zeros, infinities, NaN.
TEST(PortableMaths, EdgeValuesAsTheCLibraryGivesThem) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(bits(portableSin(0.0f)), bits(0.0f));
  EXPECT_EQ(bits(portableSin(-0.0f)), bits(-0.0f));
  EXPECT_EQ(portableCos(-0.0f), 1.0f);
  for (float x : {kInf, -kInf, nan}) {
    EXPECT_TRUE(std::isnan(portableSin(x))) << x;
    EXPECT_TRUE(std::isnan(portableCos(x))) << x;
  }
  const float pairs[][2] = {{0.0f, 1.0f},   {-0.0f, 1.0f},   {0.0f, -1.0f}, {-0.0f, -1.0f}, {0.0f, 0.0f},
                            {-0.0f, 0.0f},  {0.0f, -0.0f},   {-0.0f, -0.0f}, {1.0f, 0.0f},  {-1.0f, -0.0f},
                            {kInf, kInf},   {kInf, -kInf},   {-kInf, kInf}, {-kInf, -kInf}, {2.0f, kInf},
                            {-2.0f, kInf},  {2.0f, -kInf},   {-2.0f, -kInf}, {kInf, 3.0f},  {-kInf, -3.0f}};
  for (const auto& p : pairs)
    EXPECT_EQ(bits(portableAtan2(p[0], p[1])), bits(std::atan2(p[0], p[1]))) << "atan2(" << p[0] << ", " << p[1] << ")";
  EXPECT_TRUE(std::isnan(portableAtan2(nan, 1.0f)));
  EXPECT_TRUE(std::isnan(portableAtan2(1.0f, nan)));
  EXPECT_EQ(portableHypot(kInf, nan), kInf);
  EXPECT_EQ(portableHypot(nan, -kInf), kInf);
  EXPECT_TRUE(std::isnan(portableHypot(nan, 1.0f)));
  EXPECT_EQ(bits(portableHypot(-0.0f, 0.0f)), bits(0.0f));
  EXPECT_EQ(portableHypot(3.0f, -4.0f), 5.0f);
}

// Against long double rounded to float, on floats of every exponent (the quarter-turn reduction
// changes method at 2^19 quarter turns) and near whole quarter turns: never more than one float
// away, and that only in the rare case near a halfway point.
TEST(PortableMaths, WithinOneFloatOfTheExactValue) {
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  auto any = [&](int lowExp, int highExp) {
    const std::uint64_t r = next();
    const int e = lowExp + int(r % std::uint64_t(highExp - lowExp + 1));
    return fromBits(std::uint32_t(r >> 63) << 31 | std::uint32_t(e + 127) << 23 | std::uint32_t((r >> 20) & 0x7fffff));
  };
  int checked = 0, off = 0;
  auto check = [&](float got, long double exact, const char* what, float a, float b = 0) {
    const float want = static_cast<float>(exact);
    ++checked;
    if (bits(got) == bits(want)) return;
    ++off;
    EXPECT_LE(ulps(got, want), 1) << what << "(" << std::hexfloat << a << ", " << b << "): " << got << ", not " << want;
  };
  for (int i = 0; i < 200000; ++i) {
    const float x = any(-20, 127);
    check(portableSin(x), sinl(x), "sin", x);
    check(portableCos(x), cosl(x), "cos", x);
    const float y = any(-30, 12), z = any(-30, 12);
    check(portableAtan2(y, z), atan2l(y, z), "atan2", y, z);
    check(portableHypot(y, z), hypotl(y, z), "hypot", y, z);
  }
  // The floats nearest whole quarter turns, where the reduction cancels most of x.
  for (int k = 1; k < 20000; ++k) {
    const float q = static_cast<float>(k * 1.57079632679489661923);
    for (float x : {std::nextafter(q, 0.0f), q, std::nextafter(q, 1e9f)}) {
      check(portableSin(x), sinl(x), "sin", x);
      check(portableCos(x), cosl(x), "cos", x);
    }
  }
  EXPECT_LE(off * 100000, checked) << off << " of " << checked << " results are not the nearest float";
}
