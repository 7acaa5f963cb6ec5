#include "desktop/scene_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace desktop {

namespace {

using engine::Vec3;

constexpr int kCylinderSides = 24;
constexpr int kSphereStacks = 16;
constexpr int kSphereSlices = 24;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

std::uint32_t addVertex(SceneMesh& mesh, Vec3 position, Vec3 normal) {
  mesh.vertices.push_back({position, normal});
  return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

// Adds the triangle facing the way its vertex normals point (clockwise seen
// from there), whichever order the corners come in. Slivers of no area, as
// at the sphere's poles, are left out.
void addTriangle(SceneMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const SceneVertex& va = mesh.vertices[a];
  const SceneVertex& vb = mesh.vertices[b];
  const SceneVertex& vc = mesh.vertices[c];
  const Vec3 face = Vec3::cross(vb.position - va.position, vc.position - va.position);
  if (face.length() < 1e-9f) return;
  const Vec3 outward = va.normal + vb.normal + vc.normal;
  if (Vec3::dot(face, outward) < 0) std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A flat convex polygon, corners in order around it (either way round).
void addPolygon(SceneMesh& mesh, std::initializer_list<Vec3> corners, Vec3 normal) {
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (Vec3 corner : corners) addVertex(mesh, corner, normal);
  const auto count = static_cast<std::uint32_t>(corners.size());
  for (std::uint32_t i = 1; i + 1 < count; ++i) addTriangle(mesh, first, first + i, first + i + 1);
}

SceneMesh box() {
  SceneMesh mesh;
  constexpr float h = 0.5f;
  addPolygon(mesh, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, {1, 0, 0});
  addPolygon(mesh, {{-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h}}, {-1, 0, 0});
  addPolygon(mesh, {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}}, {0, 1, 0});
  addPolygon(mesh, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});
  addPolygon(mesh, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});
  addPolygon(mesh, {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}}, {0, 0, -1});
  return mesh;
}

SceneMesh cylinder() {
  SceneMesh mesh;
  constexpr float r = 0.5f, h = 0.5f;
  // The round side: two rings sharing smooth normals.
  for (int i = 0; i <= kCylinderSides; ++i) {
    const float angle = kTau * static_cast<float>(i) / kCylinderSides;
    const Vec3 normal{std::cos(angle), 0, std::sin(angle)};
    addVertex(mesh, {r * normal.x, -h, r * normal.z}, normal);
    addVertex(mesh, {r * normal.x, h, r * normal.z}, normal);
  }
  for (std::uint32_t i = 0; i < kCylinderSides; ++i) {
    const std::uint32_t bottom = 2 * i, top = 2 * i + 1, nextBottom = 2 * i + 2,
                        nextTop = 2 * i + 3;
    addTriangle(mesh, bottom, top, nextTop);
    addTriangle(mesh, bottom, nextTop, nextBottom);
  }
  // The caps, flat.
  for (float y : {-h, h}) {
    const Vec3 normal{0, y > 0 ? 1.0f : -1.0f, 0};
    const std::uint32_t centre = addVertex(mesh, {0, y, 0}, normal);
    for (int i = 0; i <= kCylinderSides; ++i) {
      const float angle = kTau * static_cast<float>(i) / kCylinderSides;
      addVertex(mesh, {r * std::cos(angle), y, r * std::sin(angle)}, normal);
    }
    for (std::uint32_t i = 0; i < kCylinderSides; ++i) {
      addTriangle(mesh, centre, centre + 1 + i, centre + 2 + i);
    }
  }
  return mesh;
}

SceneMesh sphere() {
  SceneMesh mesh;
  constexpr std::uint32_t ring = kSphereSlices + 1;
  for (int stack = 0; stack <= kSphereStacks; ++stack) {
    const float polar = std::numbers::pi_v<float> * static_cast<float>(stack) / kSphereStacks;
    for (int slice = 0; slice <= kSphereSlices; ++slice) {
      const float angle = kTau * static_cast<float>(slice) / kSphereSlices;
      const Vec3 normal{std::sin(polar) * std::cos(angle), -std::cos(polar),
                        std::sin(polar) * std::sin(angle)};
      addVertex(mesh, normal * 0.5f, normal);
    }
  }
  for (std::uint32_t stack = 0; stack < kSphereStacks; ++stack) {
    for (std::uint32_t slice = 0; slice < kSphereSlices; ++slice) {
      const std::uint32_t a = stack * ring + slice, b = a + 1, c = a + ring, d = c + 1;
      addTriangle(mesh, a, c, d);
      addTriangle(mesh, a, d, b);
    }
  }
  return mesh;
}

SceneMesh ramp() {
  SceneMesh mesh;
  constexpr float h = 0.5f;
  addPolygon(mesh, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});
  addPolygon(mesh, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});
  addPolygon(mesh, {{-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}}, Vec3{0, 1, -1}.normalized());
  addPolygon(mesh, {{h, -h, -h}, {h, -h, h}, {h, h, h}}, {1, 0, 0});
  addPolygon(mesh, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}}, {-1, 0, 0});
  return mesh;
}

SceneMesh plane() {
  SceneMesh mesh;
  constexpr float h = 0.5f;
  addPolygon(mesh, {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}, {0, 1, 0});
  return mesh;
}

std::uint8_t toByte(float channel) {
  const float clamped = channel > 0 ? std::min(channel, 1.0f) : 0.0f;  // NaN -> 0
  return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

void paint(SceneVertex& vertex, const engine::Color& color) {
  vertex.r = toByte(color.r);
  vertex.g = toByte(color.g);
  vertex.b = toByte(color.b);
  vertex.a = toByte(color.a);
}

}  // namespace

SceneMesh primitiveMesh(engine::PrimitiveShape shape) {
  switch (shape) {
    case engine::PrimitiveShape::Box:
      return box();
    case engine::PrimitiveShape::Cylinder:
      return cylinder();
    case engine::PrimitiveShape::Sphere:
      return sphere();
    case engine::PrimitiveShape::Ramp:
      return ramp();
    case engine::PrimitiveShape::Plane:
      return plane();
  }
  return {};
}

SceneMesh meshFromData(const engine::MeshData& data) {
  SceneMesh mesh;
  const bool coloured = !data.colors.empty();
  if (!data.normals.empty()) {
    mesh.vertices.resize(data.positions.size());
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
      mesh.vertices[i].position = data.positions[i];
      mesh.vertices[i].normal = data.normals[i];
      if (coloured) paint(mesh.vertices[i], data.colors[i]);
    }
    mesh.indices = data.indices;
    return mesh;
  }
  // Flat shading: every triangle gets corners of its own with its face normal.
  mesh.vertices.reserve(data.indices.size());
  mesh.indices.reserve(data.indices.size());
  for (std::size_t t = 0; t + 2 < data.indices.size(); t += 3) {
    const std::uint32_t corners[3] = {data.indices[t], data.indices[t + 1], data.indices[t + 2]};
    const Vec3 a = data.positions[corners[0]], b = data.positions[corners[1]],
               c = data.positions[corners[2]];
    Vec3 normal = Vec3::cross(b - a, c - a).normalized();
    if (normal == Vec3::zero()) normal = Vec3::up();  // a sliver: any normal will do
    for (std::uint32_t corner : corners) {
      SceneVertex vertex{data.positions[corner], normal};
      if (coloured) paint(vertex, data.colors[corner]);
      mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
      mesh.vertices.push_back(vertex);
    }
  }
  return mesh;
}

}  // namespace desktop
