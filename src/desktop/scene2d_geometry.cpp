/*
 * Flattens the engine's 2D renderers into one list of coloured triangles. build2DScene frames the
 * main camera's view, writes the sky first, then gathers the enabled shapes, lines and particle
 * systems as Items, orders them and hands each to addShape, addLine or addParticles. Those work
 * out world-space points and pass them to a shared Builder, which appends to the result's vertex
 * list. A vertex carries no depth, so its place in that list alone decides what covers what.
 */
#include "desktop/scene2d_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/render2d.h"
#include "engine/ui.h"

namespace desktop {

using engine::Color;
using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCircleSides = 28;
constexpr int kJointSides = 10;
constexpr int kLineOrder = 6;       // lines go over the course, under the cars
constexpr int kParticleOrder = 20;  // effects over everything

struct Paint {
  Color color, stripe;
  float width = 0, angle = 0;
  Vec2 offset;
};

// Without a material the stripe width stays 0, so no stripes are painted. The angle goes from
// degrees to radians here (90 becomes about 1.571) because the shader feeds it straight to cos and
// sin.
Paint paintOf(const engine::Material2D* material) {
  if (!material) return {};
  return {material->color, material->stripeColor, material->stripeWidth,
          material->stripeAngle * kPi / 180, material->textureOffset()};
}

// Width 0 makes the fragment shader skip the stripe test.
Paint plain(Color color) { return {color, color, 0, 0, {}}; }

class Builder {
 public:
  explicit Builder(Scene2DGeometry& out) : out_(out) {}

  // Every corner repeats the whole paint, so shapes of different paints can share one draw call.
  // The values are matched to Vertex2D by position: reordering its fields means reordering this
  // list.
  void triangle(Vec2 a, Vec2 b, Vec2 c, const Paint& p) {
    for (Vec2 v : {a, b, c}) {
      out_.vertices.push_back({v.x, v.y, p.color.r, p.color.g, p.color.b, p.color.a, p.stripe.r,
                               p.stripe.g, p.stripe.b, p.stripe.a, p.width, p.angle, p.offset.x,
                               p.offset.y});
    }
  }
  // The corners must go round the edge in order, since the quad is cut along a to c.
  void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, const Paint& p) {
    triangle(a, b, c, p);
    triangle(a, c, d, p);
  }
  // Fills the outline exactly only when points[0] can see every other point, as in a convex one.
  // Five points give three triangles.
  void fan(const std::vector<Vec2>& points, const Paint& p) {
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) triangle(points[0], points[i], points[i + 1], p);
  }
  // A band `width` wide along a to b.
  void segment(Vec2 a, Vec2 b, float width, const Paint& p) {
    const Vec2 d = b - a;
    const float length = d.length();
    // Guards the divisions below against a zero length; the negated form turns away a NaN length
    // too.
    if (!(length > 1e-6f)) return;
    // Half the width, square to the line: from (0,0) to (4,0) with width 2 this is (0,1), so the
    // band reaches from y = -1 to y = 1.
    const Vec2 n{-d.y / length * width / 2, d.x / length * width / 2};
    quad(a - n, b - n, b + n, a + n, p);
  }
  void disc(Vec2 center, float radius, int sides, const Paint& p) {
    std::vector<Vec2> ring;
    for (int i = 0; i < sides; ++i) {
      const float t = 2 * kPi * i / sides;
      ring.push_back(center + Vec2{std::cos(t) * radius, std::sin(t) * radius});
    }
    fan(ring, p);
  }

 private:
  Scene2DGeometry& out_;
};

// Flat points go in at z = 0, and whatever z the transform gives them is dropped.
Vec2 toWorld(const engine::Transform& transform, Vec2 local) {
  const engine::Vec3 p = transform.transformPoint({local.x, local.y, 0});
  return {p.x, p.y};
}

