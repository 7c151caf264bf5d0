// SPDX-License-Identifier: Zlib
// The scene's trigonometry on any machine to the bit: sine, cosine, arc tangent and hypotenuse of
// floats, computed in double with +, -, *, / and the square root alone (operations that IEEE 754
// rounds the same everywhere), never through the C library, whose results differ from one library
// (and one CPU) to the next in the last bit. Each result is the double one rounded once to float,
// which is the correctly rounded float but in the rare case where the exact value lies within
// about 2^-50 of a halfway point. Built with -ffp-contract=off: no fused multiply-add.
#include "maths/maths.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine3d {

namespace {

// pi/2 in three parts: the first two of 33 significant bits, so that n * part is exact for the
// quadrant counts of any |x| below 2^19; the third, the rest.
constexpr double kPio2a = 0x1.921fb544p+0;
constexpr double kPio2b = 0x1.0b4611a6p-34;
constexpr double kPio2c = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2 = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPio4 = 0x1.921fb54442d18p-1;
constexpr double kPio6 = 0x1.0c152382d7366p-1;
constexpr double kSqrt3 = 0x1.bb67ae8584caap+0;
constexpr double kTanPio12 = 0x1.126145e9ecd56p-2;  // 2 - sqrt(3)

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool isNaN(float x) { return x != x; }
bool isInf(float x) { return x == std::numeric_limits<float>::infinity() || x == -std::numeric_limits<float>::infinity(); }
bool signBit(float x) {
  std::uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u >> 31;
}
double magnitude(double x) { return x < 0 ? -x : x; }

// Round to the nearest whole number, ties to even (valid for |t| < 2^51): the add pushes the
// fraction out of the significand.
double nearestWhole(double t) {
  constexpr double kShift = 0x1.8p52;
  return (t + kShift) - kShift;
}

// sin and cos of r, |r| <= pi/4 (a little more is fine): Taylor series to r^21 and r^20, whose
// next terms are below 2^-70 of the result.
double sinPoly(double r) {
  const double s = r * r;
  double p = 1.0 / 51090942171709440000.0;
  p = p * s - 1.0 / 121645100408832000.0;
  p = p * s + 1.0 / 355687428096000.0;
  p = p * s - 1.0 / 1307674368000.0;
  p = p * s + 1.0 / 6227020800.0;
  p = p * s - 1.0 / 39916800.0;
  p = p * s + 1.0 / 362880.0;
  p = p * s - 1.0 / 5040.0;
  p = p * s + 1.0 / 120.0;
  p = p * s - 1.0 / 6.0;
  return r + r * s * p;
}
double cosPoly(double r) {
  const double s = r * r;
  double p = 1.0 / 2432902008176640000.0;
  p = p * s - 1.0 / 6402373705728000.0;
  p = p * s + 1.0 / 20922789888000.0;
  p = p * s - 1.0 / 87178291200.0;
  p = p * s + 1.0 / 479001600.0;
  p = p * s - 1.0 / 3628800.0;
  p = p * s + 1.0 / 40320.0;
  p = p * s - 1.0 / 720.0;
  p = p * s + 1.0 / 24.0;
  p = p * s - 0.5;
  return 1.0 + s * p;
}

// The bits of 2/pi after the point, 32 to a word (from pi by Machin's formula).
constexpr std::uint32_t kTwoOverPiBits[14] = {0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599,
                                              0x3c439041, 0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0,
                                              0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e};

// 64 bits of a little-endian number of 32-bit limbs, from bit `low` up (bits below 0 are 0).
std::uint64_t bits64(const std::uint32_t* limb, int count, int low) {
  std::uint64_t v = 0;
  for (int b = 0; b < 64; b += 32) {
    const int at = low + b;  // the 32 bits from `at`
    std::uint64_t w = 0;
    const int k = at >= 0 ? at / 32 : -((31 - at) / 32), off = at - 32 * k;
    const std::uint64_t lo = k >= 0 && k < count ? limb[k] : 0, hi = k + 1 >= 0 && k + 1 < count ? limb[k + 1] : 0;
    w = ((hi << 32 | lo) >> off) & 0xffffffffu;
    v |= w << b;
  }
  return v;
}

// The reduction of a large |x| (2^19 quarter turns or more) in whole numbers: x = M 2^E with M of
// 24 bits, times a window of 192 bits of 2/pi, exact; the two bits above the point are the
// quadrant, the 128 below it the fraction of a quarter turn left.
double reduceLarge(float x, int* quadrant) {
  std::uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  const int biased = static_cast<int>((u >> 23) & 0xff);
  const std::uint64_t m = (u & 0x7fffffu) | 0x800000u;
  const int e = biased - 150;  // |x| = m 2^e, e >= -4 here
  // Bits of 2/pi before bit e - 1 add only multiples of four quarter turns: start at the word
  // holding it.
  const int firstWord = e - 2 > 0 ? (e - 2) / 32 : 0;
  constexpr int kWords = 6;
  std::uint32_t v[kWords + 1];
  std::uint64_t carry = 0;
  for (int k = kWords - 1; k >= 0; --k) {
    const std::uint64_t p = m * kTwoOverPiBits[firstWord + k] + carry;
    v[kWords - 1 - k] = static_cast<std::uint32_t>(p);
    carry = p >> 32;
  }
  v[kWords] = static_cast<std::uint32_t>(carry);
  // v = m * window; |x| 2/pi = v 2^-point.
  const int point = 32 * (firstWord + kWords) - e;
  int q = static_cast<int>(bits64(v, kWords + 1, point) & 3);
  std::uint64_t hi = bits64(v, kWords + 1, point - 64), lo = bits64(v, kWords + 1, point - 128);
  bool negative = false;
  if (hi >> 63) {  // half a quarter turn or more: the next quadrant, less what is left
    q = (q + 1) & 3;
    hi = ~hi;
    lo = ~lo + 1;
    if (lo == 0) ++hi;
    negative = true;
  }
  double r = (static_cast<double>(hi) * 0x1p-64 + static_cast<double>(lo) * 0x1p-128) * kPio2;
  if (negative) r = -r;
  if (u >> 31) {  // sin(-x) = -sin(x), cos(-x) = cos(x): the quadrant and fraction of -|x|
    r = -r;
    q = (4 - q) & 3;
  }
  *quadrant = q;
  return r;
}

// x less a whole number n of quarter turns, |result| <= pi/4 or so; n mod 4 in *quadrant.
double reduce(float x, int* quadrant) {
  const double d = x;
  if (magnitude(d) <= kPio4) {
    *quadrant = 0;
    return d;
  }
  const double n = nearestWhole(d * kTwoOverPi);
  double r;
  if (magnitude(n) < 0x1p19) {
    // Each product exact; the first difference too (the two are within a quarter turn).
    r = d - n * kPio2a;
    r = r - n * kPio2b;
    r = r - n * kPio2c;
  } else {
    return reduceLarge(x, quadrant);
  }
  const std::int64_t k = static_cast<std::int64_t>(n);
  *quadrant = static_cast<int>(k & 3);
  return r;
}

// atan(t), 0 <= t <= 1: past tan(pi/12), by atan(t) = pi/6 + atan((t sqrt3 - 1) / (sqrt3 + t)),
// which brings t under 2 - sqrt3; then the series to t^31 (the next term below 2^-60 of it).
double atanUnit(double t) {
  double base = 0;
  if (t > kTanPio12) {
    t = (t * kSqrt3 - 1.0) / (kSqrt3 + t);
    base = kPio6;
  }
  const double s = t * t;
  double p = -1.0 / 31.0;
  p = p * s + 1.0 / 29.0;
  p = p * s - 1.0 / 27.0;
  p = p * s + 1.0 / 25.0;
  p = p * s - 1.0 / 23.0;
  p = p * s + 1.0 / 21.0;
  p = p * s - 1.0 / 19.0;
  p = p * s + 1.0 / 17.0;
  p = p * s - 1.0 / 15.0;
  p = p * s + 1.0 / 13.0;
  p = p * s - 1.0 / 11.0;
  p = p * s + 1.0 / 9.0;
  p = p * s - 1.0 / 7.0;
  p = p * s + 1.0 / 5.0;
  p = p * s - 1.0 / 3.0;
  return base + (t + t * s * p);
}

}  // namespace

