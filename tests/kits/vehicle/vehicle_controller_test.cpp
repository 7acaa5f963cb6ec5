// Driving, fuel, damage and repair of the vehicle controller.

#include "kits/vehicle/vehicle_test_support.h"

namespace kits {
namespace {

using engine::Vec3;
using test::VehicleTest;

// Puts vehicles on flat ground, writes their input, advances simulated time and reads the
// controller's state back: speed, gear direction, steering angle, fuel, damage and wheel
// positions. Many tests use the fixture's shared engine through makeGround, spawn and run, where
// run takes seconds. The table tests build an engine of their own for each row, so no row inherits
// state from the one before. Input stays as written between steps, so a pedal remains pressed
// until the test writes the field again.
class VehicleControllerTest : public VehicleTest {};

TEST_F(VehicleControllerTest, EveryShippedVehicleAcceleratesStaysUprightAndTopsOutNearItsMaxspeed) {
  const std::vector<VehicleDefinition> vehicles = loadVehicleDefinitions(test::shippedVehicles());
  ASSERT_EQ(vehicles.size(), 12u);
  for (const VehicleDefinition& definition : vehicles) {
    SCOPED_TRACE(definition.name);
    engine::Engine local;
    engine::GameObject& ground = local.createObject("Ground");
    // The box is 1 m high and centred at -0.5, which puts its top at y = 0.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().setSize({4000, 1, 4000});
    auto prefab = createVehicleTemplate(definition);
    // Starting at z = -1500 on ground that reaches 2000 either way leaves 3500 m ahead. At 200
    // km/h, 40 s take about 2200 m, so a fast vehicle does not run off the end.
    engine::GameObject& object =
        local.instantiate(*prefab, {0, 1, -1500}, engine::Quat::identity());
    auto& car = *object.getComponent<VehicleController>();
    // 75 steps of 0.02 s are 1.5 s, in which the vehicle drops onto its wheels. The upright check
    // starts after this, so it measures driving and not the landing.
    for (int i = 0; i < 75; ++i) local.tick(0.02);
    car.input.throttle = 1;
    float lowest = 1, previous = 0;
    bool accelerated = true;
    for (int second = 1; second <= 40; ++second) {
      for (int i = 0; i < 50; ++i) {
        local.tick(0.02);
        lowest = std::min(lowest, object.transform().up().y);
      }
      // Checked at the end of seconds 1 to 5 only, as the gain shrinks near top speed. With
      // previous at 0, the first second must end above 5 km/h; a gain of exactly 5 fails.
      if (second <= 5 && car.speed <= previous + 5) accelerated = false;
      previous = car.speed;
    }
    EXPECT_TRUE(accelerated) << "gains more than 5 km/h every second at first";
    EXPECT_GT(lowest, 0.98f) << "upright";
    EXPECT_GT(car.speed, 0.9f * definition.maxspeed);
    // Together with the line above this allows 90 % to 101 %: a maxspeed of 100 must end between
    // 90 and 101 km/h.
    EXPECT_LT(car.speed, 1.01f * definition.maxspeed);
    // The factor 3.6 turns m/s into km/h, so a body moving at 20 m/s must report a speed of 72,
    // within half a percent.
    EXPECT_NEAR(car.speed / (car.rigidbody()->velocity().length() * 3.6f), 1, 0.005f) << "km/h";
    EXPECT_LT(std::fabs(object.transform().position().x), 40) << "runs straight";
    EXPECT_TRUE(car.isGrounded());
  }
}

TEST_F(VehicleControllerTest, BrakingStopsTheVehicleAndHoldingTheBrakeThenReverses) {
  makeGround();
  VehicleDefinition definition;
  VehicleController& car = spawn(definition);
  car.input.throttle = 1;
  run(5);
  ASSERT_GT(car.speed, 60);
  // The first four values are throttle, brake, steer and handbrake, in that order. Assigning the
  // whole set also releases the throttle.
  car.input = {0, 1, 0, 0, 0};
  // Above 60 km/h is more than 16.7 m/s, so stopping within this half second would need over 33
  // m/s². The vehicle must therefore still roll forward, and the held brake may not have changed
  // the direction yet.
  run(0.5);
  EXPECT_EQ(car.direction, 1) << "no reverse while still rolling forward";
  EXPECT_GT(car.forwardSpeed(), 0);
  run(4);
  EXPECT_EQ(car.direction, -1) << "stopped, then the held brake selected reverse";
  EXPECT_LT(car.forwardSpeed(), -1);
  run(10);
  // Reverse has its own limit. The lower bound shows that the held brake really drives the vehicle
  // backwards instead of letting it creep.
  EXPECT_LT(car.speed, car.maxReverseSpeed * 1.01f);
  EXPECT_GT(car.speed, car.maxReverseSpeed * 0.5f);
  // Throttle brakes the reversing vehicle, then drives it forward again.
  car.input = {1, 0, 0, 0, 0};
  // Six seconds have to cover braking from reverse, the change of direction and the new start
  // forward.
  run(6);
  EXPECT_EQ(car.direction, 1);
  EXPECT_GT(car.forwardSpeed(), 5);
}

TEST_F(VehicleControllerTest, SteeringNarrowsFromSteerAngleToHighSpeedSteerAngleWithSpeed) {
  makeGround();
  // Sets the preset's lower limit for the narrowing speed to a known value, so that the result
  // does not depend on the built-in number. It must happen on the current engine's settings, which
  // Instance() returns.
  VehicleKitSettings::Instance().selectedBehavior().highSpeedSteerAngleAtspeedMinimum = 50;
  VehicleController& car = spawn();
  car.input.steer = 1;
  run(1);
  EXPECT_NEAR(car.steerAngleNow, car.steerAngle, 0.01f) << "full lock at a standstill";
  car.input = {1, 0, 0, 0, 0};
  run(8);
  // A precondition: only above this speed is the narrow angle expected in full. Below it the angle
  // check further down would mean nothing.
  ASSERT_GT(car.speed, car.highspeedsteerAngleAtspeed);
  car.input.steer = -1;
  run(0.5);
  // The sign of the angle follows the steering input, so full left gives the negative narrow
  // angle.
  EXPECT_NEAR(car.steerAngleNow, -car.highspeedsteerAngle, 0.5f);
  // Turning right makes the vehicle turn right.
  car.input.steer = 1;
  // Taken while the wheels still point left, so the next second has to swing them over and turn
  // the body right. For a heading of (0, 0, 1) and a later one of (0.5, 0, 0.87) the cross product
  // points up with 0.5, and a left turn would give a negative value. The limit of 0.05 is about 3
  // degrees.
  const Vec3 heading = car.transform().forward();
  run(1);
  EXPECT_GT(Vec3::dot(Vec3::cross(heading, car.transform().forward()), Vec3::up()), 0.05f);
  EXPECT_GT(upright(car), 0.95f);
}

TEST_F(VehicleControllerTest, FuelDrainsOnlyWithConsumptionOn) {
  struct Case {
    const char* name;
    bool consumption;
    bool engineRunning;
    bool drains;
  };
  // The last row keeps consumption on, so that only the stopped engine can explain the unchanged
  // tank.
  const Case cases[] = {{"consumption on", true, true, true},
                        {"consumption off", false, true, false},
                        {"engine off", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine local;
    // This ground stays at the origin, so its top lies at y = 0.5. The spawn height of 1.5 again
    // leaves 1 m to drop.
    local.createObject("Ground").addComponent<engine::BoxCollider>().setSize({4000, 1, 4000});
    auto prefab = createVehicleTemplate(VehicleDefinition{});
    auto& car = *local.instantiate(*prefab, {0, 1.5f, 0}, engine::Quat::identity())
                     .getComponent<VehicleController>();
    car.useFuelConsumption = c.consumption;
    car.engineRunning = c.engineRunning;
    car.fuelConsumptionRate = 0.5f;  // litres per second at the highest revolutions
    car.input.throttle = 1;
    const float before = car.fuelTank;
    for (int i = 0; i < 500; ++i) local.tick(0.02);  // 10 s
    const float used = before - car.fuelTank;
    if (c.drains) {
      // Revolutions lie between idle and the top: so does the burn.
      EXPECT_GT(used, 0.5f * 10 * car.minEngineRPM / car.maxEngineRPM);
      EXPECT_LT(used, 0.5f * 10);
    } else {
      EXPECT_FLOAT_EQ(used, 0);
    }
    // Holds in all three rows: neither a stopped engine nor normal burning closes the fuel input
    // while fuel is left.
    EXPECT_FLOAT_EQ(car.fuelInput, 1);
  }
}

TEST_F(VehicleControllerTest, HigherRevolutionsBurnMoreFuel) {
  makeGround();
  VehicleController& idle = spawn(VehicleDefinition{}, {-5, 1, 0});
  VehicleController& racing = spawn(VehicleDefinition{}, {5, 1, 0});
  for (VehicleController* car : {&idle, &racing}) car->useFuelConsumption = true;
  racing.input.throttle = 1;
  run(10);
  // 60 is the fuel a default vehicle starts with, so each difference is the amount burnt. Both
  // vehicles run through the same steps and differ only in throttle.
  EXPECT_GT(60 - racing.fuelTank, 2 * (60 - idle.fuelTank));
  EXPECT_GT(60 - idle.fuelTank, 0) << "an idling engine still burns a little";
}

TEST_F(VehicleControllerTest, AnEmptyTankCutsTheFuelInputAndTheEngineStopsPulling) {
  makeGround();
  VehicleController& car = spawn();
  car.useFuelConsumption = true;
  car.fuelTank = 0.002f;  // a few steps' worth
  car.input.throttle = 1;
  run(0.5);
  // The level ends at exactly 0, so the last step's burn must not push it below.
  EXPECT_FLOAT_EQ(car.fuelTank, 0);
  EXPECT_FLOAT_EQ(car.fuelInput, 0);
  // Removes the speed gained before the tank ran dry. Any movement after this would have to come
  // from the engine.
  car.stopVehicle();
  const float z = car.transform().position().z;
  run(3);
  EXPECT_LT(car.speed, 1) << "no pull without fuel";
  EXPECT_LT(std::fabs(car.transform().position().z - z), 0.2f);

  // A refill as the game does it: fill the tank and open the fuel input.
  car.fuelTank = car.fuelTankCapacity + 5;  // over the top: the kit clamps it
  // It was 0 after the tank ran dry, so the test opens it by hand along with the refill.
  car.fuelInput = 1;
  run(3);
  EXPECT_LE(car.fuelTank, car.fuelTankCapacity);
  // The level is capacity less what 3 s of driving burn, so it must lie just under the clamp.
  EXPECT_GT(car.fuelTank, car.fuelTankCapacity - 1);
  EXPECT_GT(car.speed, 30);
}

TEST_F(VehicleControllerTest, CrashingRaisesOnJeepDamageAndARepairRaisesOnJeepRepair) {
  engine::GameObject& wall = engine.createObject("Wall");
  // The wall is 1 m deep, so its near face stands at z = 39.5 and leaves room to gain speed before
  // the impact.
  wall.transform().setPosition({0, 1, 40});
  wall.addComponent<engine::BoxCollider>().setSize({20, 4, 1});
  makeGround();
  int damaged = 0, repaired = 0;
  VehicleEvents::OnJeepDamage.add([&] { ++damaged; });
  VehicleEvents::OnJeepRepair.add([&] { ++repaired; });
  VehicleController& car = spawn();
  run(1);
  EXPECT_EQ(damaged, 0) << "standing on the ground is no crash";
  car.input.throttle = 1;
  run(6);
  EXPECT_GE(damaged, 1);
  EXPECT_GT(car.damage, 0);
  EXPECT_LE(car.damage, 100);
  EXPECT_EQ(repaired, 0);

  // Lets go of the throttle, so that the vehicle does not keep pushing into the wall during the
  // repair.
  car.input = {};
  const float damage = car.damage;
  car.Repair();
  EXPECT_TRUE(car.repairing());
  // Repair time is proportional to the damage. With repairSeconds at 5 and damage at 40 the whole
  // repair takes 2 s, and this runs for 1 s, leaving it half done.
  run(car.repairSeconds * damage / 100 * 0.5);
  EXPECT_EQ(repaired, 0) << "not whole yet";
  EXPECT_GT(car.damage, 0);
  // A full repairSeconds is enough for what is left of any damage up to 100.
  run(car.repairSeconds);
  EXPECT_EQ(repaired, 1);
  EXPECT_FLOAT_EQ(car.damage, 0);
  EXPECT_FALSE(car.repairing());
  run(1);
  EXPECT_EQ(repaired, 1) << "once per repair";
}

TEST_F(VehicleControllerTest, GentleBumpsLeaveNoDamage) {
  makeGround();
  const VehicleDefinition definition;
  // A wall whose face stands 1.5 m ahead of the vehicle's nose.
  engine::GameObject& wall = engine.createObject("Wall");
  // Half the body, the 1.5 m gap and half the wall's depth add up to the wall's centre. For a body
  // 4 m long that is 2 + 1.5 + 0.5 = 4, with the face at 3.5.
  wall.transform().setPosition({0, 1, definition.bodySize.z / 2 + 1.5f + 0.5f});
  wall.addComponent<engine::BoxCollider>().setSize({10, 2, 1});
  int damaged = 0;
  VehicleEvents::OnJeepDamage.add([&] { ++damaged; });
  VehicleController& car = spawn(definition);
  const float start = car.transform().position().z;
  car.input.throttle = 0.15f;  // creeps into the wall
  run(4);
  // Without this check, zero damage could also mean that the vehicle never touched the wall.
  EXPECT_NEAR(car.transform().position().z - start, 1.5f, 0.1f) << "it reached the wall";
  EXPECT_LT(car.forwardSpeed(), 0.5f);
  EXPECT_EQ(damaged, 0);
  EXPECT_FLOAT_EQ(car.damage, 0);
}

TEST_F(VehicleControllerTest, DamageSubscriptionsEndWithTheirOwnerOrWhenRemoved) {
  int byOwner = 0, byHandle = 0;
  engine::GameObject& hud = engine.createObject("Hud");
  auto& owner = hud.addComponent<engine::AudioSource>();  // any component
  VehicleEvents::OnJeepDamage.add(owner, [&] { ++byOwner; });
  const ProcessEvent::Handle handle = VehicleEvents::OnJeepDamage.add([&] { ++byHandle; });
  VehicleEvents::OnJeepDamage.raise();
  EXPECT_EQ(byOwner, 1);
  EXPECT_EQ(byHandle, 1);
  // The two subscriptions end in different ways: this one by its handle, the other through the
  // destruction of its owner.
  VehicleEvents::OnJeepDamage.remove(handle);
  engine.destroy(hud);
  // One step passes between the destruction and the next raise, so a raise within the same step is
  // not covered here.
  engine.tick(0.02);
  VehicleEvents::OnJeepDamage.raise();
  EXPECT_EQ(byOwner, 1);
  EXPECT_EQ(byHandle, 1);
  // Ended subscriptions must leave the list, not merely stay silent.
  EXPECT_EQ(VehicleEvents::OnJeepDamage.size(), 0);
}

TEST_F(VehicleControllerTest, NitrousPushesPastMaxspeed) {
  makeGround();
  VehicleController& car = spawn(VehicleDefinition{}, {0, 1, -1000});
  car.input.throttle = 1;
  // Long enough to come close to the normal top speed. Measured earlier, the later gain could be
  // ordinary acceleration instead of nitrous.
  run(25);
  const float plain = car.speed;
  car.input.boost = 1;
  run(15);
  EXPECT_TRUE(car.boosting);
  EXPECT_GT(car.speed, plain + 10);
  EXPECT_LT(car.speed, car.maxspeed * car.nitrousTopSpeedFactor * 1.01f);
}

TEST_F(VehicleControllerTest, NoDriveWithoutEngineOrControlOrWhileKinematic) {
  struct Case {
    const char* name;
    void (*set)(VehicleController&);
  };
  const Case cases[] = {
      {"engine off", [](VehicleController& car) { car.engineRunning = false; }},
      {"no control", [](VehicleController& car) { car.canControl = false; }},
      {"kinematic", [](VehicleController& car) { car.rigidbody()->setKinematic(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine local;
    local.createObject("Ground").addComponent<engine::BoxCollider>().setSize({400, 1, 400});
    auto prefab = createVehicleTemplate(VehicleDefinition{});
    engine::GameObject& object = local.instantiate(*prefab, {0, 1.5f, 0}, engine::Quat::identity());
    auto& car = *object.getComponent<VehicleController>();
    for (int i = 0; i < 75; ++i) local.tick(0.02);
    const Vec3 start = object.transform().position();
    // The cause is applied after the vehicle has settled and its place is noted, so the drop onto
    // the ground does not count as movement. The throttle follows only then.
    c.set(car);
    car.input.throttle = 1;
    for (int i = 0; i < 150; ++i) local.tick(0.02);
    EXPECT_LT(Vec3::distance(object.transform().position(), start), 0.2f);
  }
}

TEST_F(VehicleControllerTest, StopVehicleHaltsAtOnceAndWheelModelsFollowTheSuspension) {
  makeGround();
  VehicleController& car = spawn();
  ASSERT_EQ(car.wheelModels.size(), 4u);
  const WheelSettings& wheel = car.wheels[0];
  engine::GameObject* model = car.wheelModels[0].get();
  ASSERT_NE(model, nullptr);
  // A compressed spring lifts the wheel towards the body: a mount at y = -0.3 with 0.1 of
  // compression puts the model at -0.2. No run comes before this, so spawn must hand over a
  // vehicle that already rests on its springs.
  EXPECT_NEAR(model->transform().localPosition().y,
              wheel.position.y + car.wheelStates[0].compression, 1e-4f);
  EXPECT_GT(car.wheelStates[0].compression, 0.02f) << "the springs carry the body";
  // At rest the wheels share the weight. For 1500 kg that is about 14715 N, or 3679 N per wheel,
  // and the check allows 5 % of the total.
  EXPECT_NEAR(car.wheelStates[0].load * 4, car.rigidbody()->mass() * 9.81f,
              0.05f * car.rigidbody()->mass() * 9.81f);
  car.input.throttle = 1;
  run(3);
  car.stopVehicle();
  // No step runs after stopVehicle, so both the body's velocity and the reported speed must be
  // cleared by the call itself.
  EXPECT_FLOAT_EQ(car.rigidbody()->velocity().length(), 0);
  EXPECT_FLOAT_EQ(car.speed, 0);
}

}  // namespace
}  // namespace kits
