#include "gameplay/vehicle_extras.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#include "engine/color.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render.h"
#include "engine/time.h"
#include "gameplay/brake_light_enable_disable.h"
#include "gameplay/player_magnet.h"
#include "gameplay/reposition_all.h"
#include "gameplay/trolly.h"
#include "kits/vehicle/vehicle_controller.h"
#include "openworld/car_cam_change_angle.h"
#include "openworld/car_handler.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kGravity = 9.81f;
// Share of a tyre's sideways slide its grip takes out in one step (as the
// vehicle kit's tyres).
constexpr float kLateralStiffness = 0.6f;
// Reversing: the wheels steer fully from this speed (m/s) backwards, by at
// most this many degrees.
constexpr float kReverseAssistSpeed = 1;
// The limit applies before the speed share, so a wheel turns this far only at full reversing
// speed.
constexpr float kMaxReverseSteer = 60;
constexpr float kRadToDeg = 57.2957795f;

// --- The trolley's build, in its own frame (origin: middle of the floor's top) ---
constexpr float kWall = 0.06f;              // wall and floor-frame thickness
constexpr float kFloor = 0.08f;             // floor thickness
constexpr float kFloorAboveGround = 0.62f;  // floor top over level ground, at rest
constexpr float kHitchAboveGround = 0.5f;   // tow ball over level ground
constexpr float kDrawBar = 0.9f;            // from the front wall to the tow ball
constexpr float kWheelRadius = 0.33f;
constexpr float kWheelX = kBedWidth * 0.5f + kWall + 0.16f;  // outside the walls
constexpr float kAxleZ = -0.3f;  // behind the middle: some weight rests on the hitch
constexpr float kTravel = 0.2f;
constexpr float kRestCompression = 0.1f;
constexpr float kBedFriction = 0.8f;
constexpr float kLidThickness = 0.06f;  // of the lid's top

constexpr Color kSteel{0.27f, 0.31f, 0.30f, 1};
constexpr Color kPlanks{0.52f, 0.38f, 0.24f, 1};
constexpr Color kTyre{0.09f, 0.09f, 0.10f, 1};

// The front of the bed's walls, and the tow ball, in the trolley's frame.
constexpr float kFrontZ = kBedLength * 0.5f + kWall;
// The ball's place follows from the bed and the draw bar, and the joint, the coupling and the
// trolley's placement use it, so a longer bar moves all of them together.
constexpr float kBallZ = kFrontZ + kDrawBar;
constexpr float kBallY = kHitchAboveGround - kFloorAboveGround;

void addLook(GameObject& object, engine::PrimitiveShape shape, Vec3 size, Vec3 center,
             const char* material, Color color) {
  auto& look = object.addComponent<engine::MeshRenderer>();
  look.shape = shape;
  look.size = size;
  look.center = center;
  look.material = {material, color};
}

// A solid box of the trolley's bed, drawn in `color`.
void addPanel(GameObject& bed, const char* name, Vec3 center, Vec3 size, const char* material,
              Color color) {
  // The panel carries a collider but no rigid body of its own; the trolley object holds the body
  // for the whole bed.
  GameObject& panel = bed.createChild(name);
  panel.transform().setLocalPosition(center);
  auto& box = panel.addComponent<engine::BoxCollider>();
  box.setSize(size);
  box.setFriction(kBedFriction);
  addLook(panel, engine::PrimitiveShape::Box, size, {}, material, color);
}

