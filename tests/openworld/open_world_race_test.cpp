// Races in the open world: the racing kit runs the race on the mission's
// track against three opponents; a win pays the reward, a loss pays nothing,
// and the results button reloads the gameplay scene with the fuel the
// vehicle had.

#include <gtest/gtest.h>

#include "effects/ui_fader.h"
#include "kits/minimap/minimap.h"
#include "kits/racing/race_manager.h"
#include "openworld/open_world_fixture.h"

namespace game {
namespace {

using test::OpenWorldRun;

struct RaceCase {
  const char* name;
  float cruiseSpeed;  // km/h the player's autopilot drives at
  bool wins;
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class OpenWorldRaceTest : public ::testing::TestWithParam<RaceCase> {};

TEST_P(OpenWorldRaceTest, TheRaceEndsInItsResultsAndTheSceneReloadsWithTheFuel) {
  const RaceCase c = GetParam();
  OpenWorldRun run;
  ASSERT_TRUE(run.start());
  MissionHandler* mission = nullptr;
  for (MissionHandler* m : run.missions()) {
    if (m->gameObject().name() == "South Ring Race") mission = m;
  }
  ASSERT_NE(mission, nullptr);
  OpenWorld_GameplayManager& manager = run.manager();
  kits::RaceManager& race = *manager.raceManager;
  const int before = run.coins();
  ASSERT_TRUE(run.acceptMission(*mission));
  ASSERT_TRUE(run.runUntil([&] { return race.phase() == kits::RacePhase::Racing; }, 10))
      << "the race did not start";
  EXPECT_EQ(PlayerManager::Instance->aiRaceCars.size(), 3u);
  const auto opponentMarkers = [&] {
    int count = 0;
    for (const auto& marker : manager.minimap->markers()) {
      count += marker.kind == kits::MinimapMarkerKind::Opponent;
    }
    return count;
  };
  EXPECT_EQ(opponentMarkers(), 3) << "each rival shows on the corner map";
  run.run(1.1);
  EXPECT_FALSE(effects::UIFader::Instance->img->gameObject().activeInHierarchy() &&
               effects::UIFader::Instance->img->color.a > 0.01f)
      << "the grid is uncovered";
  auto* route = mission->gameObject().getComponent<content::MissionRoute>();
  kits::Autopilot& pilot = route->drive(run.vehicle());
  pilot.cruiseSpeed = c.cruiseSpeed;
  ASSERT_TRUE(run.runUntil([&] { return race.phase() == kits::RacePhase::Results; }, 120))
      << "the race did not end";
  EXPECT_EQ(race.results().playerWon(), c.wins);
  EXPECT_EQ(opponentMarkers(), 0) << "the rivals' markers go with the race";
  EXPECT_EQ(run.coins() - before, c.wins ? manager.rewardPerLevel : 0);
  EXPECT_EQ(manager.totalcoinsTxTRace->text, std::to_string(run.coins())) << "in the results";

  // The results button: the scene reloads and the vehicle keeps its tank level.
  run.drive().fuelTank = 0.4f * run.drive().fuelTankCapacity;
  race.ResultsContinue();
  ASSERT_TRUE(run.runUntil([&] { return !OpenWorld_GameplayManager::Instance; }, 5))
      << "the gameplay scene was not reloaded";
  ASSERT_TRUE(run.runUntil([&] { return run.ready(); }, 20));
  EXPECT_NEAR(run.drive().fuelTank, 0.4f * run.drive().fuelTankCapacity, 0.5f);
  EXPECT_FALSE(GameManager::Instance().resetCarFuel);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OpenWorldRaceTest,
                         ::testing::Values(RaceCase{"fast", 110, true},
                                           RaceCase{"careless", 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
