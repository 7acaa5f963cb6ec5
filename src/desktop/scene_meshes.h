#pragma once
// Triangle meshes as the scene renderer uploads them: the unit primitives and
// the game's own MeshData, with a normal and a colour on every vertex.
//
// Winding: a triangle's front is the side from which its corners (a, b, c)
// run clockwise, so its outward normal is cross(b - a, c - a) in the
// engine's y-up, z-forward world. Back faces are culled.

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/render.h"

namespace desktop {

struct SceneVertex {
  engine::Vec3 position;
  engine::Vec3 normal;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct SceneMesh {
  std::vector<SceneVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
};

// A primitive of size 1 centred on the origin: the box, cylinder, sphere and
// ramp fill [-0.5, 0.5] on every axis (the ramp rising from the bottom edge
// at -z to the top edge at +z), the plane spans [-0.5, 0.5] in x and z at
// y = 0, facing up. Smooth normals on the round sides, flat ones elsewhere.
// Far: the round ones with fewer sides, for when they are small on screen.
enum class PrimitiveDetail { Full, Far };
SceneMesh primitiveMesh(engine::PrimitiveShape shape,
                        PrimitiveDetail detail = PrimitiveDetail::Full);

// A run of a mesh's indices that lie close together, and a sphere (in the
// mesh's own space) holding every vertex they use: what the renderer culls.
struct MeshChunk {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  engine::Vec3 centre;
  float radius = 0;
};

// Sets `chunk`'s sphere: round the box that holds the vertices its run of
// indices uses.
void boundChunk(const SceneMesh& mesh, MeshChunk& chunk);

// Splits a mesh of more than `maxTriangles` triangles into chunks of about
// that many, by where their middles lie on a grid over the two widest axes
// of its bounds, reordering `mesh.indices` so that each chunk's are
// contiguous (each triangle keeps its corners in order). A smaller mesh is
// one chunk. Every triangle is in exactly one chunk; an empty mesh has none.
std::vector<MeshChunk> chunkMesh(SceneMesh& mesh, std::size_t maxTriangles);

// `data` ready to upload (it must be valid()): its normals when it has them,
// else flat normals, one per triangle; its colours as bytes, else white.
SceneMesh meshFromData(const engine::MeshData& data);

}  // namespace desktop