void buildBed(GameObject& trolley) {
  GameObject& bed = trolley.createChild("Bed");
  const float outerWidth = kBedWidth + 2 * kWall;
  const float outerLength = kBedLength + 2 * kWall;
  // The floor's centre lies half its thickness down, which puts its top at y = 0, the height the
  // load positions count from.
  addPanel(bed, "Floor", {0, -kFloor * 0.5f, 0}, {outerWidth, kFloor, outerLength}, "TrolleyFloor",
           kPlanks);
  const float wallY = kBedWallHeight * 0.5f;
  // Half of the bed plus one wall puts the wall's inner face exactly at the edge of the bed. The
  // side walls run the full outer length, and the end walls fit between them without overlapping.
  const float sideX = (kBedWidth + kWall) * 0.5f;
  const float endZ = (kBedLength + kWall) * 0.5f;
  addPanel(bed, "LeftWall", {-sideX, wallY, 0}, {kWall, kBedWallHeight, outerLength},
           "TrolleyFrame", kSteel);
  addPanel(bed, "RightWall", {sideX, wallY, 0}, {kWall, kBedWallHeight, outerLength},
           "TrolleyFrame", kSteel);
  addPanel(bed, "FrontWall", {0, wallY, endZ}, {kBedWidth, kBedWallHeight, kWall}, "TrolleyFrame",
           kSteel);
  addPanel(bed, "BackWall", {0, wallY, -endZ}, {kBedWidth, kBedWallHeight, kWall}, "TrolleyFrame",
           kSteel);
  // The draw bar: solid up to a hand's width before the ball, so nothing of
  // the trolley reaches the vehicle it is hitched to.
  const float solidBar = kDrawBar - 0.2f;
  // Halfway between the middle of the floor (-0.04) and the ball's height (0.5 - 0.62 = -0.12),
  // which gives -0.08.
  const float barY = (kBallY - kFloor * 0.5f) * 0.5f;
  addPanel(bed, "DrawBar", {0, barY, kFrontZ + solidBar * 0.5f}, {0.12f, 0.1f, solidBar},
           "TrolleyFrame", kSteel);
  GameObject& coupling = bed.createChild("Coupling");
  // The coupling is 0.28 long and centred 0.1 behind the ball, so it reaches from 0.24 behind it
  // to 0.04 past it. That covers the 0.2 gap the solid bar leaves, without adding a collider
  // there.
  coupling.transform().setLocalPosition({0, kBallY, kBallZ - 0.1f});
  addLook(coupling, engine::PrimitiveShape::Box, {0.14f, 0.12f, 0.28f}, {}, "TrolleyFrame", kSteel);
  // Mudguards over the wheels (looks only).
  for (float side : {-1.0f, 1.0f}) {
    GameObject& guard = bed.createChild(side < 0 ? "LeftGuard" : "RightGuard");
    guard.transform().setLocalPosition({side * kWheelX, 0.08f, kAxleZ});
    addLook(guard, engine::PrimitiveShape::Box, {0.26f, 0.04f, 0.85f}, {}, "TrolleyFrame", kSteel);
  }
}

void buildWheels(GameObject& trolley, TrollyAxle& axle) {
  GameObject& wheels = trolley.createChild("Wheels");
  // Height of the wheel centre with the spring fully extended: 0.33 - 0.62 - 0.1 = -0.39. The
  // tyre's bottom is then at -0.72, which is 0.1 below the ground at rest (-0.62), and the rest
  // compression takes up exactly that difference.
  const float extendedY = kWheelRadius - kFloorAboveGround - kRestCompression;
  for (float side : {-1.0f, 1.0f}) {
    GameObject& model = wheels.createChild(side < 0 ? "Left" : "Right");
    const Vec3 position{side * kWheelX, extendedY, kAxleZ};
    model.transform().setLocalPosition(position);
    // The tyre is a child of its own because fixedUpdate overwrites the model's rotation with the
    // spin; the quarter turn that lays the cylinder on its side has to survive that.
    GameObject& tyre = model.createChild("Tyre");
    tyre.transform().setLocalRotation(Quat::euler(0, 0, 90));  // axle along x
    addLook(tyre, engine::PrimitiveShape::Cylinder, {2 * kWheelRadius, 0.2f, 2 * kWheelRadius}, {},
            "TrolleyTyre", kTyre);
    // The axle keeps the extended position as the origin for both the ray and the model's lift, so
    // this value and the model's starting place must agree.
    axle.wheels.push_back({position, engine::Ref<GameObject>(model)});
  }
  axle.wheelRadius = kWheelRadius;
  axle.suspensionDistance = kTravel;
  axle.restCompression = kRestCompression;
}

// Builds invisible colliders that continue the bed's walls up to kLidHeight and close them on top.
// The lid starts inactive and is handed to the handler, which raises it and lowers it again after
// a wait.
void buildLid(GameObject& trolley, TrollyPropsHandler& handler) {
  GameObject& lid = trolley.createChild("roofCollider");
  lid.setActive(false);
  const float outerWidth = kBedWidth + 2 * kWall;
  const float outerLength = kBedLength + 2 * kWall;
  // The lid's sides start where the bed's walls end, so kLidHeight has to be greater than
  // kBedWallHeight for them to have a positive height.
  const float sideHeight = kLidHeight - kBedWallHeight;
  const float sideY = kBedWallHeight + sideHeight * 0.5f;
  struct Part {
    const char* name;
    Vec3 center, size;
  };
  const float sideX = (kBedWidth + kWall) * 0.5f;
  const float endZ = (kBedLength + kWall) * 0.5f;
  const Part parts[] = {
      {"Top", {0, kLidHeight + kLidThickness * 0.5f, 0}, {outerWidth, kLidThickness, outerLength}},
      {"Left", {-sideX, sideY, 0}, {kWall, sideHeight, outerLength}},
      {"Right", {sideX, sideY, 0}, {kWall, sideHeight, outerLength}},
      {"Front", {0, sideY, endZ}, {kBedWidth, sideHeight, kWall}},
      {"Back", {0, sideY, -endZ}, {kBedWidth, sideHeight, kWall}},
  };
  for (const Part& part : parts) {
    GameObject& panel = lid.createChild(part.name);
    panel.transform().setLocalPosition(part.center);
    auto& box = panel.addComponent<engine::BoxCollider>();
    box.setSize(part.size);
    box.setFriction(kBedFriction);
  }
  handler.roofCollider = lid;
}

