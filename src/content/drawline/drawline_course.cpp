/*
 * Turns the plain level spec into live scene objects, and builds the car the same way. Each
 * builder creates a child of the given parent, then adds its collider, its flat shapes and the
 * component that acts on contact, with collider and shape coordinates relative to that child.
 * Zones that fail the level are triggers on the hazard layer carrying DrawLineFailed; the finish
 * shares that layer but carries Finish instead. Sorting orders are fixed across the builders:
 * ground bodies 0, bands and blocks 1, hazards and mud 2, no-draw zones 3, finish 4 and 5, car 10
 * to 12.
 */
#include "content/drawline/drawline_course.h"

#include <cmath>
#include <memory>

#include "drawline/car_controller.h"
#include "drawline/drawline_layers.h"
#include "drawline/level_triggers.h"
#include "drawline/move_materials.h"
#include "drawline/obstacles.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render2d.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

// Each call allocates a fresh material, so two objects share one only when the same pointer is
// handed to both. That matters for water and mud, whose material is also given to a component. A
// call without stripe arguments leaves the stripe width at 0.
std::shared_ptr<engine::Material2D> material(std::string name, Color color, Color stripe = {},
                                             float stripeWidth = 0, float angle = 45) {
  auto m = std::make_shared<engine::Material2D>();
  m->name = std::move(name);
  m->color = color;
  m->stripeColor = stripe;
  m->stripeWidth = stripeWidth;
  m->stripeAngle = angle;
  return m;
}

// The look of each ground style: body and the band along its top.
struct Look {
  std::shared_ptr<engine::Material2D> body, top;
};

// Grass leaves the switch and takes the return below it, which also covers a value outside the
// enum, so a ground piece has a look whatever its style holds.
Look lookOf(GroundStyle style) {
  switch (style) {
    case GroundStyle::Dirt:
      return {material("Dirt", {0.55f, 0.38f, 0.22f, 1}, {0.50f, 0.34f, 0.19f, 1}, 0.5f),
              material("DirtTop", {0.66f, 0.48f, 0.28f, 1})};
    case GroundStyle::Rock:
      return {material("Rock", {0.45f, 0.46f, 0.50f, 1}, {0.40f, 0.41f, 0.45f, 1}, 0.7f, 30),
              material("RockTop", {0.58f, 0.59f, 0.62f, 1})};
    case GroundStyle::Wood:
      return {material("Wood", {0.62f, 0.42f, 0.22f, 1}, {0.55f, 0.36f, 0.18f, 1}, 0.3f, 0),
              material("WoodTop", {0.72f, 0.52f, 0.30f, 1})};
    case GroundStyle::Ice:
      return {material("Ice", {0.70f, 0.86f, 0.95f, 1}, {0.78f, 0.92f, 0.98f, 1}, 0.6f, 60),
              material("IceTop", {0.92f, 0.97f, 1.0f, 1})};
    case GroundStyle::Grass:
      break;
  }
  return {material("Soil", {0.50f, 0.33f, 0.20f, 1}, {0.46f, 0.30f, 0.18f, 1}, 0.5f),
          material("Grass", {0.32f, 0.66f, 0.24f, 1})};
}

