#pragma once
// The 2D scene model that the front end draws: flat shapes in the x/y plane,
// seen by an orthographic Camera looking along +z. Line strips are the
// LineRenderers of render.h and particles the ParticleSystems of
// particles.h, drawn in the same pass. Nothing here draws; a headless run
// carries the same model.
//
// Units are world units (metres); every shape sits in its object's space and
// follows its Transform (position, turn about z, scale).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Camera;
class Engine;

// How a flat shape is painted: one colour, or stripes of two. Materials are
// shared by the shapes that use them, so scrolling one (SetTextureOffset)
// moves the stripes of every shape painted with it.
struct Material2D {
  std::string name;
  Color color = Color::white();
  // Stripes `stripeWidth` world units wide across `stripeAngle` degrees, in
  // `stripeColor`; a width of 0 paints the plain colour.
  Color stripeColor = Color::white();
  float stripeWidth = 0;
  float stripeAngle = 45;
  // The stripes' shift in world units, per texture property ("_MainTex",
  // "_BaseMap"); the drawn shift is their sum.
  Vec2 mainTextureOffset;
  Vec2 baseMapOffset;

  // Sets the offset of `property` ("_MainTex" or "_BaseMap"); any other name
  // is logged and ignored.
  void SetTextureOffset(std::string_view property, Vec2 offset);
  Vec2 textureOffset() const { return mainTextureOffset + baseMapOffset; }
};

class ShapeRenderer2D : public Behaviour<ShapeRenderer2D> {
 public:
  enum class Kind {
    Polygon,  // `points`, a convex polygon in either winding
    Circle,   // `radius` around `center`, with `spokes` lines that turn with it
  };
  Kind kind = Kind::Polygon;
  std::vector<Vec2> points;
  Vec2 center;
  float radius = 0.5f;
  int spokes = 0;
  std::shared_ptr<Material2D> material = std::make_shared<Material2D>();
  // A rim drawn over the edge (0: none), world units.
  float outlineWidth = 0;
  Color outlineColor = Color::black();
  // Lower orders are drawn first (behind); equal orders in hierarchy order.
  int sortingOrder = 0;
};

// The 2D drawing applies to a camera that is orthographic: these map between
// world points of the plane and reference screen pixels (1920x1080, origin
// bottom-left), as that camera shows them.
Vec2 worldToScreen2D(const Camera& camera, Vec2 world);
Vec2 screenToWorld2D(const Camera& camera, Vec2 screen);

}  // namespace engine
