#pragma once
// The kit's camera: follows its target vehicle. Put it on the camera object;
// it moves that object's transform every frame after the updates.
//
// Modes, in the order ChangeCamera steps through them (also an operation by
// that name, so a HUD button can bind to it):
//   TPS  behind the vehicle, TPSDistance back and TPSHeight up, looking at it
//   FPS  in the driver's seat, looking ahead
//   TOP  high above, looking down
// fieldOfView is the camera's vertical field of view (degrees). Others may
// move it (the nitrous widens it); in TPS mode it drifts back towards a value
// that grows with speed, and never goes below TPSMinimumFOV.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "kits/vehicle/vehicle_controller.h"

namespace kits {

class ChaseCamera : public engine::Behaviour<ChaseCamera> {
 public:
  enum class CameraMode { TPS = 0, FPS = 1, TOP = 2 };
  static constexpr int kModeCount = 3;

  engine::Ref<VehicleController> playerCar;
  CameraMode cameraMode = CameraMode::TPS;
  float TPSDistance = 6.5f;                // metres behind the vehicle
  float TPSHeight = 2;                     // metres above it
  float TPSMinimumFOV = 50;                // degrees
  float TPSMaximumFOV = 70;                // degrees, reached at the vehicle's top speed
  float fieldOfView = 60;                  // degrees
  float fovReturnRate = 1;                 // per second, how fast the view drifts back
  float followRate = 8;                    // per second, how tightly the position follows
  engine::Vec3 driverSeat{0, 0.6f, 0.3f};  // FPS eye point in the vehicle's frame (metres)
  float topHeight = 18;                    // metres above the vehicle in TOP mode

  ChaseCamera();

  void SetTarget(VehicleController& vehicle);
  // Steps to the next camera mode (after TOP comes TPS again).
  void ChangeCamera();

  void onEnable() override;
  void lateUpdate() override;

 private:
  void follow(float dt, bool snap);
  bool snapNext_ = true;
  float yawDegrees_ = 0;
};

}  // namespace kits
