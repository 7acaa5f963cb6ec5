#pragma once
// The 2D scene as triangles for the front end: the sky behind, then every
// flat shape (ShapeRenderer2D), line strip (LineRenderer) and particle, in
// sorting order, in world units of the x/y plane. Pure arithmetic on the
// engine's model, so it runs (and is tested) without a window.

#include <cstdint>
#include <vector>

#include "engine/color.h"
#include "engine/math.h"

namespace engine {
class Camera;
class Engine;
}  // namespace engine

namespace desktop {

struct Vertex2D {
  float x, y;                  // world units
  float r, g, b, a;            // the colour
  float sr, sg, sb, sa;        // the stripes' colour
  float stripeWidth;           // world units; 0 paints the plain colour
  float stripeAngle;           // radians
  float offsetX, offsetY;      // the stripes' shift, world units
};

struct Scene2DGeometry {
  std::vector<Vertex2D> vertices;  // three per triangle
  engine::Vec2 eye;                // the camera's place
  engine::Vec2 halfView;           // half the view's width and height, world units
  int shapes = 0, lines = 0, particles = 0;
};

// Whether `engine`'s main camera shows a 2D scene (it is orthographic).
bool shows2DScene(const engine::Engine& engine);

// The frame's triangles as the main camera sees them; empty without one.
Scene2DGeometry build2DScene(const engine::Engine& engine);

}  // namespace desktop
