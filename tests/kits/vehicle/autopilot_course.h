#pragma once
// Small courses for the autopilot's tests: vehicles from the shipped catalog on
// a flat ground tagged "Road", obstacles, and a drive that records how it went.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "kits/vehicle/autopilot.h"
#include "kits/vehicle/vehicle_test_support.h"

namespace kits::test {

inline engine::Vec3 onGround(engine::Vec3 v) { return {v.x, 0, v.z}; }

// Shortest distance on the ground plane from a point to a polyline (metres).
inline float distanceToPolyline(engine::Vec3 point, const std::vector<engine::Vec3>& line) {
  const engine::Vec3 p = onGround(point);
  float best = line.empty() ? 0 : engine::Vec3::distance(p, onGround(line.front()));
  for (std::size_t i = 1; i < line.size(); ++i) {
    const engine::Vec3 a = onGround(line[i - 1]), b = onGround(line[i]);
    const engine::Vec3 ab = b - a;
    const float length2 = engine::Vec3::dot(ab, ab);
    const float t =
        length2 > 0 ? std::clamp(engine::Vec3::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, engine::Vec3::distance(p, a + ab * t));
  }
  return best;
}

// Metres along a polyline on the ground plane.
inline float polylineLength(const std::vector<engine::Vec3>& line) {
  float length = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    length += engine::Vec3::distance(onGround(line[i - 1]), onGround(line[i]));
  }
  return length;
}

// How a drive went.
struct DriveRecord {
  double seconds = 0;      // game time until the drive ended (or the limit)
  bool completed = false;  // finished and standing (or the laps asked for were done)
  float offRoute = 0;      // metres: the widest it strayed from the route's line (until finished)
  float topSpeed = 0;      // km/h
  float lowestUp = 1;      // the least its up axis pointed up
  float highest = -1e9f;   // metres: the highest its origin went
  float jump = 0;          // metres a step moved it beyond what its velocity explains
  bool boosted = false;    // its input asked for nitrous at some step
  bool handbrakeEarly = false;  // its input held the handbrake before the autopilot finished
  double distance = 0;          // metres driven on the ground plane

  float averageKmh() const {
    return seconds > 0 ? static_cast<float>(distance / seconds * 3.6) : 0;
  }
};

// A static slab 4 km across whose top is at y = 0, tagged "Road", on the default layer.
inline engine::GameObject& makeRoad(engine::Engine& world) {
  engine::GameObject& ground = world.createObject("Ground");
  ground.setTag("Road");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<engine::BoxCollider>().setSize({4000, 1, 4000});
  return ground;
}

inline void runFrames(engine::Engine& world, double seconds) {
  const int steps = static_cast<int>(std::lround(seconds / engine::Clock::kFixedDeltaTime));
  for (int i = 0; i < steps; ++i) world.tick(engine::Clock::kFixedDeltaTime);
}

// A catalog vehicle standing at `at`, facing `yawDegrees` (0: +z), settled on its springs.
inline VehicleController& spawnFromCatalog(engine::Engine& world, VehicleCatalog& catalog,
                                           int index, engine::Vec3 at = {0, 1, 0},
                                           float yawDegrees = 0) {
  engine::GameObject& car =
      world.instantiate(catalog.vehicleTemplate(index), at, engine::Quat::euler(0, yawDegrees, 0));
  runFrames(world, 1.5);
  return *car.getComponent<VehicleController>();
}

// An autopilot on the vehicle's own object with this route.
inline Autopilot& attachAutopilot(VehicleController& car, std::vector<Waypoint> route,
                                  float cruiseKmh = 50) {
  auto& pilot = car.gameObject().addComponent<Autopilot>();
  pilot.route = std::move(route);
  pilot.cruiseSpeed = cruiseKmh;
  return pilot;
}

// The line the autopilot should keep to: from where the vehicle stands through its route.
inline std::vector<engine::Vec3> routeLine(const Autopilot& pilot) {
  std::vector<engine::Vec3> line{pilot.controller()->transform().position()};
  for (const Waypoint& point : pilot.route) line.push_back(point.position);
  if (pilot.loop && !pilot.route.empty()) line.push_back(pilot.route.front().position);
  return line;
}

// Ticks 0.02 s frames of the autopilot's engine until it finished and the
// vehicle stands (or, with `laps`, until it completed them), at most
// `limitSeconds`. `eachFrame` runs after every frame.
inline DriveRecord drive(Autopilot& pilot, double limitSeconds, int laps = 0,
                         const std::function<void()>& eachFrame = {}) {
  engine::Engine& world = pilot.engine();
  VehicleController& car = *pilot.controller();
  const std::vector<engine::Vec3> line = routeLine(pilot);
  DriveRecord record;
  engine::Vec3 last = car.transform().position();
  const int steps = static_cast<int>(limitSeconds / engine::Clock::kFixedDeltaTime);
  for (int i = 0; i < steps; ++i) {
    world.tick(engine::Clock::kFixedDeltaTime);
    record.seconds += engine::Clock::kFixedDeltaTime;
    const engine::Transform& t = car.transform();
    const engine::Vec3 now = t.position();
    const engine::Vec3 moved = now - last;
    const float explained =
        car.rigidbody()->velocity().length() * static_cast<float>(engine::Clock::kFixedDeltaTime);
    record.jump = std::max(record.jump, moved.length() - explained);
    record.distance += onGround(moved).length();
    last = now;
    if (!pilot.finished) {
      record.offRoute = std::max(record.offRoute, distanceToPolyline(now, line));
    }
    record.topSpeed = std::max(record.topSpeed, car.speed);
    record.lowestUp = std::min(record.lowestUp, t.up().y);
    record.highest = std::max(record.highest, now.y);
    record.boosted = record.boosted || car.input.boost > 0;
    record.handbrakeEarly = record.handbrakeEarly || (!pilot.finished && car.input.handbrake > 0);
    if (eachFrame) eachFrame();
    if (laps > 0 ? pilot.laps >= laps : pilot.finished && car.speed < 0.5f) {
      record.completed = true;
      break;
    }
  }
  return record;
}

// The fixture: the flat road in the test's engine and the shipped catalog.
class AutopilotCourse : public VehicleTest {
 protected:
  // Vehicle indices of the shipped catalog.
  static constexpr int kLight = 5;   // "Dune Runner": 1150 kg, 1250 N·m, rear-wheel drive
  static constexpr int kMedium = 1;  // "Ranger": 1500 kg, 1500 N·m
  static constexpr int kHeavy = 10;  // "Ironhide": 2300 kg, 2600 N·m

  VehicleController& spawnFromCatalog(int index, engine::Vec3 at = {0, 1, 0},
                                      float yawDegrees = 0) {
    return test::spawnFromCatalog(engine, catalog, index, at, yawDegrees);
  }

  // A static box tagged "Road": `center` and `size` in metres, tilted
  // `pitchDegrees` about x (negative: its far end up).
  engine::GameObject& box(engine::Vec3 center, engine::Vec3 size, float pitchDegrees = 0) {
    engine::GameObject& object = engine.createObject("Obstacle");
    object.setTag("Road");
    object.transform().setPosition(center);
    object.transform().setRotation(engine::Quat::euler(pitchDegrees, 0, 0));
    object.addComponent<engine::BoxCollider>().setSize(size);
    return object;
  }

  VehicleCatalog catalog = VehicleCatalog::load(shippedVehicles());
};

}  // namespace kits::test