// --- The load ------------------------------------------------------------------------

struct Piece {
  Vec3 position;  // centre, in the trolley's frame
  Vec3 size;      // the box it fills (for a log: diameter, length, diameter)
  float mass;     // kg
  float yawDegrees = 0;
};

// Selects the shape that is drawn; the collider is a box for every look, so a barrel or a rock
// slides and tips like a crate and does not roll.
enum class Look { Rock, Crate, Log, Barrel };

// What the pieces of one group share. The group string names both the group object and its pieces,
// as in Barrels1 to Barrels6.
struct LoadKind {
  const char* group;
  const char* material;
  Look look;
  Color color;
  float friction;
};

// Makes one loose piece with its own rigid body, so it rests on the bed by contact and friction
// and can fall off. The TrollyProps added at the end is what notices the fall.
GameObject& addPiece(GameObject& group, const std::string& name, const Piece& piece,
                     const LoadKind& kind, Color color) {
  GameObject& object = group.createChild(name);
  object.transform().setLocalPosition(piece.position);
  Quat rotation = Quat::euler(0, piece.yawDegrees, 0);
  Vec3 size = piece.size;
  if (kind.look == Look::Log) {
    // Lying along the bed: the cylinder's axis (y) turned onto z.
    rotation = rotation * Quat::euler(90, 0, 0);
    // The size is swapped to follow the turned axes: a log given as 0.26 x 0.26 x 2.1 becomes a
    // cylinder 2.1 high along its own y, which the rotation lays along the bed. The collider uses
    // the same swapped size.
    size = {piece.size.x, piece.size.z, piece.size.y};
  }
  object.transform().setLocalRotation(rotation);
  auto& body = object.addComponent<engine::Rigidbody>();
  body.setMass(piece.mass);
  body.setAngularDrag(0.1f);
  auto& box = object.addComponent<engine::BoxCollider>();
  box.setSize(size);
  box.setFriction(kind.friction);
  switch (kind.look) {
    case Look::Rock:
      addLook(object, engine::PrimitiveShape::Sphere, size, {}, kind.material, color);
      break;
    case Look::Crate:
      addLook(object, engine::PrimitiveShape::Box, size, {}, kind.material, color);
      break;
    case Look::Log:
    case Look::Barrel:
      addLook(object, engine::PrimitiveShape::Cylinder, size, {}, kind.material, color);
      break;
  }
  if (kind.look == Look::Barrel) {
    // Two dark rings round the drum.
    const Color ring{color.r * 0.45f, color.g * 0.45f, color.b * 0.45f, 1};
    // The rings sit 22% of the height above and below the centre, about 0.19 for a drum 0.86 high.
    // They are 3% wider than the drum, as rings of equal width would vanish into its surface.
    for (float at : {-0.22f, 0.22f}) {
      GameObject& band = object.createChild(at < 0 ? "LowerRing" : "UpperRing");
      band.transform().setLocalPosition({0, at * size.y, 0});
      addLook(band, engine::PrimitiveShape::Cylinder, {size.x * 1.03f, 0.05f, size.z * 1.03f}, {},
              kind.material, ring);
    }
  }
  object.addComponent<TrollyProps>();
  return object;
}

// Resting on the floor (or on what is below): y is the centre of a piece of height h at `level`.
constexpr float on(float level, float height) { return level + height * 0.5f + 0.005f; }

GameObject& buildGroup(GameObject& trolley, const LoadKind& kind, const std::vector<Piece>& pieces,
                       const std::vector<Color>& colors = {}) {
  GameObject& group = trolley.createChild(kind.group);
  group.setActive(false);
  // In the open world the load is put back on the bed whenever it is shown again.
  // The pieces keep their own kinematic state meanwhile: a fresh load is
  // already in place and drops onto the bed at once.
  auto& reset = group.addComponent<RepositionAll>();
  reset.ignoreKinamatic = true;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Color color = colors.empty() ? kind.color : colors[i % colors.size()];
    reset.objectsToHandle.emplace_back(
        addPiece(group, std::string(kind.group) + std::to_string(i + 1), pieces[i], kind, color));
  }
  return group;
}

