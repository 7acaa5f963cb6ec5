/*
 * Moves and sizes the camera of the draw-line scene. A routine started by SmoothFollow2D looks for
 * the tagged object once a frame; as soon as it has one, lateUpdate shifts the camera towards it.
 * That shift is worked out from the camera's orthographicSize, which CameraManager sets once in
 * its start.
 */
#include "drawline/camera_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render.h"

namespace drawline {

namespace {

// Critically damped smoothing towards `to` (the game's usual SmoothDamp).
float smoothDamp(float from, float to, float& velocity, float smoothTime, float deltaTime) {
  // The floor keeps omega finite. A smoothTime of 0 gives omega 20000, and at 60 frames a second
  // decay is then about 0.0000001, so the result lands practically on the target.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = from - to;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float result = to + (change + temp) * decay;
  // Never overshoot the target.
  if ((to - from > 0) == (result > to)) {
    result = to;
    velocity = deltaTime > 0 ? (result - to) / deltaTime : 0;
  }
  return result;
}

}  // namespace

void SmoothFollow2D::start() { startRoutine(FindTarget()); }

engine::Routine SmoothFollow2D::FindTarget() {
  // The car may be shown a little later than the camera starts: look until it is.
  while (!target) {
    co_await engine::NextFrame{};
    if (engine::GameObject* found = engine().findWithTag(targetTag)) target = *found;
  }
}

void SmoothFollow2D::lateUpdate() {
  const engine::GameObject* followed = target.get();
  const auto* camera = gameObject().getComponent<engine::Camera>();
  if (!followed || !camera) return;
  const engine::Vec3 eye = transform().position();
  const float halfHeight = camera->orthographicSize;
  // The width assumes a 16:9 view: a half height of 5.4 gives a half width of 9.6.
  const float halfWidth = halfHeight * 1920.0f / 1080.0f;
  // The world point at viewport `position`, at the camera's depth.
  const engine::Vec3 anchor{eye.x + (position.x - 0.5f) * 2 * halfWidth,
                            eye.y + (position.y - 0.5f) * 2 * halfHeight, eye.z};
  const engine::Vec3 goal = followed->transform().position();
  // With the eye at x 0, half width 9.6 and position.x 0.3, the anchor is at -3.84; a car at 10
  // then wants the eye at 13.84.
  const engine::Vec3 wanted{eye.x + goal.x - anchor.x, eye.y + goal.y - anchor.y, eye.z};
  const float dt = static_cast<float>(engine().clock().deltaTime());
  transform().setPosition({smoothDamp(eye.x, wanted.x, velocity.x, smoothTime, dt),
                           smoothDamp(eye.y, wanted.y, velocity.y, smoothTime, dt), eye.z});
}

void CameraManager::start() {
  auto* camera = gameObject().getComponent<engine::Camera>();
  // Written as negated comparisons so that NaN is turned away along with zero and negative sizes.
  if (!camera || !(screenSize.x > 0) || !(screenSize.y > 0)) return;
  // orthographicSize is half the view's height, hence 200 for 100 pixels per unit: 1920 / (1920 /
  // 1080) / 200 = 5.4.
  camera->orthographicSize = horizontalResolution / (screenSize.x / screenSize.y) / 200;
}

}  // namespace drawline
