/*
 * Drives a rigid body as a car on ray-cast wheels, one physics step at a time. fixedUpdate
 * measures the speed, clamps a copy of the input, lets the conditions and the gear turn it into
 * drive and braking, and updates fuel, revolutions and repair before it steers and applies forces.
 * The order matters: the gear choice needs the fresh forwardSpeed_, and the tyres need the load
 * that the suspension has just written to wheelStates, which runs parallel to wheels. Collisions
 * add damage, which weakens the engine until a repair removes it.
 */
#include "kits/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"

namespace kits {

using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kKmhPerMetrePerSecond = 3.6f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
// Below this speed (m/s) the gearbox may change between forward and reverse.
constexpr float kStandstill = 0.5f;
// Share of a wheel's sideways slide its tyre cancels in one step (below 1,
// so the four corners together never overshoot the turn).
constexpr float kLateralStiffness = 0.6f;
// The engine stops pulling over the last part of the top speed.
constexpr float kLimiterBand = 0.04f;
// Tyre forces act this far above the contact point, in wheel radii.
constexpr float kForceHeight = 0.25f;
// Drag the game state's flags give the body (per second, see the header).
constexpr float kDragLow = VehicleController::kDriveDrag;
constexpr float kDragCoasting = 1;
constexpr float kDragWater = 1;
constexpr float kDragFinished = 2;
constexpr float kDragStunt = 3;
constexpr float kAutoBackThrottle = 0.7f;

// Non-finite values become 0 first, since std::clamp would let a NaN through and it would spread
// into the forces.
float clamp01(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }
float clampSigned(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// For a front or rear drive, the two sides of the comparison agree exactly when the wheel is on
// the driven axle: with Rear, false == wheel.front holds for rear wheels.
bool isDriven(DriveWheels drive, const WheelSettings& wheel) {
  return drive == DriveWheels::All || (drive == DriveWheels::Front) == wheel.front;
}

}  // namespace

VehicleController::VehicleController() {
  registerOperation("Repair", &VehicleController::Repair);
  registerOperation("stopVehicle", &VehicleController::stopVehicle);
}

engine::Rigidbody* VehicleController::rigidbody() const { return body_.get(); }

// The body is looked up once, here, on this object or its parents. Without one the controller
// still runs its input, fuel and repair logic, but fixedUpdate stops before any force.
void VehicleController::awake() {
  body_ = gameObject().getComponentInParent<engine::Rigidbody>();
  if (!body_) {
    engine::log::warning("vehicle '" + gameObject().name() +
                         "' has no rigid body; it will not move");
  }
  if (wheels.empty()) {
    engine::log::warning("vehicle '" + gameObject().name() + "' has no wheels; it will not drive");
  }
  wheelStates.assign(wheels.size(), WheelState{});
}

// Reads the result of the latest suspension rays. During updateSteering that is still the previous
// step's result; in applyHelpers it is the current one.
bool VehicleController::isGrounded() const {
  return std::any_of(wheelStates.begin(), wheelStates.end(),
                     [](const WheelState& state) { return state.grounded; });
}

// Only raises a flag; fixedUpdate lowers the damage over time. Called on an undamaged vehicle, it
// finishes in the next step and still raises the repair event when raisesJeepEvents is set.
void VehicleController::Repair() { repairing_ = true; }

// Clears motion and steering at once, along with the cached speeds, so readers see a standstill
// before the next physics step. The pedals and the gear are kept, so a throttle still held pulls
// away again.
void VehicleController::stopVehicle() {
  if (engine::Rigidbody* body = body_.get()) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
  input.steer = 0;
  appliedInput.steer = 0;
  steerAngleNow = 0;
  speed = 0;
  forwardSpeed_ = 0;
}

void VehicleController::fixedUpdate() {
  const float dt = static_cast<float>(engine::Clock::kFixedDeltaTime);
  engine::Rigidbody* body = body_.get();
  const bool simulated = body && body->simulated() && !body->isKinematic();
  // Keeps one state per wheel even if the wheel list changed since awake; the loops below index
  // both by the same i.
  wheelStates.resize(wheels.size());

  const Vec3 velocity = simulated ? body->velocity() : Vec3{};
  forwardSpeed_ = Vec3::dot(velocity, transform().forward());
  speed = velocity.length() * kKmhPerMetrePerSecond;

  // Works on a copy, so the conditions can override the controls without changing what the driver
  // asked for. appliedInput then shows the overridden values.
  VehicleInput in = canControl ? input : VehicleInput{};
  in.throttle = clamp01(in.throttle);
  in.brake = clamp01(in.brake);
  in.steer = clampSigned(in.steer);
  in.handbrake = clamp01(in.handbrake);
  in.boost = clamp01(in.boost);

  float drive = 0, braking = 0;
  applyConditions(in, drive, braking);
  appliedInput = in;
  boosting = in.boost > 0.5f && engineRunning && fuelInput > 0;
  burnFuel(dt, drive);

  if (repairing_) {
    // Full damage takes repairSeconds to clear: with 4 seconds, 25 percent goes per second. The
    // lower bound keeps a zero setting from dividing by zero.
    damage -= 100.0f / std::max(repairSeconds, 0.01f) * dt;
    if (damage <= 0) {
      damage = 0;
      repairing_ = false;
      if (raisesJeepEvents) VehicleEvents::OnJeepRepair.raise();
    }
  }

  if (!simulated) {
    // Forgets ground contact while the body is not simulated, so isGrounded is false and the first
    // step afterwards does not damp against an old compression.
    for (WheelState& state : wheelStates) state = WheelState{};
    return;
  }
  updateSteering(in, dt);
  applyWheelForces(*body, drive, braking, in.handbrake, dt);
  applyHelpers(*body, in, dt);
  updateWheelModels(dt);
}

// Picks the body's drag, then the gear, then applies the automatic reverse. The drag is set anew
// each step, so a value set elsewhere on the body lasts only until the next one. On the road a
// crossed finish takes precedence over water.
void VehicleController::applyConditions(VehicleInput& in, float& drive, float& braking) {
  const DrivingConditions& state = conditions;
  float drag;
  if (currentMode == VehicleMode::Stunt) {
    if (state.dragIncrease) {
      drag = kDragStunt;
      in.handbrake = 1;  // the player loses control
      in.steer = 1;
    } else if (in.brake == 1 || in.handbrake == 1) {
      drag = kDragStunt;
    } else {
      drag = direction < 0 ? kDragStunt : kDragLow;
    }
  } else if (state.dragIncrease) {
    drag = kDragFinished;
  } else if (state.isWaterEnter) {
    drag = kDragWater;
  } else {
    drag = in.throttle > 0 ? kDragLow : kDragCoasting;
  }
  if (engine::Rigidbody* body = body_.get()) body->setDrag(drag);

  chooseGear(in, drive, braking);
  // Must follow chooseGear, whose result it replaces. The reverse gear stays selected after the
  // flag clears, until the throttle selects forward again.
  if (state.AutoBack) {
    direction = -1;
    in.throttle = kAutoBackThrottle;
    in.brake = 0;
    drive = kAutoBackThrottle;
    braking = 0;
  }
}

// direction is 1 or -1 and persists between steps. The speed test compares signed speed, so a car
// in forward gear that already rolls backwards can take reverse at once, while one doing 10 m/s
// forwards brakes first.
void VehicleController::chooseGear(const VehicleInput& in, float& drive, float& braking) {
  // Brake held at a standstill selects reverse; throttle there selects forward.
  if (direction > 0) {
    if (in.brake > 0.1f && in.throttle < 0.05f && forwardSpeed_ < kStandstill) direction = -1;
  } else {
    if (in.throttle > 0.1f && in.brake < 0.05f && forwardSpeed_ > -kStandstill) direction = 1;
  }
  // In reverse the brake pedal drives backwards and the throttle brakes.
  drive = direction > 0 ? in.throttle : in.brake;
  // Pedals swap roles in reverse: holding the throttle while backing up brakes until the car is
  // slower than kStandstill, and then the gear changes to forward.
  braking = direction > 0 ? in.brake : in.throttle;
}

void VehicleController::burnFuel(float dt, float drive) {
  if (!engineRunning) {
    engineRPM = 0;
  } else {
    const float top = std::max(maxspeed / kKmhPerMetrePerSecond, 0.1f);
    // Revolutions follow speed and pedal rather than a simulated crankshaft: half the top speed at
    // full drive with fuelInput 1 gives 0.75 * 0.5 + 0.25 = 0.625 of the way from minimum to
    // maximum.
    const float load = clamp01(0.75f * std::fabs(forwardSpeed_) / top + 0.25f * drive * fuelInput);
    engineRPM = lerp(minEngineRPM, maxEngineRPM, load);
  }
  if (!useFuelConsumption) return;
  if (engineRunning && maxEngineRPM > 0) {
    // fuelConsumptionRate is the amount burnt per second at maximum revolutions; idling burns
    // proportionally less.
    fuelTank -= fuelConsumptionRate * (engineRPM / maxEngineRPM) * dt;
  }
  fuelTank = std::clamp(fuelTank, 0.0f, std::max(fuelTankCapacity, 0.0f));
  // Nothing in this code raises fuelInput again, so refilling the tank alone does not bring back
  // the pull.
  if (fuelTank <= 0) fuelInput = 0;  // the engine stops pulling
}

// Narrows the available lock with speed, adds counter-steer, then turns the wheels towards the
// target at a limited rate in degrees per second. It uses body_ unchecked, so it may only run
// after the simulated test in fixedUpdate.
void VehicleController::updateSteering(const VehicleInput& in, float dt) {
  const BehaviorPreset& preset = VehicleKitSettings::Instance().selectedBehavior();
  const float speedKmh = std::fabs(forwardSpeed_) * kKmhPerMetrePerSecond;
  const float atSpeed =
      std::max({highspeedsteerAngleAtspeed, preset.highSpeedSteerAngleAtspeedMinimum, 1.0f});
  const float maxAngle = lerp(steerAngle, highspeedsteerAngle, clamp01(speedKmh / atSpeed));
  float target = in.steer * maxAngle;

  if (preset.counterSteering > 0 && isGrounded() && std::fabs(forwardSpeed_) > 3) {
    // Turn the front wheels into a slide: towards where the car is going.
    const Vec3 velocity = body_->velocity();
    const float sideways = Vec3::dot(velocity, transform().right());
    // The slide angle between nose and travel: 10 m/s forwards with 2 m/s to the right gives about
    // 11 degrees, added to the target in proportion to counterSteering.
    const float slipDegrees = std::atan2(sideways, std::fabs(forwardSpeed_)) * kRadToDeg;
    target = std::clamp(target + preset.counterSteering * slipDegrees, -steerAngle, steerAngle);
  }
  const float step = preset.steeringSpeed * dt;
  steerAngleNow += std::clamp(target - steerAngleNow, -step, step);
}

// Works in three passes over the wheels, because anti-roll compares the compressions of both sides
// and the tyres need the finished loads. Forces go in at each wheel's own point, which is what
// makes the body pitch, roll and turn.
void VehicleController::applyWheelForces(engine::Rigidbody& body, float drive, float braking,
                                         float handbrake, float dt) {
  const BehaviorPreset& preset = VehicleKitSettings::Instance().selectedBehavior();
  engine::PhysicsWorld& world = engine().physics();
  const engine::Transform& t = transform();
  const Vec3 up = t.up();
  const Vec3 forward = t.forward();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  // The mass each wheel answers for when stopping or holding the line. It is split evenly over all
  // wheels, including those in the air.
  const float share = body.mass() / static_cast<float>(std::max<std::size_t>(wheels.size(), 1));

  // Engine force at each driven wheel.
  int driven = 0;
  for (const WheelSettings& wheel : wheels) driven += isDriven(driveWheels, wheel) ? 1 : 0;
  const float topSpeed =
      direction > 0 ? maxspeed * (boosting ? nitrousTopSpeedFactor : 1.0f) : maxReverseSpeed;
  // Speed along the selected gear; rolling against it counts as 0, so the engine pulls with its
  // low gear ratio.
  const float along = std::max(forwardSpeed_ * static_cast<float>(direction), 0.0f);
  const float speedFraction =
      std::min(along * kKmhPerMetrePerSecond / std::max(topSpeed, 1.0f), 2.0f);
  const float ratio = lerp(lowGearRatio, topGearRatio, std::min(speedFraction, 1.0f));
  // Full torque up to 96 percent of the top speed, half at 98 and none from 100, so the speed
  // levels off instead of being cut. Drag and brakes still act above it.
  const float limiter = std::clamp((1 - speedFraction) / kLimiterBand, 0.0f, 1.0f);
  // Damage takes up to 40 percent of the torque: at 50 percent damage 0.8 remains. An empty tank
  // or a stopped engine leaves none.
  const float torque = maxEngineTorque * drive * clamp01(fuelInput) *
                       (engineRunning ? 1.0f : 0.0f) *
                       (1 - 0.4f * std::clamp(damage, 0.0f, 100.0f) / 100) * preset.torqueFactor *
                       (boosting ? nitrousTorqueFactor : 1.0f) * limiter;

  // Suspension: a ray from the top of each wheel's travel.
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const WheelSettings& wheel = wheels[i];
    WheelState& state = wheelStates[i];
    const float reach = suspensionDistance + wheel.radius;
    engine::RaycastQuery ray;
    // wheel.position is the fully extended position. Starting the ray one suspensionDistance
    // higher still finds the ground when the wheel is pushed right up.
    ray.origin = origin + rotation * (wheel.position + Vec3{0, suspensionDistance, 0});
    ray.direction = -up;
    ray.maxDistance = reach;
    ray.ignore = &body;
    engine::RaycastHit hit;
    const bool wasGrounded = state.grounded;
    const float previous = state.compression;
    if (!world.raycast(ray, hit)) {
      state.grounded = false;
      state.compression = 0;
      state.load = 0;
      continue;
    }
    state.grounded = true;
    // Zero when the wheel just touches at full extension, suspensionDistance when the travel is
    // used up, and more when the body sinks further.
    state.compression = reach - hit.distance;
    state.contactPoint = hit.point;
    state.contactNormal = hit.normal;
    // On landing there is no earlier compression to compare with, so the damper is skipped for one
    // step; otherwise the jump from 0 would give a huge kick.
    const float closing = wasGrounded ? (state.compression - previous) / dt : 0;
    float spring = suspensionSpring * state.compression + suspensionDamper * closing;
    if (state.compression > suspensionDistance) {
      spring += suspensionSpring * 10 * (state.compression - suspensionDistance);  // bump stop
    }
    // The ground can push but not pull, so a strongly rebounding damper cannot drag the body down.
    state.load = std::max(spring, 0.0f);
    body.addForceAtPosition(up * state.load, ray.origin);
  }

