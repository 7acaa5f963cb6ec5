#pragma once
// The player's vehicle drives in the conditions the game state holds: the
// finish braking, shallow water and the cargo delivery's reversing. The
// level controller hands them to its vehicle every physics step; every other
// vehicle keeps the kit's plain default.

#include "kits/vehicle/driving_conditions.h"

namespace kits {
class VehicleController;
}

namespace game {

// GameManager's dragIncrease, isWaterEnter and AutoBack.
kits::DrivingConditions playerDrivingConditions();
// Gives `vehicle` the player's conditions.
void feedDrivingConditions(kits::VehicleController& vehicle);

}  // namespace game