void buildLoads(GameObject& trolley, TrollyPropsHandler& handler) {
  // Two columns of three down the bed.
  const float column = 0.37f;
  // Positions along the bed. Together with the column offset they give six places, filled row by
  // row: i = 3 is odd and 3 / 2 is 1, so it stands on the right at z = 0.
  const float rows[] = {-0.8f, 0.0f, 0.8f};

  {
    const LoadKind stone{"Stone", "Stone", Look::Rock, {0.52f, 0.51f, 0.48f, 1}, 0.8f};
    const Vec3 sizes[] = {{0.55f, 0.36f, 0.5f},  {0.5f, 0.32f, 0.55f}, {0.52f, 0.4f, 0.46f},
                          {0.48f, 0.34f, 0.52f}, {0.56f, 0.3f, 0.5f},  {0.5f, 0.38f, 0.48f}};
    const float masses[] = {70, 62, 75, 60, 58, 68};
    const float yaws[] = {8, -12, 20, -6, 14, -18};
    std::vector<Piece> pieces;
    // The loop reads sizes, masses and yaws by the same index, so the three arrays must keep six
    // entries. The first rock is 0.36 high, and its centre comes to 0.18 + 0.005 = 0.185.
    for (int i = 0; i < 6; ++i) {
      const Vec3 size = sizes[i];
      pieces.push_back(
          {{(i % 2 ? column : -column), on(0, size.y), rows[i / 2]}, size, masses[i], yaws[i]});
    }
    handler.Stone =
        buildGroup(trolley, stone, pieces,
                   {{0.52f, 0.51f, 0.48f, 1}, {0.44f, 0.43f, 0.41f, 1}, {0.58f, 0.55f, 0.50f, 1}});
  }
  {
    const LoadKind crates{"WoodBox", "WoodBox", Look::Crate, {0.64f, 0.45f, 0.24f, 1}, 0.75f};
    const Vec3 size{0.6f, 0.5f, 0.6f};
    std::vector<Piece> pieces;
    // Crates 0.6 wide at x = -0.37 and 0.37 leave 0.14 between the columns, and rows 0.8 apart
    // leave 0.2 lengthwise, so no two start out overlapping.
    for (int i = 0; i < 6; ++i) {
      pieces.push_back({{(i % 2 ? column : -column), on(0, size.y), rows[i / 2]}, size, 25});
    }
    handler.WoodBox = buildGroup(trolley, crates, pieces);
  }
  {
    const LoadKind logs{"WoodLogs", "WoodLog", Look::Log, {0.45f, 0.30f, 0.17f, 1}, 0.8f};
    const float d = 0.26f, length = 2.1f;
    std::vector<Piece> pieces;
    // Two layers of three logs, side by side at x = -0.29, 0 and 0.29. The upper layer's level is
    // 0.265, where the lower logs' tops are, and its centres lie at 0.265 + 0.13 + 0.005 = 0.4.
    for (int layer = 0; layer < 2; ++layer) {
      for (int i = -1; i <= 1; ++i) {
        pieces.push_back({{i * (d + 0.03f), on(layer * (d + 0.005f), d), 0}, {d, d, length}, 55});
      }
    }
    handler.WoodLogs =
        buildGroup(trolley, logs, pieces, {{0.45f, 0.30f, 0.17f, 1}, {0.40f, 0.27f, 0.15f, 1}});
  }
  // Both barrel kinds use this drum and its six places; they differ in mass, material and colour.
  const Vec3 drum{0.56f, 0.86f, 0.56f};
  std::vector<Piece> drums;
  for (int i = 0; i < 6; ++i) {
    drums.push_back({{(i % 2 ? column : -column), on(0, drum.y), rows[i / 2]}, drum, 60});
  }
  {
    const LoadKind barrels{"Barrels", "Barrel", Look::Barrel, {0.46f, 0.50f, 0.55f, 1}, 0.55f};
    handler.Barrels = buildGroup(trolley, barrels, drums);
  }
  {
    const LoadKind chemical{
        "chemicalBarrels", "ChemicalBarrel", Look::Barrel, {0.95f, 0.78f, 0.10f, 1}, 0.55f};
    // The masses are changed in a copy, so the shared list keeps its 60 kg entries whatever order
    // the two groups are built in.
    std::vector<Piece> heavier = drums;
    for (Piece& p : heavier) p.mass = 70;
    handler.chemicalBarrels = buildGroup(trolley, chemical, heavier);
  }
  {
    const LoadKind mixed{"MixtureBox", "Crate", Look::Crate, {0.64f, 0.45f, 0.24f, 1}, 0.75f};
    const float big = 0.55f;
    // The last piece stands on the first one: its level is that crate's height, 0.55, so its
    // centre is at 0.55 + 0.15 + 0.005 = 0.705. Changing the big crate's height moves the parcel
    // with it, but its x and z have to be kept in line by hand.
    const std::vector<Piece> pieces = {
        {{-column, on(0, big), -0.78f}, {0.7f, big, 0.7f}, 30},
        {{column, on(0, 0.45f), -0.8f}, {0.5f, 0.45f, 0.5f}, 12, 10},
        {{-column, on(0, 0.4f), 0.02f}, {0.55f, 0.4f, 0.45f}, 10},
        {{column, on(0, 0.5f), 0.0f}, {0.5f, 0.5f, 0.5f}, 18, -8},
        {{-column, on(0, 0.35f), 0.82f}, {0.45f, 0.35f, 0.6f}, 20},
        {{column, on(0, 0.35f), 0.8f}, {0.4f, 0.35f, 0.4f}, 8, 15},
        {{-column, on(big, 0.3f), -0.78f}, {0.4f, 0.3f, 0.4f}, 6, -10},
    };
    // One colour for each of the seven pieces, in the same order; adding a piece without a colour
    // would make it reuse the first.
    handler.MixtureBox = buildGroup(trolley, mixed, pieces,
                                    {{0.64f, 0.45f, 0.24f, 1},    // wooden crate
                                     {0.74f, 0.58f, 0.38f, 1},    // cardboard
                                     {0.16f, 0.36f, 0.72f, 1},    // blue plastic crate
                                     {0.26f, 0.52f, 0.26f, 1},    // green crate
                                     {0.72f, 0.16f, 0.12f, 1},    // red tool chest
                                     {0.78f, 0.62f, 0.40f, 1},    // small cardboard
                                     {0.70f, 0.55f, 0.36f, 1}});  // parcel
  }
}

