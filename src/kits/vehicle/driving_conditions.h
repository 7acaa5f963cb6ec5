#pragma once
// What the game tells a vehicle about where it drives, and what kind of
// vehicle it is. The kit never looks at the game's state: the game hands its
// player's vehicle these conditions every physics step, and a vehicle nobody
// tells (an opponent, a test's car) drives in the default, plain conditions.

namespace kits {

// A stunt vehicle has its own drag table and loses control at the finish.
enum class VehicleMode { Road, Stunt };

struct DrivingConditions {
  bool dragIncrease = false;  // it crossed a finish: brakes to a stop
  bool isWaterEnter = false;  // it is in shallow water: more drag
  bool AutoBack = false;      // it reverses by itself (the cargo delivery)
};

}  // namespace kits