float portableSin(float x) {
  if (isNaN(x) || isInf(x)) return isNaN(x) ? x : kNaN;
  if (x == 0) return x;  // keeps the sign of zero
  int q;
  const double r = reduce(x, &q);
  const double v = q == 0 ? sinPoly(r) : q == 1 ? cosPoly(r) : q == 2 ? -sinPoly(r) : -cosPoly(r);
  return static_cast<float>(v);
}

float portableCos(float x) {
  if (isNaN(x) || isInf(x)) return isNaN(x) ? x : kNaN;
  int q;
  const double r = reduce(x, &q);
  const double v = q == 0 ? cosPoly(r) : q == 1 ? -sinPoly(r) : q == 2 ? -cosPoly(r) : sinPoly(r);
  return static_cast<float>(v);
}

void portableSinCos(float x, float& s, float& c) {
  s = portableSin(x);
  c = portableCos(x);
}

float portableAtan2(float y, float x) {
  if (isNaN(x) || isNaN(y)) return x + y;
  const bool negY = signBit(y), negX = signBit(x);
  double a;
  if (y == 0) {
    a = negX ? kPi : 0;  // atan2(+-0, -0 or x < 0) = +-pi; atan2(+-0, +0 or x > 0) = +-0
  } else if (isInf(x) && isInf(y)) {
    a = negX ? 3 * kPio4 : kPio4;
  } else if (isInf(x)) {
    a = negX ? kPi : 0;
  } else if (isInf(y) || x == 0) {
    a = kPio2;
  } else {
    const double ax = magnitude(x), ay = magnitude(y);
    a = ay <= ax ? atanUnit(ay / ax) : kPio2 - atanUnit(ax / ay);
    if (negX) a = kPi - a;
  }
  const float f = static_cast<float>(a);
  return negY ? -f : f;
}

float portableHypot(float x, float y) {
  if (isInf(x) || isInf(y)) return std::numeric_limits<float>::infinity();
  if (isNaN(x) || isNaN(y)) return x + y;
  // Each square is exact in double, and their sum cannot overflow or fall below its range.
  const double dx = x, dy = y;
  const double s = dx * dx + dy * dy;
  return static_cast<float>(std::sqrt(s));  // IEEE: correctly rounded everywhere
}

}  // namespace engine3d
