#include "content/stunt/stunt_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/physics/collider.h"

namespace content::stunt {

using engine::Color;
using engine::MeshData;
using engine::Vec3;

namespace {

// Adds the quad a-b-c-d (corners in order around it, either way round) so
// that it shows towards `outward`. Corners that enclose no area add nothing.
void addQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Color color) {
  const Vec3 face = Vec3::cross(b - a, c - a) + Vec3::cross(c - a, d - a);
  if (face.length() < 1e-6f) return;
  if (Vec3::dot(face, outward) < 0) std::swap(b, d);
  const auto first = static_cast<std::uint32_t>(mesh.positions.size());
  for (Vec3 corner : {a, b, c, d}) {
    mesh.positions.push_back(corner);
    mesh.colors.push_back(color);
  }
  const bool firstHalf = Vec3::cross(b - a, c - a).length() > 1e-9f;
  const bool secondHalf = Vec3::cross(c - a, d - a).length() > 1e-9f;
  if (firstHalf) mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2});
  if (secondHalf) mesh.indices.insert(mesh.indices.end(), {first, first + 2, first + 3});
}

void addTriangle(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Color color) {
  if (Vec3::dot(Vec3::cross(b - a, c - a), outward) < 0) std::swap(b, c);
  const auto first = static_cast<std::uint32_t>(mesh.positions.size());
  for (Vec3 corner : {a, b, c}) {
    mesh.positions.push_back(corner);
    mesh.colors.push_back(color);
  }
  mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2});
}

}  // namespace

MeshData discMesh(Vec3 centre, float diameter, float thickness, Color color) {
  constexpr int kSides = 24;
  MeshData mesh;
  const Vec3 front = centre + Vec3{0, 0, thickness / 2};
  const Vec3 back = centre - Vec3{0, 0, thickness / 2};
  auto rim = [&](int i) {
    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSides;
    return Vec3{std::cos(angle), std::sin(angle), 0} * (diameter / 2);
  };
  for (int i = 0; i < kSides; ++i) {
    const Vec3 a = rim(i), b = rim(i + 1);
    addTriangle(mesh, front, front + a, front + b, Vec3::forward(), color);
    addTriangle(mesh, back, back + a, back + b, -Vec3::forward(), color);
    addQuad(mesh, front + a, front + b, back + b, back + a, a + b, color);
  }
  mesh.revision = 1;
  return mesh;
}

MeshData sweepSurface(const std::vector<SweepStation>& stations, float width,
                      const SurfaceLook& look) {
  MeshData mesh;
  if (stations.size() < 2) return mesh;
  const float half = width / 2;
  const float kerb = std::clamp(look.kerbWidth, 0.0f, half);
  // Across the surface: left edge, inner side of the left kerb, of the right
  // kerb, right edge.
  const float across[4] = {-half, -half + kerb, half - kerb, half};
  const Color strips[3] = {look.kerb, look.lane, look.kerb};

  for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
    const SweepStation& s0 = stations[i];
    const SweepStation& s1 = stations[i + 1];
    const Vec3 along = (s1.centre - s0.centre).normalized();
    const Vec3 up = Vec3::cross(along, (s0.right + s1.right).normalized()).normalized();
    auto top0 = [&](int k) { return s0.centre + s0.right * across[k]; };
    auto top1 = [&](int k) { return s1.centre + s1.right * across[k]; };
    for (int k = 0; k < 3; ++k) {
      addQuad(mesh, top0(k), top0(k + 1), top1(k + 1), top1(k), up, strips[k]);
    }
    const Vec3 under0 = s0.centre + s0.down, under1 = s1.centre + s1.down;
    // The underside and the two sides.
    addQuad(mesh, under0 - s0.right * half, under0 + s0.right * half, under1 + s1.right * half,
            under1 - s1.right * half, -up, look.side);
    addQuad(mesh, top0(0), top1(0), under1 - s1.right * half, under0 - s0.right * half,
            -(s0.right + s1.right), look.side);
    addQuad(mesh, top0(3), top1(3), under1 + s1.right * half, under0 + s0.right * half,
            s0.right + s1.right, look.side);
  }
  // The end caps.
  const SweepStation& first = stations.front();
  const SweepStation& second = stations[1];
  const SweepStation& last = stations.back();
  const SweepStation& beforeLast = stations[stations.size() - 2];
  auto cap = [&](const SweepStation& s, Vec3 outward) {
    addQuad(mesh, s.centre - s.right * half, s.centre + s.right * half,
            s.centre + s.down + s.right * half, s.centre + s.down - s.right * half, outward,
            look.side);
  };
  cap(first, first.centre - second.centre);
  cap(last, last.centre - beforeLast.centre);
  mesh.revision = 1;
  return mesh;
}

void appendMesh(MeshData& into, const MeshData& more) {
  const auto offset = static_cast<std::uint32_t>(into.positions.size());
  into.positions.insert(into.positions.end(), more.positions.begin(), more.positions.end());
  into.colors.insert(into.colors.end(), more.colors.begin(), more.colors.end());
  for (std::uint32_t index : more.indices) into.indices.push_back(index + offset);
  into.revision = std::max(into.revision, more.revision);
}

void addMeshPiece(engine::GameObject& object, MeshData mesh, const std::string& material) {
  std::vector<int> triangles(mesh.indices.begin(), mesh.indices.end());
  object.addComponent<engine::MeshCollider>().setMesh(mesh.positions, std::move(triangles));
  auto& look = object.addComponent<engine::MeshRenderer>();
  look.material = {material, Color::white()};
  look.mesh = std::make_shared<const MeshData>(std::move(mesh));
}

}  // namespace content::stunt