  // Anti-roll bars: the more compressed side of an axle is pushed up.
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    if (!wheels[i].left) continue;
    for (std::size_t j = 0; j < wheels.size(); ++j) {
      if (wheels[j].left || wheels[j].front != wheels[i].front) continue;
      // Positive when the left side is lower: compressions of 0.10 and 0.04 push the left up and
      // the right down with 0.06 * antiRoll * antiRollFactor. An airborne wheel counts as 0 and
      // receives no force itself.
      const float force = (wheelStates[i].compression - wheelStates[j].compression) * antiRoll *
                          preset.antiRollFactor;
      if (wheelStates[i].grounded) {
        body.addForceAtPosition(up * force, origin + rotation * wheels[i].position);
      }
      if (wheelStates[j].grounded) {
        body.addForceAtPosition(up * -force, origin + rotation * wheels[j].position);
      }
      // Each left wheel pairs with the first right wheel of its axle only.
      break;
    }
  }

  // Tyres: drive and brakes along, grip across, within the friction circle.
  const Quat steer = Quat::angleAxis(steerAngleNow, up);
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const WheelSettings& wheel = wheels[i];
    WheelState& state = wheelStates[i];
    if (!state.grounded) {
      state.slip = 0;
      continue;
    }
    const Vec3 normal = state.contactNormal;
    const Vec3 heading = wheel.front ? steer * forward : forward;
    // Laying the heading into the ground plane keeps drive and braking parallel to a slope.
    const Vec3 along = (heading - normal * Vec3::dot(heading, normal)).normalized();
    const Vec3 side = Vec3::cross(normal, along);
    const Vec3 pointVelocity = body.pointVelocity(state.contactPoint);
    const float longitudinal = Vec3::dot(pointVelocity, along);
    const float lateral = Vec3::dot(pointVelocity, side);

    float grip = tyreGrip * (wheel.front ? preset.frontGrip : preset.rearGrip);
    if (!wheel.front) grip *= lerp(1.0f, preset.handbrakeGrip, handbrake);
    const float maxForce = grip * state.load;

    float forceAlong = 0;
    if (isDriven(driveWheels, wheel) && driven > 0) {
      // Torque over radius gives force. The split counts driven wheels in the air too, so their
      // share is lost rather than passed to the others.
      forceAlong += torque * ratio / (wheel.radius * static_cast<float>(driven)) *
                    static_cast<float>(direction);
    }
    const float stopping = brakeTorque * braking / wheel.radius +
                           (wheel.front ? 0 : handbrakeTorque * handbrake / wheel.radius) +
                           VehicleController::kRollingResistance * state.load;
    // A brake can stop the wheel's share of the car, never push it back.
    const float canStop = std::fabs(longitudinal) * share / dt;
    forceAlong -= std::copysign(std::min(stopping, canStop), longitudinal);
    float forceAcross = -lateral * share / dt * kLateralStiffness;

    // Friction circle, grip first: a spinning or braking tyre gives up drive
    // before it gives up holding the line.
    forceAcross = std::clamp(forceAcross, -maxForce, maxForce);
    // Pythagoras on the grip limit: with maxForce 5000 and 3000 used across, sqrt(25 - 9) * 1000 =
    // 4000 remains for drive or braking.
    const float leftAlong =
        std::sqrt(std::max(maxForce * maxForce - forceAcross * forceAcross, 0.0f));
    forceAlong = std::clamp(forceAlong, -leftAlong, leftAlong);
    state.slip = lateral;
    state.rollingSpeed = longitudinal;
    // Just above the contact patch: braking dips the nose, cornering leans the body.
    body.addForceAtPosition(along * forceAlong + side * forceAcross,
                            state.contactPoint + normal * (kForceHeight * wheel.radius));
  }
}

