#pragma once
// The autopilot: a steady, fair driver that takes a vehicle along a route of
// waypoints only by filling its VehicleController::input (throttle, brake,
// steer, handbrake; nitrous only when `useBoost` is set), never by moving the
// body. Tests drive levels from spawn to finish with it, benchmarks run levels
// headless with it and racing opponents use it. To use it, add it to the
// vehicle's object (or point `vehicle` at a controller), fill `route` in world
// metres and let the engine run: from where the vehicle stands it drives to
// waypoint 0, then 1, and so on, aiming at a point `lookAhead` metres (plus
// `lookAheadTime` seconds of travel) ahead on the route, slowing ahead of sharp
// corners and for each waypoint's speed, and at the end brakes to a standstill
// (`stopAtEnd`) or starts over (`loop`). It plans once per physics step in
// fixedUpdate and writes its command again in lateUpdate, so it wins over the
// player's controls on the same vehicle; disabling it releases every input
// once. Stuck against something, it reverses with the opposite lock for a
// moment and goes on; upside down it says so through stuck() and waits for the
// game's own reset. Everything runs on game time: the same start gives the
// same drive. Distances are measured on the ground plane (heights are ignored),
// so waypoints may be placed on the ground.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_input.h"

namespace kits {

struct Waypoint {
  engine::Vec3 position;  // world metres
  float speed = 0;        // km/h target when passing it; 0: the autopilot's cruiseSpeed
  float radius = 0;       // metres; 0: the autopilot's reachRadius
};

class Autopilot : public engine::Behaviour<Autopilot> {
 public:
  Autopilot();

  // --- The route ---
  // A waypoint is passed when the vehicle comes within its radius or has gone
  // past it (beyond the line through it across the route), so a wide line
  // never turns back. Two waypoints in a row with speeds make a zone: the
  // stretch between them keeps to the faster of the two. Waypoints whose
  // position is not finite are dropped with an error when the route starts.
  std::vector<Waypoint> route;
  // The vehicle driven; empty: the controller on this object or its parents.
  engine::Ref<VehicleController> vehicle;
  float cruiseSpeed = 50;  // km/h where nothing asks for less (never above the vehicle's maxspeed)
  float reachRadius = 4;   // metres
  float lookAhead = 5;     // metres ahead on the route it steers for at a standstill
  bool loop = false;       // after the last waypoint, start again at 0 (one lap more in `laps`)
  bool stopAtEnd = true;   // brake to a standstill after the last waypoint; false: let go
  bool useBoost = false;   // nitrous on straights while it is below the wanted speed
  // False: it only plans, and command() says what it would do; the vehicle's
  // input is left to someone else (a test's keyboard driver, a hint).
  bool drives = true;

  // --- Tuning (defaults suit every vehicle of the catalog) ---
  float lookAheadTime = 0.45f;  // seconds of travel added to lookAhead
  float cornerGrip = 0.6f;      // share of the tyres' grip it plans a corner with
  float brakeDeceleration = 4;  // m/s² it plans with when slowing for what lies ahead
  float speedResponse = 2;      // per second: how hard it closes a gap to the wanted speed
  float stuckSeconds = 2;       // game seconds under 2 km/h while it wants to move
  float reverseSeconds = 1.5f;  // game seconds it then reverses
  float flippedSeconds = 3;     // game seconds upside down before stuck() says so

  // --- State ---
  int currentIndex = 0;   // the waypoint it drives to (the last one once finished)
  int laps = 0;           // times it passed the last waypoint with `loop`
  bool finished = false;  // passed the last waypoint (never with `loop`)
  int recoveries = 0;     // times it reversed out of a stuck spot

  // Metres along the remaining route to the last waypoint (with `loop`, to
  // the end of this lap), on the ground plane; 0 once finished.
  float distanceToEnd() const;
  // Upside down for flippedSeconds: it has let go and waits for a reset.
  bool stuck() const { return flipped_; }
  // Reversing out of a stuck spot.
  bool recovering() const { return reverseLeft_ > 0; }
  // What it asks of the vehicle, as planned at the last physics step.
  const VehicleInput& command() const { return command_; }
  float targetSpeed() const { return targetSpeed_; }  // km/h it wanted at the last step
  VehicleController* controller() const;
  // Drives the route again from waypoint 0, starting where the vehicle is now
  // (after the route was changed or the game reset the vehicle).
  void Restart();

  void fixedUpdate() override;
  void lateUpdate() override;
  void onDisable() override;

 private:
  void begin(VehicleController& car);
  void advance(engine::Vec3 position);
  bool passed(engine::Vec3 position) const;
  engine::Vec3 pointAt(int index) const;
  int nextIndex(int index) const;  // -1 after the last unless looping
  engine::Vec3 segmentStart(int index) const;
  float speedAt(int index) const;                      // m/s
  float radiusAt(int index) const;                     // metres
  float topSpeed(const VehicleController& car) const;  // m/s
  float lookAheadAt(float speed) const;                // metres
  engine::Vec3 lookAheadPoint(engine::Vec3 position, float distance) const;
  float cornerSpeed(int index, float lateralAcceleration) const;  // m/s
  float plannedSpeed(const VehicleController& car, engine::Vec3 position, float curvature) const;
  float steerFor(const VehicleController& car, engine::Vec3 target, float& curvature) const;
  void driveAt(const VehicleController& car, float wanted, VehicleInput& out) const;
  void write();

  bool begun_ = false;
  bool hasCommand_ = false;
  bool warnedNoVehicle_ = false;
  engine::Vec3 from_;       // where the stretch to the current waypoint starts
  int previousIndex_ = -1;  // the waypoint passed last; -1: none yet
  float stuckTime_ = 0;
  float reverseLeft_ = 0;
  float reverseSteer_ = 0;
  float flippedTime_ = 0;
  bool flipped_ = false;
  float lastSteer_ = 0;
  float targetSpeed_ = 0;
  VehicleInput command_;
};

}  // namespace kits
