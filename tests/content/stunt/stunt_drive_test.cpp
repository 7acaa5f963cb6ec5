// Every stunt level can be driven from the shared spawn point to its finish
// by a fair driver (the autopilot along the level's route, no nitrous), in
// every vehicle of the catalog, without falling off, within a sensible time
// and picking up every coin on the way.
//
// The course stands over a flat floor far below: a vehicle that leaves the
// course drops towards it and counts as fallen as soon as it is 4 m below
// the lowest point of the route. The game state is set up as the gameplay
// controller sets it for a stunt level (stunt vehicles, behaviour preset 3
// with steering that narrows from 100 km/h); a small referee stands in for
// the controller and takes the finish's TaskComplete.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/stunt/stunt_levels.h"
#include "content/stunt/stunt_library.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "gameplay/trigger_work.h"
#include "kits/vehicle/autopilot.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "kits/vehicle/vehicle_templates.h"
#include "state/game_manager.h"

namespace content {
namespace {

using engine::Vec3;

std::filesystem::path shippedAssets() {
  return std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets";
}

// Slowest average a fair run may take along its route, km/h: a level that
// takes longer has a driver waiting or backing up somewhere.
constexpr float kSlowestAverage = 25;
// After the finish: time to brake to a stop on the finish pad, seconds.
constexpr double kStopSeconds = 3;
// How far below the route's lowest point a vehicle has left the course, metres.
constexpr float kFallenBelow = 4;

class Referee : public engine::Behaviour<Referee>, public game::LevelController {
 public:
  double finishedAt = -1;  // game seconds
  void OnLevelCheck(int) override {
    if (finishedAt < 0) finishedAt = engine().clock().time();
  }
};

struct DriveResult {
  bool finished = false;
  bool fell = false;
  double seconds = 0;  // from the spawn to the finish line, game time
  int coins = 0;
  int coinsInLevel = 0;
  int recoveriesBeforeFinish = 0;
  float lowest = 0;          // metres, the vehicle's lowest point on the course
  float speedAfterStop = 0;  // km/h, kStopSeconds after the finish
  int errors = 0;            // error lines logged during the run
};

// The stunt mode and its steering, in the current (fresh) engine.
void prepareStuntRun() {
  game::GameManager::Instance().currentmode = game::CurrentMode::Stunt;
  kits::VehicleKitSettings& kit = kits::VehicleKitSettings::Instance();
  kit.SetBehavior(3);
  kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum = 100;
}

float routeLength(const std::vector<kits::Waypoint>& route) {
  float length = Vec3::distance({kStuntSpawnPosition.x, 0, kStuntSpawnPosition.z},
                                {route.front().position.x, 0, route.front().position.z});
  for (std::size_t i = 1; i < route.size(); ++i) {
    const Vec3 a = route[i - 1].position, b = route[i].position;
    length += Vec3::distance({a.x, 0, a.z}, {b.x, 0, b.z});
  }
  return length;
}

DriveResult drive(const game::LevelDataHandler& level, int levelNumber,
                  const std::vector<kits::Waypoint>& route, const kits::VehicleDefinition& vehicle,
                  double timeLimit) {
  DriveResult run;
  engine::LogCapture log;
  auto prefab = kits::createVehicleTemplate(vehicle, kits::VehicleMode::Stunt);
  {
    engine::Engine engine;
    prepareStuntRun();
    assembleStuntLevel(engine.activeScene(), level, levelNumber);
    engine::GameObject& floor = engine.createObject("Floor");
    floor.transform().setPosition({0, -60, 0});
    floor.addComponent<engine::BoxCollider>().setSize({6000, 1, 6000});
    auto& referee = engine.createObject("Referee").addComponent<Referee>();
    game::GameManager::Instance().setLevelController(referee, referee);

    engine::GameObject& car = engine.instantiate(*prefab, kStuntSpawnPosition, kStuntSpawnRotation);
    auto& controller = *car.getComponent<kits::VehicleController>();
    auto& driver = car.addComponent<kits::Autopilot>();
    driver.route = route;
    driver.cruiseSpeed = vehicle.maxspeed;  // the route's speeds set the pace

    float lowestRoute = route.front().position.y;
    for (const kits::Waypoint& point : route) lowestRoute = std::min(lowestRoute, point.position.y);
    const float fallen = lowestRoute - kFallenBelow;
    run.lowest = car.transform().position().y;
    const double start = engine.clock().time();
    const int steps = static_cast<int>(timeLimit / engine::Clock::kFixedDeltaTime);
    for (int i = 0; i < steps && referee.finishedAt < 0; ++i) {
      engine.tick(engine::Clock::kFixedDeltaTime);
      run.lowest = std::min(run.lowest, car.transform().position().y);
      if (car.transform().position().y < fallen) {
        run.fell = true;
        break;
      }
    }
    run.finished = referee.finishedAt >= 0;
    run.seconds = (run.finished ? referee.finishedAt : engine.clock().time()) - start;
    run.recoveriesBeforeFinish = driver.recoveries;
    if (run.finished) {
      for (int i = 0; i < static_cast<int>(kStopSeconds / engine::Clock::kFixedDeltaTime); ++i) {
        engine.tick(engine::Clock::kFixedDeltaTime);
        if (car.transform().position().y < fallen) run.fell = true;
      }
      run.speedAfterStop = controller.speed;
    }
    for (const game::TriggerWork* trigger : engine.findObjectsOfType<game::TriggerWork>(true)) {
      if (trigger->triggerType != game::TriggerType::CoinsStunt) continue;
      ++run.coinsInLevel;
      if (!trigger->gameObject().getComponent<engine::BoxCollider>()->enabled()) ++run.coins;
    }
  }
  for (const auto& line : log.lines()) run.errors += line.level == engine::LogLevel::Error;
  return run;
}

class StuntDriveTest : public ::testing::TestWithParam<int> {};

TEST_P(StuntDriveTest, EveryVehicleDrivesTheRouteToTheFinishWithoutFallingOff) {
  const int number = GetParam();
  const std::filesystem::path file = stuntLevelFile(shippedAssets(), number);
  const game::LevelDataHandler level = loadStuntLevel(file, number);
  const std::vector<kits::Waypoint> route = loadStuntRoute(file);
  ASSERT_FALSE(route.empty());
  const double limit = routeLength(route) / (kSlowestAverage / 3.6f);
  const std::vector<kits::VehicleDefinition> vehicles =
      kits::loadVehicleDefinitions(shippedAssets() / "vehicles" / "vehicles.json");
  ASSERT_EQ(vehicles.size(), 12u);
  double slowest = 0;
  for (std::size_t v = 0; v < vehicles.size(); ++v) {
    SCOPED_TRACE("vehicle " + std::to_string(v) + " (" + vehicles[v].name + ")");
    const DriveResult run = drive(level, number, route, vehicles[v], limit);
    EXPECT_TRUE(run.finished) << "not through the finish after " << run.seconds << " s"
                              << (run.fell ? ", fell off" : "");
    EXPECT_FALSE(run.fell) << "lowest point " << run.lowest << " m";
    EXPECT_LT(run.seconds, limit);
    EXPECT_EQ(run.coins, run.coinsInLevel) << "coins off the driving line";
    EXPECT_EQ(run.recoveriesBeforeFinish, 0) << "had to back out of something";
    EXPECT_LT(run.speedAfterStop, 5) << "still rolling on the finish pad";
    EXPECT_EQ(run.errors, 0);
    slowest = std::max(slowest, run.seconds);
    RecordProperty("seconds_" + std::to_string(v), std::to_string(run.seconds));
  }
  RecordProperty("slowest_seconds", std::to_string(slowest));
}

INSTANTIATE_TEST_SUITE_P(Levels, StuntDriveTest, ::testing::Range(1, kStuntLevelCount + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(StuntFallbackDriveTest, ALevelWhoseFileIsMissingCanStillBeFinished) {
  engine::LogCapture log;
  const game::LevelDataHandler level =
      loadStuntLevel(std::filesystem::path(OFFROAD_SOURCE_DIR) / "no-such-level.json", 2);
  ASSERT_TRUE(level.levelData.empty());
  const std::vector<kits::Waypoint> route = {{kStuntFallbackFinish + Vec3{0, 0, 10}, 30, 0}};
  const kits::VehicleDefinition vehicle =
      kits::loadVehicleDefinitions(shippedAssets() / "vehicles" / "vehicles.json")[0];
  const DriveResult run = drive(level, 2, route, vehicle, 20);
  EXPECT_TRUE(run.finished);
  EXPECT_FALSE(run.fell);
  EXPECT_EQ(run.coinsInLevel, 0);
}

}  // namespace
}  // namespace content
