/*
 * Places the camera once a frame in lateUpdate from the target vehicle's transform, easing towards
 * it or jumping straight there. The jump is driven by snapNext_: onEnable, SetTarget and
 * ChangeCamera raise it, and the next lateUpdate passes it to follow() and clears it. follow()
 * writes the position, rotation and, behind the vehicle, fieldOfView, which lateUpdate then copies
 * to a Camera on the same object. Without a target the transform stays where it is.
 */
#include "kits/vehicle/chase_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/render.h"

namespace kits {

using engine::Quat;
using engine::Vec3;

namespace {
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Heading of a direction about the vertical axis, degrees (0 along +Z).
float headingOf(Vec3 direction) { return std::atan2(direction.x, direction.z) * kRadToDeg; }

float approachAngle(float from, float to, float t) {
  float delta = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return from + delta * t;
}
}  // namespace

ChaseCamera::ChaseCamera() { registerOperation("ChangeCamera", &ChaseCamera::ChangeCamera); }

// Raises the snap flag so the view cuts to the new vehicle; assigning playerCar directly leaves
// the flag alone and the view glides across.
void ChaseCamera::SetTarget(VehicleController& vehicle) {
  playerCar = engine::Ref<VehicleController>(vehicle);
  snapNext_ = true;
}

void ChaseCamera::ChangeCamera() {
  // The remainder wraps TOP (2) to TPS: (2 + 1) % 3 is 0. A new mode needs kModeCount raised too,
  // or it is never reached.
  cameraMode = static_cast<CameraMode>((static_cast<int>(cameraMode) + 1) % kModeCount);
  snapNext_ = true;
}

void ChaseCamera::onEnable() { snapNext_ = true; }

void ChaseCamera::lateUpdate() {
  const float dt = static_cast<float>(engine().clock().deltaTime());
  follow(dt, snapNext_);
  snapNext_ = false;
  // The camera the screen shows takes the view's width.
  if (auto* camera = gameObject().getComponent<engine::Camera>()) camera->fieldOfView = fieldOfView;
}

void ChaseCamera::follow(float dt, bool snap) {
  VehicleController* car = playerCar.get();
  if (!car) return;
  engine::Transform& self = transform();
  const engine::Transform& target = car->transform();
  const Vec3 focus = target.position();
  // Capped at 1 so a long frame lands on the wanted spot instead of overshooting it. At rate 8 a
  // 0.02 s frame closes 16% of the gap.
  const float t = snap ? 1 : clamp01(followRate * dt);

  switch (cameraMode) {
    case CameraMode::TPS: {
      // Follow the heading only, so the view stays level over bumps and rolls.
      yawDegrees_ = snap ? headingOf(target.forward())
                         : approachAngle(yawDegrees_, headingOf(target.forward()), t);
      const Quat yaw = Quat::angleAxis(yawDegrees_, Vec3::up());
      const Vec3 wanted = focus - yaw * Vec3::forward() * TPSDistance + Vec3::up() * TPSHeight;
      const Vec3 position = snap ? wanted : self.position() + (wanted - self.position()) * t;
      self.setPosition(position);
      self.setRotation(Quat::lookRotation(focus + Vec3::up() * (TPSHeight * 0.3f) - position));
      // The view widens with speed and drifts back after others moved it.
      const float top = std::max(car->maxspeed, 1.0f);
      // At half the top speed, limits of 50 and 70 degrees give 60.
      const float wantedFov =
          TPSMinimumFOV + (TPSMaximumFOV - TPSMinimumFOV) * clamp01(car->speed / top);
      fieldOfView += (wantedFov - fieldOfView) * (snap ? 1 : clamp01(fovReturnRate * dt));
      fieldOfView = std::max(fieldOfView, TPSMinimumFOV);
      break;
    }
    case CameraMode::FPS:
      self.setPosition(target.position() + target.rotation() * driverSeat);
      self.setRotation(target.rotation());
      break;
    case CameraMode::TOP: {
      const Vec3 wanted = focus + Vec3::up() * topHeight;
      self.setPosition(snap ? wanted : self.position() + (wanted - self.position()) * t);
      // Straight down is parallel to world up, so the vehicle's forward serves as the second
      // direction.
      self.setRotation(Quat::lookRotation(-Vec3::up(), target.forward()));
      break;
    }
  }
}

}  // namespace kits
