/*
 * Moves one camera object between its chase component and two scripted views. Entering a tagged
 * zone sets a flag, the time scale and the chase component's enabled state together; lateUpdate
 * reads the flags and steers the camera until a flag is cleared. The chase component must be off
 * while a view runs, or two pieces of code would steer the same camera.
 */
#include "openworld/car_cam_change_angle.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/chase_camera.h"

namespace game {

namespace {

// Blends the components in a straight line and renormalises, since the blend is shorter than unit
// length. A quaternion and its negative are the same turn, so with a dot of -0.9 the blend goes
// towards -b, which lies close to a.
engine::Quat nlerp(engine::Quat a, engine::Quat b, float t) {
  // The shorter way round.
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float sign = dot < 0 ? -1.0f : 1.0f;
  const engine::Quat q{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                       a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t};
  return q.normalized();
}

}  // namespace

// A camera set beforehand wins. If none is found here, PlayerCam stays empty and both setKitCamera
// and follow do nothing.
void CarCamChangeAngle::start() {
  if (PlayerCam) return;
  if (const VKT_GameController* level = VKT_GameController::instance.get()) {
    if (kits::ChaseCamera* camera = level->MainCamera.get()) PlayerCam = &camera->gameObject();
  }
}

bool CarCamChangeAngle::inPlay() const {
  const VKT_GameController* level = VKT_GameController::instance.get();
  return level && level->player.get() == &gameObject();
}

void CarCamChangeAngle::setKitCamera(bool enabled) {
  if (engine::GameObject* camera = PlayerCam.get()) {
    if (auto* chase = camera->getComponent<kits::ChaseCamera>()) chase->setEnabled(enabled);
  }
}

void CarCamChangeAngle::onTriggerEnter(engine::Collider& other) {
  if (!inPlay()) return;
  auto* body = gameObject().getComponent<engine::Rigidbody>();
  if (other.compareTag(kStartJumpTag)) {
    JumpFlag = true;
    engine().setTimeScale(kJumpTimeScale);
    setKitCamera(false);
    if (body) {
      body->setConstraints(engine::RigidbodyConstraints::FreezeRotationX |
                           engine::RigidbodyConstraints::FreezeRotationZ);
    }
  } else if (other.compareTag(kEndJumpTag)) {
    JumpFlag = false;
    engine().setTimeScale(1);
    setKitCamera(true);
    if (body) body->setConstraints(engine::RigidbodyConstraints::None);
  } else if (other.compareTag(kSpinRollTag)) {
    isSpinRoll = true;
    engine().setTimeScale(kSpinRollTimeScale);
    setKitCamera(false);
    engine::GameObject& zone = other.gameObject();
    // A zone without a child leaves this empty; lateUpdate then leaves the camera where it is.
    m_rollerZoneCam = zone.childCount() > 0 ? &zone.child(0) : nullptr;
  }
}

void CarCamChangeAngle::onTriggerExit(engine::Collider& other) {
  // Leaving a jump start zone changes nothing, because that view has to last through the flight.
  if (!inPlay() || !other.compareTag(kSpinRollTag)) return;
  isSpinRoll = false;
  engine().setTimeScale(1);
  setKitCamera(true);
}

void CarCamChangeAngle::EndView() {
  // With no view running, the time scale is left alone, so a value set elsewhere survives this
  // call.
  if (!JumpFlag && !isSpinRoll) return;
  JumpFlag = false;
  isSpinRoll = false;
  engine().setTimeScale(1);
  setKitCamera(true);
}

void CarCamChangeAngle::lateUpdate() {
  // The jump wins when both flags are set.
  if (JumpFlag) {
    if (const engine::GameObject* anchor = cam_Angle_Jump.get()) follow(*anchor);
  } else if (isSpinRoll) {
    if (const engine::GameObject* anchor = m_rollerZoneCam.get()) follow(*anchor);
  }
}

void CarCamChangeAngle::follow(const engine::GameObject& anchor) {
  engine::GameObject* camera = PlayerCam.get();
  if (!camera) return;
  // A frame of 0.02 s gives 0.06, so the camera covers 6 % of the remaining way. From a third of a
  // second up the share is held at 1, which lands on the anchor instead of overshooting it.
  const float t =
      std::clamp(static_cast<float>(engine().clock().deltaTime()) * kFollowRate, 0.0f, 1.0f);
  engine::Transform& view = camera->transform();
  const engine::Vec3 position = view.position();
  view.setPosition(position + (anchor.transform().position() - position) * t);
  view.setRotation(nlerp(view.rotation(), anchor.transform().rotation(), t));
  const engine::Vec3 toVehicle = transform().position() - view.position();
  // The look-at replaces the blended rotation. The blend stands only when camera and vehicle
  // practically coincide and there is no direction to normalise.
  if (toVehicle.length() > 1e-4f)
    view.setRotation(engine::Quat::lookRotation(toVehicle.normalized()));
}

}  // namespace game