// Corners run counter-clockwise from the bottom left, centred on the object's own origin: a size
// of {4, 2} gives (-2, -1), (2, -1), (2, 1), (-2, 1).
std::vector<Vec2> boxCorners(Vec2 size) {
  const Vec2 h = size * 0.5f;
  return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

// `at` goes through setPosition, while the inner parts of the finish and the car use
// setLocalPosition. The angle is in degrees about the z axis and turns the whole object, so
// colliders and shapes added later need no rotation of their own.
GameObject& place(GameObject& parent, std::string name, Vec2 at, float angle = 0) {
  GameObject& object = parent.createChild(std::move(name));
  object.transform().setPosition({at.x, at.y, 0});
  if (angle != 0) object.transform().setRotation(engine::Quat::angleAxis(angle, {0, 0, 1}));
  return object;
}

// Adds a new renderer at each call, so one object can carry several shapes, such as a ground body
// and its band. The returned reference lets the caller set an outline.
engine::ShapeRenderer2D& polygonShape(GameObject& object, std::vector<Vec2> points,
                                      std::shared_ptr<engine::Material2D> look, int order) {
  auto& shape = object.addComponent<engine::ShapeRenderer2D>();
  shape.points = std::move(points);
  shape.material = std::move(look);
  shape.sortingOrder = order;
  return shape;
}

engine::ShapeRenderer2D& circleShape(GameObject& object, Vec2 center, float radius,
                                     std::shared_ptr<engine::Material2D> look, int order) {
  auto& shape = object.addComponent<engine::ShapeRenderer2D>();
  shape.kind = engine::ShapeRenderer2D::Kind::Circle;
  shape.center = center;
  shape.radius = radius;
  shape.material = std::move(look);
  shape.sortingOrder = order;
  return shape;
}

// A solid block: a box collider on the object and its body shape.
void solidBox(GameObject& object, Vec2 size, std::shared_ptr<engine::Material2D> look, int order,
              float friction = 0.9f) {
  // The collider sits on the object itself, so whether the block moves depends on the caller:
  // movers, fallers and crates add a Rigidbody2D first, ground pieces add none.
  auto& box = object.addComponent<engine::BoxCollider2D>();
  box.setSize(size);
  box.setFriction(friction);
  polygonShape(object, boxCorners(size), std::move(look), order).outlineWidth = 0.05f;
}

void buildGround(GameObject& parent, const GroundPiece& piece, int index) {
  const Look look = lookOf(piece.style);
  // Ice differs from the other styles in grip as well as colour: 0.05 against 0.9.
  const float friction = piece.style == GroundStyle::Ice ? 0.05f : 0.9f;
  // Corner points win over the box. They are level coordinates, so the object stays at the origin
  // with no angle, and the piece gets no top band.
  if (!piece.points.empty()) {
    GameObject& object = place(parent, "Ground" + std::to_string(index), {0, 0});
    auto& polygon = object.addComponent<engine::PolygonCollider2D>();
    polygon.setPoints(piece.points);
    polygon.setFriction(friction);
    polygonShape(object, piece.points, look.body, 0).outlineWidth = 0.05f;
    return;
  }
  GameObject& object =
      place(parent, "Ground" + std::to_string(index), piece.box.center, piece.box.angle);
  solidBox(object, piece.box.size, look.body, 0, friction);
  // The band along the top: grass, a plank's edge, frost.
  const Vec2 h = piece.box.size * 0.5f;
  // Capped by the piece's height so that the band stays inside a thin plank. A box 4 high has its
  // band from 1.75 to 2 above the centre; one 0.1 high is covered by it entirely.
  const float band = std::min(0.25f, piece.box.size.y);
  polygonShape(object, {{-h.x, h.y - band}, {h.x, h.y - band}, {h.x, h.y}, {-h.x, h.y}}, look.top,
               1);
}

// The whole zone is one box trigger, whatever is drawn in it: it detects the car without stopping
// it. Water and spikes differ only in name and looks.
void buildHazard(GameObject& parent, const HazardSpec& hazard, int index) {
  const bool water = hazard.kind == HazardKind::Water;
  GameObject& zone = place(parent, (water ? "Water" : "Spikes") + std::to_string(index),
                           hazard.box.center, hazard.box.angle);
  zone.setLayer(drawline::kHazardLayer);
  auto& box = zone.addComponent<engine::BoxCollider2D>();
  box.setSize(hazard.box.size);
  box.setTrigger(true);
  zone.addComponent<drawline::DrawLineFailed>();
  const Vec2 h = hazard.box.size * 0.5f;
  if (water) {
    auto waves = material("Water", {0.18f, 0.45f, 0.80f, 0.85f}, {0.26f, 0.55f, 0.88f, 0.85f},
                          0.35f, 90);
    polygonShape(zone, boxCorners(hazard.box.size), waves, 2);
    auto& scroll = zone.addComponent<drawline::MoveMaterials>();
    // Must be the very material the shape draws with; a copy would leave the drawn water
    // unaffected by the scroller.
    scroll.Mat = waves;
    scroll.Speed = 0.4f;
    return;
  }
  // A row of steel teeth standing on the zone's floor.
  auto steel = material("Spikes", {0.72f, 0.74f, 0.78f, 1});
  // Aims at teeth 0.4 wide, then stretches them to fill the zone: a width of 2 gives 5 teeth of
  // 0.4, a width of 0.5 gives 1 of 0.5. The minimum of 1 keeps the division below from dividing by
  // zero on a very narrow zone.
  const int teeth = std::max(1, static_cast<int>(std::round(hazard.box.size.x / 0.4f)));
  const float w = hazard.box.size.x / teeth;
  for (int i = 0; i < teeth; ++i) {
    // Left foot of tooth i; its tip stands halfway along the tooth, at the top of the zone.
    const float x = -h.x + w * i;
    polygonShape(zone, {{x, -h.y}, {x + w, -h.y}, {x + w / 2, h.y}}, steel, 2).outlineWidth =
        0.03f;
  }
}

// Touching this zone does not fail the level, as it has no DrawLineFailed. The layer is what marks
// it for line drawing, and the trigger lets bodies pass through.
void buildNoDraw(GameObject& parent, const Box2DSpec& spec, int index) {
  GameObject& zone = place(parent, "NoDraw" + std::to_string(index), spec.center, spec.angle);
  zone.setLayer(drawline::kDontDrawLineLayer);
  auto& box = zone.addComponent<engine::BoxCollider2D>();
  box.setSize(spec.size);
  box.setTrigger(true);
  auto& shape = polygonShape(zone, boxCorners(spec.size),
                             material("NoDraw", {0.85f, 0.15f, 0.15f, 0.22f},
                                      {0.85f, 0.15f, 0.15f, 0.38f}, 0.25f, 45),
                             3);
  shape.outlineWidth = 0.06f;
  shape.outlineColor = {0.85f, 0.15f, 0.15f, 0.8f};
}

void buildMover(GameObject& parent, const MoverSpec& spec, int index) {
  GameObject& block = place(parent, "Mover" + std::to_string(index), spec.box.center, spec.box.angle);
  // A kinematic body is not moved by gravity or by what hits it, so the block's motion is left to
  // MovingObstacle.
  block.addComponent<engine::Rigidbody2D>().setBodyType(engine::RigidbodyType2D::Kinematic);
  auto& mover = block.addComponent<drawline::MovingObstacle>();
  mover.travel = spec.travel;
  mover.period = spec.period;
  mover.phase = spec.phase;
  solidBox(block, spec.box.size,
           spec.deadly ? material("Saw", {0.80f, 0.12f, 0.10f, 1}, {0.15f, 0.15f, 0.15f, 1}, 0.2f, 45)
                       : material("Mover", {0.90f, 0.62f, 0.12f, 1}, {0.15f, 0.15f, 0.15f, 1},
                                  0.3f, 45),
           1);
  if (spec.deadly) {
    // Steel teeth round the block say what it does.
    auto steel = material("Teeth", {0.78f, 0.80f, 0.84f, 1});
    const Vec2 h = spec.box.size * 0.5f;
    // Rounds down and keeps at least two teeth: a width of 2 gives 6 teeth of about 0.33, a width
    // of 0.4 gives 2 of 0.2.
    const int teeth = std::max(2, static_cast<int>(spec.box.size.x / 0.3f));
    const float w = spec.box.size.x / teeth;
    for (int i = 0; i < teeth; ++i) {
      const float x = -h.x + w * i;
      polygonShape(block, {{x, h.y}, {x + w, h.y}, {x + w / 2, h.y + 0.3f}}, steel, 2);
      // The lower tooth mirrors the upper one. Its corners start from the right so that both
      // triangles run counter-clockwise.
      polygonShape(block, {{x + w, -h.y}, {x, -h.y}, {x + w / 2, -h.y - 0.3f}}, steel, 2);
    }
    // A separate child, because the layer belongs to the object: the block stays solid on its own
    // layer while the blade is a trigger on the hazard layer.
    GameObject& edge = block.createChild("Blade");
    edge.setLayer(drawline::kHazardLayer);
    auto& zone = edge.addComponent<engine::BoxCollider2D>();
    // The solid block stops the car at its face, so the trigger has to reach past it: 0.1 more in
    // each dimension puts its edge 0.05 outside every side.
    zone.setSize(spec.box.size + Vec2{0.1f, 0.1f});
    zone.setTrigger(true);
    edge.addComponent<drawline::DrawLineFailed>();
  }
}

void buildFaller(GameObject& parent, const FallerSpec& spec, int index) {
  GameObject& block =
      place(parent, "Faller" + std::to_string(index), spec.box.center, spec.box.angle);
  auto& body = block.addComponent<engine::Rigidbody2D>();
  // Kinematic at first, so that gravity does not pull the block down as soon as the level starts.
  // FallingObstacle gets the delay and the optional drop position below.
  body.setBodyType(engine::RigidbodyType2D::Kinematic);
  auto& falling = block.addComponent<drawline::FallingObstacle>();
  falling.delay = spec.delay;
  falling.hasDropX = spec.hasDropX;
  falling.dropAtX = spec.dropAtX;
  auto look = spec.deadly ? material("Boulder", {0.42f, 0.40f, 0.38f, 1})
                          : material("Plank", {0.66f, 0.46f, 0.24f, 1}, {0.58f, 0.39f, 0.19f, 1},
                                     0.25f, 0);
  // A round block takes its radius from the box's width alone; the height plays no part in its
  // collider or shape.
  if (spec.round) {
    auto& circle = block.addComponent<engine::CircleCollider2D>();
    circle.setRadius(spec.box.size.x / 2);
    circle.setDensity(3);
    circleShape(block, {}, spec.box.size.x / 2, look, 1).spokes = 3;
  } else {
    solidBox(block, spec.box.size, look, 1);
  }
  if (spec.deadly) {
    GameObject& edge = block.createChild("Spikes");
    edge.setLayer(drawline::kHazardLayer);
    auto& zone = edge.addComponent<engine::CircleCollider2D>();
    // Round or not, a deadly faller gets a circular trigger sized by its longer side: a 2 by 1 box
    // gets a radius of 1.05, and a round block 1 wide gets 0.55, just outside its solid 0.5.
    zone.setRadius(std::max(spec.box.size.x, spec.box.size.y) / 2 + 0.05f);
    zone.setTrigger(true);
    edge.addComponent<drawline::DrawLineFailed>();
  }
}

void buildCrate(GameObject& parent, const Box2DSpec& spec, int index) {
  GameObject& crate = place(parent, "Crate" + std::to_string(index), spec.center, spec.angle);
  // Left at its default body settings, unlike the movers and fallers, which are switched to
  // kinematic.
  crate.addComponent<engine::Rigidbody2D>();
  solidBox(crate, spec.size,
           material("Crate", {0.70f, 0.50f, 0.26f, 1}, {0.60f, 0.42f, 0.20f, 1}, 0.2f, 0), 1);
}

void buildMud(GameObject& parent, const Box2DSpec& spec, int index) {
  GameObject& mud = place(parent, "Mud" + std::to_string(index), spec.center, spec.angle);
  auto look = material("Mud", {0.36f, 0.24f, 0.14f, 1}, {0.30f, 0.20f, 0.11f, 1}, 0.3f, 70);
  // Mud gets a shape but no collider, so the ground beneath it still carries the car. It is drawn
  // in front of the ground, and MudMaterial shares its material.
  polygonShape(mud, boxCorners(spec.size), look, 2);
  auto& churn = mud.addComponent<drawline::MudMaterial>();
  churn.Mat = look;
  churn.Speed = 0.3f;
}

// `foot` is where the pole meets the ground; the pole, flags and confetti are laid out upwards
// from it.
void buildFinish(GameObject& parent, Vec2 foot) {
  GameObject& finish = place(parent, "Finish", foot);
  finish.setLayer(drawline::kHazardLayer);
  auto& zone = finish.addComponent<engine::BoxCollider2D>();
  zone.setSize({1.2f, 4});
  // Half the height of 4, so the zone stands on the foot and reaches 4 above it, 0.6 to either
  // side of the pole.
  zone.setOffset({0, 2});
  zone.setTrigger(true);
  auto& flagLogic = finish.addComponent<drawline::Finish>();
  // The pole stands always; the milestone flag waits, the chequered one waves at the end.
  GameObject& pole = finish.createChild("Pole");
  polygonShape(pole, {{-0.05f, 0}, {0.05f, 0}, {0.05f, 3}, {-0.05f, 3}},
               material("Pole", {0.9f, 0.9f, 0.9f, 1}), 4);
  GameObject& milestone = finish.createChild("MileStoneFlag");
  polygonShape(milestone, {{0.05f, 2.1f}, {1.2f, 2.5f}, {0.05f, 2.9f}},
               material("Milestone", {0.95f, 0.25f, 0.2f, 1}), 5);
  GameObject& chequered = finish.createChild("FinishFlag");
  polygonShape(chequered, {{0.05f, 2.1f}, {1.4f, 2.1f}, {1.4f, 2.9f}, {0.05f, 2.9f}},
               material("Chequered", {0.1f, 0.1f, 0.1f, 1}, {0.95f, 0.95f, 0.95f, 1}, 0.2f, 0),
               5);
  GameObject& burst = finish.createChild("Particles");
  burst.transform().setLocalPosition({0, 3, 0});
  auto& confetti = burst.addComponent<engine::ParticleSystem>();
  confetti.emissionRate = 60;
  confetti.spreadAngle = 60;
  confetti.startSpeed = {3, 6};
  confetti.gravityModifier = 0.5f;
  confetti.startSize = confetti.endSize = 0.15f;
  confetti.startColor = {1, 0.8f, 0.2f, 1};
  confetti.endColor = {1, 0.3f, 0.5f, 0};
  // Finish gets direct references to the burst and both flags, so it does not depend on the
  // children's names.
  flagLogic.particles = burst;
  flagLogic.finishFlag = chequered;
  flagLogic.mileStoneFlag = milestone;
}

}  // namespace

