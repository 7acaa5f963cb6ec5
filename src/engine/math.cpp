/*
 * Builds rotations from angles, axes or directions and converts them back to Euler angles in
 * degrees. The turn order is fixed as Z, then X, then Y, and eulerAngles() relies on euler() using
 * that same order.
 */
#include "engine/math.h"

#include <algorithm>
#include <numbers>

namespace engine {
namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float wrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative angle plus 360 can round to 360 itself; snapping to 0 keeps the result below a
  // full turn.
  if (d >= 360.0f - 1e-4f) d = 0;
  return d;
}
}  // namespace

// Quaternions store half the angle: 90 degrees about up gives y and w of about 0.707.
Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float xDegrees, float yDegrees, float zDegrees) {
  return angleAxis(yDegrees, Vec3::up()) * angleAxis(xDegrees, Vec3::right()) *
         angleAxis(zDegrees, Vec3::forward());
}

Quat Quat::normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-9f) return identity();
  return {x / len, y / len, z / len, w / len};
}

Vec3 Quat::eulerAngles() const {
  // Inverse of euler(): q = Ry * Rx * Rz.
  float sinX = 2.0f * (w * x - y * z);
  // Rounding can push the value just past 1, where asin would return NaN.
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  // Reached within about 0.8 degrees of straight up or down, where the Y and Z turns act about the
  // same line and cannot be told apart. X snaps to 90 or -90, and the latter is returned as 270.
  if (std::fabs(sinX) > 0.9999f) {
    // Gimbal lock: put all of the remaining turn into Y.
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRadToDeg;
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
  }
  return {wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.length() < 0.5f) return identity();
  Vec3 r = Vec3::cross(up, f).normalized();
  // When up is parallel to f their cross product vanishes, so another axis supplies the right
  // vector.
  if (r.length() < 0.5f) r = Vec3::cross(Vec3::forward(), f).normalized();
  Vec3 u = Vec3::cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch makes s four times one component and divides by it, choosing a component that is
  // not near zero. Looking along +X with Y up gives trace 1, s about 2.83, and y and w of about
  // 0.707: a 90 degree turn about Y.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

}  // namespace engine