// Where the ground is under the vehicle at rest, in its frame: the wheels'
// lowest point with the springs carrying the vehicle's weight.
float groundLevel(const GameObject& vehicle, Vec3 bodySize) {
  const auto* controller = vehicle.getComponent<kits::VehicleController>();
  const auto* body = vehicle.getComponent<engine::Rigidbody>();
  // Without wheels the ground is assumed 0.3 below the body's underside: a body 1.1 high gives
  // -0.55 - 0.3 = -0.85. This early return also guarantees a controller and a wheel count above
  // zero for the divisions further down.
  if (!controller || controller->wheels.empty()) return -bodySize.y * 0.5f - 0.3f;
  float lowest = 0;
  bool first = true;
  for (const kits::WheelSettings& wheel : controller->wheels) {
    const float bottom = wheel.position.y - wheel.radius;
    // The first wheel sets the value outright, because comparing with the initial 0 would hide a
    // lowest point above the vehicle's origin.
    lowest = first ? bottom : std::min(lowest, bottom);
    first = false;
  }
  float sag = 0;
  if (body && controller->suspensionSpring > 0) {
    // Each wheel carries an equal share of the weight. For example, 1200 kg on four wheels with a
    // spring of 30000 N/m sinks 1200 * 9.81 / 4 / 30000, about 0.098 m.
    sag = body->mass() * kGravity / static_cast<float>(controller->wheels.size()) /
          controller->suspensionSpring;
  }
  // Compressed springs bring the wheels up towards the body, so in the vehicle's frame the ground
  // rises by the sag. The clamp keeps a very soft spring from giving more than the suspension's
  // travel.
  return lowest + std::clamp(sag, 0.0f, controller->suspensionDistance);
}