// Adds downforce growing with the square of the speed, even in the air, then on the ground adjusts
// velocity and spin directly to make the car easier to hold.
void VehicleController::applyHelpers(engine::Rigidbody& body, const VehicleInput& in, float dt) {
  const BehaviorPreset& preset = VehicleKitSettings::Instance().selectedBehavior();
  const Vec3 up = transform().up();
  const Vec3 velocity = body.velocity();
  body.addForce(-up * (downforce * Vec3::dot(velocity, velocity)));
  if (!isGrounded()) return;

  // The travel follows the nose.
  const Vec3 planar = velocity - up * Vec3::dot(velocity, up);
  const float planarSpeed = planar.length();
  if (preset.steeringHelper > 0 && planarSpeed > 1) {
    Vec3 heading = transform().forward();
    heading = (heading - up * Vec3::dot(heading, up)).normalized();
    // When the car travels backwards the tail leads, so the helper aligns to that instead of
    // swinging the motion round.
    if (Vec3::dot(planar, heading) < 0) heading = -heading;
    const float blend = clamp01(preset.steeringHelper * dt * 5);
    // Normalising and scaling back turns the motion without changing its speed; the part along up
    // is kept separately.
    const Vec3 turned =
        (planar + (heading * planarSpeed - planar) * blend).normalized() * planarSpeed;
    body.setVelocity(turned + up * Vec3::dot(velocity, up));
  }
  // Turns settle once the wheel is straight.
  if (preset.yawDamping > 0 && std::fabs(in.steer) < 0.05f) {
    const Vec3 spin = body.angularVelocity();
    const float yaw = Vec3::dot(spin, up);
    // Leaves yaw / (1 + yawDamping * dt), so a product of 0.25 keeps 80 percent. However strong
    // the damping, the spin never changes sign. Pitch and roll are untouched.
    body.setAngularVelocity(spin - up * (yaw * (1 - 1 / (1 + preset.yawDamping * dt))));
  }
}

