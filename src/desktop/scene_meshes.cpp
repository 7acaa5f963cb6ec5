/*
 * Builds the triangle meshes the scene renderer uploads, either unit primitives or converted
 * MeshData, and cuts big ones into chunks that can be culled separately. The shape builders send
 * their corners through addVertex and addTriangle; the latter takes the winding from the vertex
 * normals, so a builder only has to get its normals right. meshFromData bypasses both and keeps
 * the winding of its data. chunkMesh works on a finished mesh and reorders its indices, so it has
 * to run before they are uploaded. Nothing is kept between calls.
 */
#include "desktop/scene_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace desktop {

namespace {

using engine::Vec3;

// Round shapes near and far.
constexpr int kCylinderSides = 24, kFarCylinderSides = 10;
constexpr int kSphereStacks = 10, kSphereSlices = 16;
constexpr int kFarSphereStacks = 5, kFarSphereSlices = 8;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Returns the new vertex's index for use in triangles. The colour keeps SceneVertex's default,
// white, so a primitive shows the material's colour unchanged.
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
  // Both sides of the box list their corners in the same order, whose cross product points to +x.
  // At -x its dot product with the three summed normals is negative, so b and c trade places and
  // the triangle faces outward.
  if (Vec3::dot(face, outward) < 0) std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A flat convex polygon, corners in order around it (either way round).
void addPolygon(SceneMesh& mesh, std::initializer_list<Vec3> corners, Vec3 normal) {
  // A fan from the first corner: four corners give (0, 1, 2) and (0, 2, 3). It covers the polygon
  // only if that is convex. The vertices are new for each polygon, so neighbouring faces share no
  // normals and the edges between them stay hard.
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

// Column i of the round side holds its bottom vertex at 2i and its top one at 2i + 1, which relies
// on these being the first vertices in the mesh. The loop runs to i == sides, repeating the first
// column, so that the last side finds its next column without wrapping: 24 sides make 25 columns.
SceneMesh cylinder(const int sides) {
  SceneMesh mesh;
  constexpr float r = 0.5f, h = 0.5f;
  // The round side: two rings sharing smooth normals.
  for (int i = 0; i <= sides; ++i) {
    const float angle = kTau * static_cast<float>(i) / sides;
    const Vec3 normal{std::cos(angle), 0, std::sin(angle)};
    addVertex(mesh, {r * normal.x, -h, r * normal.z}, normal);
    addVertex(mesh, {r * normal.x, h, r * normal.z}, normal);
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
    const std::uint32_t bottom = 2 * i, top = 2 * i + 1, nextBottom = 2 * i + 2,
                        nextTop = 2 * i + 3;
    addTriangle(mesh, bottom, top, nextTop);
    addTriangle(mesh, bottom, nextTop, nextBottom);
  }
  // The caps, flat.
  for (float y : {-h, h}) {
    const Vec3 normal{0, y > 0 ? 1.0f : -1.0f, 0};
    // The caps repeat the rim with vertices of their own, because those of the round side carry
    // normals that point outward, not up or down.
    const std::uint32_t centre = addVertex(mesh, {0, y, 0}, normal);
    for (int i = 0; i <= sides; ++i) {
      const float angle = kTau * static_cast<float>(i) / sides;
      addVertex(mesh, {r * std::cos(angle), y, r * std::sin(angle)}, normal);
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
      addTriangle(mesh, centre, centre + 1 + i, centre + 2 + i);
    }
  }
  return mesh;
}

// Rings of slices + 1 vertices run from the bottom pole (polar 0, y = -0.5) to the top, the last
// vertex of each repeating its first. With 16 slices a ring is 17 vertices, so c = a + 17 lies
// straight above a.
SceneMesh sphere(const int stacks, const int slices) {
  SceneMesh mesh;
  const auto ring = static_cast<std::uint32_t>(slices + 1);
  for (int stack = 0; stack <= stacks; ++stack) {
    const float polar = std::numbers::pi_v<float> * static_cast<float>(stack) / stacks;
    for (int slice = 0; slice <= slices; ++slice) {
      const float angle = kTau * static_cast<float>(slice) / slices;
      const Vec3 normal{std::sin(polar) * std::cos(angle), -std::cos(polar),
                        std::sin(polar) * std::sin(angle)};
      addVertex(mesh, normal * 0.5f, normal);
    }
  }
  for (std::uint32_t stack = 0; stack < static_cast<std::uint32_t>(stacks); ++stack) {
    for (std::uint32_t slice = 0; slice < static_cast<std::uint32_t>(slices); ++slice) {
      const std::uint32_t a = stack * ring + slice, b = a + 1, c = a + ring, d = c + 1;
      addTriangle(mesh, a, c, d);
      // On the first stack a and b are both the bottom pole, so this triangle has no area and
      // addTriangle drops it.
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
  // The slope climbs towards +z, so its normal leans up and back towards -z.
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

// Only the cylinder and the sphere heed `detail`. A value outside the enum falls past the switch
// and gives an empty mesh.
SceneMesh primitiveMesh(engine::PrimitiveShape shape, PrimitiveDetail detail) {
  const bool far = detail == PrimitiveDetail::Far;
  switch (shape) {
    case engine::PrimitiveShape::Box:
      return box();
    case engine::PrimitiveShape::Cylinder:
      return cylinder(far ? kFarCylinderSides : kCylinderSides);
    case engine::PrimitiveShape::Sphere:
      return far ? sphere(kFarSphereStacks, kFarSphereSlices)
                 : sphere(kSphereStacks, kSphereSlices);
    case engine::PrimitiveShape::Ramp:
      return ramp();
    case engine::PrimitiveShape::Plane:
      return plane();
  }
  return {};
}

// With normals, vertices stay shared and the indices are copied as they are. Without them each
// index becomes a vertex of its own, since a corner shared by two triangles would need two
// normals. Normals and colours are read by position index, which is why `data` must be valid.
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
      // Taken before the push, the size is the index the new vertex is about to get.
      mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
      mesh.vertices.push_back(vertex);
    }
  }
  return mesh;
}

void boundChunk(const SceneMesh& mesh, MeshChunk& chunk) {
  chunk.centre = {};
  chunk.radius = 0;
  // Without this return the centre would be infinity minus infinity, which is not a number.
  if (chunk.indexCount == 0) return;
  Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
  for (std::uint32_t i = chunk.firstIndex; i < chunk.firstIndex + chunk.indexCount; ++i) {
    const Vec3 p = mesh.vertices[mesh.indices[i]].position;
    // The running value comes first on purpose: std::min and std::max return their first argument
    // when the second is NaN, so a bad coordinate leaves the box alone.
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  chunk.centre = (low + high) * 0.5f;
  for (std::uint32_t i = chunk.firstIndex; i < chunk.firstIndex + chunk.indexCount; ++i) {
    chunk.radius = std::max(chunk.radius,
                            Vec3::distance(mesh.vertices[mesh.indices[i]].position, chunk.centre));
  }
}

namespace {

float axisOf(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// `maxTriangles` sets the number of cells and is not a hard limit: where triangles crowd together,
// a chunk can hold more.
std::vector<MeshChunk> chunkMesh(SceneMesh& mesh, std::size_t maxTriangles) {
  const std::size_t triangles = mesh.indices.size() / 3;
  if (triangles == 0) return {};
  maxTriangles = std::max<std::size_t>(maxTriangles, 1);
  if (triangles <= maxTriangles) {
    MeshChunk whole{0, static_cast<std::uint32_t>(triangles * 3), {}, 0};
    boundChunk(mesh, whole);
    return {whole};
  }

  auto middle = [&](std::size_t t) {
    return (mesh.vertices[mesh.indices[t * 3]].position +
            mesh.vertices[mesh.indices[t * 3 + 1]].position +
            mesh.vertices[mesh.indices[t * 3 + 2]].position) /
           3;
  };
  Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
  for (std::size_t t = 0; t < triangles; ++t) {
    const Vec3 m = middle(t);
    low = {std::min(low.x, m.x), std::min(low.y, m.y), std::min(low.z, m.z)};
    high = {std::max(high.x, m.x), std::max(high.y, m.y), std::max(high.z, m.z)};
  }
  // The two widest axes, cut into cells of about equal sides.
  const Vec3 extent = high - low;
  int axes[3] = {0, 1, 2};
  std::sort(axes, axes + 3, [&](int a, int b) { return axisOf(extent, a) > axisOf(extent, b); });
  // The floor keeps the divisions below from dividing by zero when all the middles share a line or
  // a point.
  const float wide = std::max(axisOf(extent, axes[0]), 1e-6f);
  const float narrow = std::max(axisOf(extent, axes[1]), 1e-6f);
  // For example, 5000 triangles at 1024 each want 5 cells. Over 200 x 100 that gives across =
  // ceil(sqrt(5 * 2)) = 4 and down = ceil(5 / 4) = 2, so 8 cells of 50 x 50.
  const double cellsWanted = std::ceil(static_cast<double>(triangles) / maxTriangles);
  const int across =
      std::max(1, static_cast<int>(std::ceil(std::sqrt(cellsWanted * wide / narrow))));
  const int down = std::max(1, static_cast<int>(std::ceil(cellsWanted / across)));
  auto cellOf = [&](std::size_t t) {
    const Vec3 m = middle(t);
    const auto index = [](float value, float from, float span, int cells) {
      const int i = static_cast<int>((value - from) / std::max(span, 1e-6f) * cells);
      // A middle on the far edge works out at `cells` itself, one past the last, and is pulled
      // back into it.
      return std::clamp(i, 0, cells - 1);  // a NaN corner lands in the first
    };
    return index(axisOf(m, axes[1]), axisOf(low, axes[1]), narrow, down) * across +
           index(axisOf(m, axes[0]), axisOf(low, axes[0]), wide, across);
  };

  // A counting sort of the triangles by cell.
  const std::size_t cells = static_cast<std::size_t>(across) * static_cast<std::size_t>(down);
  std::vector<std::uint32_t> cellOfTriangle(triangles);
  std::vector<std::uint32_t> starts(cells + 1, 0);
  for (std::size_t t = 0; t < triangles; ++t) {
    cellOfTriangle[t] = static_cast<std::uint32_t>(cellOf(t));
    // Counted one place up, so that the running sum turns starts[c] into the number of triangles
    // before cell c. Counts of 3, 0 and 2 are stored as 0, 3, 0, 2 and become 0, 3, 3, 5.
    ++starts[cellOfTriangle[t] + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) starts[c + 1] += starts[c];
  std::vector<std::uint32_t> sorted(mesh.indices.size());
  // Write positions that advance as cells fill; `starts` itself must stay intact for cutting the
  // chunks below.
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t at = next[cellOfTriangle[t]]++ * 3;
    for (int k = 0; k < 3; ++k) sorted[at + k] = mesh.indices[t * 3 + k];
  }
  // Has to come after the last use of `middle`, which reads the old order, and before boundChunk,
  // which reads the new one.
  mesh.indices = std::move(sorted);

  std::vector<MeshChunk> chunks;
  for (std::size_t c = 0; c < cells; ++c) {
    // Leaving out empty cells opens no gap: each chunk still begins where the previous one ends.
    // The renderer's drawChunks counts on that when it joins neighbouring chunks into one draw
    // call.
    if (starts[c + 1] == starts[c]) continue;
    MeshChunk chunk{starts[c] * 3, (starts[c + 1] - starts[c]) * 3, {}, 0};
    boundChunk(mesh, chunk);
    chunks.push_back(chunk);
  }
  return chunks;
}

}  // namespace desktop
