/*
 * Turns outlines into coloured triangles and hangs them on game objects. sweepSurface joins
 * neighbouring cross-sections into a closed strip and discMesh fans triangles around a disc; both
 * return a mesh by value, which appendMesh can merge with others. addMeshPiece comes last, since
 * it takes the finished mesh over and gives its triangles to both collider and renderer. Nothing
 * is kept between calls.
 */
#include "content/stunt/stunt_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/collider.h"

namespace content::stunt {

using engine::Color;
using engine::MeshData;
using engine::Vec3;

MeshData discMesh(Vec3 centre, float diameter, float thickness, Color color) {
  constexpr int kSides = 24;
  MeshData mesh;
  const Vec3 front = centre + Vec3{0, 0, thickness / 2};
  const Vec3 back = centre - Vec3{0, 0, thickness / 2};
  auto rim = [&](int i) {
    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSides;
    return Vec3{std::cos(angle), std::sin(angle), 0} * (diameter / 2);
  };
  // Each step adds one wedge to both faces and the rim quad between them; a + b points outward,
  // midway between the two corners.
  for (int i = 0; i < kSides; ++i) {
    const Vec3 a = rim(i), b = rim(i + 1);
    mesh.addTriangle(front, front + a, front + b, Vec3::forward(), color);
    mesh.addTriangle(back, back + a, back + b, -Vec3::forward(), color);
    mesh.addQuad(front + a, front + b, back + b, back + a, a + b, color);
  }
  mesh.revision = 1;
  return mesh;
}

MeshData sweepSurface(const std::vector<SweepStation>& stations, float width,
                      const SurfaceLook& look) {
  MeshData mesh;
  if (stations.size() < 2) return mesh;
  const float half = width / 2;
  // A kerb takes at most half the width. With width 8 and kerbWidth 0.5 the strips break at -4,
  // -3.5, 3.5 and 4; a kerbWidth of 5 is cut to 4, which leaves the lane no width.
  const float kerb = std::clamp(look.kerbWidth, 0.0f, half);
  // Across the surface: left edge, inner side of the left kerb, of the right
  // kerb, right edge.
  const float across[4] = {-half, -half + kerb, half - kerb, half};
  const Color strips[3] = {look.kerb, look.lane, look.kerb};

  for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
    const SweepStation& s0 = stations[i];
    const SweepStation& s1 = stations[i + 1];
    // The direction comes from the gap between the centres, so neighbouring stations must not
    // share one. Forward (+Z) crossed with right (+X) gives +Y.
    const Vec3 along = (s1.centre - s0.centre).normalized();
    const Vec3 up = Vec3::cross(along, (s0.right + s1.right).normalized()).normalized();
    auto top0 = [&](int k) { return s0.centre + s0.right * across[k]; };
    auto top1 = [&](int k) { return s1.centre + s1.right * across[k]; };
    for (int k = 0; k < 3; ++k) {
      mesh.addQuad(top0(k), top0(k + 1), top1(k + 1), top1(k), up, strips[k]);
    }
    const Vec3 under0 = s0.centre + s0.down, under1 = s1.centre + s1.down;
    // The underside and the two sides.
    mesh.addQuad(under0 - s0.right * half, under0 + s0.right * half, under1 + s1.right * half,
                 under1 - s1.right * half, -up, look.side);
    mesh.addQuad(top0(0), top1(0), under1 - s1.right * half, under0 - s0.right * half,
                 -(s0.right + s1.right), look.side);
    mesh.addQuad(top0(3), top1(3), under1 + s1.right * half, under0 + s0.right * half,
                 s0.right + s1.right, look.side);
  }
  // The end caps.
  const SweepStation& first = stations.front();
  const SweepStation& second = stations[1];
  const SweepStation& last = stations.back();
  const SweepStation& beforeLast = stations[stations.size() - 2];
  // Where down is zero, as at a ramp's tip, the cap folds into a line without area.
  auto cap = [&](const SweepStation& s, Vec3 outward) {
    mesh.addQuad(s.centre - s.right * half, s.centre + s.right * half,
                 s.centre + s.down + s.right * half, s.centre + s.down - s.right * half, outward,
                 look.side);
  };
  cap(first, first.centre - second.centre);
  cap(last, last.centre - beforeLast.centre);
  mesh.revision = 1;
  return mesh;
}

void appendMesh(MeshData& into, const MeshData& more) {
  // Must be read before the insert: with 24 positions already in `into`, index 2 of `more` becomes
  // 26.
  const auto offset = static_cast<std::uint32_t>(into.positions.size());
  into.positions.insert(into.positions.end(), more.positions.begin(), more.positions.end());
  into.colors.insert(into.colors.end(), more.colors.begin(), more.colors.end());
  for (std::uint32_t index : more.indices) into.indices.push_back(index + offset);
  into.revision = std::max(into.revision, more.revision);
}

void addMeshPiece(engine::GameObject& object, MeshData mesh, const std::string& material) {
  std::vector<int> triangles(mesh.indices.begin(), mesh.indices.end());
  // The collider is filled first, while mesh still holds its positions; the renderer's shared copy
  // is moved out of it below.
  object.addComponent<engine::MeshCollider>().setMesh(mesh.positions, std::move(triangles));
  auto& look = object.addComponent<engine::MeshRenderer>();
  look.material = {material, Color::white()};
  look.mesh = std::make_shared<const MeshData>(std::move(mesh));
}

}  // namespace content::stunt