// Measures the vehicle, places the ball and then builds the trolley around it. The order matters:
// the ground level needs the body size, the ball needs the ground and the body's rear, and the
// trolley's position needs the ball.
void addTrolley(GameObject& vehicle, engine::Rigidbody& vehicleBody) {
  Vec3 bodySize{1.9f, 1.1f, 4.3f};
  float bodyRear = -bodySize.z * 0.5f;
  GameObject* shell = vehicle.findChild("Body");
  const auto* shellBox = shell ? shell->getComponent<engine::BoxCollider>() : nullptr;
  if (shellBox) {
    bodySize = shellBox->size();
    // Rear face of the collider in the vehicle's frame: the child's offset plus the box's centre,
    // less half its length. The sum assumes that the Body child is neither turned nor scaled.
    bodyRear = shell->transform().localPosition().z + shellBox->center().z - bodySize.z * 0.5f;
  } else {
    engine::log::warning("vehicle template '" + vehicle.name() +
                         "' has no \"Body\" box collider; the trolley is placed for a 4.3 m body");
  }
  const float ground = groundLevel(vehicle, bodySize);
  const Vec3 ballOnVehicle{0, ground + kHitchAboveGround, bodyRear - kHitchBehind};
  if (shell) {
    // The tow bar and its ball on the vehicle's rear (looks only).
    GameObject& bar = shell->createChild("TowBar");
    // The ball is known in the vehicle's frame, but the bar is a child of the shell, so the
    // shell's offset is taken off.
    bar.transform().setLocalPosition(ballOnVehicle - shell->transform().localPosition());
    addLook(bar, engine::PrimitiveShape::Box, {0.08f, 0.08f, kHitchBehind},
            {0, -0.06f, kHitchBehind * 0.5f}, "TowBar", kSteel);
    addLook(bar.createChild("Ball"), engine::PrimitiveShape::Sphere, {0.1f, 0.1f, 0.1f}, {},
            "TowBar", kSteel);
  }

  // Tested before the trolley is created, while the child count still equals the index the trolley
  // will get. The tow bar does not disturb it, being a child of the shell. A mismatch is logged
  // and the build goes on.
  if (vehicle.childCount() != kTrolleyChild) {
    engine::log::warning("vehicle template '" + vehicle.name() + "' has " +
                         std::to_string(vehicle.childCount()) + " children, not " +
                         std::to_string(kTrolleyChild) + "; the trolley is child " +
                         std::to_string(vehicle.childCount()));
  }
  GameObject& trolley = vehicle.createChild(kTrolleyName);
  // Puts the two coupling points together. The height is ground + 0.62, and the ball's -0.12 in
  // the trolley's frame brings it to ground + 0.5, the same as on the vehicle. Any difference here
  // would make the joint pull the bodies together as soon as the trolley appears.
  trolley.transform().setLocalPosition({0, ground + kFloorAboveGround, ballOnVehicle.z - kBallZ});
  // The trolley stays inactive while it is assembled; the Trolly component on the vehicle decides
  // later whether it is shown.
  trolley.setActive(false);

  auto& body = trolley.addComponent<engine::Rigidbody>();
  body.setMass(kTrolleyMass);
  // Over the middle of the bed, a little ahead of the axle: about a tenth of
  // the trolley rests on the tow ball, which keeps it from swaying.
  body.setCenterOfMass({0, -0.05f, 0});
  body.setAngularDrag(0.3f);

  auto& hitch = trolley.addComponent<engine::BallJoint>();
  hitch.connectedBody = &vehicleBody;
  // Each anchor is given in its own body's frame, and both name the same point in space at the
  // placement above.
  hitch.anchor = {0, kBallY, kBallZ};
  hitch.connectedAnchor = ballOnVehicle;

  // Axle and handler are added before the build functions, which fill in their wheels, lid and
  // load groups.
  auto& axle = trolley.addComponent<TrollyAxle>();
  auto& handler = trolley.addComponent<TrollyPropsHandler>();
  buildBed(trolley);
  buildWheels(trolley, axle);
  buildLid(trolley, handler);
  buildLoads(trolley, handler);

  vehicle.addComponent<Trolly>()._Trolly = trolley;
}

// The template's "Effects" (kits/vehicle/vehicle_templates.h) on its CarHandler.
void wireEffects(GameObject& vehicle, CarHandler& car) {
  GameObject* effects = vehicle.findChild("Effects");
  if (!effects) {
    engine::log::warning("vehicle template '" + vehicle.name() +
                         "' has no \"Effects\" child; it shows no spray or crash effects");
    return;
  }
  car.waterParticals = effects->findChild("WaterParticles");
  car.mudParticals = effects->findChild("MudParticles");
  GameObject* mud = car.mudParticals.get();
  for (int i = 0; GameObject* splash = mud ? mud->findChild("MudSplash" + std::to_string(i)) : nullptr;
       ++i) {
    car.mudSplashes.emplace_back(*splash);
  }
  for (int i = 0; GameObject* hit = effects->findChild("Hit" + std::to_string(i)); ++i) {
    car.hitingParticles.emplace_back(*hit);
  }
}

// Where the camera films a jump from: beside the vehicle, a little ahead;
// among the vehicle's effects, so the children the game counts stay as they are.
void addJumpCamera(GameObject& vehicle) {
  constexpr engine::Vec3 kAnchor{6, 2.2f, 3};
  GameObject* effects = vehicle.findChild("Effects");
  GameObject& anchor = (effects ? *effects : vehicle).createChild("JumpCamAngle");
  anchor.transform().setLocalPosition(kAnchor);
  anchor.transform().setLocalRotation(engine::Quat::lookRotation((-kAnchor).normalized()));
  vehicle.addComponent<CarCamChangeAngle>().cam_Angle_Jump = anchor;
}

}  // namespace

void addGameplayParts(GameObject& vehicle) {
  if (vehicle.findChild(kTrolleyName) || vehicle.getComponent<Trolly>()) {
    engine::log::warning("vehicle template '" + vehicle.name() +
                         "' already has its gameplay parts; left as it is");
    return;
  }
  if (auto* body = vehicle.getComponent<engine::Rigidbody>()) {
    addTrolley(vehicle, *body);
  } else {
    engine::log::warning("vehicle template '" + vehicle.name() +
                         "' has no rigid body on its root; it gets no trolley");
  }
  vehicle.addComponent<PlayerMagnetInstance>();
  wireEffects(vehicle, vehicle.addComponent<CarHandler>());
  addJumpCamera(vehicle);
  if (GameObject* lights = vehicle.findChild("BrakeLights")) {
    lights->addComponent<BrakeLightEnableDisable>();
  } else {
    engine::log::warning("vehicle template '" + vehicle.name() +
                         "' has no \"BrakeLights\" child; its brake lights stay off");
  }
}

