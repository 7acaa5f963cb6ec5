#pragma once
// The 3D scene model that the front end draws: shapes with a material, the
// camera the screen shows, the sun, line strips, and the sky and fog of the
// running scene. Nothing here draws; a headless run carries the same model.
//
// Units are metres; every shape sits in its object's space and follows its
// Transform (position, rotation, scale).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Engine;

enum class PrimitiveShape {
  Box,       // size.x by size.y by size.z
  Cylinder,  // axis along y: diameter size.x (and size.z), height size.y
  Sphere,    // diameter size.x (and size.y, size.z: an ellipsoid)
  Ramp,      // a wedge: full height size.y at +z, nothing at -z
  Plane,     // size.x by size.z at y = 0, facing up
};

// Triangles in an object's own space, for what is not a primitive (terrain,
// roads). Renderers share it; whoever edits it bumps `revision`, so the
// front end knows to take the new triangles.
struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // one per position, or empty for flat shading
  std::vector<Color> colors;  // one per position, or empty for the material's
  // Three per triangle, clockwise as seen from the side it shows (its
  // outside); the other side is not drawn.
  std::vector<std::uint32_t> indices;
  std::uint64_t revision = 0;

  // The sizes agree and every index names a position.
  bool valid() const;

  // Adds the flat quad a-b-c-d (corners in order around it, either way round)
  // so that it shows towards `outward`, in `color`. Halves that enclose no
  // area add nothing. Leaves normals alone (flat shading).
  void addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Color color);
  // The same for one triangle.
  void addTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Color color);
};

struct Material {
  std::string name;  // what paint and effects look the parts up by, e.g. "Body"
  // Alpha below 1 lets what is behind show through (glass, water); 0 hides it.
  Color color;
  bool unlit = false;  // drawn in its colour whatever the light (lamps, markers)
};

class MeshRenderer : public Behaviour<MeshRenderer> {
 public:
  PrimitiveShape shape = PrimitiveShape::Box;
  // Drawn instead of `shape` when set.
  std::shared_ptr<const MeshData> mesh;
  // Coarser looks of `mesh` for seeing it from afar, nearest first: each is
  // drawn instead once the camera is `from` metres or more from the middle
  // of `mesh` (a big terrain's pieces). Headless runs leave them alone.
  struct Lod {
    float from = 0;
    std::shared_ptr<const MeshData> mesh;
  };
  std::vector<Lod> lods;
  Vec3 size{1, 1, 1};  // of the shape, before the Transform's scale
  Vec3 center;         // of the shape, in the object's space
  // A value: every renderer, and every copy of a template, paints on its own.
  Material material;
  // Lays a soft dark blob on the ground below it (vehicles): under its
  // footprint, fainter the higher it is above the ground.
  bool castShadow = false;
};

// A picture a camera draws into instead of the screen (a speed camera's
// photo). Headless runs only count the renders; the desktop front end will
// draw into it and show it where a RawImage names it.
struct RenderTexture {
  std::string name;
  int width = 0, height = 0;  // pixels
  int renderCount = 0;        // pictures drawn into it so far
};

class Camera : public Behaviour<Camera> {
 public:
  float fieldOfView = 60;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, metres
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  int depth = 0;
  // Where render() draws; when empty, render() draws nothing.
  std::shared_ptr<RenderTexture> targetTexture;

  // Draws one picture into targetTexture now; nothing without one.
  void render();

  // The camera the screen shows: of the enabled cameras on active objects
  // that draw into no texture, the one with the highest depth, the first in
  // hierarchy order on a tie (loaded scenes in load order). nullptr when
  // there is none.
  static Camera* main(const Engine& engine);
};

// The sun: shines along its object's forward.
class Light : public Behaviour<Light> {
 public:
  Color color;
  float intensity = 1;
};

// A strip of line segments through `positions` (the draw-a-line mode, guides).
class LineRenderer : public Behaviour<LineRenderer> {
 public:
  std::vector<Vec3> positions;  // world space, or the object's when !useWorldSpace
  bool useWorldSpace = true;
  bool loop = false;  // joins the last point back to the first
  float width = 0.1f;
  Color color;
};

// The sky and the air of the running game; scenes set it when they load.
struct RenderSettings {
  Color skyTop{0.30f, 0.52f, 0.78f, 1};
  Color skyHorizon{0.72f, 0.83f, 0.92f, 1};
  Color ambient{0.38f, 0.40f, 0.44f, 1};
  bool fog = true;
  Color fogColor{0.72f, 0.83f, 0.92f, 1};
  float fogStart = 80;  // metres from the camera
  float fogEnd = 450;

  friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

// How much of the scene the front end draws, trading detail for frames on
// slow machines; the game's graphics quality sets it. Scenes leave it alone.
struct RenderQuality {
  // Nothing further than this is drawn (metres; 0: as far as the camera
  // sees), and the fog thickens to end there, so that the edge is not seen.
  float viewDistance = 0;
  bool shadows = true;
  // Of each particle system's live particles, the share drawn (0..1).
  float particleShare = 1;
  // Round shapes smaller than this on screen (pixels across) take their
  // coarser look, and meshes with coarser looks switch this much nearer
  // (a factor on their distances, 1: as authored).
  float coarsePixels = 24;
  float lodDistanceScale = 1;

  friend bool operator==(const RenderQuality&, const RenderQuality&) = default;
};

}  // namespace engine
