#include "kits/vehicle/autopilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "kits/vehicle/vehicle_kit_settings.h"

namespace kits {

using engine::Vec3;

namespace {

constexpr float kKmhPerMetrePerSecond = 3.6f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr float kGravity = 9.81f;
// Defaults that bad settings fall back to.
constexpr float kDefaultCruiseSpeed = 50;  // km/h
constexpr float kDefaultReachRadius = 4;   // metres
constexpr float kDefaultLookAhead = 5;     // metres
// It plans never to go faster than this share of the vehicle's maxspeed (the
// engine stops pulling over the last few percent of it).
constexpr float kTopSpeedShare = 0.95f;
// Slowest it plans for a corner or the last metres to the end, m/s.
constexpr float kCreepSpeed = 2;
// Below this speed (km/h, either way) it counts as making no progress.
constexpr float kNoProgressKmh = 2;
// Progress is expected only when it wants at least this speed, m/s.
constexpr float kShouldMoveSpeed = 5 / kKmhPerMetrePerSecond;
// Sharpest turn (radians) corner speeds are planned for; anything sharper is a hairpin.
constexpr float kSharpestTurn = 170 * std::numbers::pi_v<float> / 180;
// The vehicle's drag while the throttle is open and its tyres' rolling
// resistance, as the controller applies them.
constexpr float kDriveDrag = VehicleController::kDriveDrag;
constexpr float kRollingResistance = VehicleController::kRollingResistance;
// A little throttle stays open while it slows down, so the vehicle keeps its
// low drag and the brake alone sets the deceleration.
constexpr float kHoldThrottle = 0.02f;
// Below this speed (m/s) the brake is let off: held at a standstill the
// controller would take it for reverse.
constexpr float kBrakeOffSpeed = 1;
// The handbrake holds the vehicle at the end below this speed (m/s).
constexpr float kHandbrakeSpeed = 3;
// Reverse "throttle" (the brake pedal) while backing out of a stuck spot.
constexpr float kReversePedal = 0.7f;
// Turn rate (rad/s) beyond what the wheels ask for before it straightens up,
// and how strongly it then does (seconds of the excess, as wheel angle).
constexpr float kYawDeadBand = 0.15f;
constexpr float kYawCorrection = 0.5f;
// Slide angle (degrees) above which it steers into the slide and lifts off.
constexpr float kSlideAngle = 8;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

Autopilot::Autopilot() { registerOperation("Restart", &Autopilot::Restart); }

VehicleController* Autopilot::controller() const {
  if (VehicleController* explicitTarget = vehicle.get()) return explicitTarget;
  return gameObject().getComponentInParent<VehicleController>();
}

void Autopilot::Restart() {
  begun_ = false;
  finished = false;
  currentIndex = 0;
}

// --- The route ---------------------------------------------------------------

void Autopilot::begin(VehicleController& car) {
  const std::string where = "autopilot on '" + gameObject().name() + "'";
  if (!std::isfinite(cruiseSpeed) || cruiseSpeed <= 0) {
    engine::log::warning(where + ": field 'cruiseSpeed' must be above 0 (km/h); using " +
                         std::to_string(static_cast<int>(kDefaultCruiseSpeed)));
    cruiseSpeed = kDefaultCruiseSpeed;
  }
  if (!std::isfinite(reachRadius) || reachRadius <= 0) {
    engine::log::warning(where + ": field 'reachRadius' must be above 0 (metres); using " +
                         std::to_string(static_cast<int>(kDefaultReachRadius)));
    reachRadius = kDefaultReachRadius;
  }
  if (!std::isfinite(lookAhead) || lookAhead <= 0) {
    engine::log::warning(where + ": field 'lookAhead' must be above 0 (metres); using " +
                         std::to_string(static_cast<int>(kDefaultLookAhead)));
    lookAhead = kDefaultLookAhead;
  }
  std::vector<Waypoint> kept;
  for (std::size_t i = 0; i < route.size(); ++i) {
    Waypoint point = route[i];
    const std::string which = where + ": waypoint " + std::to_string(i);
    if (!finite(point.position)) {
      engine::log::error(which + ": field 'position' is not a finite point; dropping it");
      continue;
    }
    if (!std::isfinite(point.speed) || point.speed < 0) {
      engine::log::warning(which +
                           ": field 'speed' must be 0 or more (km/h); using the cruise "
                           "speed");
      point.speed = 0;
    }
    if (!std::isfinite(point.radius) || point.radius < 0) {
      engine::log::warning(which +
                           ": field 'radius' must be 0 or more (metres); using the "
                           "reach radius");
      point.radius = 0;
    }
    kept.push_back(point);
  }
  route = std::move(kept);
  if (route.empty()) engine::log::warning(where + ": the route is empty; holding the vehicle");

  begun_ = true;
  finished = route.empty();
  currentIndex = 0;
  laps = 0;
  previousIndex_ = -1;
  from_ = flat(car.transform().position());
  stuckTime_ = reverseLeft_ = flippedTime_ = 0;
  flipped_ = false;
}

Vec3 Autopilot::pointAt(int index) const {
  return flat(route[static_cast<std::size_t>(index)].position);
}

int Autopilot::nextIndex(int index) const {
  const int count = static_cast<int>(route.size());
  if (index + 1 < count) return index + 1;
  return loop ? 0 : -1;
}

Vec3 Autopilot::segmentStart(int index) const {
  if (index == currentIndex) return from_;
  return pointAt(index == 0 ? static_cast<int>(route.size()) - 1 : index - 1);
}

float Autopilot::speedAt(int index) const {
  const float kmh = route[static_cast<std::size_t>(index)].speed;
  return (kmh > 0 ? kmh : cruiseSpeed) / kKmhPerMetrePerSecond;
}

float Autopilot::radiusAt(int index) const {
  const float radius = route[static_cast<std::size_t>(index)].radius;
  return radius > 0 ? radius : reachRadius;
}

bool Autopilot::passed(Vec3 position) const {
  const Vec3 point = pointAt(currentIndex);
  if (Vec3::distance(position, point) <= radiusAt(currentIndex)) return true;
  // Gone past: beyond the line through the waypoint that halves the turn there.
  const Vec3 in = (point - from_).normalized();
  const int next = nextIndex(currentIndex);
  const Vec3 out = next >= 0 ? (pointAt(next) - point).normalized() : in;
  Vec3 across = (in + out).normalized();
  if (across.length() < 0.5f) across = in.length() > 0.5f ? in : out;  // a hairpin
  if (across.length() < 0.5f) return false;
  const bool started = in.length() < 0.5f || Vec3::dot(position - from_, in) > 0;
  return started && Vec3::dot(position - point, across) > 0;
}

void Autopilot::advance(Vec3 position) {
  // Several close waypoints may go by in one step; one lap at most.
  for (std::size_t guard = 0; guard < route.size() && !finished && passed(position); ++guard) {
    from_ = pointAt(currentIndex);
    previousIndex_ = currentIndex;
    const int next = nextIndex(currentIndex);
    if (next < 0) {
      finished = true;
    } else {
      if (next == 0) ++laps;
      currentIndex = next;
    }
  }
}

float Autopilot::distanceToEnd() const {
  if (finished || route.empty()) return 0;
  const VehicleController* car = hasGameObject() ? controller() : nullptr;
  const Vec3 at = car ? flat(car->transform().position()) : from_;
  float distance = Vec3::distance(at, pointAt(currentIndex));
  for (int i = currentIndex; i + 1 < static_cast<int>(route.size()); ++i) {
    distance += Vec3::distance(pointAt(i), pointAt(i + 1));
  }
  return distance;
}

Vec3 Autopilot::lookAheadPoint(Vec3 position, float distance) const {
  // From the vehicle's place on the current stretch, `distance` metres on.
  Vec3 start = from_;
  int index = currentIndex;
  Vec3 end = pointAt(index);
  float length = Vec3::distance(start, end);
  Vec3 direction = length > 1e-3f ? (end - start) / length : Vec3{};
  float along = std::clamp(Vec3::dot(position - start, direction), 0.0f, length);
  for (std::size_t guard = 0; guard <= route.size(); ++guard) {
    if (along + distance <= length) return start + direction * (along + distance);
    distance -= length - along;
    const int next = nextIndex(index);
    if (next < 0) break;
    start = end;
    index = next;
    end = pointAt(index);
    length = Vec3::distance(start, end);
    if (length > 1e-3f) direction = (end - start) / length;
    along = 0;
  }
  // Past the end: straight on along the last stretch.
  return end + direction * distance;
}

// --- Speed -------------------------------------------------------------------

float Autopilot::topSpeed(const VehicleController& car) const {
  return std::max(std::min(cruiseSpeed, car.maxspeed * kTopSpeedShare), 1.0f) /
         kKmhPerMetrePerSecond;
}

float Autopilot::lookAheadAt(float speed) const {
  return lookAhead + std::max(lookAheadTime, 0.0f) * std::fabs(speed);
}

float Autopilot::cornerSpeed(int index, float lateralAcceleration) const {
  const int next = nextIndex(index);
  if (next < 0) return 1e9f;
  const Vec3 start = segmentStart(index);
  const Vec3 point = pointAt(index);
  const Vec3 after = pointAt(next);
  const float in = Vec3::distance(start, point), out = Vec3::distance(point, after);
  if (in < 1e-3f || out < 1e-3f) return 1e9f;
  const float cosine =
      std::clamp(Vec3::dot((point - start) / in, (after - point) / out), -1.0f, 1.0f);
  const float turn = std::min(std::acos(cosine), kSharpestTurn);
  if (turn < 0.02f) return 1e9f;
  // The vehicle rounds the corner on a circle that meets both stretches about
  // half its look-ahead from the waypoint (never further than half the
  // shorter stretch): radius = that distance / tan(turn / 2). The look-ahead
  // grows with speed, so v² = a·(lookAhead + lookAheadTime·v) / (2·tan) is
  // solved for v.
  const float halfTan = 2 * std::tan(turn / 2);
  const float b = lateralAcceleration * std::max(lookAheadTime, 0.0f) / halfTan;
  const float c = lateralAcceleration * lookAhead / halfTan;
  const float byLookAhead = (b + std::sqrt(b * b + 4 * c)) / 2;
  const float byStretch = std::sqrt(lateralAcceleration * std::min(in, out) / halfTan);
  return std::max(std::min(byLookAhead, byStretch), kCreepSpeed);
}

float Autopilot::plannedSpeed(const VehicleController& car, Vec3 position, float curvature) const {
  const BehaviorPreset& preset = VehicleKitSettings::Instance().selectedBehavior();
  const float grip = std::max(car.tyreGrip * std::min(preset.frontGrip, preset.rearGrip), 0.1f);
  const float lateral = std::max(cornerGrip, 0.05f) * grip * kGravity;
  const float deceleration = std::max(brakeDeceleration, 0.5f);
  const float top = topSpeed(car);

  // The stretch it is on: a zone between two waypoints with speeds keeps to
  // the faster. A waypoint passed early (within its radius) keeps its own
  // speed until the vehicle is level with it.
  float wanted = std::min(top, speedAt(currentIndex));
  if (previousIndex_ >= 0) {
    wanted = std::min(top, std::max(speedAt(previousIndex_), wanted));
    const Vec3 passedPoint = pointAt(previousIndex_);
    const Vec3 onwards = (pointAt(currentIndex) - passedPoint).normalized();
    if (Vec3::dot(position - passedPoint, onwards) < 0) {
      wanted = std::min(wanted, speedAt(previousIndex_));
    }
  }
  // What the wheels are turned for now.
  if (std::fabs(curvature) > 1e-4f) {
    wanted = std::min(wanted, std::max(std::sqrt(lateral / std::fabs(curvature)), kCreepSpeed));
  }
  // What lies ahead, as far as it could need to brake for, measured from
  // where it will be once the speed has followed (about 1 / speedResponse
  // seconds on), so that it meets a braking curve rather than trails it.
  const float horizon = top * top / (2 * deceleration) + 20;
  const float preview = std::fabs(car.forwardSpeed()) / std::max(speedResponse, 0.1f);
  float distance = Vec3::distance(position, pointAt(currentIndex)) - preview;
  int index = currentIndex;
  for (std::size_t guard = 0; guard < route.size() && index >= 0; ++guard) {
    float at = std::min(speedAt(index), cornerSpeed(index, lateral));
    const int next = nextIndex(index);
    // Down to a waypoint's speed by the time it is within its radius; a stop
    // at the end is planned for the last waypoint itself (the brakes finish it).
    const bool stop = next < 0 && stopAtEnd;
    if (stop) at = 0;
    const float room = std::max(stop ? distance : distance - radiusAt(index), 0.0f);
    wanted = std::min(wanted, std::sqrt(at * at + 2 * deceleration * room));
    if (next < 0) {
      wanted = std::max(wanted, std::min(kCreepSpeed, speedAt(index)));
      break;
    }
    distance += Vec3::distance(pointAt(index), pointAt(next));
    if (distance > horizon) break;
    index = next;
  }
  return wanted;
}

void Autopilot::driveAt(const VehicleController& car, float wanted, VehicleInput& out) const {
  const float forward = car.forwardSpeed();
  if (car.direction < 0) {
    // Still in reverse (after backing out): the throttle brakes, then selects forward.
    out.throttle = 1;
    return;
  }
  const engine::Rigidbody* body = car.rigidbody();
  const float mass = body ? body->mass() : 1500;
  const BehaviorPreset& preset = VehicleKitSettings::Instance().selectedBehavior();
  float radius = 0, brakeForce = 0;
  for (const WheelSettings& wheel : car.wheels) {
    radius += wheel.radius;
    brakeForce += car.brakeTorque / std::max(wheel.radius, 0.05f);
  }
  radius = car.wheels.empty() ? 0.4f : radius / static_cast<float>(car.wheels.size());
  const float speedShare = clamp01(forward * kKmhPerMetrePerSecond / std::max(car.maxspeed, 1.0f));
  const float ratio = lerp(car.lowGearRatio, car.topGearRatio, speedShare);
  const float driveForce = car.maxEngineTorque * preset.torqueFactor * ratio /
                           std::max(radius, 0.05f) * (1 - 0.4f * car.damage / 100) *
                           clamp01(car.fuelInput);

  // The force that would close the gap, over what the road takes away:
  // drag, rolling and the slope.
  const float acceleration = (wanted - forward) * std::max(speedResponse, 0.1f);
  const float slope = car.transform().forward().y;
  const float needed =
      mass * (acceleration + kDriveDrag * forward + kGravity * (kRollingResistance + slope));
  if (needed >= 0) {
    out.throttle = driveForce > 1 ? clamp01(needed / driveForce) : 1;
    out.throttle = std::max(out.throttle, kHoldThrottle);
  } else {
    out.throttle = kHoldThrottle;
    out.brake = forward > kBrakeOffSpeed && brakeForce > 1 ? clamp01(-needed / brakeForce) : 0;
  }
}

// --- Steering ----------------------------------------------------------------

float Autopilot::steerFor(const VehicleController& car, Vec3 target, float& curvature) const {
  const engine::Transform& t = car.transform();
  const Vec3 forward = flat(t.forward()).normalized();
  const Vec3 right = flat(t.right()).normalized();
  float front = 0, rear = 0;
  int fronts = 0, rears = 0;
  for (const WheelSettings& wheel : car.wheels) {
    (wheel.front ? front : rear) += wheel.position.z;
    ++(wheel.front ? fronts : rears);
  }
  const bool axles = fronts > 0 && rears > 0;
  const float wheelBase = axles ? std::max(front / fronts - rear / rears, 0.5f) : 2.5f;
  const float rearAxle = axles ? rear / rears : 0;  // metres along the vehicle's forward
  const float tightest = wheelBase / std::tan(std::max(car.steerAngle, 1.0f) / kRadToDeg);

  // Pure pursuit: the arc from the rear axle, along the vehicle, through the target.
  const Vec3 toTarget = target - (flat(t.position()) + forward * rearAxle);
  const float x = Vec3::dot(toTarget, right), z = Vec3::dot(toTarget, forward);
  const float squared = x * x + z * z;
  if (squared < 1e-4f) {
    curvature = 0;
  } else if (z <= 0) {
    curvature = (x >= 0 ? 1 : -1) / tightest;  // behind: full lock towards it
  } else {
    curvature = 2 * x / squared;
  }
  float angle = std::atan(wheelBase * curvature) * kRadToDeg;

  // Straighten up when the body turns harder than the wheels ask, and steer
  // into a slide.
  const float speed = car.forwardSpeed();
  if (const engine::Rigidbody* body = car.rigidbody(); body && speed > 3 && car.isGrounded()) {
    const float yawRate = Vec3::dot(body->angularVelocity(), t.up());
    const float excess = yawRate - speed * curvature;
    if (std::fabs(excess) > kYawDeadBand) {
      angle -= kYawCorrection * (excess - std::copysign(kYawDeadBand, excess)) * kRadToDeg;
    }
    const float sideways = Vec3::dot(body->velocity(), t.right());
    const float slide = std::atan2(sideways, speed) * kRadToDeg;
    if (std::fabs(slide) > kSlideAngle) angle += slide - std::copysign(kSlideAngle, slide);
  }

  // As the controller narrows the lock with speed.
  const BehaviorPreset& preset = VehicleKitSettings::Instance().selectedBehavior();
  const float atSpeed =
      std::max({car.highspeedsteerAngleAtspeed, preset.highSpeedSteerAngleAtspeedMinimum, 1.0f});
  const float lock = lerp(car.steerAngle, car.highspeedsteerAngle,
                          clamp01(std::fabs(speed) * kKmhPerMetrePerSecond / atSpeed));
  return std::clamp(angle / std::max(lock, 1.0f), -1.0f, 1.0f);
}

// --- The step ----------------------------------------------------------------

void Autopilot::fixedUpdate() {
  VehicleController* car = controller();
  if (!car) {
    if (!warnedNoVehicle_) {
      engine::log::warning("autopilot on '" + gameObject().name() +
                           "' finds no vehicle controller; it does nothing");
      warnedNoVehicle_ = true;
    }
    return;
  }
  if (!begun_) begin(*car);
  const float dt = static_cast<float>(engine::Clock::kFixedDeltaTime);
  const engine::Transform& t = car->transform();
  const Vec3 position = flat(t.position());
  VehicleInput out;

  // Upside down: nothing the pedals can do; the game resets the vehicle.
  if (t.up().y < 0) {
    flippedTime_ += dt;
    if (flippedTime_ >= flippedSeconds) flipped_ = true;
  } else if (t.up().y > 0.3f) {
    flippedTime_ = 0;
    flipped_ = false;
  }
  if (flipped_) {
    targetSpeed_ = 0;
    command_ = out;
    write();
    return;
  }

  if (!finished) advance(position);
  const float speed = car->forwardSpeed();
  float curvature = 0;
  if (!route.empty()) {
    const Vec3 target = lookAheadPoint(position, lookAheadAt(speed));
    out.steer = steerFor(*car, target, curvature);
  }

  if (finished) {
    targetSpeed_ = 0;
    if (stopAtEnd) {
      out.brake = speed > kBrakeOffSpeed ? 1.0f : 0.0f;
      out.handbrake = std::fabs(speed) < kHandbrakeSpeed ? 1.0f : 0.0f;
    } else {
      out = VehicleInput{};
    }
    stuckTime_ = reverseLeft_ = 0;
  } else if (reverseLeft_ > 0) {
    // Backing out: the brake pedal drives in reverse; the opposite lock turns
    // the nose towards the route.
    reverseLeft_ -= dt;
    out = VehicleInput{};
    out.brake = kReversePedal;
    out.steer = reverseSteer_;
    if (reverseLeft_ <= 0) {
      reverseLeft_ = 0;
      stuckTime_ = 0;
    }
  } else {
    const float wanted = plannedSpeed(*car, position, curvature);
    targetSpeed_ = wanted * kKmhPerMetrePerSecond;
    driveAt(*car, wanted, out);
    // Sliding hard: lift off until the tyres grip again.
    if (const engine::Rigidbody* body = car->rigidbody(); body && speed > 3) {
      const float sideways = Vec3::dot(body->velocity(), t.right());
      if (std::fabs(std::atan2(sideways, speed) * kRadToDeg) > 2 * kSlideAngle) {
        out.throttle = std::min(out.throttle, kHoldThrottle);
      }
    }
    if (useBoost && std::fabs(out.steer) < 0.1f && out.throttle >= 1 && speed < wanted) {
      out.boost = 1;
    }
    if (std::fabs(out.steer) > 0.1f) lastSteer_ = out.steer;

    const bool shouldMove = wanted > kShouldMoveSpeed && car->canControl && car->engineRunning &&
                            car->fuelInput > 0 && car->isGrounded();
    stuckTime_ = shouldMove && car->speed < kNoProgressKmh ? stuckTime_ + dt : 0;
    if (stuckTime_ >= stuckSeconds) {
      // Reverse with the wheels the other way round from where it wants to
      // go; straight ahead, away from the side it last turned to.
      const float side = std::fabs(out.steer) > 0.1f ? out.steer : -lastSteer_;
      reverseSteer_ = side >= 0 ? -1.0f : 1.0f;
      lastSteer_ = -reverseSteer_;
      reverseLeft_ = std::max(reverseSeconds, dt);
      stuckTime_ = 0;
      ++recoveries;
    }
  }
  command_ = out;
  write();
}

void Autopilot::write() {
  hasCommand_ = true;
  if (!drives) return;
  if (VehicleController* car = controller()) car->input = command_;
}

void Autopilot::lateUpdate() {
  if (hasCommand_) write();
}

void Autopilot::onDisable() {
  if (!hasCommand_) return;
  hasCommand_ = false;
  if (!drives) return;
  if (VehicleController* car = controller()) car->input = VehicleInput{};
}

}  // namespace kits
