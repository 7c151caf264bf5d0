// SPDX-License-Identifier: Zlib
// The program's one random source and the helpers built on it, plus the screen hit tests.
#include "facade/random.h"

#include <cstdint>
#include <ctime>
#include <type_traits>

namespace {

// A 32-bit linear congruential generator; the high bits are the good ones, so the 15-bit
// output is taken from bits 16..30.
std::uint32_t randState = 1u;
bool seedFixed = false;
std::uint32_t fixedSeed = 0u;

}  // namespace

int rawRand() {
  randState = randState * 1103515245u + 12345u;
  return static_cast<int>((randState >> 16) & 0x7FFFu);
}

int rand(int n1, int n2) {
  // The range is taken in unsigned arithmetic so that extreme bounds cannot overflow.
  const std::uint32_t range = n1 > n2 ? static_cast<std::uint32_t>(n1) - static_cast<std::uint32_t>(n2)
                                      : static_cast<std::uint32_t>(n2) - static_cast<std::uint32_t>(n1);
  if (range == 0) return n1;
  const std::uint64_t span = static_cast<std::uint64_t>(range) + 1u;
  const std::uint64_t off = static_cast<std::uint64_t>(rawRand()) % span;
  const int smaller = n1 < n2 ? n1 : n2;
  // off <= range, so smaller + off never passes the larger bound.
  return static_cast<int>(static_cast<std::int64_t>(smaller) + static_cast<std::int64_t>(off));
}

float rnd(float n1, float n2) {
  const float range = abs<float>(n2 - n1);
  if (range == 0.0f) return n1;
  float randnum = static_cast<float>(rawRand()) / 32767.0f;
  randnum = randnum * range;
  randnum = randnum + (n1 < n2 ? n1 : n2);
  return randnum;
}

void setRandSeed() {
  if (seedFixed) {
    randState = fixedSeed;
    return;
  }
  randState = static_cast<std::uint32_t>(std::time(nullptr));
}

void setRandSeed(unsigned seed) { randState = static_cast<std::uint32_t>(seed); }

unsigned rawRandState() { return randState; }

void fixRandSeed(unsigned seed) {
  seedFixed = true;
  fixedSeed = static_cast<std::uint32_t>(seed);
}

// The hit tests work on screen pixels; intermediate sums are widened so that no input can
// overflow, which leaves every in-range answer unchanged.
template <class T, class U>
bool inBox(T x1, T y1, T x2, T y2, U x3, U y3) {
  if constexpr (std::is_integral_v<T> && std::is_integral_v<U>) {
    const long long cx = (static_cast<long long>(x1) + x2) / 2;
    const long long cy = (static_cast<long long>(y1) + y2) / 2;
    const long long dx = abs<long long>(static_cast<long long>(x1) - x2) / 2;
    const long long dy = abs<long long>(static_cast<long long>(y1) - y2) / 2;
    return abs<long long>(cx - x3) <= dx && abs<long long>(cy - y3) <= dy;
  } else {
    const double cx = (static_cast<double>(x1) + x2) / 2, cy = (static_cast<double>(y1) + y2) / 2;
    const double dx = abs<double>(static_cast<double>(x1) - x2) / 2;
    const double dy = abs<double>(static_cast<double>(y1) - y2) / 2;
    return abs<double>(cx - x3) <= dx && abs<double>(cy - y3) <= dy;
  }
}

template <class T, class U, class V>
bool inCirc_p(T x1, T y1, U r, V x2, V y2) {
  if constexpr (std::is_integral_v<T> && std::is_integral_v<V>) {
    const long long xd = static_cast<long long>(x1) - x2;
    const long long yd = static_cast<long long>(y1) - y2;
    const double sum = static_cast<double>(xd) * static_cast<double>(xd) + static_cast<double>(yd) * static_cast<double>(yd);
    const float d = static_cast<float>(std::sqrt(sum));
    return static_cast<long long>(d) < r;
  } else {
    const double xd = static_cast<double>(x1) - x2, yd = static_cast<double>(y1) - y2;
    const float d = static_cast<float>(std::sqrt(xd * xd + yd * yd));
    return static_cast<long long>(d) < r;
  }
}

template bool inBox<int, int>(int, int, int, int, int, int);
template bool inCirc_p<int, int, int>(int, int, int, int, int);
