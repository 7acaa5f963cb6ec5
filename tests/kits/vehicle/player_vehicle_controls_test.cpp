// The player's controls and the selectable touch layouts.

#include "kits/vehicle/player_vehicle_controls.h"

#include "kits/vehicle/vehicle_test_support.h"

namespace kits {
namespace {

using test::VehicleTest;

// Queues keys and sets axes on the engine's input, then checks what the controls write into the
// car's VehicleInput. The fixture puts the controls on a HUD object apart from the car and links
// the two through target. A queued key stays down until its release is queued, and a frame has to
// run before either shows in car->input. The layout test also changes the settings behind
// VehicleKitSettings::Instance(), which the controls consult by themselves.
class PlayerControlsTest : public VehicleTest {
 protected:
  PlayerControlsTest() {
    makeGround();
    car = &spawn();
    engine::GameObject& hud = engine.createObject("Controlls");
    controls = &hud.addComponent<PlayerVehicleControls>();
    controls->target = engine::Ref<VehicleController>(*car);
  }
  void press(const char* key, bool down = true) { engine.input().queueKey(key, down); }

  VehicleController* car = nullptr;
  PlayerVehicleControls* controls = nullptr;
};

TEST_F(PlayerControlsTest, KeysAndTouchButtonsFillTheVehiclesInput) {
  struct Case {
    const char* key;
    // Filled by position, so the table depends on the order in which VehicleInput declares its
    // fields.
    VehicleInput expected;
  };
  const Case cases[] = {
      {"up", {1, 0, 0, 0, 0}},        {"w", {1, 0, 0, 0, 0}},     {"Gas", {1, 0, 0, 0, 0}},
      {"down", {0, 1, 0, 0, 0}},      {"Brake", {0, 1, 0, 0, 0}}, {"space", {0, 0, 0, 1, 0}},
      {"Handbrake", {0, 0, 0, 1, 0}}, {"n", {0, 0, 0, 0, 1}},     {"NOS", {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    press(c.key);
    run(0.02);
    EXPECT_FLOAT_EQ(car->input.throttle, c.expected.throttle);
    EXPECT_FLOAT_EQ(car->input.brake, c.expected.brake);
    EXPECT_FLOAT_EQ(car->input.handbrake, c.expected.handbrake);
    EXPECT_FLOAT_EQ(car->input.boost, c.expected.boost);
    // Released before the next case, or this key would spoil the zeros expected there.
    press(c.key, false);
    run(0.02);
    EXPECT_FLOAT_EQ(
        car->input.throttle + car->input.brake + car->input.handbrake + car->input.boost, 0);
  }
}

TEST_F(PlayerControlsTest, KeysSteerGraduallyAndSticksDirectly) {
  press("left");
  run(0.1);
  // Steering builds up at steerRate per second: a rate of 3 would give -0.3 after 0.1 s.
  EXPECT_NEAR(car->input.steer, -controls->steerRate * 0.1f, 1e-3f);
  run(1);
  // Holding on stops at full lock, however long the key stays down.
  EXPECT_FLOAT_EQ(car->input.steer, -1);
  press("left", false);
  run(1);
  EXPECT_FLOAT_EQ(car->input.steer, 0);
  engine.input().setAxis("Horizontal", 0.4f);  // a gamepad stick
  run(0.02);
  EXPECT_FLOAT_EQ(car->input.steer, 0.4f);
}

// A key asks for all or nothing, so the lock it reaches narrows with speed;
// a stick is taken as it is held.
TEST_F(PlayerControlsTest, AHeldKeySteersLessAtSpeed) {
  struct Case {
    float kmh;
    float lock;  // the steer input a held key settles at
  };
  const float top = controls->highSpeedSteerLimit;
  // The lock falls in a straight line from 1 at rest to the limit at steerLimitAtSpeed, then stays
  // there. If the limit were 0.4, half that speed would give (1 + 0.4) / 2 = 0.7.
  const Case cases[] = {{0, 1},
                        {controls->steerLimitAtSpeed / 2, (1 + top) / 2},
                        {controls->steerLimitAtSpeed, top},
                        {controls->steerLimitAtSpeed * 1.5f, top}};
  // The controls are run by hand after each frame, at the speed the case gives.
  controls->setEnabled(false);
  // The order matters: the tick takes in queued keys, and the speed is set after it so that the
  // vehicle's own simulation can't replace the value before update reads it.
  auto frameAt = [&](float kmh) {
    engine.tick(0.02);
    car->speed = kmh;
    controls->update();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    press("right");
    for (int i = 0; i < 100; ++i) frameAt(c.kmh);
    EXPECT_NEAR(car->input.steer, c.lock, 0.01f);
    press("right", false);
    // Thirty frames are 0.6 s, enough to come back even from full lock.
    for (int i = 0; i < 30; ++i) frameAt(c.kmh);
    EXPECT_FLOAT_EQ(car->input.steer, 0) << "letting go straightens as quickly at any speed";
  }
  engine.input().setAxis("Horizontal", 0.9f);
  frameAt(controls->steerLimitAtSpeed);
  EXPECT_FLOAT_EQ(car->input.steer, 0.9f);
}

TEST_F(PlayerControlsTest, TheSelectedTouchLayoutDecidesWhereSteeringComesFrom) {
  VehicleKitSettings& kit = VehicleKitSettings::Instance();
  kit.mobileControllerEnabled = true;
  // Both axes stay set through all cases, so a layout that reads the wrong one shows up.
  engine.input().setAxis("SteeringWheel", 0.6f);
  engine.input().setAxis("Tilt", -0.2f);
  struct Case {
    int layout;
    float steer;
  };
  // Layout 0 ignores both axes, 1 takes the wheel as it is, and 2 scales the tilt: -0.2 * 1.5 =
  // -0.3.
  const Case cases[] = {{0, 0}, {1, 0.6f}, {2, -0.2f * 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    kit.SetMobileController(c.layout);
    EXPECT_EQ(static_cast<int>(kit.mobileController), c.layout);
    run(0.02);
    EXPECT_NEAR(car->input.steer, c.steer, 1e-5f);
  }
  kit.SetMobileController(7);  // no such layout: nothing changes
  EXPECT_EQ(kit.mobileController, MobileController::Gyro);
  kit.mobileControllerEnabled = false;  // the desktop: keyboard and gamepad only
  run(0.02);
  EXPECT_FLOAT_EQ(car->input.steer, 0);
}

TEST_F(PlayerControlsTest, HidingTheControlsReleasesTheVehicle) {
  press("up");
  press("right");
  run(1);
  ASSERT_FLOAT_EQ(car->input.throttle, 1);
  controls->gameObject().setActive(false);
  // Read with no frame in between, so the release has to happen during the deactivation itself.
  // Both keys are still down.
  EXPECT_FLOAT_EQ(car->input.throttle, 0);
  EXPECT_FLOAT_EQ(car->input.steer, 0);
  run(1);
  EXPECT_FLOAT_EQ(car->input.throttle, 0) << "keys do nothing while the controls are hidden";
}

TEST_F(PlayerControlsTest, WithoutATargetTheControlsDriveTheVehicleTheySitOn) {
  engine::GameObject& driver = car->gameObject().createChild("Driver");
  auto& own = driver.addComponent<PlayerVehicleControls>();
  // The fixture's controls target the same car and would write to the same input.
  controls->setEnabled(false);
  EXPECT_EQ(own.vehicle(), car);
  press("w");
  run(0.1);
  EXPECT_FLOAT_EQ(car->input.throttle, 1);
}

}  // namespace
}  // namespace kits
