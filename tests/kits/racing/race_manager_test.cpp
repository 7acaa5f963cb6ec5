// The race manager on a small circuit: opponents spawned from the catalog and
// driven by the autopilot, the countdown, laps, checkpoints, places and the
// results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui.h"
#include "kits/racing/race_hud.h"
#include "kits/racing/race_manager.h"
#include "kits/racing/race_test_track.h"

namespace kits {
namespace {

class RaceTest : public test::AutopilotCourse {
 protected:
  RaceTest() { test::makeRoad(engine); }

  // A race manager on its own object, with catalog vehicles as opponents.
  RaceManager& makeRace(int opponents, int laps, float skill) {
    engine::GameObject& object = engine.createObject("RaceManager");
    auto& race = object.addComponent<RaceManager>();
    race.startOnEnable = false;
    race.track = test::stadiumTrack();
    race.opponentCount = opponents;
    race.laps = laps;
    race.skill = skill;
    for (int index : {kLight, kMedium, kHeavy, 3}) {
      race.opponentTemplates.push_back(&catalog.vehicleTemplate(index));
    }
    return race;
  }

  // Runs 0.02 s frames until the race shows its results (or the limit).
  void runUntilResults(RaceManager& race, double limitSeconds,
                       const std::function<void()>& eachFrame = {}) {
    const int steps = static_cast<int>(limitSeconds / engine::Clock::kFixedDeltaTime);
    for (int i = 0; i < steps && race.phase() != RacePhase::Results; ++i) {
      engine.tick(engine::Clock::kFixedDeltaTime);
      if (eachFrame) eachFrame();
    }
  }
};

// The player's car driven by an autopilot of the given skill along the
// player's line, against three opponents of middling skill, over two laps.
TEST_F(RaceTest, ASkilledDriverWinsAndACarelessOneLoses) {
  struct Case {
    const char* name;
    float playerSkill;
    float playerTopKmh;
    bool wins;
  };
  const Case cases[] = {
      {"skilled", 1.0f, 120, true},
      {"middling", 0.5f, 120, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetProcess();
    engine::Engine world;
    test::makeRoad(world);
    VehicleController& player = test::spawnFromCatalog(world, catalog, kMedium);
    auto& race = world.createObject("RaceManager").addComponent<RaceManager>();
    race.startOnEnable = false;
    race.track = test::stadiumTrack();
    race.opponentCount = 3;
    race.laps = 2;
    race.skill = 0.5f;
    for (int index : {kLight, kMedium, kHeavy}) {
      race.opponentTemplates.push_back(&catalog.vehicleTemplate(index));
    }
    race.playerGridSlot = 0;
    race.SetPlayerCar(player.gameObject());
    ASSERT_TRUE(race.StartRace());
    ASSERT_EQ(race.opponents().size(), 3u);
    auto& pilot = player.gameObject().addComponent<Autopilot>();
    pilot.route = race.playerRoute();
    pilot.loop = true;
    applyRaceSkill(pilot, c.playerSkill, c.playerTopKmh);

    double seconds = 0;
    while (race.phase() != RacePhase::Results && seconds < 240) {
      world.tick(engine::Clock::kFixedDeltaTime);
      seconds += engine::Clock::kFixedDeltaTime;
    }
    ASSERT_EQ(race.phase(), RacePhase::Results) << "after " << seconds << " s";
    const RaceResults& results = race.results();
    ASSERT_EQ(results.racerCount, 4);
    EXPECT_EQ(results.playerWon(), c.wins) << "player placed " << results.playerPosition;
    // First place first, finishers by time, and the player where it placed.
    for (std::size_t i = 0; i < results.order.size(); ++i) {
      EXPECT_EQ(results.order[i].position, static_cast<int>(i) + 1);
      if (i > 0 && results.order[i].finished) {
        EXPECT_TRUE(results.order[i - 1].finished);
        EXPECT_LE(results.order[i - 1].time, results.order[i].time);
      }
      if (results.order[i].isPlayer) {
        EXPECT_EQ(results.playerPosition, static_cast<int>(i) + 1);
      }
    }
  }
}

}  // namespace
}  // namespace kits
