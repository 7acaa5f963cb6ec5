// The vehicle controller's driving conditions: the drag table and AutoBack.

#include "kits/vehicle/vehicle_test_support.h"

namespace kits {
namespace {

using test::VehicleTest;

// Checks how the controller turns its conditions (dragIncrease, isWaterEnter, AutoBack) into body
// drag and applied input. A test writes the conditions and the player's input, runs one or more
// steps, and reads the drag, the direction and appliedInput. The player's input and appliedInput
// are separate: the controller may override the second while the first stays as written. Stunt and
// road vehicles follow different drag rules, so the mode given at creation decides which rows
// apply.
class VehicleHooksTest : public VehicleTest {};

TEST_F(VehicleHooksTest, DragFollowsTheConditionsTableCaseByCase) {
  struct Case {
    const char* name;
    bool stunt;
    bool dragIncrease;
    bool isWaterEnter;
    float throttle, brake, handbrake;
    bool reverse;  // in reverse gear before the step
    float drag;
    bool losesControl;  // handbrake and steering held at 1
  };
  // Order decides where rows overlap. In stunt mode the finish comes first with drag 3 and loss of
  // control, then a full brake, a full handbrake or reverse give 3, and the rest gives 0.1.
  // Otherwise the finish gives 2, water gives 1 even under throttle, throttle gives 0.1 and
  // coasting 1.
  const Case cases[] = {
      {"stunt, finished", true, true, false, 0.5f, 0, 0, false, 3, true},
      {"stunt, finished wins over everything", true, true, true, 0, 1, 0, true, 3, true},
      {"stunt, full brake", true, false, false, 0, 1, 0, false, 3, false},
      {"stunt, full handbrake", true, false, false, 0.4f, 0, 1, false, 3, false},
      {"stunt, brake not quite full", true, false, false, 0, 0.99f, 0, false, 0.1f, false},
      {"stunt, half handbrake", true, false, false, 1, 0, 0.5f, false, 0.1f, false},
      {"stunt, driving", true, false, false, 1, 0, 0, false, 0.1f, false},
      {"stunt, coasting", true, false, false, 0, 0, 0, false, 0.1f, false},
      {"stunt, in reverse", true, false, false, 0, 0.5f, 0, true, 3, false},
      {"stunt, water changes nothing", true, false, true, 0, 0, 0, false, 0.1f, false},
      {"other, finished", false, true, true, 1, 0, 0, false, 2, false},
      {"other, finished with full brake", false, true, false, 0, 1, 0, false, 2, false},
      {"other, in water", false, false, true, 1, 0, 0, false, 1, false},
      {"other, throttle", false, false, false, 0.3f, 0, 0, false, 0.1f, false},
      {"other, throttle in reverse", false, false, false, 0.5f, 0, 0, true, 0.1f, false},
      {"other, coasting", false, false, false, 0, 0, 0, false, 1, false},
      {"other, full brakes are no throttle", false, false, false, 0, 1, 1, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine local;
    engine::GameObject& ground = local.createObject("Ground");
    ground.addComponent<engine::BoxCollider>().setSize({100, 1, 100});
    auto prefab = createVehicleTemplate(
        VehicleDefinition{}, c.stunt ? VehicleMode::Stunt : VehicleMode::Road);
    auto& car = *local.instantiate(*prefab, {0, 1.5f, 0}, engine::Quat::identity())
                     .getComponent<VehicleController>();
    local.tick(0.02);
    car.conditions.dragIncrease = c.dragIncrease;
    car.conditions.isWaterEnter = c.isWaterEnter;
    car.input = {c.throttle, c.brake, 0, c.handbrake, 0};
    // Written directly before the step that is measured. In the row "stunt, in reverse" the brake
    // is only at 0.5, so the drag of 3 can come from the direction alone.
    car.direction = c.reverse ? -1 : 1;
    local.tick(0.02);
    EXPECT_FLOAT_EQ(car.rigidbody()->drag(), c.drag);
    // Both applied values must be exactly 1 to count as lost control. The full handbrake row
    // applies the handbrake but no steering, so it expects false.
    EXPECT_EQ(car.appliedInput.handbrake == 1 && car.appliedInput.steer == 1, c.losesControl);
    EXPECT_FLOAT_EQ(car.input.steer, 0) << "the player's own input is left as it was";
  }
}

TEST_F(VehicleHooksTest, TheConditionsAreReadAgainEveryStep) {
  makeGround();
  VehicleController& car = spawn();
  car.input.throttle = 1;
  // Five steps with throttle settle the drag at the driving value. The later runs of 0.02 are a
  // single step each, so a changed condition must show in the very next step, in both directions.
  run(0.1);
  EXPECT_FLOAT_EQ(car.rigidbody()->drag(), 0.1f);
  car.conditions.dragIncrease = true;  // the finish line
  run(0.02);
  EXPECT_FLOAT_EQ(car.rigidbody()->drag(), 2);
  car.conditions.dragIncrease = false;
  run(0.02);
  EXPECT_FLOAT_EQ(car.rigidbody()->drag(), 0.1f);
}

TEST_F(VehicleHooksTest, AFinishedStuntVehicleSlowsDownWithoutControl) {
  makeGround();
  VehicleController& car = spawn(VehicleDefinition{}, {0, 1, 0}, VehicleMode::Stunt);
  car.input.throttle = 1;
  run(4);
  const float before = car.speed;
  ASSERT_GT(before, 40);
  car.conditions.dragIncrease = true;
  car.input = {1, 0, -1, 0, 0};  // the player still holds throttle and steers left
  run(2);
  // Half the speed must be gone within 2 s although the throttle input is still at 1.
  EXPECT_LT(car.speed, before * 0.5f);
  // A positive angle is a turn to the right. The input asks for -1, so the sign shows that the
  // forced steering of 1 replaced it.
  EXPECT_GT(car.steerAngleNow, 0) << "the wheels turn right whatever the player does";
  EXPECT_GT(upright(car), 0.9f);
}

TEST_F(VehicleHooksTest, AutoBackReversesAtThrottleSevenTenths) {
  makeGround();
  VehicleController& car = spawn();
  const float startZ = car.transform().position().z;
  car.conditions.AutoBack = true;
  run(2);
  EXPECT_EQ(car.direction, -1);
  // The player's throttle is 0 here, so the value comes from AutoBack and appears only in
  // appliedInput.
  EXPECT_FLOAT_EQ(car.appliedInput.throttle, 0.7f);
  EXPECT_LT(car.forwardSpeed(), -1) << "driving backwards";
  // Forward is +z, so driving backwards lowers z and the start minus the present place is
  // positive.
  const float reversed = startZ - car.transform().position().z;
  EXPECT_GT(reversed, 1);

  // The same vehicle reversing at full power gets further in the same time.
  engine::Engine other;
  engine::GameObject& ground = other.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<engine::BoxCollider>().setSize({400, 1, 400});
  auto prefab = createVehicleTemplate(VehicleDefinition{});
  auto& full = *other.instantiate(*prefab, {0, 1, 0}, engine::Quat::identity())
                    .getComponent<VehicleController>();
  // The same 1.5 s of settling as elsewhere, so that the distance is measured from rest.
  for (int i = 0; i < 75; ++i) other.tick(0.02);
  const float otherStartZ = full.transform().position().z;
  full.conditions.AutoBack = true;
  full.input.brake = 1;  // ignored while AutoBack drives
  // 100 steps of 0.02 s match the run(2) above. Both vehicles must cover the same distance to
  // within 5 cm, although this one has its brake input at 1.
  for (int i = 0; i < 100; ++i) other.tick(0.02);
  EXPECT_NEAR(otherStartZ - full.transform().position().z, reversed, 0.05f)
      << "AutoBack drives at 0.7 whatever the pedals say";

  // Stepping the second engine did not advance this vehicle, so it is still rolling backwards
  // here. With no pedal pressed, the coasting drag has to slow it.
  car.conditions.AutoBack = false;
  car.input = {0, 0, 0, 0, 0};
  run(3);
  EXPECT_LT(car.speed, 1) << "without AutoBack and throttle the vehicle coasts to a stop";
}

}  // namespace
}  // namespace kits
