/*
 * Turns keys, touch buttons and axes into one VehicleInput per frame and writes it straight into
 * the driven controller. Pedals are read first, then steering, where digitalSteer_ carries the
 * gradual key steering from frame to frame and analog sources count only once it is back at zero.
 */
#include "kits/vehicle/player_vehicle_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "kits/vehicle/vehicle_kit_settings.h"

namespace kits {

VehicleController* PlayerVehicleControls::vehicle() const {
  if (VehicleController* explicitTarget = target.get()) return explicitTarget;
  return gameObject().getComponentInParent<VehicleController>();
}

void PlayerVehicleControls::update() {
  VehicleController* car = vehicle();
  if (!car) return;
  const engine::Input& in = engine().input();
  const VehicleKitSettings& kit = VehicleKitSettings::Instance();
  const float dt = static_cast<float>(engine().clock().deltaTime());

  const float vertical = in.getAxis("Vertical");
  float throttle = std::max(vertical, 0.0f);
  float brake = std::max(-vertical, 0.0f);
  if (in.getKey("Gas")) throttle = 1;
  if (in.getKey("Brake")) brake = 1;

  // Keys and buttons steer gradually; sticks, the wheel and tilt directly.
  float digital = 0;
  if (in.getKey("left") || in.getKey("a") || in.getKey("SteerLeft")) digital -= 1;
  if (in.getKey("right") || in.getKey("d") || in.getKey("SteerRight")) digital += 1;
  // At speed a held key reaches less lock, and more slowly; the way back is quick.
  const float atSpeed = std::clamp(car->speed / std::max(steerLimitAtSpeed, 1.0f), 0.0f, 1.0f);
  // With the limit at 0.4 from 90 km/h, a car at 45 km/h gets 1 + (0.4 - 1) * 0.5 = 0.7 of full
  // lock.
  const float limit = 1 + (highSpeedSteerLimit - 1) * atSpeed;
  const float wanted = digital * limit;
  // Turning in means moving further out on the same side, or leaving the centre; only then is the
  // step slowed by the limit.
  const bool turningIn = wanted != 0 && std::fabs(wanted) > std::fabs(digitalSteer_) &&
                         (digitalSteer_ == 0 || (wanted > 0) == (digitalSteer_ > 0));
  const float step = steerRate * dt * (turningIn ? limit : 1.0f);
  digitalSteer_ += std::clamp(wanted - digitalSteer_, -step, step);
  // The last remainder must become exactly zero, because any other value keeps the analog sources
  // out of the steer written below.
  if (digital == 0 && std::fabs(digitalSteer_) < step) digitalSteer_ = 0;
  float analog = digital == 0 ? in.getAxis("Horizontal") : 0;
  if (kit.mobileControllerEnabled) {
    if (kit.mobileController == MobileController::SteeringWheel) {
      analog = in.getAxis("SteeringWheel") != 0 ? in.getAxis("SteeringWheel") : analog;
    } else if (kit.mobileController == MobileController::Gyro) {
      const float tilt = in.getAxis("Tilt") * tiltSensitivity;
      analog = tilt != 0 ? tilt : analog;
    }
  }

  car->input.throttle = throttle;
  car->input.brake = brake;
  car->input.steer =
      std::clamp(digital != 0 || digitalSteer_ != 0 ? digitalSteer_ : analog, -1.0f, 1.0f);
  car->input.handbrake = in.getKey("space") || in.getKey("Handbrake") ? 1.0f : 0.0f;
  car->input.boost = in.getKey("n") || in.getKey("NOS") ? 1.0f : 0.0f;
}

// The stored steering is cleared too, so enabling the controls again starts from the centre.
void PlayerVehicleControls::onDisable() {
  digitalSteer_ = 0;
  if (VehicleController* car = vehicle()) car->input = VehicleInput{};
}

}  // namespace kits
