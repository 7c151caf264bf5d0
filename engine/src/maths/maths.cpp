// SPDX-License-Identifier: Zlib
// Rotation matrices and affine composition for the scene (left-handed, degrees).
#include "maths/maths.h"

#include <algorithm>
#include <cmath>

namespace engine3d {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}

Mat3 eulerToMat(float pitch, float yaw, float roll) {
  const float p = pitch * kDeg, y = yaw * kDeg, r = roll * kDeg;
  float sp, cp, sy, cy, sr, cr;
  portableSinCos(p, sp, cp);
  portableSinCos(y, sy, cy);
  portableSinCos(r, sr, cr);
  // Ry(yaw) * Rx(pitch) * Rz(roll), written out.
  Mat3 m;
  m.m[0][0] = cy * cr - sy * sp * sr;
  m.m[0][1] = -cy * sr - sy * sp * cr;
  m.m[0][2] = -sy * cp;
  m.m[1][0] = cp * sr;
  m.m[1][1] = cp * cr;
  m.m[1][2] = -sp;
  m.m[2][0] = sy * cr + cy * sp * sr;
  m.m[2][1] = -sy * sr + cy * sp * cr;
  m.m[2][2] = cy * cp;
  return m;
}

void matToEuler(const Mat3& r, float& pitch, float& yaw, float& roll) {
  // pitch = asin(-m12), taken as atan2 against |cos pitch| = hypot(m10, m11): the same angle,
  // but exact near straight up or down where asin loses its precision.
  const float cp = portableHypot(r.m[1][0], r.m[1][1]);
  pitch = portableAtan2(-r.m[1][2], cp) / kDeg;
  if (cp < 1e-6f) {
    // Looking straight up or down: yaw and roll turn about the same axis; report it all as yaw.
    roll = 0;
    yaw = portableAtan2(r.m[2][0], r.m[0][0]) / kDeg;
  } else {
    yaw = portableAtan2(-r.m[0][2], r.m[2][2]) / kDeg;
    roll = portableAtan2(r.m[1][0], r.m[1][1]) / kDeg;
  }
}

Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 o;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      o.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  return o;
}

Vec3 mul(const Mat3& a, const Vec3& v) {
  return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
          a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
          a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

Mat3 transpose(const Mat3& a) {
  Mat3 o;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) o.m[i][j] = a.m[j][i];
  return o;
}

Mat3 inverse(const Mat3& a) {
  const auto& m = a.m;
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  Mat3 o;
  if (std::fabs(det) < 1e-20f) {
    // A zero scale collapses space; there is no inverse, so leave things where they are.
    return o;
  }
  const float k = 1.0f / det;
  o.m[0][0] = c00 * k;
  o.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
  o.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
  o.m[1][0] = c01 * k;
  o.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
  o.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
  o.m[2][0] = c02 * k;
  o.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
  o.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
  return o;
}

Affine compose(const Affine& parent, const Affine& local) {
  Affine o;
  o.lin = mul(parent.lin, local.lin);
  const Vec3 t = mul(parent.lin, local.t);
  o.t = {t.x + parent.t.x, t.y + parent.t.y, t.z + parent.t.z};
  return o;
}

}  // namespace engine3d

namespace engine3d {

namespace {
struct Quat {
  float w, x, y, z;
};

// A rotation matrix as a unit quaternion (the largest of the four terms picks the stable form).
Quat toQuat(const Mat3& r) {
  const auto& m = r.m;
  const float tr = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  if (tr > 0) {
    const float s = std::sqrt(tr + 1) * 2;
    q = {0.25f * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {(m[2][1] - m[1][2]) / s, 0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
  } else if (m[1][1] > m[2][2]) {
    const float s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s};
  } else {
    const float s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s};
  }
  const float l = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (l > 0) q = {q.w / l, q.x / l, q.y / l, q.z / l};
  return q;
}

Mat3 fromQuat(const Quat& q) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  Mat3 o;
  o.m[0][0] = 1 - 2 * (y * y + z * z);
  o.m[0][1] = 2 * (x * y - w * z);
  o.m[0][2] = 2 * (x * z + w * y);
  o.m[1][0] = 2 * (x * y + w * z);
  o.m[1][1] = 1 - 2 * (x * x + z * z);
  o.m[1][2] = 2 * (y * z - w * x);
  o.m[2][0] = 2 * (x * z - w * y);
  o.m[2][1] = 2 * (y * z + w * x);
  o.m[2][2] = 1 - 2 * (x * x + y * y);
  return o;
}
}  // namespace

Mat3 slerp(const Mat3& a, const Mat3& b, float t) {
  const Quat qa = toQuat(a);
  Quat qb = toQuat(b);
  float d = qa.w * qb.w + qa.x * qb.x + qa.y * qb.y + qa.z * qb.z;
  if (d < 0) {  // q and -q are the same turn: take the one that goes the short way round
    qb = {-qb.w, -qb.x, -qb.y, -qb.z};
    d = -d;
  }
  float ka = 1 - t, kb = t;
  if (d < 0.9995f) {  // nearly equal turns blend linearly, where the angle's sine would vanish
    const float th = std::acos(std::min(d, 1.0f)), s = std::sin(th);
    ka = std::sin((1 - t) * th) / s;
    kb = std::sin(t * th) / s;
  }
  Quat q{ka * qa.w + kb * qb.w, ka * qa.x + kb * qb.x, ka * qa.y + kb * qb.y, ka * qa.z + kb * qb.z};
  const float l = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (l > 0) q = {q.w / l, q.x / l, q.y / l, q.z / l};
  return fromQuat(q);
}

}  // namespace engine3d