// Object numbers restart at 0 for each list and follow the order in the spec, so "Mover0" is the
// first entry of level.movers.
void buildDrawLineCourse(GameObject& parent, const DrawLineLevelSpec& level) {
  int i = 0;
  for (const GroundPiece& piece : level.ground) buildGround(parent, piece, i++);
  i = 0;
  for (const HazardSpec& hazard : level.hazards) buildHazard(parent, hazard, i++);
  i = 0;
  for (const Box2DSpec& zone : level.noDraw) buildNoDraw(parent, zone, i++);
  i = 0;
  for (const MoverSpec& mover : level.movers) buildMover(parent, mover, i++);
  i = 0;
  for (const FallerSpec& faller : level.fallers) buildFaller(parent, faller, i++);
  i = 0;
  for (const Box2DSpec& crate : level.crates) buildCrate(parent, crate, i++);
  i = 0;
  for (const Box2DSpec& mud : level.mud) buildMud(parent, mud, i++);
  buildFinish(parent, level.finish);
  // Whatever falls off the course fails the level.
  GameObject& abyss = place(parent, "Abyss", {level.finish.x / 2, level.killBelow});
  abyss.setLayer(drawline::kHazardLayer);
  auto& zone = abyss.addComponent<engine::BoxCollider2D>();
  zone.setSize({std::fabs(level.finish.x) + 200, 2});
  zone.setTrigger(true);
  abyss.addComponent<drawline::DrawLineFailed>();
}

