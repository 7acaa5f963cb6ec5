#pragma once
// What the scene renderer sees through: its constants, a column-major matrix,
// the view frustum and the view of a frame.

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>

#include "engine/color.h"
#include "engine/math.h"

namespace desktop::scene {

using engine::Color;
using engine::Quat;
using engine::Vec3;

inline constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// The sun when the scene has no light: from above, behind a camera looking
// along +z, a little from the left.
inline constexpr Vec3 kDefaultSunDirection{0.35f, -1.0f, 0.55f};
inline constexpr float kDefaultFieldOfView = 60;
// Shadows: how dark right under a caster on the ground, the height above the
// ground (metres) at which they have faded out, how far down the ground is
// looked for, how far above it they lie (against flicker), and how much
// wider than the caster's footprint they spread.
inline constexpr float kShadowAlpha = 0.55f;
inline constexpr float kShadowFadeHeight = 6;
inline constexpr float kShadowReach = 30;
inline constexpr float kShadowLift = 0.03f;
inline constexpr float kShadowSpread = 1.2f;
// A custom mesh no renderer has drawn for this many frames leaves the GPU.
inline constexpr std::uint64_t kUnusedMeshFrames = 600;

inline constexpr int kPrimitiveCount = 5;
// Big meshes (terrain, roads) are cut into pieces of about this many
// triangles, so that what is outside the view is not sent to be drawn.
inline constexpr std::size_t kChunkTriangles = 1024;
// Where the fog starts in a view cut short, as a share of its distance.
inline constexpr float kShortViewFogStart = 0.6f;
// Cut-up meshes come after every other opaque call.
inline constexpr int kBigMeshRank = 1 << 24;
// The largest camera picture drawn, pixels on a side.
inline constexpr int kMaxPictureSide = 4096;

// Column-major, as OpenGL takes them.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
  float at(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
  Vec3 column(int c) const { return {at(0, c), at(1, c), at(2, c)}; }

  friend Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 4; ++col) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, col);
        r.at(row, col) = sum;
      }
    }
    return r;
  }
  bool finite() const {
    return std::all_of(m.begin(), m.end(), [](float v) { return std::isfinite(v); });
  }
};

// Translation, then rotation, then scale, as a Transform places its object.
inline Mat4 placement(Vec3 position, Quat rotation, Vec3 scale) {
  const Vec3 axes[3] = {rotation * Vec3::right(), rotation * Vec3::up(),
                        rotation * Vec3::forward()};
  const float scales[3] = {scale.x, scale.y, scale.z};
  Mat4 r;
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = axes[c].x * scales[c];
    r.at(1, c) = axes[c].y * scales[c];
    r.at(2, c) = axes[c].z * scales[c];
  }
  r.at(0, 3) = position.x;
  r.at(1, 3) = position.y;
  r.at(2, 3) = position.z;
  return r;
}

inline bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline void setVec3(GLint location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
inline void setColor(GLint location, Color c) { glUniform3f(location, c.r, c.g, c.b); }

// The six planes of what a camera sees, as (normal, offset) with the normal
// pointing in: a point p is inside a plane when dot(normal, p) + offset >= 0.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes{};

  // From clip space, where what is seen has -w <= x, y, z <= w.
  static Frustum of(const Mat4& viewProjection) {
    Frustum f;
    for (int i = 0; i < 6; ++i) {
      const int row = i / 2;
      const float sign = i % 2 == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) {
        f.planes[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] =
            viewProjection.at(3, c) + sign * viewProjection.at(row, c);
      }
      auto& plane = f.planes[static_cast<std::size_t>(i)];
      const float length =
          std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
      if (length > 0) {
        for (float& v : plane) v /= length;
      }
    }
    return f;
  }

  // False only when the sphere lies wholly outside a plane.
  bool mayContain(Vec3 centre, float radius) const {
    for (const auto& plane : planes) {
      if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] < -radius)
        return false;
    }
    return true;
  }
};

// The sphere a model matrix makes of a mesh's sphere (centre, radius).
inline std::pair<Vec3, float> placedSphere(const Mat4& model, Vec3 centre, float radius) {
  const Vec3 world = model.column(0) * centre.x + model.column(1) * centre.y +
                     model.column(2) * centre.z + model.column(3);
  const float scale =
      std::max({model.column(0).length(), model.column(1).length(), model.column(2).length()});
  return {world, radius * scale};
}

// What a frame is seen through.
struct View {
  Mat4 viewProjection;
  Frustum frustum;
  // Pixels on screen per metre: at one metre's distance (perspective), or at
  // any (orthographic).
  float pixelsPerMetre = 1;
  Vec3 position;
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0}, up{0, 1, 0};
  bool orthographic = false;
  // How far it sees when the quality cuts it short (0: as far as the camera's far plane).
  float viewDistance = 0;
  // Screen (x, y, 1) to the way a pixel looks, for the sky.
  std::array<float, 9> rays{};
};

inline std::array<float, 9> skyRays(Quat rotation, float fieldOfView, float aspect) {
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  const Vec3 columns[3] = {rotation * Vec3::right() * (tanHalf * aspect),
                           rotation * Vec3::up() * tanHalf, rotation * Vec3::forward()};
  std::array<float, 9> rays{};
  for (int c = 0; c < 3; ++c) {
    rays[static_cast<std::size_t>(c * 3)] = columns[c].x;
    rays[static_cast<std::size_t>(c * 3 + 1)] = columns[c].y;
    rays[static_cast<std::size_t>(c * 3 + 2)] = columns[c].z;
  }
  return rays;
}

}  // namespace desktop::scene