void VehicleController::updateWheelModels(float dt) {
  for (std::size_t i = 0; i < wheels.size() && i < wheelModels.size(); ++i) {
    WheelState& state = wheelStates[i];
    const WheelSettings& wheel = wheels[i];
    // rollingSpeed is not updated in the air, so a lifted wheel keeps turning at its last rate.
    // The remainder keeps the angle small on long drives.
    state.spinDegrees =
        std::fmod(state.spinDegrees + state.rollingSpeed / wheel.radius * dt * kRadToDeg, 360.0f);
    engine::GameObject* model = wheelModels[i].get();
    if (!model) continue;
    const float lift = state.grounded ? std::min(state.compression, suspensionDistance) : 0;
    model->transform().setLocalPosition(wheel.position + Vec3{0, lift, 0});
    model->transform().setLocalRotation(
        Quat::euler(state.spinDegrees, wheel.front ? steerAngleNow : 0, 0));
  }
}

// Only the speed above the threshold hurts: with a threshold of 5 and damagePerSpeed 4, a hit at 8
// adds 12 percent. Such a hit also cancels a running repair, leaving the damage where it stands.
void VehicleController::onCollisionEnter(const engine::Collision& collision) {
  if (collision.relativeSpeed <= damageThresholdSpeed) return;
  damage =
      std::min(100.0f, damage + (collision.relativeSpeed - damageThresholdSpeed) * damagePerSpeed);
  repairing_ = false;
  if (raisesJeepEvents) VehicleEvents::OnJeepDamage.raise();
}

}  // namespace kits
