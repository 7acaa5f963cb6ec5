// The kit's chase camera.

#include "kits/vehicle/chase_camera.h"

#include "engine/render.h"
#include "kits/vehicle/vehicle_test_support.h"

namespace kits {
namespace {

using engine::Vec3;
using test::VehicleTest;

// Drives a ChaseCamera against a car in the simulated engine and compares the camera's transform
// and field of view with values worked out from the car. Where a car is used, the ground goes down
// first, then the car, then a camera on an object of its own, so the car's motion does not carry
// it along. Tests change public settings or the car's input, let time pass with run, and then read
// the result.
class ChaseCameraTest : public VehicleTest {
 protected:
  ChaseCamera& makeCamera(VehicleController& car) {
    engine::GameObject& object = engine.createObject("MainCamera");
    auto& camera = object.addComponent<ChaseCamera>();
    camera.SetTarget(car);
    return camera;
  }
};

TEST_F(ChaseCameraTest, FollowsBehindAndAboveAtTPSDistanceAndTPSHeight) {
  makeGround();
  VehicleController& car = spawn();
  ChaseCamera& camera = makeCamera(car);
  camera.TPSDistance = 8;  // as a trolley level sets them
  camera.TPSHeight = 2;
  run(0.1);
  // Worked out anew at each call, so the second check follows the car to where it has driven. With
  // distance 8 and height 2, a level car facing +z gives the offset (0, 2, -8); dropping back.y
  // keeps the car's pitch out of the height.
  auto expected = [&] {
    const Vec3 back = car.transform().forward() * -camera.TPSDistance;
    return car.transform().position() + Vec3{back.x, 0, back.z} + Vec3{0, camera.TPSHeight, 0};
  };
  EXPECT_TRUE(engine::nearlyEqual(camera.transform().position(), expected(), 0.02f));
  const Vec3 toCar = (car.transform().position() - camera.transform().position()).normalized();
  EXPECT_GT(Vec3::dot(camera.transform().forward(), toCar), 0.99f) << "it looks at the vehicle";

  // Driving off: the camera keeps up and settles behind again.
  car.input.throttle = 1;
  run(3);
  car.input = {};
  // Coasting lets the lag shrink; the tolerance of 0.3 leaves room for what remains.
  run(4);
  EXPECT_TRUE(engine::nearlyEqual(camera.transform().position(), expected(), 0.3f));
  // Without this, a car that never moved would pass the check above.
  EXPECT_GT(car.transform().position().z, 20);
}

TEST_F(ChaseCameraTest, NextModeCyclesThroughEveryModeAndBack) {
  makeGround();
  VehicleController& car = spawn();
  ChaseCamera& camera = makeCamera(car);
  run(0.1);
  // Kept for the last check, which holds because the car gets no input meanwhile.
  const Vec3 tps = camera.transform().position();
  camera.ChangeCamera();
  run(0.1);
  EXPECT_EQ(camera.cameraMode, ChaseCamera::CameraMode::FPS);
  EXPECT_TRUE(engine::nearlyEqual(camera.transform().position(),
                                  car.transform().transformPoint(camera.driverSeat), 0.01f));
  EXPECT_GT(Vec3::dot(camera.transform().forward(), car.transform().forward()), 0.999f);
  camera.ChangeCamera();
  run(0.1);
  EXPECT_EQ(camera.cameraMode, ChaseCamera::CameraMode::TOP);
  EXPECT_NEAR(camera.transform().position().y, car.transform().position().y + camera.topHeight,
              0.01f);
  EXPECT_LT(camera.transform().forward().y, -0.99f) << "looking down";
  camera.ChangeCamera();
  run(0.1);
  EXPECT_EQ(camera.cameraMode, ChaseCamera::CameraMode::TPS);
  EXPECT_TRUE(engine::nearlyEqual(camera.transform().position(), tps, 0.02f));
}

TEST_F(ChaseCameraTest, OthersMayWidenTheViewItDriftsBackAndNeverGoesBelowTheMinimum) {
  makeGround();
  VehicleController& car = spawn();
  ChaseCamera& camera = makeCamera(car);
  run(0.1);
  EXPECT_NEAR(camera.fieldOfView, camera.TPSMinimumFOV, 1) << "at rest: the narrowest view";
  camera.fieldOfView = 120;  // the nitrous
  run(0.5);
  // Together the two bounds catch a width that snaps back at once and one that never eases.
  EXPECT_GT(camera.fieldOfView, 80);
  EXPECT_LT(camera.fieldOfView, 120);
  run(8);
  EXPECT_NEAR(camera.fieldOfView, camera.TPSMinimumFOV, 1);
  // Too narrow a view is corrected at once, not eased.
  camera.fieldOfView = 10;
  run(0.02);
  EXPECT_FLOAT_EQ(camera.fieldOfView, camera.TPSMinimumFOV);
  // At speed the view widens by itself, towards the maximum at top speed.
  car.input.throttle = 1;
  run(8);
  EXPECT_GT(camera.fieldOfView, camera.TPSMinimumFOV + 5);
  EXPECT_LE(camera.fieldOfView, camera.TPSMaximumFOV);
}

TEST_F(ChaseCameraTest, TheScreensCameraTakesTheViewsWidth) {
  makeGround();
  VehicleController& car = spawn();
  ChaseCamera& chase = makeCamera(car);
  auto& screen = chase.gameObject().addComponent<engine::Camera>();
  chase.fieldOfView = 95;
  run(0.02);
  EXPECT_FLOAT_EQ(screen.fieldOfView, chase.fieldOfView);
  // Being below 95 shows the screen got the width after this frame's easing.
  EXPECT_LT(screen.fieldOfView, 95) << "drifting back, and the screen follows";
}

TEST_F(ChaseCameraTest, ADisabledCameraStaysWhereItIsAndSnapsBackWhenEnabled) {
  makeGround();
  VehicleController& car = spawn();
  ChaseCamera& camera = makeCamera(car);
  run(0.1);
  camera.setEnabled(false);
  const Vec3 parked = camera.transform().position();
  car.input.throttle = 1;
  run(2);
  // Exact equality, since nothing may touch a disabled camera's transform.
  EXPECT_EQ(camera.transform().position(), parked);
  camera.setEnabled(true);
  // A single short step has to close the whole gap of two seconds' driving, so easing back would
  // fail.
  run(0.02);
  const Vec3 back = car.transform().forward() * -camera.TPSDistance;
  EXPECT_TRUE(engine::nearlyEqual(
      camera.transform().position(),
      car.transform().position() + Vec3{back.x, camera.TPSHeight, back.z}, 0.05f));
}

TEST_F(ChaseCameraTest, WithoutATargetNothingMoves) {
  engine::GameObject& object = engine.createObject("MainCamera");
  // Away from the origin, so a camera that jumps to zero is noticed.
  object.transform().setPosition({1, 2, 3});
  object.addComponent<ChaseCamera>();
  run(0.5);
  EXPECT_EQ(object.transform().position(), (Vec3{1, 2, 3}));
}

}  // namespace
}  // namespace kits
