#pragma once
// The vehicle controller: a raycast vehicle on the object's rigid body.
// Each wheel casts a ray down from the top of its suspension travel; where it
// meets the ground a spring and damper hold the body up and the tyre pushes
// (engine, brakes) and grips (sideways) within its share of the load.
//
// Every physics step, before the forces, it reads its driving conditions
// (kits/vehicle/driving_conditions.h, set by the game) and sets its body's drag:
//   stunt vehicles (currentMode == Stunt):
//     dragIncrease                   → 3, and the player loses control
//                                      (handbrake and steering held at 1)
//     brake or handbrake exactly 1   → 3
//     otherwise                      → 0.1, or 3 in reverse
//   other vehicles:
//     dragIncrease → 2;  isWaterEnter → 1;  otherwise 0.1 with throttle > 0, else 1
// and then, while AutoBack is set, it drives in reverse at throttle 0.7.
// A vehicle that nobody gives conditions (an opponent) keeps the plain ones.
//
// Units: metres, kilograms, seconds, newtons; speeds shown in km/h.
// The vehicle's object must carry an engine::Rigidbody; its forward is +Z,
// up +Y and right +X in the object's frame.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "kits/vehicle/driving_conditions.h"
#include "kits/vehicle/vehicle_input.h"

namespace engine {
class Rigidbody;
}

namespace kits {

enum class DriveWheels { Front, Rear, All };

struct WheelSettings {
  std::string name;
  // Centre of the wheel with the suspension fully extended, in the vehicle
  // object's frame (metres).
  engine::Vec3 position;
  float radius = 0.4f;  // metres
  bool front = false;   // steered; the rest are rear wheels (handbrake)
  bool left = false;    // pairs the anti-roll bar of its axle
};

// What one wheel found at the last step.
struct WheelState {
  bool grounded = false;
  float compression = 0;  // metres of suspension travel used
  float load = 0;         // newtons the spring carries
  engine::Vec3 contactPoint;
  engine::Vec3 contactNormal;
  float slip = 0;          // metres per second the tyre slides sideways
  float rollingSpeed = 0;  // metres per second the tyre rolls
  float spinDegrees = 0;   // rolling angle, for the wheel model
};

class VehicleController : public engine::Behaviour<VehicleController> {
 public:
  // What the tyres lose to rolling, as a share of the load they carry.
  static constexpr float kRollingResistance = 0.015f;
  // The body's drag (per second) while the throttle is open and no flag is set.
  static constexpr float kDriveDrag = 0.1f;

  VehicleController();

  // --- Engine and drive ---
  float maxEngineTorque = 1500;  // N·m at full throttle
  float maxspeed = 120;          // km/h the engine pulls to (nitrous allows more)
  float maxReverseSpeed = 30;    // km/h
  float lowGearRatio = 3.6f;     // overall gearing at a standstill
  float topGearRatio = 1.7f;     // overall gearing at top speed
  float minEngineRPM = 800;
  float maxEngineRPM = 6500;
  DriveWheels driveWheels = DriveWheels::All;
  float brakeTorque = 2500;      // N·m per wheel at full brake
  float handbrakeTorque = 4000;  // N·m per rear wheel
  float tyreGrip = 1.0f;         // friction coefficient of the tyres on the ground

  // --- Steering ---
  float steerAngle = 38;                   // degrees at a standstill
  float highspeedsteerAngle = 12;          // degrees at highspeedsteerAngleAtspeed and above
  float highspeedsteerAngleAtspeed = 100;  // km/h (never below the preset's minimum)

  // --- Suspension and body ---
  std::vector<WheelSettings> wheels;
  // Visual wheel objects, by wheel index; moved and spun every step when set.
  std::vector<engine::Ref<engine::GameObject>> wheelModels;
  float suspensionDistance = 0.25f;  // metres of travel
  float suspensionSpring = 35000;    // N/m per wheel
  float suspensionDamper = 3500;     // N·s/m per wheel
  float antiRoll = 8000;             // N/m per axle
  float downforce = 1.5f;            // N per (m/s)², pressing the body down at speed

  // --- Game settings ---
  VehicleMode currentMode = VehicleMode::Road;  // Stunt marks a stunt vehicle
  bool canControl = true;     // false: the player's input is ignored (the game's hooks still act)
  bool engineRunning = true;  // false: no drive (brakes and steering still work)
  bool raisesJeepEvents = true;  // damage and repair raise VehicleEvents (off for AI vehicles)
  // The game's word on where the vehicle drives; the plain default unless the
  // game sets it (it does so for the player's vehicle every physics step).
  DrivingConditions conditions;

  // --- Fuel ---
  float fuelTankCapacity = 60;       // litres
  float fuelTank = 60;               // litres in the tank
  bool useFuelConsumption = false;   // drain the tank while the engine runs
  float fuelConsumptionRate = 0.1f;  // litres per second at the engine's highest revolutions
  float fuelInput = 1;  // 0..1: fuel reaching the engine; cut to 0 when the tank is empty

  // --- Nitrous ---
  float nitrousTorqueFactor = 1.6f;     // torque factor while boosting
  float nitrousTopSpeedFactor = 1.25f;  // factor on maxspeed while boosting

  // --- Damage ---
  float damageThresholdSpeed = 4;  // m/s of impact that leave no mark
  float damagePerSpeed = 4;        // percent of damage per m/s above the threshold
  float repairSeconds = 1;         // game time a full repair takes
  float damage = 0;                // percent, 0..100; takes up to 40 % of the torque

  // --- Input and state ---
  VehicleInput input;  // filled by whoever drives, read every physics step
  // The input as the last step applied it, after the game state's hooks
  // (a finished stunt holds handbrake and steering, AutoBack the throttle).
  VehicleInput appliedInput;
  float speed = 0;  // km/h, the body's speed (either way)
  float engineRPM = 0;
  int direction = 1;        // 1 forward gear, -1 reverse
  float steerAngleNow = 0;  // degrees the front wheels are turned (positive: right)
  bool boosting = false;
  std::vector<WheelState> wheelStates;

  // Starts a repair; OnJeepRepair is raised when the body is whole again.
  void Repair();
  bool repairing() const { return repairing_; }
  // Stops at once (velocity and turning zero) and straightens the wheels.
  void stopVehicle();
  bool isGrounded() const;
  // Signed speed along the vehicle's forward axis, m/s.
  float forwardSpeed() const { return forwardSpeed_; }
  engine::Rigidbody* rigidbody() const;

  void awake() override;
  void fixedUpdate() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  void applyConditions(VehicleInput& in, float& drive, float& braking);
  void chooseGear(const VehicleInput& in, float& drive, float& braking);
  void burnFuel(float dt, float drive);
  void updateSteering(const VehicleInput& in, float dt);
  void applyWheelForces(engine::Rigidbody& body, float drive, float braking, float handbrake,
                        float dt);
  void applyHelpers(engine::Rigidbody& body, const VehicleInput& in, float dt);
  void updateWheelModels(float dt);

  engine::Ref<engine::Rigidbody> body_;
  float forwardSpeed_ = 0;
  bool repairing_ = false;
};

}  // namespace kits
