/*
 * Supplies the career's level table and applies its towing torque after the shared tuning has
 * released the vehicle.
 */
#include "gameplay/modes/career_mode.h"

#include "gameplay/vkt_game_controller.h"

namespace game {

const std::vector<Level_Data>* CareerMode::table() const { return &controller().Levels; }

void CareerMode::tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera) {
  LevelSceneMode::tuneVehicle(vehicle, camera);
  tuneForTowing(vehicle, camera, 1800);
}

}  // namespace game