// --- TrollyAxle ------------------------------------------------------------------------

void TrollyAxle::awake() {
  body_ = gameObject().getComponent<engine::Rigidbody>();
  if (!body_) {
    engine::log::warning("trolley axle on '" + gameObject().path() +
                         "' has no rigid body on its object; its wheels carry nothing");
  }
  wheelStates.assign(wheels.size(), WheelState{});
}

// Returns the degrees by which the trolley's wheels turn while it is pushed backwards, or 0 when
// it is unhitched, the assist is off or it is not moving back.
float TrollyAxle::reverseSteer(const engine::Rigidbody& body) const {
  const auto* hitch = gameObject().getComponent<engine::BallJoint>();
  const engine::Rigidbody* vehicle = hitch ? hitch->connectedBody.get() : nullptr;
  if (!vehicle || reverseAssist <= 0) return 0;
  const engine::Transform& t = transform();
  // Positive when the trolley moves against its own forward direction. The share then grows with
  // speed, so 0.5 m/s gives half the steering and the wheels do not snap over when reversing
  // starts.
  const float backwards = -Vec3::dot(body.velocity(), t.forward());
  const float share = std::clamp(backwards / kReverseAssistSpeed, 0.0f, 1.0f);
  if (share <= 0) return 0;
  // The hitch angle: how far the trolley is turned from its vehicle about its up.
  const Vec3 up = t.up();
  const Vec3 ahead = vehicle->transform().forward();
  const Vec3 own = t.forward();
  // The cross product along up gives the sine part with its sign and the dot product the cosine
  // part, so the angle tells left from right and stays correct beyond 90 degrees.
  const float angle =
      std::atan2(Vec3::dot(Vec3::cross(ahead, own), up), Vec3::dot(ahead, own)) * kRadToDeg;
  // Steers with the opposite sign to the hitch angle. With a reverseAssist of 2, an angle of 10
  // degrees at half share gives -20 * 0.5 = -10; an angle of 40 would ask for -80 and is held at
  // -60 first.
  return std::clamp(-reverseAssist * angle, -kMaxReverseSteer, kMaxReverseSteer) * share;
}

bool TrollyAxle::isGrounded() const {
  return std::any_of(wheelStates.begin(), wheelStates.end(),
                     [](const WheelState& state) { return state.grounded; });
}

namespace {

// The masses of the simulated dynamic bodies at and under `object`, added in
// the order getComponentsInChildren finds them; Rigidbody is final, so its
// exact type tells it, cheaper than a cast of every component every step.
void addCarriedMass(const GameObject& object, float& mass) {
  if (!object.activeInHierarchy() && !object.isTemplate()) return;
  for (const auto& component : object.components()) {
    if (typeid(*component) != typeid(engine::Rigidbody)) continue;
    const auto& body = static_cast<const engine::Rigidbody&>(*component);
    if (body.simulated() && !body.isKinematic()) mass += body.mass();
  }
  for (int i = 0; i < object.childCount(); ++i) addCarriedMass(object.child(i), mass);
}

}  // namespace

float TrollyAxle::carriedMass() const {
  float mass = 0;
  addCarriedMass(gameObject(), mass);
  return mass;
}

