#pragma once
// The vehicle's brake lights: shows the first child of its object (the
// lamps) exactly while the vehicle brakes, that is while the brake or the
// handbrake input the controller last applied is above 0 (so the hooks of
// the game state count: a finished stunt holds the handbrake and lights
// them). Put it on the vehicle template's "BrakeLights" child; the vehicle
// controller is taken from its parents when it starts.

#include "engine/component.h"
#include "engine/object.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game {

class BrakeLightEnableDisable : public engine::Behaviour<BrakeLightEnableDisable> {
 public:
  engine::Ref<kits::VehicleController> controller;  // run-time, from the parents

  void start() override;
  void update() override;
};

}  // namespace game
