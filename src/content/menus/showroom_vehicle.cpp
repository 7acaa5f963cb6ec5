/*
 * Builds display models of vehicles from primitive shapes sized by a VehicleDefinition.
 * buildShowroomVehicle makes the shell, cab and wheels, then hands the shell to addBodyRenderer,
 * which adds the trim and lists shell and trim together in four paint slots. The shell's centre
 * must be set before that call, because the trim is placed from it.
 */
#include "content/menus/showroom_vehicle.h"

#include <array>

#include "engine/render.h"

namespace content {
namespace {

using engine::Vec3;

engine::MeshRenderer& addShape(engine::GameObject& parent, std::string name, Vec3 size, Vec3 center,
                               engine::Material material,
                               engine::PrimitiveShape shape = engine::PrimitiveShape::Box) {
  auto& look = parent.createChild(std::move(name)).addComponent<engine::MeshRenderer>();
  look.shape = shape;
  look.size = size;
  look.center = center;
  look.material = std::move(material);
  return look;
}

}  // namespace

menus::BodyRenderer& addBodyRenderer(engine::GameObject& root, engine::MeshRenderer& body,
                                     const kits::VehicleDefinition& definition, int vehicleIndex) {
  const Vec3 size = definition.bodySize;
  const engine::Color trim{0.22f, 0.23f, 0.25f, 1};
  // Relative to the body renderer's object, so the parts sit on the shell
  // wherever the caller put it.
  engine::GameObject& parts = body.gameObject().createChild("Trim");
  // The shell's box is centred on body.center, not on its object's origin, so the trim offsets
  // below count from the middle of the box.
  parts.transform().setLocalPosition(body.center);
  // Half the shell's height of 0.55 size.y. The roof rack's centre comes to 0.275 + 0.47 = 0.745
  // size.y above the middle of the box, which in the showroom model is 0.02 size.y over the top of
  // the cab.
  const float shellTop = size.y * 0.275f;
  std::array<engine::MeshRenderer*, 3> trims = {
      &addShape(parts, "Bumpers", {size.x * 1.02f, size.y * 0.16f, size.z * 1.04f},
                {0, -size.y * 0.14f, 0}, {"Bumpers", trim}),
      &addShape(parts, "RoofRack", {size.x * 0.8f, 0.06f, size.z * 0.42f},
                {0, shellTop + size.y * 0.47f, -size.z * 0.12f}, {"RoofRack", trim}),
      &addShape(parts, "Stripes", {size.x * 1.01f, size.y * 0.08f, size.z * 0.7f},
                {0, size.y * 0.05f, 0}, {"Stripes", {0.92f, 0.92f, 0.90f, 1}}),
  };
  auto& renderer = root.addComponent<menus::BodyRenderer>();
  const menus::PaintEntry* entry = menus::paintEntry(vehicleIndex);
  // A vehicle with no entry in the paint table gets its shell in slot 0.
  const int bodySlot = entry ? entry->bodySlot : 0;
  std::size_t next = 0;
  // Relies on bodySlot being 0 to 3, so that the three trims fill exactly the other slots in
  // order. With bodySlot 2 the slots are bumpers, roof rack, shell, stripes.
  for (int slot = 0; slot < 4; ++slot) {
    renderer.slots.emplace_back(slot == bodySlot ? &body : trims[next++]);
  }
  return renderer;
}

engine::GameObject& buildShowroomVehicle(engine::GameObject& parent, std::string name,
                                         const kits::VehicleDefinition& definition,
                                         int vehicleIndex) {
  engine::GameObject& model = parent.createChild(std::move(name));
  const Vec3 size = definition.bodySize;
  const float radius = definition.wheelRadius;
  // The body's box sits on the axles, as the driving template's does.
  const float axle = radius;
  engine::GameObject& shell = model.createChild("Body");
  // The shell's origin is at mid-height of the whole body. The lower box then runs from -0.5 to
  // 0.05 size.y and the cab from 0.05 to 0.5, so the two meet without a gap.
  shell.transform().setLocalPosition({0, axle + size.y * 0.5f, 0});
  auto& body = shell.addComponent<engine::MeshRenderer>();
  body.size = {size.x, size.y * 0.55f, size.z};
  body.center = {0, -size.y * 0.225f, 0};
  body.material = {"Body", definition.bodyColor};
  addShape(shell, "Cab", {size.x * 0.86f, size.y * 0.45f, size.z * 0.5f},
           {0, size.y * 0.275f, -size.z * 0.12f}, {"Glass", {0.16f, 0.20f, 0.26f, 1}});
  engine::GameObject& wheels = model.createChild("Wheels");
  const float x = definition.wheelTrack * 0.5f, z = definition.wheelBase * 0.5f;
  const std::array<std::pair<const char*, Vec3>, 4> layout = {{{"FrontLeft", {-x, axle, z}},
                                                               {"FrontRight", {x, axle, z}},
                                                               {"RearLeft", {-x, axle, -z}},
                                                               {"RearRight", {x, axle, -z}}}};
  for (const auto& [wheelName, position] : layout) {
    engine::GameObject& wheel = wheels.createChild(wheelName);
    wheel.transform().setLocalPosition(position);
    // The cylinder stands along Y; a quarter turn about Z lays its axis across the vehicle.
    wheel.transform().setLocalRotation(engine::Quat::euler(0, 0, 90));
    auto& tyre = wheel.addComponent<engine::MeshRenderer>();
    tyre.shape = engine::PrimitiveShape::Cylinder;
    tyre.size = {2 * radius, 0.32f, 2 * radius};
    tyre.material = {"Tyre", {0.09f, 0.09f, 0.10f, 1}};
  }
  addBodyRenderer(model, body, definition, vehicleIndex);
  return model;
}

}  // namespace content
