#pragma once
// A flat test ground and vehicles on it, for the vehicle kit's tests.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "kits/vehicle/vehicle_templates.h"

namespace kits::test {

inline std::filesystem::path shippedVehicles() {
  return std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets" / "vehicles" / "vehicles.json";
}

// Every test starts from a fresh process state: kit presets and the vehicle
// events.
class VehicleTest : public ::testing::Test {
 protected:
  // A static slab 4 km across whose top is at y = 0.
  engine::GameObject& makeGround() {
    engine::GameObject& ground = engine.createObject("Ground");
    ground.setTag("Road");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().setSize({4000, 1, 4000});
    return ground;
  }

  // A vehicle standing on the ground, settled on its springs.
  VehicleController& spawn(const VehicleDefinition& definition = VehicleDefinition{},
                           engine::Vec3 at = {0, 1.0f, 0},
                           VehicleMode mode = VehicleMode::Road) {
    templates.push_back(createVehicleTemplate(definition, mode));
    engine::GameObject& car = engine.instantiate(*templates.back(), at, engine::Quat::identity());
    run(1.5);
    return *car.getComponent<VehicleController>();
  }

  void run(double seconds) {
    const int steps = static_cast<int>(std::lround(seconds / engine::Clock::kFixedDeltaTime));
    for (int i = 0; i < steps; ++i) engine.tick(engine::Clock::kFixedDeltaTime);
  }

  static float upright(const VehicleController& car) { return car.transform().up().y; }

  engine::Engine engine;
  std::vector<std::unique_ptr<engine::GameObject>> templates;
};

}  // namespace kits::test
