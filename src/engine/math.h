/*
 * Plain value types for positions, directions and rotations, passed and returned by copy, so no
 * call changes its arguments. Vec3's length and distance both come down to dot, and a Quat turns a
 * Vec3 through two cross products. The == operators compare components exactly, while nearlyEqual
 * allows for rounding.
 */
#pragma once
// Small vector and rotation types of the scene model. World units are metres;
// angles given in degrees say so in their names.

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }

  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend bool operator==(Vec3 a, Vec3 b) = default;

  // Component-wise product.
  static Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order sets the sign: up × forward gives right, forward × up gives -right.
  static Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
  float length() const { return std::sqrt(dot(*this, *this)); }
  // A vector no longer than 1e-6, or one whose length is NaN, comes back as exact zero instead of
  // being divided. Callers rely on this: ParticleSystem::emitter() compares the result with
  // Vec3::zero() to choose a fallback.
  Vec3 normalized() const {
    float len = length();
    return len > 1e-6f ? *this / len : Vec3{};
  }
};

// Unit quaternion. Euler angles follow the usual game-engine convention:
// degrees, applied about Z, then X, then Y.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  static Quat angleAxis(float degrees, Vec3 axis);
  static Quat euler(float xDegrees, float yDegrees, float zDegrees);
  static Quat euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }
  // Rotation that looks along `forward` with `up` as near the top as it can be.
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

  Vec3 eulerAngles() const;  // degrees, each in [0, 360)
  // Negating the vector part inverts the rotation for unit length alone; nothing here divides by
  // the squared length.
  Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const;

  // a * b applies b first, then a, so swapping the operands gives a different rotation.
  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // Needs a unit q, or the result is distorted. A quarter turn about Y has y = w = 0.707: for v =
  // (0, 0, 1), t is (1.414, 0, 0), and the sum (0, 0, 1) + (1, 0, 0) + (0, 0, -1) gives (1, 0, 0).
  friend Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * q.w + Vec3::cross(u, t);
  }
  friend bool operator==(Quat a, Quat b) = default;
};

// The tolerance is absolute and inclusive. From 1024 upwards neighbouring floats lie more than
// 1e-4 apart, so the default then amounts to exact equality. NaN equals nothing.
inline bool nearlyEqual(float a, float b, float eps = 1e-4f) { return std::fabs(a - b) <= eps; }
inline bool nearlyEqual(Vec3 a, Vec3 b, float eps = 1e-4f) {
  return nearlyEqual(a.x, b.x, eps) && nearlyEqual(a.y, b.y, eps) && nearlyEqual(a.z, b.z, eps);
}

}  // namespace engine
