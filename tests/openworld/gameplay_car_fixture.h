#pragma once
// A level with ground and one vehicle built as the game builds its templates
// (the vehicle kit's car with the gameplay parts), waiting far from every box.

#include <gtest/gtest.h>

#include <memory>

#include "gameplay/trigger_fixture.h"
#include "gameplay/vehicle_extras.h"

namespace game::test {

class GameplayCarTest : public trigger_test::TriggerTest {
 protected:
  GameplayCarTest() {
    makeGround();
    template_ = kits::createVehicleTemplate(kits::builtInVehicle(0), kits::VehicleMode::Road);
    addGameplayParts(*template_);
    car_ = &engine.instantiate(*template_, kAway, engine::Quat::identity());
    level->player = car_;
    run(1.0);
  }
  ~GameplayCarTest() override {
    if (car_) engine.destroy(*car_);
    engine.tick(0.02);
  }

  std::unique_ptr<engine::GameObject> template_;
  engine::GameObject* car_ = nullptr;
};

}  // namespace game::test
