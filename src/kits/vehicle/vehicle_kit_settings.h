#pragma once
// Settings of the vehicle kit shared by every vehicle of the process: the
// driving behaviour presets and the touch-control layout. Like the game
// state, they live for the whole process (a menu choice holds across scenes).

#include <array>
#include <string>

namespace kits {

// Driving behaviour presets, in this order.
enum class BehaviorType { Simulator = 0, Racing = 1, Drift = 2, Semi_Arcade = 3, Fun = 4 };

// How a preset changes the way every vehicle drives. Factors are 1 for none.
struct BehaviorPreset {
  std::string name;
  // Speed (km/h) below which a vehicle never reaches its high-speed steering
  // angle: the larger, the longer steering stays wide as speed builds.
  float highSpeedSteerAngleAtspeedMinimum = 100;
  float frontGrip = 1;         // factor on the front tyres' grip
  float rearGrip = 1;          // factor on the rear tyres' grip
  float handbrakeGrip = 0.5f;  // factor on the rear grip while the handbrake is on
  float steeringHelper = 0;    // 0..1: how strongly the travel direction is turned to the heading
  float yawDamping = 0;        // per second: extra damping of the turn rate without steering
  float steeringSpeed = 150;   // degrees per second the front wheels turn at most
  float counterSteering = 0;   // 0..1: the front wheels turn into a slide by themselves
  float antiRollFactor = 1;    // factor on the anti-roll bars
  float torqueFactor = 1;      // factor on engine torque
};

// The touch-control layouts; on the desktop every one also takes the
// keyboard and a gamepad.
enum class MobileController { TouchScreen = 0, SteeringWheel = 1, Gyro = 2 };

class VehicleKitSettings {
 public:
  static constexpr int kBehaviorCount = 5;

  static VehicleKitSettings& Instance();

  // Selects preset 0..4; any other number is refused with a warning.
  void SetBehavior(int behaviorIndex);
  BehaviorType behaviorType() const { return static_cast<BehaviorType>(behaviorSelect_); }
  int behaviorSelect() const { return behaviorSelect_; }
  BehaviorPreset& selectedBehavior() { return behaviorTypes[behaviorSelect_]; }
  const BehaviorPreset& selectedBehavior() const { return behaviorTypes[behaviorSelect_]; }

  // Selects layout 0..2; any other number does nothing.
  void SetMobileController(int layoutIndex);
  void SetMobileController(MobileController layout) { mobileController = layout; }

  std::array<BehaviorPreset, kBehaviorCount> behaviorTypes = defaultPresets();
  MobileController mobileController = MobileController::TouchScreen;
  bool mobileControllerEnabled = false;  // the touch controls are shown and read

  static std::array<BehaviorPreset, kBehaviorCount> defaultPresets();

 private:
  int behaviorSelect_ = 0;
};

}  // namespace kits
