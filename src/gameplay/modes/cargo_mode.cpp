/*
 * Supplies the cargo level table and applies its towing torque after the shared tuning has
 * released the vehicle.
 */
#include "gameplay/modes/cargo_mode.h"

#include "gameplay/vkt_game_controller.h"

namespace game {

const std::vector<Level_Data>* CargoMode::table() const { return &controller().CargoLevels; }

void CargoMode::tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera) {
  LevelSceneMode::tuneVehicle(vehicle, camera);
  tuneForTowing(vehicle, camera, 1600);
}

}  // namespace game
