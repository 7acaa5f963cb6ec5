/*
 * Builds the template objects for the stunt pieces once and hands them out by name. The library's
 * constructor runs one builder per piece, and each result is filed under the object's own name.
 * Flat pieces come from a shared slab helper; ramps, curves and the loop describe their path as a
 * list of stations that is swept into a mesh. What is drawn and what is solid are set separately,
 * so many decorations have no collider. The templates stay owned by the library, and callers get
 * pointers to them.
 */
#include "content/stunt/stunt_library.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "content/stunt/stunt_meshes.h"
#include "engine/physics/collider.h"
#include "engine/render.h"
#include "gameplay/player_magnet.h"
#include "gameplay/trigger_work.h"
#include "openworld/car_cam_change_angle.h"

namespace content {
namespace stunt {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using P = PieceSizes;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegToRad = kPi / 180;
// Set on the pieces that are driven on: slabs, ramps, curves and the loop.
constexpr const char* kRoadTag = "Road";

// The stunt park's colours.
constexpr Color kBlue{0.12f, 0.42f, 0.92f, 1};
constexpr Color kYellow{1.0f, 0.85f, 0.1f, 1};
constexpr Color kWhite{0.94f, 0.94f, 0.96f, 1};
constexpr Color kOrange{1.0f, 0.5f, 0.08f, 1};
constexpr Color kRed{0.92f, 0.16f, 0.2f, 1};
constexpr Color kLime{0.45f, 0.85f, 0.15f, 1};
constexpr Color kMagenta{0.9f, 0.2f, 0.7f, 1};
constexpr Color kPurple{0.55f, 0.25f, 0.9f, 1};
constexpr Color kCyan{0.1f, 0.8f, 0.9f, 1};
constexpr Color kGreen{0.1f, 0.8f, 0.3f, 1};
constexpr Color kGold{1.0f, 0.8f, 0.1f, 1};
constexpr Color kBlack{0.06f, 0.06f, 0.07f, 1};
constexpr Color kSlate{0.3f, 0.34f, 0.42f, 1};

// A child drawn as a box; solid when `solid`.
GameObject& addBox(GameObject& parent, std::string name, Vec3 centre, Vec3 size, Color color,
                   bool solid, const char* material = "StuntDecor") {
  GameObject& box = parent.createChild(std::move(name));
  box.transform().setLocalPosition(centre);
  auto& look = box.addComponent<engine::MeshRenderer>();
  look.size = size;
  look.material = {material, color};
  if (solid) box.addComponent<engine::BoxCollider>().setSize(size);
  return box;
}

// Drawn only. A piece that should stop a vehicle needs a collider of its own, as the pillar,
// barrel and cone have.
GameObject& addCylinder(GameObject& parent, std::string name, Vec3 centre, Vec3 size, Color color) {
  GameObject& cylinder = parent.createChild(std::move(name));
  cylinder.transform().setLocalPosition(centre);
  auto& look = cylinder.addComponent<engine::MeshRenderer>();
  look.shape = engine::PrimitiveShape::Cylinder;
  look.size = size;
  look.material = {"StuntDecor", color};
  return cylinder;
}

// A flat slab whose top is the driving surface, on the object itself, with
// painted kerbs along both edges (drawn only; they do not stick out).
void addSlab(GameObject& object, float width, float back, float length, float thickness, Color lane,
             Color kerb) {
  object.setTag(kRoadTag);
  const Vec3 size{width, thickness, length};
  // Puts the top face at y = 0 and lets the slab run from -back to length - back. With length 30
  // and back 10 the centre is at z = 5 and the slab covers -10 to 20. Collider and drawn box share
  // this centre, so they must change together.
  const Vec3 centre{0, -thickness / 2, length / 2 - back};
  auto& collider = object.addComponent<engine::BoxCollider>();
  collider.setSize(size);
  collider.setCenter(centre);
  auto& look = object.addComponent<engine::MeshRenderer>();
  look.size = size;
  look.center = centre;
  look.material = {"StuntRoad", lane};
  // Half a metre, but at most a sixth of the width, so slabs under 3 m keep most of their lane: a
  // width of 1.2 gives kerbs of 0.2.
  const float kerbWidth = std::min(0.5f, width / 6);
  for (float side : {-1.0f, 1.0f}) {
    // The kerb's outer side is flush with the slab's: at width 8 its centre is at 3.75 and it ends
    // at 4. Its top is 1.5 cm above the lane, which keeps the two faces from flickering through
    // each other.
    addBox(object, side < 0 ? "KerbLeft" : "KerbRight",
           {side * (width - kerbWidth) / 2, 0.005f, length / 2 - back}, {kerbWidth, 0.02f, length},
           kerb, false, "StuntKerb");
  }
}

std::unique_ptr<GameObject> roadStraight() {
  auto road = GameObject::createTemplate(std::string(kRoadStraight));
  addSlab(*road, P::kRoadWidth, 0, P::kRoadLength, P::kRoadThickness, kBlue, kYellow);
  return road;
}

std::unique_ptr<GameObject> plank() {
  auto plank = GameObject::createTemplate(std::string(kPlank));
  addSlab(*plank, P::kPlankWidth, 0, P::kPlankLength, P::kPlankThickness, kMagenta, kWhite);
  return plank;
}

// `heightAt` is a plain function pointer and cannot carry the length. Each height function uses
// its own length constant, so the caller must pass that same constant as `length`.
std::unique_ptr<GameObject> ramp(std::string_view name, float length, int segments,
                                 const SurfaceLook& look, float (*heightAt)(float)) {
  auto ramp = GameObject::createTemplate(std::string(name));
  ramp->setTag(kRoadTag);
  addMeshPiece(*ramp, sweepSurface(rampStations(length, segments, heightAt), P::kRoadWidth, look),
               "StuntRamp");
  return ramp;
}

// Curved profiles: the kicker and the jump steepen towards their lips; the
// landing ramp meets a jump at the slope it comes down at and eases out to
// the road level.
float kickerHeight(float z) {
  // Squaring makes the foot level with the road: halfway along, the surface is at a quarter of its
  // height, and at the lip the slope is twice the average.
  const float t = z / P::kKickerLength;
  return P::kKickerHeight * t * t;
}
float jumpHeight(float z) {
  // The same parabola as the kicker's, with the jump's own length and height.
  const float t = z / P::kJumpLength;
  return P::kJumpHeight * t * t;
}
float landingHeight(float z) {
  // The first third falls at a constant slope; over the rest the slope shrinks evenly to zero. The
  // total drop is kRampSlope times two thirds of the length, so kLandingHeight must equal that for
  // the far end to meet the road at 0.
  constexpr float kSteep = P::kLandingLength / 3;
  constexpr float kEase = P::kLandingLength - kSteep;
  if (z <= kSteep) return P::kLandingHeight - P::kRampSlope * z;
  const float e = z - kSteep;
  return P::kLandingHeight - P::kRampSlope * (kSteep + e - e * e / (2 * kEase));
}

// A quarter turn to the right (turn = 1) or the left (-1), banked towards
// the inside of the turn, most in the middle.
std::unique_ptr<GameObject> bankedCurve(std::string_view name, float turn) {
  constexpr int kSegments = 32;
  constexpr float kThickness = 1;
  std::vector<SweepStation> stations;
  // One station more than there are segments, so both ends of the turn are included.
  for (int i = 0; i <= kSegments; ++i) {
    const float t = static_cast<float>(i) / kSegments;
    const float angle = t * kPi / 2;
    // The path starts at the origin heading +Z and ends at {turn * radius, 0, radius}, heading
    // along x to the side of the turn.
    const Vec3 centre{turn * P::kCurveRadius * (1 - std::cos(angle)), 0,
                      P::kCurveRadius * std::sin(angle)};
    const Vec3 heading{turn * std::sin(angle), 0, std::cos(angle)};
    const Vec3 level = Vec3::cross(Vec3::up(), heading);  // across, to the driver's right
    // The squared sine is zero at both ends and changes slowly there, so the curve joins flat road
    // without a twist. A quarter of the way round the bank is half its full value. The centre line
    // stays at y = 0, so the inner edge drops as the outer one rises.
    const float bank = P::kCurveBankDegrees * kDegToRad * std::pow(std::sin(t * kPi), 2.0f);
    // Right turns lower the right edge, left turns the left one.
    const Vec3 right = level * std::cos(bank) - Vec3::up() * (turn * std::sin(bank));
    // The operand order matters: heading cross right points up. Swapped, it would point down and
    // the thickness would grow above the driving surface.
    const Vec3 up = Vec3::cross(heading, right).normalized();
    stations.push_back({centre, right, up * -kThickness});
  }
  auto curve = GameObject::createTemplate(std::string(name));
  curve->setTag(kRoadTag);
  addMeshPiece(*curve, sweepSurface(stations, P::kCurveWidth, {kPurple, kYellow, kWhite, 0.6f}),
               "StuntRoad");
  return curve;
}

// The loop: a full banked turn to the right that climbs kLoopRise on the
// way round, so it passes over its own way in and lets the vehicle out
// right above where it came in, heading the same way. Straight runs lead in
// and out, the bank eases in and out over the first and last part of the
// turn, and low walls line both edges.
std::vector<SweepStation> loopStations(float thickness) {
  constexpr int kSegments = 96;
  constexpr float kEase = 0.15f;  // share of the turn over which the bank builds up
  std::vector<SweepStation> stations;
  const Vec3 in{0, 0, P::kLoopLeadLength};  // where the turn starts
  auto add = [&](Vec3 centre, Vec3 heading, float bank) {
    // Normalised because the heading also climbs: its cross product with the vertical is then
    // shorter than 1, which would narrow the road.
    const Vec3 level = Vec3::cross(Vec3::up(), heading).normalized();
    const Vec3 right = level * std::cos(bank) - Vec3::up() * std::sin(bank);
    const Vec3 up = Vec3::cross(heading, right).normalized();
    stations.push_back({centre, right, up * -thickness});
  };
  add({0, 0, 0}, Vec3::forward(), 0);
  // Spreads the rise evenly over the turn, so after 2 pi radians the centre has gained exactly
  // kLoopRise.
  const float climb = P::kLoopRise / (2 * kPi);  // metres up per radian
  for (int i = 0; i <= kSegments; ++i) {
    const float t = static_cast<float>(i) / kSegments;
    const float angle = 2 * kPi * t;
    const Vec3 centre = in + Vec3{P::kLoopRadius * (1 - std::cos(angle)), climb * angle,
                                  P::kLoopRadius * std::sin(angle)};
    // The derivative of the centre by the angle, so it follows the climb as well as the turn. A
    // change to the path's formula above needs the matching change here.
    const Vec3 heading =
        Vec3{P::kLoopRadius * std::sin(angle), climb, P::kLoopRadius * std::cos(angle)}
            .normalized();
    // Rises from 0 to 1 over the first 15% of the turn, holds, and falls again over the last 15%.
    // The next line smooths it: at t = 0.075 ease is 0.5 and smooth is 0.25 * 2 = 0.5.
    const float ease = std::clamp(std::min(t, 1 - t) / kEase, 0.0f, 1.0f);
    const float smooth = ease * ease * (3 - 2 * ease);
    add(centre, heading, P::kLoopBankDegrees * kDegToRad * smooth);
  }
  // The end of the straight run out, at height kLoopRise and z = 2 * kLoopLeadLength. loopExit()
  // returns this same point, so the two must be kept in step.
  add(in + Vec3{0, P::kLoopRise, P::kLoopLeadLength}, Vec3::forward(), 0);
  return stations;
}

std::unique_ptr<GameObject> loop() {
  constexpr float kThickness = 0.6f;
  constexpr float kWallThickness = 0.3f;
  const std::vector<SweepStation> road = loopStations(kThickness);
  engine::MeshData mesh = sweepSurface(road, P::kLoopWidth, {kCyan, kRed, kWhite, 0.5f});
  // The walls reuse the road's stations and so follow its climb and bank. Each is a narrow sweep
  // turned on its side; multiplying by `side` makes both faces look inwards and both thicknesses
  // grow outwards.
  for (float side : {-1.0f, 1.0f}) {
    std::vector<SweepStation> wall;
    for (const SweepStation& s : road) {
      // `down` has the slab's thickness as its length, so it is normalised before it serves as a
      // direction.
      const Vec3 up = (s.down * -1.0f).normalized();
      const Vec3 edge = s.centre + s.right * (side * P::kLoopWidth / 2);
      // Across the wall is its height; its face looks at the road.
      wall.push_back(
          {edge + up * (P::kLoopWallHeight / 2), up * side, s.right * (side * kWallThickness)});
    }
    // The walls join the road's mesh, which has to happen before the mesh is moved into the piece
    // below.
    appendMesh(mesh, sweepSurface(wall, P::kLoopWallHeight, {kWhite, kRed, kRed, 0.15f}));
  }
  auto piece = GameObject::createTemplate(std::string(kLoop));
  piece->setTag(kRoadTag);
  addMeshPiece(*piece, std::move(mesh), "StuntRoad");
  // Columns under the far side of the turn (looks only).
  for (float angle : {0.5f, 1.0f, 1.5f}) {
    // `angle` is in units of pi, so the columns stand at a quarter, half and three quarters of the
    // turn. At 1 the road has climbed half the rise, and the column ends about at the slab's
    // underside. Each column reaches down to y = -12: its centre is top / 2 - 6 and its height top
    // + 12.
    const float x = P::kLoopRadius * (1 - std::cos(angle * kPi));
    const float z = P::kLoopLeadLength + P::kLoopRadius * std::sin(angle * kPi);
    const float top = P::kLoopRise * angle / 2 - kThickness;
    addCylinder(*piece, "Column", {x, top / 2 - 6, z}, {1.2f, top + 12, 1.2f}, kWhite);
  }
  // The whole turn is a spin-roll zone: the game runs fast and the camera
  // films the vehicle from the loop's middle, high over it.
  GameObject& roll = piece->createChild("SpinRollZone");
  roll.setTag(game::CarCamChangeAngle::kSpinRollTag);
  // The centre of the turn, halfway up the climb. The child positions below are relative to this
  // point.
  roll.transform().setLocalPosition({P::kLoopRadius, P::kLoopRise / 2, P::kLoopLeadLength});
  auto& zone = roll.addComponent<engine::BoxCollider>();
  zone.setTrigger(true);
  // The turn's diameter plus half a road width on either side, so the zone reaches the outer
  // edges. In height it runs from 3 m below the entry to 3 m above the exit.
  const float across = 2 * P::kLoopRadius + P::kLoopWidth;
  zone.setSize({across, P::kLoopRise + 6, across});
  GameObject& anchor = roll.createChild("Camera");
  // Relative to the zone's centre, which puts it 14 m above the height of the loop's exit.
  anchor.transform().setLocalPosition({0, P::kLoopRise / 2 + 14, 0});
  anchor.transform().setLocalRotation(engine::Quat::euler(90, 0, 0));
  return piece;
}

// The origin is at the top and the shaft hangs 12 m down, so a pillar is placed by the height of
// what it holds up.
std::unique_ptr<GameObject> pillar() {
  constexpr float kHeight = 12, kDiameter = 1.5f;
  auto pillar = GameObject::createTemplate(std::string(kPillar));
  auto& collider = pillar->addComponent<engine::BoxCollider>();
  // A box as wide as the cylinder would stick out 1.06 m at its corners, against a drawn radius of
  // 0.75. At 0.8 of the width the corners reach 0.85.
  collider.setSize({kDiameter * 0.8f, kHeight, kDiameter * 0.8f});
  collider.setCenter({0, -kHeight / 2, 0});
  auto& look = pillar->addComponent<engine::MeshRenderer>();
  look.shape = engine::PrimitiveShape::Cylinder;
  look.size = {kDiameter, kHeight, kDiameter};
  look.center = {0, -kHeight / 2, 0};
  look.material = {"StuntDecor", kWhite};
  // Slightly wider than the shaft, or it would be hidden inside it.
  addCylinder(*pillar, "Band", {0, -1.2f, 0}, {kDiameter * 1.05f, 0.8f, kDiameter * 1.05f}, kRed);
  return pillar;
}

// Unlike the pillar, it stands on its origin: collider and drawn shape are both raised by half the
// height.
std::unique_ptr<GameObject> barrel() {
  constexpr float kHeight = 1.0f, kDiameter = 0.7f;
  auto barrel = GameObject::createTemplate(std::string(kBarrel));
  auto& collider = barrel->addComponent<engine::BoxCollider>();
  collider.setSize({kDiameter, kHeight, kDiameter});
  collider.setCenter({0, kHeight / 2, 0});
  auto& look = barrel->addComponent<engine::MeshRenderer>();
  look.shape = engine::PrimitiveShape::Cylinder;
  look.size = {kDiameter, kHeight, kDiameter};
  look.center = {0, kHeight / 2, 0};
  look.material = {"StuntDecor", kRed};
  for (float y : {0.3f, 0.7f}) {
    addCylinder(*barrel, "Band", {0, y, 0}, {kDiameter * 1.03f, 0.08f, kDiameter * 1.03f}, kWhite);
  }
  return barrel;
}

std::unique_ptr<GameObject> cone() {
  auto cone = GameObject::createTemplate(std::string(kCone));
  auto& collider = cone->addComponent<engine::BoxCollider>();
  // Narrower than the base plate, whose rim is only drawn. The height of 0.8 equals the plate's
  // 0.04 plus four rings of 0.19, so a change to the rings needs a change here.
  collider.setSize({0.45f, 0.8f, 0.45f});
  collider.setCenter({0, 0.4f, 0});
  addBox(*cone, "Base", {0, 0.02f, 0}, {0.6f, 0.04f, 0.6f}, kOrange, false);
  // Stacked rings narrowing to the tip, the middle one white.
  const float widths[] = {0.48f, 0.38f, 0.28f, 0.18f};
  for (int i = 0; i < 4; ++i) {
    // The plate's thickness, half a ring, then one ring height per step: centres run from 0.135 to
    // 0.705.
    const float y = 0.04f + 0.095f + 0.19f * static_cast<float>(i);
    addCylinder(*cone, "Ring" + std::to_string(i), {0, y, 0}, {widths[i], 0.19f, widths[i]},
                i == 2 ? kWhite : kOrange);
  }
  return cone;
}

// Two posts and a beam across the way, `halfSpan` metres either side.
void addArch(GameObject& parent, float halfSpan, float height, Color post, bool chequered) {
  // Only the posts are solid; the banner or squares between them have no collider. Posts stand on
  // the parent's y = 0.
  for (float side : {-1.0f, 1.0f}) {
    addBox(parent, side < 0 ? "PostLeft" : "PostRight", {side * halfSpan, height / 2, 0},
           {0.6f, height, 0.6f}, post, true);
  }
  const float span = 2 * halfSpan;
  if (!chequered) {
    addBox(parent, "Banner", {0, height - 0.6f, 0}, {span, 1.2f, 0.3f}, post, false);
    return;
  }
  constexpr int kSquares = 12;
  // Twelve squares fill the span exactly, whatever its width. The two rows of 0.6 m hang from the
  // top and cover the same 1.2 m as the plain banner; adding the row to the index shifts the
  // colours by one.
  const float square = span / kSquares;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < kSquares; ++i) {
      addBox(parent, "Square",
             {-halfSpan + square * (static_cast<float>(i) + 0.5f),
              height - 0.3f - 0.6f * static_cast<float>(row), 0},
             {square, 0.6f, 0.3f}, (i + row) % 2 == 0 ? kWhite : kBlack, false);
    }
  }
}