// Points are placed by the transform before any band is drawn, so the object's scale stretches the
// outline's path but not its thickness, which stays in world units.
void addShape(Builder& draw, const engine::ShapeRenderer2D& shape) {
  const engine::Transform& transform = shape.transform();
  const Paint paint = paintOf(shape.material.get());
  std::vector<Vec2> outline;
  if (shape.kind == engine::ShapeRenderer2D::Kind::Circle) {
    for (int i = 0; i < kCircleSides; ++i) {
      const float t = 2 * kPi * i / kCircleSides;
      outline.push_back(
          toWorld(transform, shape.center + Vec2{std::cos(t) * shape.radius, std::sin(t) * shape.radius}));
    }
  } else {
    for (Vec2 p : shape.points) outline.push_back(toWorld(transform, p));
  }
  // Too few points for a triangle: neither fill, outline nor spokes are drawn.
  if (outline.size() < 3) return;
  draw.fan(outline, paint);
  if (shape.outlineWidth > 0) {
    const Paint rim = plain(shape.outlineColor);
    // The remainder joins the last point back to the first: with four points the final band runs
    // from 3 to 0.
    for (std::size_t i = 0; i < outline.size(); ++i) {
      draw.segment(outline[i], outline[(i + 1) % outline.size()], shape.outlineWidth, rim);
    }
  }
  // Spokes turn with the object, so a rolling wheel is seen to roll.
  if (shape.kind == engine::ShapeRenderer2D::Kind::Circle && shape.spokes > 0) {
    const Paint spoke = plain(shape.outlineWidth > 0 ? shape.outlineColor : Color{0.7f, 0.7f, 0.7f, 1});
    const Vec2 middle = toWorld(transform, shape.center);
    for (int i = 0; i < shape.spokes; ++i) {
      // Half a turn is enough, as each spoke crosses the middle to both sides: three spokes lie at
      // 0, 60 and 120 degrees and show six arms.
      const float t = kPi * i / shape.spokes;
      const Vec2 arm{std::cos(t) * shape.radius * 0.8f, std::sin(t) * shape.radius * 0.8f};
      draw.segment(toWorld(transform, shape.center - arm), toWorld(transform, shape.center + arm),
                   shape.radius * 0.15f, spoke);
    }
    draw.disc(middle, shape.radius * 0.25f, kJointSides, spoke);
  }
}

void addLine(Builder& draw, const engine::LineRenderer& line) {
  const engine::Transform& transform = line.transform();
  std::vector<Vec2> points;
  for (const engine::Vec3& p : line.positions) {
    points.push_back(line.useWorldSpace ? Vec2{p.x, p.y} : toWorld(transform, {p.x, p.y}));
  }
  // With two points a closing band would only repeat the first one.
  if (line.loop && points.size() > 2) points.push_back(points.front());
  const Paint paint = plain(line.color);
  // A single position gives no band, just the dot drawn below.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    draw.segment(points[i], points[i + 1], line.width, paint);
  }
  // Round joints and ends, as the line's colliders are.
  for (Vec2 p : points) draw.disc(p, line.width / 2, kJointSides, paint);
}

// Each particle becomes a square with sides along the world axes, centred on its position.
void addParticles(Builder& draw, const engine::ParticleSystem& system) {
  for (const engine::Particle& particle : system.particles()) {
    const engine::Vec3 at = system.worldPosition(particle);
    const float half = system.sizeOf(particle) / 2;
    const Vec2 c{at.x, at.y};
    draw.quad(c + Vec2{-half, -half}, c + Vec2{half, -half}, c + Vec2{half, half},
              c + Vec2{-half, half}, plain(system.colorOf(particle)));
  }
}

// Exactly one of the three pointers must be set: component() and kind() take the item for a
// particle system when the first two are null.
struct Item {
  int order;
  const engine::ShapeRenderer2D* shape = nullptr;
  const engine::LineRenderer* line = nullptr;
  const engine::ParticleSystem* particles = nullptr;

  const engine::Component& component() const {
    if (shape) return *shape;
    if (line) return *line;
    return *particles;
  }
  int kind() const { return shape ? 0 : line ? 1 : 2; }
};

