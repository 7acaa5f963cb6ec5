/*
 * Builds a fresh set of conditions from the game state on every call, so a vehicle sees a change
 * only at the next feed.
 */
#include "gameplay/driving_conditions_feed.h"

#include "kits/vehicle/vehicle_controller.h"
#include "state/game_manager.h"

namespace game {

kits::DrivingConditions playerDrivingConditions() {
  const GameManager& state = GameManager::Instance();
  return {state.dragIncrease, state.isWaterEnter, state.AutoBack};
}

void feedDrivingConditions(kits::VehicleController& vehicle) {
  vehicle.conditions = playerDrivingConditions();
}

}  // namespace game
