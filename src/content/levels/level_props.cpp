// Scenery and obstacles of a level: blocks, ramps, rocks, trees, fences,
// buildings, water, cones, parked cars, barrels, parking bays and signs.

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/levels/level_palette.h"
#include "content/levels/level_parts.h"
#include "engine/animation.h"
#include "engine/physics/collider.h"
#include "gameplay/hurdle.h"
#include "gameplay/speed_reduce.h"

namespace content::parts {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveShape;
using engine::Quat;
using engine::Vec3;

// Adds only a drawing: the builders below call solid() separately for what vehicles can hit, so
// the visible shape and the collider may differ. Callers pass the middle of the piece as
// localPosition, such as half its height for a piece that stands on the ground.
GameObject& look(GameObject& parent, std::string name, PrimitiveShape shape, Vec3 size,
                 Vec3 localPosition, Color color, Quat localRotation) {
  GameObject& child = parent.createChild(std::move(name));
  child.transform().setLocalPosition(localPosition);
  child.transform().setLocalRotation(localRotation);
  auto& renderer = child.addComponent<engine::MeshRenderer>();
  renderer.shape = shape;
  renderer.size = size;
  // The name was moved into the child above, so it is read back from there; it also names the
  // material.
  renderer.material = {child.name(), color};
  return child;
}

engine::MeshRenderer& lookOn(GameObject& object, PrimitiveShape shape, Vec3 size, Color color,
                             const std::string& material) {
  auto& renderer = object.addComponent<engine::MeshRenderer>();
  renderer.shape = shape;
  renderer.size = size;
  // Raising the centre by half the height puts the bottom at the origin: a box 2 high is centred
  // at y 1 and spans 0 to 2. A plane has no thickness to raise.
  renderer.center = {0, shape == PrimitiveShape::Plane ? 0.0f : size.y / 2, 0};
  renderer.material = {material, color};
  return renderer;
}

namespace {

engine::BoxCollider& solid(GameObject& object, Vec3 size, Vec3 center) {
  auto& box = object.addComponent<engine::BoxCollider>();
  box.setSize(size);
  box.setCenter(center);
  return box;
}

// The wedge of a ramp as triangles: rising along +Z from nothing to `size.y`.
void addRampCollider(GameObject& object, Vec3 size) {
  // x and z are half extents but h is the full height, so the foot lies at y 0 and the ramp is
  // centred on the object. With size {4, 1, 6} it climbs from height 0 at z -3 to height 1 at z 3.
  const float x = size.x / 2, z = size.z / 2, h = size.y;
  // The triangles refer to this order: 0 to 3 go round the base, 4 stands above 3 and 5 above 2.
  std::vector<Vec3> v{{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {-x, h, z}, {x, h, z}};
  // Slope, back, two sides, bottom; each facing out.
  std::vector<int> triangles{0, 4, 5, 0, 5, 1,   // slope (up and towards -z)
                             3, 2, 5, 3, 5, 4,   // back (+z)
                             0, 3, 4,            // left (-x)
                             1, 5, 2,            // right (+x)
                             0, 1, 2, 0, 2, 3};  // bottom
  // The order of the indices within a triangle decides which way it faces, so swapping two of them
  // turns that face inward.
  object.addComponent<engine::MeshCollider>().setMesh(std::move(v), std::move(triangles));
}

// A short wobble the hurdle plays while it is enabled after a hit.
void addWobble(GameObject& object) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = object.name() + " wobble";
  // The keys hold whole poses, not offsets, so the object must already be at its final position
  // and rotation when this runs; otherwise the wobble would pull it back to the old pose.
  const Vec3 at = object.transform().localPosition();
  const Quat rest = object.transform().localRotation();
  const float tilts[] = {0, 9, -7, 5, -3, 0};
  for (int i = 0; i < 6; ++i) {
    // Six keys 0.12 apart run from 0 to 0.6; the second tilts 9 degrees about x and 4.5 about z.
    // Multiplying after the rest rotation tilts about the prop's own axes whatever its yaw, and
    // the zero tilts at both ends start and finish in the rest pose.
    clip->keys.push_back({0.12 * i, at, rest * Quat::euler(tilts[i], 0, tilts[i] * 0.5f)});
  }
  auto& animation = object.addComponent<engine::Animation>();
  animation.clip = std::move(clip);
  animation.playAutomatically = true;
  // Starts disabled, so that playAutomatically does not set every hurdle wobbling as the level
  // loads.
  animation.setEnabled(false);
}

void buildBox(GameObject& object, const PropSpec& prop) {
  // Boxes, ramps and rocks get this tag; the other kinds of prop leave theirs unset here.
  object.setTag("Road");
  solid(object, prop.size, {0, prop.size.y / 2, 0});
  lookOn(object, PrimitiveShape::Box, prop.size, prop.color.value_or(palette::kRockDark), "Block");
}

// A trigger box tagged `tag`, from `fromZ` to `toZ` along the ramp and
// `height` up from its foot.
void jumpZone(GameObject& ramp, const char* name, const char* tag, float width, float fromZ,
              float toZ, float height) {
  GameObject& zone = ramp.createChild(name);
  zone.setTag(tag);
  // The collider gets no centre of its own, so the child is placed at the middle of the volume:
  // half the height up, and midway between fromZ and toZ. As a child of the ramp, it turns with
  // the ramp's yaw. toZ must be greater than fromZ for the box to have a depth.
  zone.transform().setLocalPosition({0, height / 2, (fromZ + toZ) / 2});
  auto& box = zone.addComponent<engine::BoxCollider>();
  box.setTrigger(true);
  box.setSize({width, height, toZ - fromZ});
}

void buildRamp(GameObject& object, const PropSpec& prop) {
  object.setTag("Road");
  addRampCollider(object, prop.size);
  lookOn(object, PrimitiveShape::Ramp, prop.size, prop.color.value_or(palette::kWood), "Ramp");
  if (!prop.jump) return;
  // The flight starts over the lip and ends near the ground past it.
  const float lip = prop.size.z / 2;
  const JumpZones& z = kJumpZones;
  // The zone rises from the ramp's foot, so the ramp's own height is added to startHeight. A ramp
  // of size {4, 1.2, 6} has its lip at z 3, and this zone covers z 1.5 to 3, 4.2 high.
  jumpZone(object, "JumpStart", "Start_Jump", prop.size.x, lip - z.startDepth, lip,
           prop.size.y + z.startHeight);
  // For the same ramp this covers z 8 to 43, 10 wide and 1.2 high.
  jumpZone(object, "JumpEnd", "End_Jump", prop.size.x + z.endWiden, lip + z.endFrom, lip + z.endTo,
           z.endHeight);
}

void buildRock(GameObject& object, const PropSpec& prop) {
  object.setTag("Road");
  const Vec3 s = prop.size;
  // Half sunk into the ground, with a smaller stone leaning on it.
  solid(object, s * 0.8f, {0, s.y * 0.35f, 0});
  auto& boulder = lookOn(object, PrimitiveShape::Sphere, {s.x, s.y * 1.2f, s.z},
                         prop.color.value_or(palette::kRock), "Rock");
  // Replaces the centre lookOn chose, which would rest the boulder on the ground. With s.y 2 the
  // sphere is 2.4 high and now spans -0.5 to 1.9, while the collider stays inside that, from -0.1
  // to 1.5.
  boulder.center = {0, s.y * 0.35f, 0};
  look(object, "Chip", PrimitiveShape::Sphere, s * 0.45f, {s.x * 0.42f, s.y * 0.15f, -s.z * 0.3f},
       palette::kRockDark);
}

void buildTree(GameObject& object, const PropSpec& prop) {
  const Vec3 s = prop.size;
  // 12% of the crown's width, but at least 0.25: a tree 4 wide gets 0.48, one 2 wide gets 0.25
  // instead of 0.24.
  const float trunk = std::max(0.25f, s.x * 0.12f);
  // Just the trunk is solid; the crown, which starts at about a third of the height, stops
  // nothing.
  solid(object, {trunk, s.y * 0.5f, trunk}, {0, s.y * 0.25f, 0});
  look(object, "Trunk", PrimitiveShape::Cylinder, {trunk, s.y * 0.5f, trunk}, {0, s.y * 0.25f, 0},
       palette::kTrunk);
  look(object, "Crown", PrimitiveShape::Sphere, {s.x, s.y * 0.62f, s.z}, {0, s.y * 0.66f, 0},
       prop.color.value_or(palette::kCrown));
}

void buildFence(GameObject& object, const PropSpec& prop) {
  const Vec3 s = prop.size;
  const Color wood = prop.color.value_or(palette::kWood);
  // A fence given little or no depth still gets a collider 0.2 thick.
  solid(object, {s.x, s.y, std::max(s.z, 0.2f)}, {0, s.y / 2, 0});
  // Keeps the gaps at 2.5 or less: a fence 6 long gives ceil(2.4) + 1 = 4 posts, at x -3, -1, 1
  // and 3. The minimum of two also keeps posts - 1 from being zero in the division below.
  const int posts = std::max(2, static_cast<int>(std::ceil(s.x / 2.5f)) + 1);
  for (int i = 0; i < posts; ++i) {
    const float x = -s.x / 2 + s.x * static_cast<float>(i) / static_cast<float>(posts - 1);
    look(object, "Post", PrimitiveShape::Box, {0.14f, s.y, 0.14f}, {x, s.y / 2, 0}, wood);
  }
  for (float h : {0.45f, 0.85f}) {
    look(object, "Rail", PrimitiveShape::Box, {s.x, 0.1f, 0.06f}, {0, s.y * h, 0}, wood);
  }
}

void buildBuilding(GameObject& object, const PropSpec& prop) {
  const Vec3 s = prop.size;
  solid(object, s, {0, s.y / 2, 0});
  lookOn(object, PrimitiveShape::Box, s, prop.color.value_or(palette::kWall), "Walls");
  // Overhangs the walls by 0.3 on each side and dips 0.005 into them, so no gap shows.
  look(object, "Roof", PrimitiveShape::Box, {s.x + 0.6f, 0.35f, s.z + 0.6f}, {0, s.y + 0.17f, 0},
       palette::kRoof);
  // The front is the -Z side. Centred 0.03 out and 0.05 thick, the door clears the wall by 0.005,
  // so their faces don't coincide and flicker.
  look(object, "Door", PrimitiveShape::Box, {1.2f, 2.1f, 0.05f}, {0, 1.05f, -s.z / 2 - 0.03f},
       palette::kTrunk);
  for (float x : {-s.x * 0.3f, s.x * 0.3f}) {
    look(object, "Window", PrimitiveShape::Box, {1.1f, 0.9f, 0.05f},
         {x, std::min(2.2f, s.y * 0.6f), -s.z / 2 - 0.03f}, palette::kGlass);
  }
}

// Only a surface to look at: there is no collider, and the height in prop.size is not used here.
void buildWater(GameObject& object, const PropSpec& prop) {
  lookOn(object, PrimitiveShape::Plane, {prop.size.x, 0, prop.size.z},
         prop.color.value_or(palette::kWater), "Water");
}

void buildCone(GameObject& object, const PropSpec& prop) {
  const Vec3 s = prop.size;
  const Color orange = prop.color.value_or(palette::kConeOrange);
  solid(object, {s.x * 0.9f, s.y, s.z * 0.9f}, {0, s.y / 2, 0});
  look(object, "Base", PrimitiveShape::Box, {s.x, 0.05f, s.z}, {0, 0.025f, 0}, orange);
  // Body, band and tip meet end to end at 0.575 and 0.725 of the height, each narrower than the
  // last, which gives the tapered outline.
  look(object, "Body", PrimitiveShape::Cylinder, {s.x * 0.6f, s.y * 0.55f, s.z * 0.6f},
       {0, s.y * 0.3f, 0}, orange);
  look(object, "Band", PrimitiveShape::Cylinder, {s.x * 0.45f, s.y * 0.15f, s.z * 0.45f},
       {0, s.y * 0.65f, 0}, palette::kPaint);
  look(object, "Tip", PrimitiveShape::Cylinder, {s.x * 0.3f, s.y * 0.25f, s.z * 0.3f},
       {0, s.y * 0.85f, 0}, orange);
}

void buildParkedCar(GameObject& object, const PropSpec& prop, int index) {
  const Vec3 s = prop.size;
  // Cars without a colour of their own take the palette in turn, wrapping round at its end.
  const Color paint = prop.color.value_or(
      palette::kCarColors[static_cast<std::size_t>(index) % std::size(palette::kCarColors)]);
  const float wheel = 0.38f;
  // The box starts half a wheel radius above the ground and ends at the full height: for s.y 1.5
  // it spans 0.19 to 1.5.
  solid(object, {s.x, s.y - wheel * 0.5f, s.z}, {0, wheel * 0.5f + (s.y - wheel * 0.5f) / 2, 0});
  look(object, "Body", PrimitiveShape::Box, {s.x, s.y * 0.45f, s.z}, {0, wheel + s.y * 0.2f, 0},
       paint);
  look(object, "Cab", PrimitiveShape::Box, {s.x * 0.85f, s.y * 0.4f, s.z * 0.5f},
       {0, wheel + s.y * 0.62f, -s.z * 0.05f}, palette::kGlass);
  for (float x : {-s.x / 2 + 0.1f, s.x / 2 - 0.1f}) {
    for (float z : {-s.z * 0.32f, s.z * 0.32f}) {
      // The cylinder stands along y, so a quarter turn about z lays its axle across the car. Its
      // centre is one radius up, so the wheel touches the ground.
      look(object, "Wheel", PrimitiveShape::Cylinder, {2 * wheel, 0.25f, 2 * wheel}, {x, wheel, z},
           palette::kSignBlack, Quat::euler(0, 0, 90));
    }
  }
}

void buildBarrel(GameObject& object, const PropSpec& prop) {
  const Vec3 s = prop.size;
  solid(object, s, {0, s.y / 2, 0});
  lookOn(object, PrimitiveShape::Cylinder, s, prop.color.value_or(palette::kBarrelBlue), "Barrel");
  // Slightly wider than the barrel, or it would be hidden inside it.
  look(object, "Hoop", PrimitiveShape::Cylinder, {s.x * 1.02f, 0.06f, s.z * 1.02f},
       {0, s.y * 0.7f, 0}, palette::kSteel);
}

// White lines on three sides; the side at -Z stays open for driving in.
void buildBay(GameObject& object, const PropSpec& prop) {
  const Vec3 s = prop.size;
  const Color paint = prop.color.value_or(palette::kPaint);
  const float line = 0.14f, lift = 0.04f;
  for (float x : {-s.x / 2, s.x / 2}) {
    look(object, "Line", PrimitiveShape::Box, {line, 0.02f, s.z}, {x, lift, 0}, paint);
  }
  // The side lines are centred on the bay's edges and reach half a line beyond them; the extra
  // width closes the outer corners.
  look(object, "BackLine", PrimitiveShape::Box, {s.x + line, 0.02f, line}, {0, lift, s.z / 2},
       paint);
  // A painted "P" block in the middle of the bay.
  look(object, "Mark", PrimitiveShape::Box, {0.9f, 0.02f, 1.3f}, {0, lift, s.z * 0.1f},
       palette::kSignYellow);
}

void buildArrow(GameObject& object, const PropSpec& prop) {
  const Vec3 s = prop.size;
  // Solid only along the post, up to s.y + 0.9; the parts of the board to either side of it have
  // no collider.
  solid(object, {0.15f, s.y + 0.9f, 0.15f}, {0, (s.y + 0.9f) / 2, 0});
  look(object, "Post", PrimitiveShape::Box, {0.12f, 0.9f + s.y / 2, 0.12f},
       {0, (0.9f + s.y / 2) / 2, 0.1f}, palette::kSteel);
  GameObject& board = look(object, "Board", PrimitiveShape::Box, {s.x, s.y * 0.6f, s.z},
                           {0, 0.9f + s.y / 2, 0}, prop.color.value_or(palette::kSignYellow));
  // A chevron pointing along +Z (the way to go): seen from the road, it
  // points to the side the sign stands at an angle to.
  for (float side : {-1.0f, 1.0f}) {
    // Offsets are from the board's middle, as these are its children. Its size belongs to the
    // renderer and not the transform, so it does not stretch them.
    look(board, "Chevron", PrimitiveShape::Box, {s.x * 0.45f, 0.12f, 0.02f},
         {side * s.x * 0.16f, 0, -s.z / 2 - 0.01f}, palette::kSignBlack,
         Quat::euler(0, 0, side * 35));
  }
}

}  // namespace

GameObject& buildProps(engine::Scene& scene, const LevelSpec& level, const LevelGround& ground) {
  GameObject& root = scene.createObject("Props");
  // Counts parked cars alone, so adding other props to the level does not change the cars'
  // colours.
  int cars = 0;
  for (std::size_t i = 0; i < level.props.size(); ++i) {
    const PropSpec& prop = level.props[i];
    std::string name(toString(prop.kind));
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // The number is the prop's index in the whole list, not within its kind, which keeps the names
    // unique.
    GameObject& object = root.createChild(name + std::to_string(i));
    // Water lies on the terrain, under any bridge.
    object.transform().setPosition(prop.kind == PropKind::Water ? ground.onTerrain(prop.position)
                                                                : ground.onSurface(prop.position));
    // Only yaw is applied, so props stay upright on sloping ground. The pose is set before the
    // builders run because addWobble copies it.
    object.transform().setRotation(Quat::euler(0, prop.yaw, 0));
    switch (prop.kind) {
      case PropKind::Box:
        buildBox(object, prop);
        break;
      case PropKind::Ramp:
        buildRamp(object, prop);
        break;
      case PropKind::Rock:
        buildRock(object, prop);
        break;
      case PropKind::Tree:
        buildTree(object, prop);
        break;
      case PropKind::Fence:
        buildFence(object, prop);
        break;
      case PropKind::Building:
        buildBuilding(object, prop);
        break;
      case PropKind::Water:
        buildWater(object, prop);
        break;
      case PropKind::Cone:
        buildCone(object, prop);
        break;
      case PropKind::ParkedCar:
        buildParkedCar(object, prop, cars++);
        break;
      case PropKind::Barrel:
        buildBarrel(object, prop);
        break;
      case PropKind::Bay:
        buildBay(object, prop);
        break;
      case PropKind::Arrow:
        buildArrow(object, prop);
        break;
    }
    if (prop.hurdle) {
      // Water and bays come without a collider, so as hurdles they get a box of their full size;
      // ramps carry a mesh collider, hence the second test.
      if (!object.getComponent<engine::BoxCollider>() &&
          !object.getComponent<engine::MeshCollider>()) {
        solid(object, prop.size, {0, prop.size.y / 2, 0});
      }
      object.addComponent<game::Hurdle>();
      addWobble(object);
    }
  }
  return root;
}

GameObject& buildSpeedBumps(engine::Scene& scene, const LevelSpec& level,
                            const LevelGround& ground) {
  GameObject& root = scene.createObject("SpeedBumps");
  for (std::size_t i = 0; i < level.speedBumps.size(); ++i) {
    const SpeedBumpSpec& bump = level.speedBumps[i];
    GameObject& object = root.createChild("SpeedBump" + std::to_string(i));
    object.transform().setPosition(ground.onSurface(bump.position));
    object.transform().setRotation(Quat::euler(0, bump.yaw, 0));
    auto& volume = object.addComponent<engine::BoxCollider>();
    volume.setTrigger(true);
    // The trigger is much taller and deeper than the painted stripes, which are 0.06 high and 0.6
    // deep. Its centre at 0.75 puts its bottom on the road.
    volume.setSize({bump.width, 1.5f, 1.4f});
    volume.setCenter({0, 0.75f, 0});
    object.addComponent<game::SpeedReduce>();
    // Yellow and black stripes across the road.
    const int stripes = std::max(2, static_cast<int>(bump.width / 0.7f));
    // Dividing the width by the whole number of stripes makes them fill it exactly: a bump 6 wide
    // gets 8 stripes of 0.75, centred from x -2.625 to 2.625.
    const float stripe = bump.width / static_cast<float>(stripes);
    for (int k = 0; k < stripes; ++k) {
      look(object, "Stripe", PrimitiveShape::Box, {stripe, 0.06f, 0.6f},
           {-bump.width / 2 + stripe * (static_cast<float>(k) + 0.5f), 0.03f, 0},
           k % 2 == 0 ? palette::kSignYellow : palette::kSignBlack);
    }
  }
  return root;
}

}  // namespace content::parts