// Puts each run of items of one kind and order into hierarchy order. They
// joined the registry mostly in that order already, so a run is only sorted
// when two neighbours are the wrong way round.
void inHierarchyOrder(const engine::Engine& engine, std::vector<Item>& items) {
  const auto before = [&engine](const Item& a, const Item& b) {
    return engine.drawsBefore(a.component(), b.component());
  };
  // Relies on items already being grouped by order and, within an order, by kind. A shape of order
  // 6 therefore stays before the lines, whatever the hierarchy says.
  for (std::size_t first = 0; first < items.size();) {
    std::size_t end = first + 1;
    bool sorted = true;
    while (end < items.size() && items[end].order == items[first].order &&
           items[end].kind() == items[first].kind()) {
      sorted = sorted && !before(items[end], items[end - 1]);
      ++end;
    }
    if (!sorted) std::sort(items.begin() + first, items.begin() + end, before);
    first = end;
  }
}

}  // namespace

bool shows2DScene(const engine::Engine& engine) {
  const engine::Camera* camera = engine::Camera::main(engine);
  return camera && camera->orthographic;
}

Scene2DGeometry build2DScene(const engine::Engine& engine) {
  Scene2DGeometry out;
  const engine::Camera* camera = engine::Camera::main(engine);
  if (!camera) return out;
  const engine::Vec3 eye = camera->transform().position();
  out.eye = {eye.x, eye.y};
  const float aspect = engine::kReferenceScreenSize.x / engine::kReferenceScreenSize.y;
  // orthographicSize is half the view's height. The width follows the reference screen, not the
  // window: at 16 to 9, a size of 5 gives about 8.89 by 5.
  out.halfView = {camera->orthographicSize * aspect, camera->orthographicSize};
  Builder draw(out);

  // The sky: top colour above, the horizon's below.
  const engine::RenderSettings& sky = engine.renderSettings();
  const Vec2 lo = out.eye - out.halfView, hi = out.eye + out.halfView;
  Paint top = plain(sky.skyTop), horizon = plain(sky.skyHorizon);
  // Written by hand because Builder gives all corners of a triangle one paint, while the gradient
  // needs the horizon's colour at lo.y and the top's at hi.y.
  out.vertices.push_back({lo.x, lo.y, horizon.color.r, horizon.color.g, horizon.color.b, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  out.vertices.push_back({hi.x, lo.y, horizon.color.r, horizon.color.g, horizon.color.b, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  out.vertices.push_back({hi.x, hi.y, top.color.r, top.color.g, top.color.b, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  out.vertices.push_back({lo.x, lo.y, horizon.color.r, horizon.color.g, horizon.color.b, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  out.vertices.push_back({hi.x, hi.y, top.color.r, top.color.g, top.color.b, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  out.vertices.push_back({lo.x, hi.y, top.color.r, top.color.g, top.color.b, 1, 0, 0, 0, 0, 0, 0, 0, 0});

  // From the registry, each kind in joining order: shapes, then lines, then
  // particles, as the hierarchy would give them.
  const engine::RenderRegistry& registry = engine.renderRegistry();
  std::vector<Item> items;
  for (const auto* shape : registry.shapes2D()) {
    if (shape->isActiveAndEnabled()) items.push_back({shape->sortingOrder, shape});
  }
  for (const auto* line : registry.lines()) {
    if (line->isActiveAndEnabled()) items.push_back({kLineOrder, nullptr, line});
  }
  for (const auto* system : registry.particleSystems()) {
    if (system->isActiveAndEnabled() && !system->particles().empty()) {
      items.push_back({kParticleOrder, nullptr, nullptr, system});
    }
  }
  // Must be stable: equal orders have to keep the gathering order, which inHierarchyOrder needs to
  // find its runs.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.order < b.order; });
  inHierarchyOrder(engine, items);
  for (const Item& item : items) {
    if (item.shape) {
      addShape(draw, *item.shape);
      ++out.shapes;
    } else if (item.line) {
      addLine(draw, *item.line);
      ++out.lines;
    } else {
      addParticles(draw, *item.particles);
      // Counts systems, not single particles.
      ++out.particles;
    }
  }
  return out;
}

}  // namespace desktop
