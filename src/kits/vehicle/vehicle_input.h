#pragma once
// What whoever drives a vehicle (the player's controls, a script, an AI or a
// test) asks of it. The vehicle never knows who filled it in.

namespace kits {

struct VehicleInput {
  float throttle = 0;   // 0..1, drives in the current gear's direction
  float brake = 0;      // 0..1; held at a standstill it engages reverse
  float steer = 0;      // -1 full left .. 1 full right
  float handbrake = 0;  // 0..1, locks the rear wheels
  float boost = 0;      // 0..1, nitrous
};

}  // namespace kits
