// SPDX-License-Identifier: Zlib
// The maths the engine shares: vectors, rotation matrices and affine transforms, with the
// rotation convention of engine3d.h. No state, no dependencies.
#pragma once

namespace engine3d {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
// Row-major 3x3: m[r][c]. Rotations follow the convention in engine3d.h.
struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
// An affine transform: p' = lin * p + t (lin includes scale).
struct Affine {
  Mat3 lin;
  Vec3 t;
};

Mat3 eulerToMat(float pitch, float yaw, float roll);
void matToEuler(const Mat3& r, float& pitch, float& yaw, float& roll);
Mat3 mul(const Mat3& a, const Mat3& b);
Vec3 mul(const Mat3& a, const Vec3& v);
Mat3 transpose(const Mat3& a);
Mat3 inverse(const Mat3& a);
Affine compose(const Affine& parent, const Affine& local);
// The turn a fraction t of the way from rotation a to rotation b, the short way round.
Mat3 slerp(const Mat3& a, const Mat3& b, float t);

// Trigonometry of floats that gives the same bits on every machine (maths/portable.cpp), for the
// rotations that the world reads back: the C library's results differ in the last bit from one
// library, and one CPU, to the next.
float portableSin(float x);
float portableCos(float x);
void portableSinCos(float x, float& s, float& c);
float portableAtan2(float y, float x);
float portableHypot(float x, float y);

}  // namespace engine3d
