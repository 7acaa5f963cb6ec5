#pragma once
// The player's controls: fills a vehicle's input from the engine's input
// every frame, through the touch layout the game selected
// (VehicleKitSettings::mobileController). Each layout also takes the
// keyboard and a gamepad:
//   throttle / brake  "Vertical" axis (up/w, down/s, or a stick), touch buttons "Gas", "Brake"
//   steering          "Horizontal" axis (left/a, right/d, or a stick), touch buttons
//                     "SteerLeft", "SteerRight"; the wheel layout reads the "SteeringWheel"
//                     axis, the tilt layout the "Tilt" axis
//   handbrake         "space" or the "Handbrake" button;  nitrous  "n" or the "NOS" button
// Digital steering (keys, buttons) moves towards full lock at `steerRate`.
// It is speed-sensitive, since a key can only ask for all or nothing: the
// lock a held key reaches narrows from 1 at a standstill to
// `highSpeedSteerLimit` at `steerLimitAtSpeed` and above, and the turn-in
// slows the same way (letting go or turning the other way stays quick), so a
// keyboard player keeps the road at top speed. Sticks, the wheel and tilt
// steer as they are held.
// Disabling the component (hiding the controls) releases every input.

#include "engine/component.h"
#include "engine/object.h"
#include "kits/vehicle/vehicle_controller.h"

namespace kits {

class PlayerVehicleControls : public engine::Behaviour<PlayerVehicleControls> {
 public:
  // The vehicle driven; empty: the controller on this object or its parents.
  engine::Ref<VehicleController> target;
  float steerRate = 3;               // per second, for keys and buttons
  float highSpeedSteerLimit = 0.4f;  // share of full lock a key reaches at speed
  float steerLimitAtSpeed = 90;      // km/h from which that share applies
  float tiltSensitivity = 1.5f;      // steering per unit of tilt

  VehicleController* vehicle() const;
  void update() override;
  void onDisable() override;

 private:
  float digitalSteer_ = 0;
};

}  // namespace kits
