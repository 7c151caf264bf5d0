// SPDX-License-Identifier: Zlib
// The program's one random source and the helpers built on it: ranges, distances and the screen's
// hit tests.
#pragma once

#include <cmath>

// The program's one raw random source: 0 to 32767 inclusive, each call advances it by one value.
int rawRand();
constexpr int RAW_RAND_MAX = 32767;
// Uniform integer between n1 and n2, both included, in either order; no draw when they are equal.
int rand(int n1, int n2);
// Float between n1 and n2, both included, in either order; no draw when they are equal.
float rnd(float n1, float n2);
void setRandSeed();               // from the clock (unless fixRandSeed was called)
void setRandSeed(unsigned seed);  // for tests
void fixRandSeed(unsigned seed);  // every later setRandSeed() uses this seed instead of the clock
unsigned rawRandState();          // where the raw source stands, without drawing (for tests that follow it)

template <class T>
T abs(T num) {
  return num < 0 ? -num : num;
}

template <class T>
T dist(T x1, T y1, T z1, T x2, T y2, T z2) {
  T xdis = x2 - x1, ydis = y2 - y1, zdis = z2 - z1;
  return static_cast<T>(std::sqrt(static_cast<double>(xdis * xdis + ydis * ydis + zdis * zdis)));
}

// Defined in random.cpp for the instantiations the game uses.
template <class T, class U>
bool inBox(T x1, T y1, T x2, T y2, U x3, U y3);
template <class T, class U, class V>
bool inCirc_p(T x1, T y1, U r, V x2, V y2);