std::unique_ptr<GameObject> startMarker() {
  auto marker = GameObject::createTemplate(std::string(kStartMarker));
  addSlab(*marker, P::kStartPadWidth, P::kStartPadBack, P::kStartPadLength, 1, kSlate, kYellow);
  // The arch and the start line are both 3 m ahead of the marker's origin. With post centres half
  // a metre in from the pad's edge, the 0.6 m posts stay wholly on it.
  GameObject& arch = marker->createChild("Arch");
  arch.transform().setLocalPosition({0, 0, 3});
  addArch(arch, P::kStartPadWidth / 2 - 0.5f, 5.5f, kGreen, false);
  addBox(*marker, "StartLine", {0, 0.005f, 3}, {P::kStartPadWidth - 1, 0.02f, 0.6f}, kWhite, false,
         "StuntKerb");
  return marker;
}

std::unique_ptr<GameObject> finishMarker(const engine::AudioClipRef& sound) {
  auto marker = GameObject::createTemplate(std::string(kFinishMarker));
  // The volume the vehicle drives through.
  auto& volume = marker->addComponent<engine::BoxCollider>();
  // The trigger volume, the sound source and the TriggerWork added at the end all sit on the
  // marker itself, not on a child. The volume is raised by half its height so that it stands on
  // the pad.
  volume.setTrigger(true);
  volume.setSize({P::kFinishPadWidth, P::kFinishTriggerHeight, P::kFinishTriggerDepth});
  volume.setCenter({0, P::kFinishTriggerHeight / 2, 0});
  marker->addComponent<engine::AudioSource>().clip = sound;

  // 0: what it looks like: the chequered arch and the line.
  GameObject& visual = marker->createChild("Visual");
  // The arch's parts go under Visual, so the marker's direct children keep the numbered order; a
  // child created earlier would shift those numbers.
  addArch(visual, P::kFinishPadWidth / 2 - 0.5f, 6, kRed, true);
  constexpr int kSquares = 16;
  // Squares as long as they are wide; the two rows lie on either side of z = 0, so the line
  // straddles the marker's origin.
  const float square = P::kFinishPadWidth / kSquares;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < kSquares; ++i) {
      addBox(visual, "Line",
             {-P::kFinishPadWidth / 2 + square * (static_cast<float>(i) + 0.5f), 0.005f,
              (static_cast<float>(row) - 0.5f) * square},
             {square, 0.02f, square}, (i + row) % 2 == 0 ? kWhite : kBlack, false, "StuntKerb");
    }
  }
  // 1: the pad the vehicle brakes to a stop on.
  GameObject& pad = marker->createChild("Pad");
  addSlab(pad, P::kFinishPadWidth, P::kFinishPadBack, P::kFinishPadLength, 1, kSlate, kYellow);
  // 2: the confetti shown when the vehicle is through.
  GameObject& particles = marker->createChild("FinishParticles");
  // Switching off the parent hides all the confetti at once, so it takes a single switch to show
  // it.
  particles.setActive(false);
  const Color confetti[] = {kRed, kYellow, kCyan, kMagenta, kLime};
  for (int i = 0; i < 10; ++i) {
    // Spreads ten pieces from x = -6 to 5.7 at heights cycling through 3, 4 and 5, with each of
    // the five colours used twice.
    const float x = -6 + 1.3f * static_cast<float>(i);
    addBox(particles, "Confetti", {x, 3 + static_cast<float>(i % 3), 0}, {0.25f, 0.25f, 0.05f},
           confetti[i % 5], false);
  }
  auto& finish = marker->addComponent<game::TriggerWork>();
  finish.triggerType = game::TriggerType::Finish;
  finish.FinishParticles = &particles;
  finish.FinishParticleSound = sound;
  return marker;
}

