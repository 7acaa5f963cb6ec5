// The autopilot driving vehicles of the shipped catalog over small courses.
//
// Time limits come from what a person would accept of a steady driver: the
// average speed a human keeps on such a course (stated per case), so a drive
// that crawls, circles or hesitates fails even when it gets there.

#include "kits/vehicle/autopilot.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/log.h"
#include "kits/vehicle/autopilot_course.h"
#include "kits/vehicle/player_vehicle_controls.h"

namespace kits {
namespace {

using engine::Vec3;
using test::attachAutopilot;
using test::AutopilotCourse;
using test::drive;
using test::DriveRecord;
using test::onGround;
using test::polylineLength;
using test::routeLine;
using test::runFrames;

// The seconds a drive of `metres` may take at an average of `kmh`.
double timeAt(float metres, float kmh) { return metres / (kmh / 3.6); }

// Four 90-degree corners, alternately right and left, 40 m straights between.
std::vector<Waypoint> sCurve() {
  return {{{0, 0, 40}}, {{25, 0, 40}}, {{25, 0, 80}}, {{0, 0, 80}}, {{0, 0, 120}}};
}

class AutopilotTest : public AutopilotCourse {
 protected:
  AutopilotTest() { makeGround(); }
};

TEST_F(AutopilotTest, DrivesAStraightRouteAndEndsAsAsked) {
  struct Case {
    const char* name;
    bool stopAtEnd;
    bool useBoost;
  };
  const Case cases[] = {{"stops at the end", true, false},
                        {"lets go at the end", false, false},
                        {"boosts when asked", true, true}};
  const Vec3 end{0, 0, 150};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine world;
    test::makeRoad(world);
    VehicleController& car = test::spawnFromCatalog(world, catalog, kMedium);
    Autopilot& pilot = attachAutopilot(car, {{end}});
    pilot.stopAtEnd = c.stopAtEnd;
    pilot.useBoost = c.useBoost;
    EXPECT_NEAR(pilot.distanceToEnd(), 150, 0.5f);

    float speedAtFinish = -1, halfwayError = 0;
    bool halfway = false;
    VehicleInput afterFinish{};
    const DriveRecord record = drive(pilot, 40, 0, [&] {
      const float z = car.transform().position().z;
      if (!halfway && z > 75) {
        halfway = true;
        halfwayError = pilot.distanceToEnd() - (150 - z);
      }
      if (pilot.finished && speedAtFinish < 0) speedAtFinish = car.speed;
      if (pilot.finished) afterFinish = car.input;
    });

    ASSERT_TRUE(record.completed);
    EXPECT_NEAR(halfwayError, 0, 0.1f) << "distanceToEnd follows the route";
    EXPECT_FLOAT_EQ(pilot.distanceToEnd(), 0);
    EXPECT_LT(record.offRoute, 0.5f);
    EXPECT_FALSE(record.handbrakeEarly);
    EXPECT_EQ(record.boosted, c.useBoost);
    EXPECT_EQ(pilot.recoveries, 0);
    const float beyond = car.transform().position().z - end.z;
    if (c.stopAtEnd) {
      // Slowing into the last waypoint, it finishes within its radius and stands near it.
      EXPECT_LT(speedAtFinish, 25);
      EXPECT_GT(beyond, -pilot.reachRadius);
      EXPECT_LT(beyond, 1);
      EXPECT_FLOAT_EQ(afterFinish.throttle, 0);
      EXPECT_FLOAT_EQ(afterFinish.handbrake, 1) << "held at a standstill";
      // Pulling away, 50 km/h, then braking to a stop: a driver averages 30 km/h or more.
      EXPECT_LT(record.seconds, timeAt(150, 30));
    } else {
      // Through the end at cruising speed, then it lets go and the vehicle rolls out.
      EXPECT_GT(speedAtFinish, 40);
      EXPECT_GT(beyond, 5);
      EXPECT_FLOAT_EQ(afterFinish.throttle + afterFinish.brake + afterFinish.handbrake, 0);
    }
    EXPECT_LE(record.topSpeed, pilot.cruiseSpeed + 1) << "nitrous or not, never past cruising";
  }
}

TEST_F(AutopilotTest, KeepsToTheRouteThroughNinetyDegreeCorners) {
  struct Case {
    const char* name;
    std::vector<Waypoint> route;
    bool loop;
  };
  const std::vector<Case> cases = {
      {"closed rectangle, one lap", {{{0, 0, 80}}, {{40, 0, 80}}, {{40, 0, 0}}, {{0, 0, 0}}}, true},
      {"S-curve", sCurve(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine world;
    test::makeRoad(world);
    VehicleController& car = test::spawnFromCatalog(world, catalog, kMedium);
    Autopilot& pilot = attachAutopilot(car, c.route);
    pilot.loop = c.loop;
    const float length = polylineLength(routeLine(pilot));
    const DriveRecord record = drive(pilot, 90, c.loop ? 1 : 0);

    ASSERT_TRUE(record.completed);
    // Rounding a corner it cuts in a little and runs wide a little, nothing more.
    EXPECT_LT(record.offRoute, 3.5f);
    EXPECT_GT(record.lowestUp, 0.95f);
    EXPECT_EQ(pilot.recoveries, 0);
    if (c.loop) {
      EXPECT_EQ(pilot.laps, 1);
      EXPECT_FALSE(pilot.finished) << "a loop goes on";
      EXPECT_LE(pilot.currentIndex, 1) << "round again from waypoint 0";
    }
    // Corners at about 20-25 km/h and 40-80 m straights at up to 50 km/h: a
    // person averages 25-35 km/h here; 20 km/h is the least we accept.
    EXPECT_LT(record.seconds, timeAt(length, 20));
  }
}

TEST_F(AutopilotTest, KeepsToAWaypointsSpeedThroughItsZone) {
  VehicleController& car = spawnFromCatalog(kMedium);
  // A 20 km/h zone from z = 120 to z = 180 on a 60 km/h road.
  Autopilot& pilot =
      attachAutopilot(car, {{{0, 0, 80}}, {{0, 0, 120}, 20}, {{0, 0, 180}, 20}, {{0, 0, 260}}}, 60);
  float before = 0, inside = 0, after = 0;
  const DriveRecord record = drive(pilot, 60, 0, [&] {
    const float z = car.transform().position().z;
    if (z > 40 && z < 80) before = std::max(before, car.speed);
    if (z >= 120 && z <= 180) inside = std::max(inside, car.speed);
    if (z > 200 && z < 240) after = std::max(after, car.speed);
  });
  ASSERT_TRUE(record.completed);
  EXPECT_GT(before, 55) << "cruising before the zone";
  EXPECT_LT(inside, 20 * 1.1f);
  EXPECT_GT(inside, 15) << "not crawling through it";
  EXPECT_GT(after, 45) << "back up to speed after it";
}

TEST_F(AutopilotTest, DrivesUpAndOverARamp) {
  // Up 2.5 m over 20 m, 15 m along the top, down 20 m.
  const float rise = 2.5f, run = 20;
  const float degrees = std::atan2(rise, run) * 180 / std::numbers::pi_v<float>;
  const float along = std::hypot(rise, run);
  const float s = std::sin(std::atan2(rise, run)), c = std::cos(std::atan2(rise, run));
  // Each ramp's top face runs from the ground to the top; the box is 1 m thick below it.
  box({0, rise / 2 - 0.5f * c, 50 + 0.5f * s}, {8, 1, along}, -degrees);
  box({0, rise / 2, 67.5f}, {8, rise, 15});
  box({0, rise / 2 - 0.5f * c, 85 - 0.5f * s}, {8, 1, along}, degrees);
  VehicleController& car = spawnFromCatalog(kMedium);
  const float ride = car.transform().position().y;
  Autopilot& pilot = attachAutopilot(car, {{{0, 0, 100}}, {{0, 0, 130}}}, 40);
  const DriveRecord record = drive(pilot, 30);
  ASSERT_TRUE(record.completed);
  EXPECT_GT(record.highest, ride + rise - 0.3f) << "it went over the top";
  EXPECT_LT(car.transform().position().y, ride + 0.2f) << "and down again";
  EXPECT_GT(record.lowestUp, 0.9f);
  // 130 m at 40 km/h with a climb: a person averages 25 km/h or more.
  EXPECT_LT(record.seconds, timeAt(130, 25));
}

TEST_F(AutopilotTest, BacksOutWhenItStartsFacingAWall) {
  // A wall 2 m in front of the nose, from x = -12 to x = 2; the route goes on
  // behind its end, so turning for it straight away runs into the wall.
  box({-5, 1.5f, 4.5f}, {14, 3, 1});
  VehicleController& car = spawnFromCatalog(kMedium);
  Autopilot& pilot = attachAutopilot(car, {{{6, 0, 12}}, {{6, 0, 40}}}, 30);
  double now = 0, lastMoving = 0, reverseStart = -1, reverseEnd = -1;
  float slowest = 0;
  const DriveRecord record = drive(pilot, 40, 0, [&] {
    now += engine::Clock::kFixedDeltaTime;
    slowest = std::min(slowest, car.forwardSpeed());
    if (reverseStart < 0) {
      if (pilot.recovering())
        reverseStart = now;
      else if (car.speed >= 2)
        lastMoving = now;
    } else if (reverseEnd < 0 && !pilot.recovering()) {
      reverseEnd = now;
    }
  });
  ASSERT_TRUE(record.completed);
  EXPECT_GE(pilot.recoveries, 1);
  ASSERT_GT(reverseStart, 0);
  // No progress for about 2 s, then reverse for about 1.5 s.
  EXPECT_NEAR(reverseStart - lastMoving, pilot.stuckSeconds, 0.1);
  EXPECT_NEAR(reverseEnd - reverseStart, pilot.reverseSeconds, 0.05);
  EXPECT_LT(slowest, -1) << "it backed away";
  EXPECT_LT(record.jump, 0.05f) << "the body only moved as its velocity took it";
  EXPECT_GT(record.lowestUp, 0.95f);
  // 45 m of route; 3-4 s lost at the wall and a slow turn around its end:
  // a person takes 20 s at the most.
  EXPECT_LT(record.seconds, 20);
}

TEST_F(AutopilotTest, StraightensUpWhenSomethingSpinsTheBody) {
  // At 80 km/h on a straight, a blow (as from a rock) sets the body turning at
  // 2 rad/s. Left alone with the wheel held for the route, the vehicle spins
  // round and ends up 20 m off; the autopilot catches it within a metre.
  VehicleController& car = spawnFromCatalog(kMedium);
  Autopilot& pilot = attachAutopilot(car, {{{0, 0, 400}}}, 80);
  bool hit = false;
  float leastHeading = 1;
  const DriveRecord record = drive(pilot, 40, 0, [&] {
    if (!hit && car.transform().position().z > 80) {
      hit = true;
      car.rigidbody()->setAngularVelocity({0, 2, 0});
    }
    leastHeading = std::min(leastHeading, car.transform().forward().z);
  });
  ASSERT_TRUE(hit);
  ASSERT_TRUE(record.completed);
  EXPECT_LT(record.offRoute, 1);
  EXPECT_GT(leastHeading, std::cos(25 * std::numbers::pi_v<float> / 180))
      << "never more than 25 degrees off";
}

TEST_F(AutopilotTest, LightHeavyAndParkingTunedVehiclesDriveTheSCurve) {
  struct Case {
    const char* name;
    int index;
    float torque;    // N·m; 0: the catalog's
    float maxspeed;  // km/h; 0: the catalog's
    float average;   // km/h a person keeps with this vehicle on this course
  };
  // With 50 km/h cruising and corners at about 20-25 km/h a person averages
  // over 20 km/h; the parking tuning tops out at 15 km/h and takes the
  // corners nearly as fast, so 10 km/h.
  const Case cases[] = {{"light", kLight, 0, 0, 20},
                        {"heavy", kHeavy, 0, 0, 20},
                        {"parking-tuned", kMedium, 500, 15, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine world;
    test::makeRoad(world);
    VehicleController& car = test::spawnFromCatalog(world, catalog, c.index);
    if (c.torque > 0) car.maxEngineTorque = c.torque;
    if (c.maxspeed > 0) car.maxspeed = c.maxspeed;
    Autopilot& pilot = attachAutopilot(car, sCurve());
    const float length = polylineLength(routeLine(pilot));
    const DriveRecord record = drive(pilot, 90);
    ASSERT_TRUE(record.completed);
    EXPECT_LT(record.offRoute, 3.5f);
    EXPECT_LE(record.topSpeed, car.maxspeed);
    EXPECT_EQ(pilot.recoveries, 0);
    EXPECT_LT(record.seconds, timeAt(length, c.average));
  }
}

TEST_F(AutopilotTest, PassesAWaypointItMissesWideWithoutTurningBack) {
  // A kink of 1.5 m at z = 40 with a radius of 0.2 m: cutting the kink, the
  // vehicle never comes that close and must count it as passed once beyond it.
  VehicleController& car = spawnFromCatalog(kMedium);
  Autopilot& pilot = attachAutopilot(car, {{{1.5f, 0, 40}, 0, 0.2f}, {{0, 0, 80}}});
  float closest = std::numeric_limits<float>::max(), leastHeading = 1;
  const DriveRecord record = drive(pilot, 30, 0, [&] {
    closest = std::min(closest, Vec3::distance(onGround(car.transform().position()),
                                               onGround(pilot.route[0].position)));
    leastHeading = std::min(leastHeading, car.transform().forward().z);
  });
  ASSERT_TRUE(record.completed);
  EXPECT_GT(closest, 0.2f) << "it never came within the radius";
  EXPECT_GT(leastHeading, 0.95f) << "it never turned back";
}

TEST_F(AutopilotTest, WinsOverThePlayersControlsAndReleasesTheInputOnceWhenDisabled) {
  // The same drive twice, once with the on-screen controls holding brake and
  // full left lock on the same vehicle: the autopilot's command is what counts.
  struct Run {
    Vec3 end;
    double seconds = 0;
  };
  auto once = [&](bool playerHolds) {
    engine::Engine world;
    test::makeRoad(world);
    VehicleController& car = test::spawnFromCatalog(world, catalog, kMedium);
    if (playerHolds) {
      auto& controls = world.createObject("Controlls").addComponent<PlayerVehicleControls>();
      controls.target = car;
      world.input().queueKey("down", true);
      world.input().queueKey("left", true);
    }
    Autopilot& pilot = attachAutopilot(car, {{{0, 0, 60}}, {{15, 0, 100}}});
    const DriveRecord record = drive(pilot, 30);
    EXPECT_TRUE(record.completed);
    const Run result{car.transform().position(), record.seconds};
    if (playerHolds) {
      EXPECT_FLOAT_EQ(car.input.steer, pilot.command().steer);
      EXPECT_FLOAT_EQ(car.input.brake, pilot.command().brake);
      // Disabled, it lets go once; then the player's keys drive.
      pilot.setEnabled(false);
      EXPECT_FLOAT_EQ(car.input.throttle + car.input.brake + car.input.handbrake, 0);
      EXPECT_FLOAT_EQ(car.input.steer, 0);
      runFrames(world, 0.1);
      EXPECT_FLOAT_EQ(car.input.brake, 1);
      EXPECT_LT(car.input.steer, 0);
    } else {
      pilot.setEnabled(false);
      car.input.throttle = 0.6f;  // whoever drives next
      runFrames(world, 0.5);
      EXPECT_FLOAT_EQ(car.input.throttle, 0.6f) << "released once, not held at zero";
    }
    return result;
  };
  const Run alone = once(false);
  const Run fought = once(true);
  EXPECT_EQ(fought.seconds, alone.seconds);
  EXPECT_FLOAT_EQ(fought.end.x, alone.end.x);
  EXPECT_FLOAT_EQ(fought.end.z, alone.end.z);
}

TEST_F(AutopilotTest, DrivesTheSameWayEveryRun) {
  auto once = [&] {
    engine::Engine world;
    test::makeRoad(world);
    VehicleController& car = test::spawnFromCatalog(world, catalog, kLight);
    Autopilot& pilot = attachAutopilot(car, sCurve());
    std::vector<Vec3> path;
    drive(pilot, 60, 0, [&] { path.push_back(car.transform().position()); });
    return path;
  };
  const std::vector<Vec3> first = once();
  const std::vector<Vec3> second = once();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i], second[i]) << "frame " << i;
  }
}

TEST_F(AutopilotTest, UpsideDownItLetsGoAndReportsStuckUntilTheGameResetsTheVehicle) {
  engine::GameObject& object = engine.instantiate(catalog.vehicleTemplate(kMedium), {0, 2, 0},
                                                  engine::Quat::euler(0, 0, 180));
  auto& car = *object.getComponent<VehicleController>();
  run(1.5);
  ASSERT_LT(car.transform().up().y, -0.9f) << "lying on its roof";
  Autopilot& pilot = attachAutopilot(car, {{{0, 0, 100}}});
  const Vec3 lying = car.transform().position();
  run(pilot.flippedSeconds - 0.5);
  EXPECT_FALSE(pilot.stuck());
  run(1);
  EXPECT_TRUE(pilot.stuck());
  EXPECT_FLOAT_EQ(car.input.throttle + car.input.brake + std::fabs(car.input.steer), 0);
  run(2);
  EXPECT_TRUE(pilot.stuck());
  EXPECT_LT(Vec3::distance(car.transform().position(), lying), 0.3f) << "it never moves the body";

  // The game's reset puts it back on its wheels; the autopilot drives on.
  object.transform().setPosition({0, 1, 0});
  object.transform().setRotation(engine::Quat::identity());
  const DriveRecord record = drive(pilot, 30);
  EXPECT_FALSE(pilot.stuck());
  EXPECT_TRUE(record.completed);
}

TEST_F(AutopilotTest, RefusesBadSettingsWithALogLineAndDrivesOn) {
  struct Case {
    const char* name;
    std::vector<Waypoint> route;
    float cruise;
    const char* logged;
    bool drives;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"empty route", {}, 50, "the route is empty", false},
      {"point not finite",
       {{{0, 0, 40}}, {{nan, 0, 60}}, {{0, 0, 80}}},
       50,
       "waypoint 1: field 'position'",
       true},
      {"negative speed", {{{0, 0, 80}, -20}}, 50, "waypoint 0: field 'speed'", true},
      {"negative radius", {{{0, 0, 80}, 0, -1}}, 50, "waypoint 0: field 'radius'", true},
      {"cruise speed zero", {{{0, 0, 80}}}, 0, "field 'cruiseSpeed'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine world;
    test::makeRoad(world);
    VehicleController& car = test::spawnFromCatalog(world, catalog, kMedium);
    const Vec3 start = car.transform().position();
    engine::LogCapture log;
    Autopilot& pilot = attachAutopilot(car, c.route, c.cruise);
    const DriveRecord record = drive(pilot, 30);
    EXPECT_EQ(log.count(c.logged), 1) << "logged once";
    EXPECT_TRUE(log.contains("autopilot on '" + car.gameObject().name() + "'"));
    EXPECT_TRUE(record.completed);
    EXPECT_TRUE(pilot.finished);
    const float moved = Vec3::distance(car.transform().position(), start);
    if (c.drives) {
      EXPECT_GT(moved, 70) << "on to the end of what is left";
    } else {
      EXPECT_LT(moved, 0.2f) << "held where it stands";
    }
  }
}

TEST_F(AutopilotTest, WithoutAVehicleItSaysSoOnceAndDoesNothing) {
  engine::LogCapture log;
  engine::GameObject& object = engine.createObject("Lonely");
  Autopilot& pilot = object.addComponent<Autopilot>();
  pilot.route = {{{0, 0, 10}}};
  run(1);
  EXPECT_EQ(log.count("finds no vehicle controller"), 1);
  EXPECT_EQ(pilot.controller(), nullptr);
  EXPECT_FALSE(pilot.finished);
}

}  // namespace
}  // namespace kits
