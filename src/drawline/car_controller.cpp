/*
 * Turns input, speed and ground contact into motor speed for the driven wheel. GroundCheck
 * refreshes isGrounded and canRotate every frame, lateUpdate derives the signed speed, and
 * fixedUpdate reads them to ease the motor, then updates dust, engine pitch and smoke. start must
 * have copied the joint's motor and the full motor power first, since fixedUpdate works from those
 * copies.
 */
#include "drawline/car_controller.h"

#include <algorithm>

#include "drawline/drawline_layers.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/render.h"

namespace drawline {

namespace {
constexpr float kDustBelowSpeed = 4.3f;
constexpr float kGroundRayLength = 1000;
// What the ground check sees: everything solid but the cars themselves.
constexpr int kGroundMask = ~(maskOf(kPlayerLayer) | maskOf(kHazardLayer));
}  // namespace

CarController::CarController() {
  registerOperation("Acceleration", &CarController::Acceleration);
  registerOperation("Brake", &CarController::Brake);
  registerOperation("GasBrakeRelease", &CarController::GasBrakeRelease);
  registerOperation("Rotate", &CarController::Rotate);
}

void CarController::awake() {
  if (engine::Camera* camera = engine::Camera::main(engine())) {
    engine::Transform& view = camera->transform();
    const engine::Vec3 at = view.position();
    view.setPosition({at.x, at.y, -cameraDistance});
  }
  if (auto* body = gameObject().getComponent<engine::Rigidbody2D>()) rb = *body;
}

void CarController::start() {
  engine::Rigidbody2D* body = rb.get();
  if (body && centerOfMass) {
    const engine::Vec3 local = centerOfMass->transform().localPosition();
    body->setCenterOfMass({local.x, local.y});
  }
  // Copies the whole motor, so its other settings survive when fixedUpdate changes motorSpeed and
  // writes it back.
  if (engine::WheelJoint2D* wheel = motorWheel.get()) motorBack = wheel->motor();
  // Keeps the full power, because fixedUpdate sets motorPower to 0 above maxSpeed and needs the
  // value to restore it.
  powerTemp = motorPower;
  startRoutine(GroundCheck());
  if (auto* sound = gameObject().getComponent<engine::AudioSource>()) EngineSoundS = *sound;
  setEmitting(wheelParticle.get(), false);
  setEmitting(smoke.get(), false);
}

engine::Routine CarController::GroundCheck() {
  for (;;) {
    co_await engine::NextFrame{};
    const engine::Vec3 at = transform().position();
    engine::RaycastQuery2D ray;
    ray.origin = {at.x, at.y};
    ray.direction = {0, -1};
    ray.maxDistance = kGroundRayLength;
    ray.layerMask = kGroundMask;
    ray.hitTriggers = false;
    ray.ignore = rb.get();
    engine::RaycastHit2D hit;
    const bool found = engine().physics2d().raycast(ray, hit);
    // The ray is long, but only a near hit counts: from y 5, ground at 3.2 is 1.8 away and within
    // 2.1, ground at 2.5 is not.
    isGrounded = found && std::abs(hit.point.y - at.y) < groundDistance;
    canRotate = !isGrounded;
  }
}

float CarController::keyboardAxis() const { return engine().input().getAxis("Horizontal"); }

bool CarController::forwardInput() const {
  return keyboardAxis() > 0 || HoriTemp > 0 || forceInput;
}

bool CarController::backwardInput() const { return keyboardAxis() < 0 || HoriTemp < 0; }

void CarController::lateUpdate() {
  const engine::Rigidbody2D* body = rb.get();
  speed = body ? body->velocity().length() : 0;
  // The sign comes from the input, not from the direction of travel.
  if (backwardInput()) speed = -speed;
}

void CarController::setEmitting(engine::ParticleSystem* particles, bool on) {
  // Does nothing when the state already matches, so callers can ask on every step without
  // restarting the effect.
  if (!particles || particles->isEmitting() == on) return;
  if (on) {
    particles->play();
  } else {
    particles->stop();
  }
}

void CarController::fixedUpdate() {
  const float step = static_cast<float>(engine::Clock::kFixedDeltaTime);
  // Turns a rate per second into the share of the gap closed in this step; the clamp keeps an
  // eased value from passing its target.
  auto t = [step](float k) { return std::clamp(step * k, 0.0f, 1.0f); };
  float& m = motorBack.motorSpeed;
  motorPower = speed > maxSpeed ? 0 : powerTemp;

  // Forward is tested first, so it wins when both inputs hold, as with forceInput and a left key.
  if (forwardInput()) {
    // With a share of 0.028 and power 1400, a wheel at rest goes to -39.2 in one step. In the air
    // the motor speed is left as it is.
    if (isGrounded) m += (-motorPower - m) * t(1.4f);
    engine::ParticleSystem* dust = wheelParticle.get();
    const bool raisingDust = isGrounded && speed < kDustBelowSpeed;
    if (dust && raisingDust && particlePosition) {
      dust->transform().setPosition(particlePosition->transform().position());
    }
    setEmitting(dust, raisingDust);
  } else if (backwardInput()) {
    if (isGrounded) {
      // Reverse speed is negative, so the limit is too; beyond it the motor eases to 0 at more
      // than twice the usual rate.
      if (speed < -maxSpeed) {
        m += (0 - m) * t(3);
      } else {
        m += (motorPower - m) * t(1.4f);
      }
    }
  } else if (isGrounded) {
    m += (0 - m) * t(decelerationSpeed);
  }
  if (engine::WheelJoint2D* wheel = motorWheel.get()) wheel->setMotor(motorBack);

  if (engine::AudioSource* sound = EngineSoundS.get()) {
    // A forward pedal gives 1 × 3, capped to 2.4; none or reverse gives the lowest pitch, 1.
    const float target = std::clamp(HoriTemp * Multiplyer, minP, maxP);
    sound->pitch += (target - sound->pitch) * t(5);
  }
  // Off mobile the axis replaces HoriTemp on each step, so a pedal's value does not last there.
  if (!isMobile) HoriTemp = keyboardAxis();
  if (useSmoke) {
    // Leaves forceInput out, so a car driving by itself gives no smoke.
    const bool forwardByHand = keyboardAxis() > 0 || HoriTemp > 0;
    setEmitting(smoke.get(), forwardByHand && speed < smokeTargetSpeed);
  }
}

void CarController::Rotate() {
  engine::Rigidbody2D* body = rb.get();
  if (!body || !canRotate) return;
  if (forwardInput()) {
    body->addTorque(RotateForce);
  } else if (backwardInput()) {
    body->addTorque(-RotateForce);
  }
}

}  // namespace drawline