// The coin's origin is on the ground: trigger, disc and sparkles are each lifted by kCoinHeight,
// so a level places coins at road height.
std::unique_ptr<GameObject> stuntCoin(const engine::AudioClipRef& sound) {
  auto coin = GameObject::createTemplate(std::string(kStuntCoin));
  auto& volume = coin->addComponent<engine::BoxCollider>();
  volume.setTrigger(true);
  volume.setSize({2.5f, 2.5f, 2.5f});
  volume.setCenter({0, P::kCoinHeight, 0});
  // The coin stands on edge, facing the way a vehicle comes.
  auto& look = coin->addComponent<engine::MeshRenderer>();
  look.mesh = std::make_shared<const engine::MeshData>(
      discMesh({0, P::kCoinHeight, 0}, 1.2f, 0.15f, kGold));
  look.material = {"StuntCoin", Color::white()};
  coin->addComponent<engine::AudioSource>().clip = sound;
  GameObject& sparkle = coin->createChild("CoinsPickParticles");
  sparkle.setActive(false);
  for (int i = 0; i < 6; ++i) {
    // Six steps of 60 degrees set the sparkles on a circle of radius 1 around the coin's centre,
    // in the plane facing the vehicle.
    const float angle = static_cast<float>(i) * kPi / 3;
    GameObject& bit = sparkle.createChild("Sparkle");
    bit.transform().setLocalPosition({std::cos(angle), P::kCoinHeight + std::sin(angle), 0});
    auto& shine = bit.addComponent<engine::MeshRenderer>();
    shine.shape = engine::PrimitiveShape::Sphere;
    shine.size = {0.2f, 0.2f, 0.2f};
    shine.material = {"StuntCoin", kGold, true};
  }
  auto& pickup = coin->addComponent<game::TriggerWork>();
  pickup.triggerType = game::TriggerType::CoinsStunt;
  pickup.CoinsPickParticles = &sparkle;
  pickup.CoinsCollect = sound;
  coin->addComponent<game::CheckMagnet>();
  return coin;
}

}  // namespace