void TrollyAxle::fixedUpdate() {
  const float dt = static_cast<float>(engine::Clock::kFixedDeltaTime);
  wheelStates.resize(wheels.size());
  engine::Rigidbody* body = body_.get();
  // While the trolley is held or not simulated, the states are wiped. The first contact afterwards
  // then counts as a landing and does not compare with an old compression.
  if (!body || !body->simulated() || body->isKinematic() || wheels.empty()) {
    for (WheelState& state : wheelStates) state = WheelState{};
    return;
  }
  const float count = static_cast<float>(wheels.size());
  // The trolley's own mass is the lower limit, so the spring cannot become zero.
  const float carried = std::max(carriedMass(), body->mass()) / count;  // kg per wheel
  // The spring is sized so that the load balances at restCompression, whether the bed is empty or
  // full. With 300 kg on a wheel and 0.1 m it is 300 * 9.81 / 0.1 = 29430 N/m. The 0.01 floor
  // prevents a division by zero.
  const float spring = carried * kGravity / std::max(restCompression, 0.01f);
  // Twice the root of spring times mass is critical damping, and dampingRatio scales it. Because
  // it follows the carried mass, a full trolley settles like an empty one.
  const float damper = 2 * dampingRatio * std::sqrt(spring * carried);
  // Grip works on the trolley alone (its load follows by friction), so a
  // step never takes away more sideways speed than the trolley has.
  const float own = body->mass() / count;
  // Ray length at which a fully extended wheel just touches the ground; with the built values 0.2
  // + 0.33 = 0.53.
  const float reach = suspensionDistance + wheelRadius;

  engine::PhysicsWorld& world = engine().physics();
  const engine::Transform& t = transform();
  const Vec3 up = t.up();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  const Vec3 forward = Quat::angleAxis(reverseSteer(*body), up) * t.forward();
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    WheelState& state = wheelStates[i];
    engine::RaycastQuery ray;
    // The ray starts one full travel above the extended wheel centre. At rest it meets the ground
    // after 0.43 of its 0.53, which leaves the intended compression of 0.1.
    ray.origin = origin + rotation * (wheels[i].position + Vec3{0, suspensionDistance, 0});
    ray.direction = -up;
    ray.maxDistance = reach;
    ray.ignore = body;  // and the vehicle it is hitched to
    engine::RaycastHit hit;
    // The last step's contact and compression are saved before the ray result overwrites them, as
    // the damper needs both.
    const bool wasGrounded = state.grounded;
    const float previous = state.compression;
    if (!world.raycast(ray, hit)) {
      state.grounded = false;
      // An airborne wheel carries nothing and stops turning, but it keeps its spin angle so that
      // the model does not jump.
      state.compression = state.load = state.slip = state.rollingSpeed = 0;
      continue;
    }
    state.grounded = true;
    state.compression = reach - hit.distance;
    // On the landing step there is no earlier compression to compare with. Dividing the whole
    // compression by one short step would give a huge closing speed and throw the trolley up.
    const float closing = wasGrounded ? (state.compression - previous) / dt : 0;
    float force = spring * state.compression + damper * closing;
    if (state.compression > suspensionDistance) {
      // Past the suspension's travel the extra depth is pushed back ten times harder on top of the
      // normal spring, to keep the bed off the ground.
      force += spring * 10 * (state.compression - suspensionDistance);  // bump stop
    }
    // Fast rebound can make the damper outweigh the spring; the ground can push but not pull, so
    // the load stops at zero.
    state.load = std::max(force, 0.0f);
    body->addForceAtPosition(up * state.load, ray.origin);

    const Vec3 normal = hit.normal;
    // The steered forward direction is flattened onto the ground, so that on a slope the tyre
    // forces run along the surface.
    const Vec3 along = (forward - normal * Vec3::dot(forward, normal)).normalized();
    const Vec3 side = Vec3::cross(normal, along);
    const Vec3 velocity = body->pointVelocity(hit.point);
    const float longitudinal = Vec3::dot(velocity, along);
    const float lateral = Vec3::dot(velocity, side);
    // Largest sideways force the tyre can pass on, in proportion to its load. Below that limit,
    // stopping the slide at once would take lateral * own / dt; 0.6 of it is used, so 1 m/s of
    // slide drops to about 0.4 instead of flipping direction.
    const float limit = grip * state.load;
    // The tyre holds against the spring's own push sideways (a trolley
    // leaning on its springs does not creep), then takes out the slide.
    const float across = std::clamp(
        -lateral * own / dt * kLateralStiffness - state.load * Vec3::dot(up, side), -limit, limit);
    // Rolling resistance acts against the motion and is capped at the force that would stop the
    // wheel's share of the trolley in one step, so a slow trolley comes to rest and is not pushed
    // backwards.
    const float rolling = -std::copysign(
        std::min(rollingResistance * state.load, std::fabs(longitudinal) * own / dt), longitudinal);
    state.slip = lateral;
    state.rollingSpeed = longitudinal;
    // The tyre forces act a quarter of the wheel's radius above the contact point, which shortens
    // their lever below the centre of mass and makes the trolley less ready to tip in a bend.
    body->addForceAtPosition(along * rolling + side * across,
                             hit.point + normal * (0.25f * wheelRadius));
  }

  // The models are moved in a loop of their own because the force loop skips the rest of its body
  // for airborne wheels, which still have to drop to full extension.
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    WheelState& state = wheelStates[i];
    // Distance rolled over radius is the turn in radians: 1 m/s on a 0.33 m wheel is about 174
    // degrees per second. The fmod keeps the angle small, so it does not lose precision on long
    // drives.
    state.spinDegrees = std::fmod(
        state.spinDegrees + state.rollingSpeed / std::max(wheelRadius, 0.01f) * dt * kRadToDeg,
        360.0f);
    GameObject* model = wheels[i].model.get();
    if (!model) continue;
    // The lift stops at the suspension's travel, so a wheel pressed into the bump stop does not
    // rise into the bed.
    const float lift = state.grounded ? std::min(state.compression, suspensionDistance) : 0;
    model->transform().setLocalPosition(wheels[i].position + Vec3{0, lift, 0});
    model->transform().setLocalRotation(Quat::euler(state.spinDegrees, 0, 0));
  }
}

}  // namespace game
