#pragma once
// Triangles for the curved stunt pieces (ramps, banked curves, the loop):
// a driving surface swept along a line of cross-sections, with kerbs along
// both edges, sides, an underside and end caps, so the same triangles serve
// as the piece's look and as its static collider.
//
// Units are metres in the piece's own frame: +Z is the way a vehicle drives
// onto it, +Y up, +X to the driver's right.

#include <memory>
#include <vector>

#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/render.h"

namespace content::stunt {

// The colours of a driving surface: the lane, the kerbs along both edges
// (kerbWidth metres each) and the sides and underside.
struct SurfaceLook {
  engine::Color lane;
  engine::Color kerb;
  engine::Color side;
  float kerbWidth = 0.5f;
};

// One cross-section: the middle of the driving surface, the unit direction
// across it to the driver's right, and the offset from the surface down to
// the underside (its length is the thickness there; 0 is allowed, as at the
// tip of a ramp).
struct SweepStation {
  engine::Vec3 centre;
  engine::Vec3 right;
  engine::Vec3 down;
};

// A surface `width` metres across through the stations, in order. Fewer
// than two stations give an empty mesh.
engine::MeshData sweepSurface(const std::vector<SweepStation>& stations, float width,
                              const SurfaceLook& look);

// A disc `diameter` across and `thickness` thick around `centre`, facing
// along ±Z (a coin standing on its edge), in one colour.
engine::MeshData discMesh(engine::Vec3 centre, float diameter, float thickness,
                          engine::Color color);

// Appends `more` to `into` (positions, colours and indices).
void appendMesh(engine::MeshData& into, const engine::MeshData& more);

// A solid wedge-like ramp `width` wide and `length` long on the ground
// (y = 0 is its underside), whose surface rises from heightAt(0) to
// heightAt(length) along +Z; `segments` steps along it.
template <class HeightAt>
std::vector<SweepStation> rampStations(float length, int segments, HeightAt heightAt) {
  std::vector<SweepStation> stations;
  for (int i = 0; i <= segments; ++i) {
    const float z = length * static_cast<float>(i) / static_cast<float>(segments);
    const float y = heightAt(z);
    stations.push_back({{0, y, z}, engine::Vec3::right(), {0, -y, 0}});
  }
  return stations;
}

// Draws `mesh` on `object` and makes it the object's static collider.
void addMeshPiece(engine::GameObject& object, engine::MeshData mesh, const std::string& material);

}  // namespace content::stunt