// Relative to the loop piece's own origin, before any placement, rotation or scale a level gives
// it.
Vec3 loopExit() { return {0, P::kLoopRise, 2 * P::kLoopLeadLength}; }

}  // namespace stunt

using engine::GameObject;

// Built on the first call and kept until the program ends, so pointers from find() stay valid
// throughout. The language makes this first construction happen once, even with several threads.
const StuntLibrary& StuntLibrary::instance() {
  static const StuntLibrary library;
  return library;
}

// The two sounds are made before the body runs because the coin and finish builders take them. The
// order of the add() calls does not matter for lookup, which goes by name.
StuntLibrary::StuntLibrary()
    : coinSound(std::make_shared<const engine::AudioClip>(engine::AudioClip{"StuntCoin", 0.6})),
      finishSound(
          std::make_shared<const engine::AudioClip>(engine::AudioClip{"StuntFinish", 2.5})) {
  using P = stunt::PieceSizes;
  add(stunt::roadStraight());
  // The length given here must be the constant its height function divides by, or the lip would
  // miss its intended height; the same holds for the two ramps below.
  add(stunt::ramp(stunt::kKickerRamp, P::kKickerLength, 12,
                  {stunt::kOrange, stunt::kWhite, stunt::kWhite, 0.5f}, stunt::kickerHeight));
  add(stunt::ramp(stunt::kJumpRamp, P::kJumpLength, 24,
                  {stunt::kRed, stunt::kYellow, stunt::kWhite, 0.5f}, stunt::jumpHeight));
  add(stunt::ramp(stunt::kLandingRamp, P::kLandingLength, 24,
                  {stunt::kLime, stunt::kWhite, stunt::kWhite, 0.5f}, stunt::landingHeight));
  add(stunt::plank());
  add(stunt::bankedCurve(stunt::kBankedCurveLeft, -1));
  add(stunt::bankedCurve(stunt::kBankedCurveRight, 1));
  add(stunt::loop());
  add(stunt::pillar());
  add(stunt::barrel());
  add(stunt::cone());
  add(stunt::stuntCoin(coinSound));
  add(stunt::startMarker());
  add(stunt::finishMarker(finishSound));
}

// Takes ownership of the piece. The key is copied from the object first, so lookup depends on the
// name its builder gave it. Names must be distinct, as emplace does not overwrite an entry.
void StuntLibrary::add(std::unique_ptr<GameObject> piece) {
  std::string name = piece->name();
  templates_.emplace(std::move(name), std::move(piece));
}

// Gives null for an unknown name, which the level reader relies on to refuse an entry. The library
// keeps ownership of what it returns.
const GameObject* StuntLibrary::find(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

std::vector<std::string> StuntLibrary::names() const {
  std::vector<std::string> names;
  for (const auto& [name, piece] : templates_) names.push_back(name);
  return names;
}

}  // namespace content