drawline::CarController& buildDrawLineCar(GameObject& parent, std::string name, Vec2 at,
                                          Color paint) {
  // A plain holder without a rigid body. The body and both wheels are siblings under it, each
  // moved by its own Rigidbody2D and tied together by the joints alone.
  GameObject& car = parent.createChild(std::move(name));
  GameObject& body = place(car, "Body", at);
  body.setTag("Player");
  body.setLayer(drawline::kPlayerLayer);
  auto& rb = body.addComponent<engine::Rigidbody2D>();
  rb.setMass(3);
  rb.setAngularDamping(0.5f);
  auto& hull = body.addComponent<engine::PolygonCollider2D>();
  // A convex outline, counter-clockwise, which the shape below reuses. The cab and glass rise
  // above it to 0.58 but are only drawn: they have no collider.
  hull.setPoints({{-0.85f, -0.2f}, {0.85f, -0.2f}, {0.85f, 0.05f}, {0.35f, 0.25f},
                  {-0.75f, 0.25f}, {-0.85f, 0.1f}});
  hull.setFriction(0.6f);
  auto shell = material("Body", paint);
  polygonShape(body, hull.points(), shell, 10).outlineWidth = 0.05f;
  polygonShape(body, {{-0.45f, 0.25f}, {0.2f, 0.25f}, {0.05f, 0.58f}, {-0.4f, 0.58f}},
               material("Cab", {paint.r * 0.8f, paint.g * 0.8f, paint.b * 0.8f, 1}), 10)
      .outlineWidth = 0.04f;
  polygonShape(body, {{-0.36f, 0.3f}, {0.12f, 0.3f}, {0.01f, 0.52f}, {-0.33f, 0.52f}},
               material("Glass", {0.65f, 0.85f, 0.95f, 1}), 11);
  // A marker 0.15 below the body's centre, handed to the controller; a lower centre of mass makes
  // the car harder to tip over.
  GameObject& mass = body.createChild("CenterOfMass");
  mass.transform().setLocalPosition({0, -0.15f, 0});
  auto& engineSound = body.addComponent<engine::AudioSource>();
  engineSound.clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"engine", 1});
  engineSound.loop = true;

  auto& controller = body.addComponent<drawline::CarController>();
  controller.isMobile = true;
  controller.centerOfMass = mass;
  controller.useSmoke = true;
  auto tyre = material("Tyre", {0.12f, 0.12f, 0.13f, 1});
  for (int side = 0; side < 2; ++side) {
    // The wheels are not placed evenly: 0.55 behind the body's centre and 0.6 ahead of it.
    const float x = side == 0 ? -0.55f : 0.6f;
    // The wheel centre lies 0.3 - 0.62 = -0.32 from the body's centre. With the body 0.62 above
    // the ground, the wheel centre is at 0.3, one radius up, so the tyre just touches.
    GameObject& wheel = place(car, side == 0 ? "WheelBack" : "WheelFront",
                              at + Vec2{x, kCarWheelRadius - kCarRideHeight});
    // Wheels carry the same tag and layer as the body, so a check for either sees a wheel as the
    // car too.
    wheel.setTag("Player");
    wheel.setLayer(drawline::kPlayerLayer);
    wheel.addComponent<engine::Rigidbody2D>().setMass(0.4f);
    auto& round = wheel.addComponent<engine::CircleCollider2D>();
    round.setRadius(kCarWheelRadius);
    round.setFriction(1.2f);
    auto& look = circleShape(wheel, {}, kCarWheelRadius, tyre, 12);
    look.spokes = 4;
    look.outlineWidth = 0.08f;
    look.outlineColor = {0.6f, 0.6f, 0.62f, 1};
    auto& joint = body.addComponent<engine::WheelJoint2D>();
    joint.connectedBody = *wheel.getComponent<engine::Rigidbody2D>();
    // Must match the offset the wheel was placed at, or the joint would start out of line and jerk
    // the wheel into place.
    joint.anchor = {x, kCarWheelRadius - kCarRideHeight};
    joint.frequency = 5;
    joint.dampingRatio = 0.7f;
    joint.setMotor({0, side == 0 ? 40.0f : 0.0f});
    // Only the back joint has its motor on, and it is the one the controller receives; the front
    // wheel rolls freely.
    joint.setUseMotor(side == 0);
    if (side == 0) controller.motorWheel = joint;
  }
  // Sits at the back wheel's x and 0.6 below the body's centre, just above the ground. The marker
  // moves with the body, while the dust emitter itself hangs under the car's holder; the exhaust
  // smoke is a child of the body and travels with it.
  GameObject& dustAt = body.createChild("DustPoint");
  dustAt.transform().setLocalPosition({-0.55f, -0.6f, 0});
  controller.particlePosition = dustAt;
  GameObject& dust = car.createChild("Dust");
  auto& dustFx = dust.addComponent<engine::ParticleSystem>();
  dustFx.emissionRate = 25;
  dustFx.direction = {-1, 0.6f, 0};
  dustFx.spreadAngle = 35;
  dustFx.startSpeed = {1, 2};
  dustFx.startLifetime = {0.4f, 0.8f};
  dustFx.startSize = 0.15f;
  dustFx.endSize = 0.4f;
  dustFx.startColor = {0.70f, 0.58f, 0.42f, 0.8f};
  dustFx.endColor = {0.70f, 0.58f, 0.42f, 0};
  controller.wheelParticle = dustFx;
  GameObject& exhaust = body.createChild("Smoke");
  exhaust.transform().setLocalPosition({-0.9f, -0.1f, 0});
  auto& smokeFx = exhaust.addComponent<engine::ParticleSystem>();
  smokeFx.emissionRate = 15;
  smokeFx.direction = {-1, 0.3f, 0};
  smokeFx.startSize = 0.12f;
  smokeFx.endSize = 0.35f;
  smokeFx.startColor = {0.5f, 0.5f, 0.5f, 0.6f};
  smokeFx.endColor = {0.6f, 0.6f, 0.6f, 0};
  controller.smoke = smokeFx;
  return controller;
}

}  // namespace content
