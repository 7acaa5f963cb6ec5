// The kit's behaviour presets and their selection.

#include "engine/log.h"
#include "kits/vehicle/vehicle_test_support.h"

namespace kits {
namespace {

using engine::Vec3;
using test::VehicleTest;

// Checks the choice of behaviour presets and their effect on driving. The settings belong to an
// engine: Instance() returns those of the engine created last that still lives, so a nested engine
// hides the outer settings until it is destroyed. For that reason a preset is selected after its
// engine exists. The handling tests drive the same default vehicle through the same inputs in a
// new engine per preset, so that differences in the measured motion come from the preset.
class VehiclePresetsTest : public VehicleTest {};

TEST_F(VehiclePresetsTest, SetBehaviorSelectsPresetsZeroToFourAndRefusesOthers) {
  VehicleKitSettings& kit = VehicleKitSettings::Instance();
  // The order matters: a name's place in the list is both the index passed to SetBehavior and the
  // numeric value of the enum.
  const char* names[] = {"Simulator", "Racing", "Drift", "Semi_Arcade", "Fun"};
  for (int i = 0; i < VehicleKitSettings::kBehaviorCount; ++i) {
    kit.SetBehavior(i);
    EXPECT_EQ(kit.behaviorSelect(), i);
    EXPECT_EQ(static_cast<int>(kit.behaviorType()), i);
    EXPECT_EQ(kit.selectedBehavior().name, names[i]);
  }
  // Selects a preset other than the default 0, so that a refused call that resets the choice would
  // be noticed.
  kit.SetBehavior(3);
  engine::LogCapture log;
  kit.SetBehavior(5);
  kit.SetBehavior(-1);
  EXPECT_EQ(kit.behaviorSelect(), 3);
  // Each refused index, one above the range and one below, logs its own line.
  EXPECT_EQ(log.count("behaviour"), 2);

  // The game tunes the selected preset; the value stays with that preset.
  kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum = 30;
  kit.SetBehavior(0);
  EXPECT_NE(kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum, 30);
  kit.SetBehavior(3);
  EXPECT_FLOAT_EQ(kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum, 30);

  // The next engine starts from the built-in presets; this one keeps its own.
  {
    engine::Engine next;
    // While the inner engine lives, Instance() returns its settings. The reference kit still
    // points to the outer ones, which is why the two addresses can be compared.
    const VehicleKitSettings& fresh = VehicleKitSettings::Instance();
    EXPECT_NE(&fresh, &kit);
    EXPECT_EQ(fresh.behaviorSelect(), 0);
    EXPECT_NE(fresh.behaviorTypes[3].highSpeedSteerAngleAtspeedMinimum, 30);
  }
  // With the inner engine gone, the outer settings are current again and still hold preset 3.
  EXPECT_EQ(&VehicleKitSettings::Instance(), &kit);
  EXPECT_EQ(kit.behaviorSelect(), 3);
}

TEST_F(VehiclePresetsTest, ThePresetsMinimumKeepsSteeringWideUpToItsSpeed) {
  makeGround();
  VehicleController& car = spawn(VehicleDefinition{}, {0, 1, -1000});
  car.highspeedsteerAngleAtspeed = 20;  // the vehicle alone would narrow early
  car.input.throttle = 1;
  run(3);
  const float speed = std::fabs(car.forwardSpeed()) * 3.6f;
  // Both bounds are needed for the formula below: the speed must be above the vehicle's own 20
  // km/h, and well below 180 so that the angle is still between its two limits.
  ASSERT_GT(speed, 40);
  ASSERT_LT(speed, 90);
  // At this speed a minimum of 0 leaves the vehicle's own early narrowing;
  // 180 km/h keeps the angle part of the way between the two.
  for (float minimum : {0.0f, 180.0f}) {
    SCOPED_TRACE(minimum);
    VehicleKitSettings::Instance().selectedBehavior().highSpeedSteerAngleAtspeedMinimum = minimum;
    car.input = {0, 0, 1, 0, 0};
    // Half a second gives the wheels time to reach their angle. The vehicle coasts meanwhile, so
    // its speed is read again afterwards.
    run(0.5);
    const float now = std::fabs(car.forwardSpeed()) * 3.6f;
    // With a minimum set, the angle falls in a straight line from steerAngle at rest to
    // highspeedsteerAngle at the minimum. For angles of 40 and 10 at 72 km/h and a minimum of 180
    // this gives 40 + (10 - 40) * 0.4 = 28.
    const float expected =
        minimum == 0 ? car.highspeedsteerAngle
                     : car.steerAngle + (car.highspeedsteerAngle - car.steerAngle) * now / minimum;
    EXPECT_NEAR(car.steerAngleNow, expected, 1.0f);
    // Straightens the wheels and regains speed, so that the second round starts under similar
    // conditions.
    car.input = {1, 0, 0, 0, 0};
    run(0.5);
  }
}

// A handbrake turn at speed: the largest angle between heading and travel,
// the turn rate at full lock, and whether the vehicle stayed on its wheels.
struct Handling {
  float slideDegrees = 0;
  float turnRate = 0;  // rad/s at full lock
  float lowestUp = 1;
};

Handling drive(int preset) {
  engine::Engine engine;  // with its own kit settings
  VehicleKitSettings::Instance().SetBehavior(preset);
  engine::GameObject& ground = engine.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<engine::BoxCollider>().setSize({4000, 1, 4000});
  auto prefab = createVehicleTemplate(VehicleDefinition{});
  engine::GameObject& object = engine.instantiate(*prefab, {0, 1, 0}, engine::Quat::identity());
  auto& car = *object.getComponent<VehicleController>();
  // Steps the engine and keeps the extremes in the given record. Phases that only prepare the
  // manoeuvre pass a record that is thrown away.
  auto tick = [&](int steps, Handling& h) {
    for (int i = 0; i < steps; ++i) {
      engine.tick(0.02);
      h.lowestUp = std::min(h.lowestUp, object.transform().up().y);
      const Vec3 v = car.rigidbody()->velocity();
      // Near standstill the direction of travel is mostly noise and could read as a huge slide.
      if (v.length() < 3) continue;
      // Taking absolute values keeps the angle between 0 and 90 degrees, whichever side the
      // vehicle slides to. With 10 m/s forward and 5 m/s sideways it is about 26.6 degrees.
      const float slide = std::atan2(std::fabs(Vec3::dot(v, object.transform().right())),
                                     std::fabs(Vec3::dot(v, object.transform().forward())));
      h.slideDegrees = std::max(h.slideDegrees, slide * 57.2958f);
    }
  };
  Handling h;
  Handling ignored;
  car.input.throttle = 1;
  // Stops at 60 km/h, so that the presets enter the turn at a like speed. The cap of 1000 steps,
  // or 20 s, ends the loop if that speed is never reached.
  for (int i = 0; i < 1000 && car.speed < 60; ++i) tick(1, ignored);
  car.input = {0.4f, 0, 1, 0, 0};
  tick(100, ignored);
  // Read after 2 s at full lock, when the turn has had time to become steady.
  h.turnRate = std::fabs(car.rigidbody()->angularVelocity().y);
  car.input = {1, 0, 0, 0, 0};
  tick(100, ignored);
  car.input = {0, 0, 1, 1, 0};  // off the throttle, full lock, handbrake
  // Only these 1.2 s go into the result, so the slide and the lowest upright value describe the
  // handbrake turn alone.
  tick(60, h);
  return h;
}

TEST_F(VehiclePresetsTest, SemiArcadeHoldsTheLineWhereSimulatorSlides) {
  const Handling simulator = drive(static_cast<int>(BehaviorType::Simulator));
  const Handling arcade = drive(static_cast<int>(BehaviorType::Semi_Arcade));
  EXPECT_GT(simulator.slideDegrees, 2 * arcade.slideDegrees);
  EXPECT_GT(simulator.slideDegrees, 10);
  EXPECT_GT(arcade.turnRate, simulator.turnRate * 1.05f) << "more grip, a tighter turn";
  EXPECT_GT(simulator.lowestUp, 0.9f);
  EXPECT_GT(arcade.lowestUp, 0.9f);
}

TEST_F(VehiclePresetsTest, DriftKeepsRotatingAfterTheWheelIsStraightened) {
  auto rotationAfterRelease = [](int preset) {
    engine::Engine engine;  // with its own kit settings
    VehicleKitSettings::Instance().SetBehavior(preset);
    engine.createObject("Ground").addComponent<engine::BoxCollider>().setSize({4000, 1, 4000});
    auto prefab = createVehicleTemplate(VehicleDefinition{});
    auto& car = *engine.instantiate(*prefab, {0, 1.5f, 0}, engine::Quat::identity())
                     .getComponent<VehicleController>();
    car.input.throttle = 1;
    for (int i = 0; i < 1000 && car.speed < 60; ++i) engine.tick(0.02);
    car.input = {0.4f, 0, 1, 0, 0};
    for (int i = 0; i < 100; ++i) engine.tick(0.02);
    // Only the steering changes; the throttle stays at 0.4. What rotation is left half a second
    // later is due to how the preset damps it.
    car.input = {0.4f, 0, 0, 0, 0};
    for (int i = 0; i < 25; ++i) engine.tick(0.02);
    return std::fabs(car.rigidbody()->angularVelocity().y);
  };
  EXPECT_GT(rotationAfterRelease(static_cast<int>(BehaviorType::Drift)), 0.3f);
  EXPECT_LT(rotationAfterRelease(static_cast<int>(BehaviorType::Semi_Arcade)), 0.1f);
}

}  // namespace
}  // namespace kits

namespace kits {
namespace {

// Uses no fixture, so the two engines here do not overlap. The first one is destroyed at the end
// of its block, and neither its preset nor its controller choice may reach the second.
TEST(VehicleKitSettingsOwnerTest, AFreshEngineStartsFromTheBuiltInPresets) {
  {
    engine::Engine first;
    VehicleKitSettings::Instance().SetBehavior(3);
    VehicleKitSettings::Instance().SetMobileController(MobileController::SteeringWheel);
  }
  engine::Engine fresh;
  EXPECT_EQ(VehicleKitSettings::Instance().behaviorSelect(), 0);
  EXPECT_EQ(VehicleKitSettings::Instance().mobileController, MobileController::TouchScreen);
}

}  // namespace
}  // namespace kits
