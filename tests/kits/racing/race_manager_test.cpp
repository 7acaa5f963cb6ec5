// The race manager on a small circuit: opponents spawned from the catalog and
// driven by the autopilot, the countdown, laps, checkpoints, places, the
// HUD and the results.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui.h"
#include "kits/racing/race_gate.h"
#include "kits/racing/race_hud.h"
#include "kits/racing/race_manager.h"
#include "kits/racing/race_test_track.h"

namespace kits {
namespace {

using engine::Vec3;

constexpr double kStep = engine::Clock::kFixedDeltaTime;

class RaceTest : public test::AutopilotCourse {
 protected:
  RaceTest() { test::makeRoad(engine); }

  // A race manager that waits to be started, with three catalog opponents.
  static RaceManager& makeRace(engine::Engine& world, test::Stadium stadium = {}) {
    engine::GameObject& object = world.createObject("RaceManager");
    object.setActive(false);
    auto& race = object.addComponent<RaceManager>();
    race.startOnEnable = false;
    object.setActive(true);
    race.track = test::stadiumTrack(stadium);
    race.opponentCount = 3;
    race.laps = 2;
    race.skill = 0.5f;
    return race;
  }
  void addOpponents(RaceManager& race) {
    for (int index : {kLight, kMedium, kHeavy}) {
      race.opponentTemplates.push_back(&catalog.vehicleTemplate(index));
    }
  }
  static RaceHud& makeHud(engine::Engine& world, RaceManager& race) {
    engine::GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    return buildRaceHud(canvas, race);
  }
  static std::string shownText(const engine::Ref<engine::Text>& text) {
    return text && text->gameObject().activeInHierarchy() ? text->text : std::string();
  }
  // Ticks until the results are up, at most `limit` seconds of game time.
  static double runUntilResults(engine::Engine& world, RaceManager& race, double limit,
                                const std::function<void()>& eachFrame = {}) {
    double seconds = 0;
    while (race.phase() != RacePhase::Results && seconds < limit) {
      world.tick(kStep);
      seconds += kStep;
      if (eachFrame) eachFrame();
    }
    return seconds;
  }
};

// The player's car is driven by an autopilot (DrivePlayer) against three
// opponents of middling skill over two laps: a skilled driver (skill 1, in
// the same car as one of them) wins from the front and from the back of the
// grid; a careless one (skill 0 at a low top speed) is overtaken and loses.
// (The outcomes hold for every seed from 1 to 8; the default seed is raced.)
TEST_F(RaceTest, ASkilledDriverWinsAndACarelessOneIsOvertakenAndLoses) {
  struct Case {
    const char* name;
    float playerSkill;
    float playerTopKmh;
    int gridSlot;  // -1: behind the opponents
    bool wins;
  };
  const Case cases[] = {
      {"skilled, from the front", 1.0f, 120, 0, true},
      {"skilled, from the back", 1.0f, 120, -1, true},
      {"careless, from the front", 0.0f, 80, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine world;
    test::makeRoad(world);
    VehicleController& player = test::spawnFromCatalog(world, catalog, kMedium);
    RaceManager& race = makeRace(world);
    addOpponents(race);
    RaceHud& hud = makeHud(world, race);
    int continued = 0;
    race.onResultsContinue = [&] { ++continued; };
    race.playerGridSlot = c.gridSlot;
    race.SetPlayerCar(player.gameObject());
    ASSERT_TRUE(race.StartRace());
    ASSERT_EQ(race.opponents().size(), 3u);
    ASSERT_NE(race.DrivePlayer(c.playerSkill, c.playerTopKmh), nullptr);

    // Places always follow the checkpoints passed, and the HUD shows the player's.
    bool ordered = true, hudRight = true, everBehind = false;
    const double seconds = runUntilResults(world, race, 200, [&] {
      if (race.phase() != RacePhase::Racing) return;
      const std::vector<RacerProgress*> standings = race.standings();
      for (std::size_t i = 1; i < standings.size(); ++i) {
        if (!standings[i - 1]->finished &&
            standings[i - 1]->checkpointsPassed < standings[i]->checkpointsPassed) {
          ordered = false;
        }
      }
      hudRight = hudRight && shownText(hud.positionText) ==
                                 std::to_string(race.playerPosition()) + "/4";
      everBehind = everBehind || race.playerPosition() > 1;
    });
    ASSERT_EQ(race.phase(), RacePhase::Results) << "after " << seconds << " s";
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(hudRight);
    if (c.gridSlot == 0) {
      EXPECT_EQ(everBehind, !c.wins);
    }

    const RaceResults& results = race.results();
    ASSERT_EQ(results.racerCount, 4);
    EXPECT_EQ(results.playerWon(), c.wins) << "player placed " << results.playerPosition;
    // First place first, finishers by time, and the player where it placed.
    for (std::size_t i = 0; i < results.order.size(); ++i) {
      const RaceResult& entry = results.order[i];
      EXPECT_EQ(entry.position, static_cast<int>(i) + 1);
      if (i > 0 && entry.finished) {
        EXPECT_TRUE(results.order[i - 1].finished);
        EXPECT_LE(results.order[i - 1].time, entry.time);
      }
      if (entry.isPlayer) {
        EXPECT_EQ(results.playerPosition, entry.position);
      }
    }
    EXPECT_TRUE(results.order.front().finished);

    // The results panel: its title, a line per racer, and a button that
    // calls the game once however often it is pressed.
    world.tick(kStep);
    ASSERT_TRUE(hud.resultsPanel->activeInHierarchy());
    EXPECT_EQ(hud.resultsTitle->text, c.wins ? "YOU WIN!" : RaceHud::kResultsTitle);
    EXPECT_NE(hud.resultsText->text.find("1.  " + results.order.front().name), std::string::npos);
    EXPECT_NE(hud.resultsText->text.find("4.  "), std::string::npos);
    hud.continueButton->click();
    hud.continueButton->click();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(race.phase(), RacePhase::Over);
    world.tick(kStep);
    EXPECT_FALSE(hud.resultsPanel->activeInHierarchy());
  }
}

// A sprint of one lap on a path that is not a circuit, its checkpoints one
// on every waypoint: opponents cross the line at speed, and once all of
// them are in, the race ends with the player last.
TEST_F(RaceTest, ASprintEndsWhenTheOpponentsAreInAndTheyCrossTheLineAtSpeed) {
  VehicleController& player = spawnFromCatalog(kMedium);
  RaceManager& race = makeRace(engine);
  addOpponents(race);
  race.laps = 1;
  RaceTrack sprint = test::stadiumTrack();
  sprint.checkpoints.clear();
  sprint.path.resize(30);  // up the straight, round the top, part way down
  race.track = sprint;
  race.SetPlayerCar(player.gameObject());
  ASSERT_TRUE(race.StartRace());
  ASSERT_EQ(race.checkpoints().size(), sprint.path.size());
  ASSERT_NE(race.DrivePlayer(0, 40), nullptr);
  std::map<std::string, float> finishKmh;
  runUntilResults(engine, race, 120, [&] {
    for (RacerProgress* racer : race.standings()) {
      if (racer->finished && !finishKmh.contains(racer->racerName)) {
        finishKmh[racer->racerName] = racer->gameObject().getComponent<VehicleController>()->speed;
      }
    }
  });
  ASSERT_EQ(race.phase(), RacePhase::Results);
  const RaceResults& results = race.results();
  EXPECT_EQ(results.playerPosition, 4);
  EXPECT_FALSE(results.order.back().finished);
  ASSERT_EQ(finishKmh.size(), 3u);
  for (const auto& [name, kmh] : finishKmh) EXPECT_GT(kmh, 35) << name;
  EXPECT_EQ(race.results().order[0].position, 1);
  EXPECT_LT(race.results().order[0].time, race.results().order[2].time);
}

// The countdown holds every car on its slot, even with the player's foot
// down; "GO!" lets them all go, each opponent after its reaction time.
TEST_F(RaceTest, TheCountdownHoldsEveryCarUntilGo) {
  VehicleController& player = spawnFromCatalog(kMedium);
  RaceManager& race = makeRace(engine);
  addOpponents(race);
  RaceHud& hud = makeHud(engine, race);
  race.SetPlayerCar(player.gameObject());
  ASSERT_TRUE(race.StartRace());
  std::vector<engine::GameObject*> cars{&player.gameObject()};
  for (const auto& opponent : race.opponents()) cars.push_back(opponent.get());
  ASSERT_EQ(cars.size(), 4u);
  std::vector<Vec3> grid;
  for (auto* car : cars) grid.push_back(car->transform().position());

  std::vector<std::string> shown;
  for (double t = 0; t < race.countdownSeconds - 0.05; t += kStep) {
    player.input.throttle = 1;
    engine.tick(kStep);
    const std::string count = shownText(hud.countdownText);
    if (shown.empty() || shown.back() != count) shown.push_back(count);
  }
  EXPECT_EQ(race.phase(), RacePhase::Countdown);
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
  for (std::size_t i = 0; i < cars.size(); ++i) {
    EXPECT_LT(Vec3::distance(cars[i]->transform().position(), grid[i]), 0.5f) << cars[i]->name();
  }
  EXPECT_EQ(race.raceTime(), 0);

  for (double t = 0; t < 0.2; t += kStep) {
    player.input.throttle = 1;
    engine.tick(kStep);
  }
  EXPECT_EQ(race.phase(), RacePhase::Racing);
  EXPECT_EQ(shownText(hud.countdownText), RaceManager::kGoText);
  for (double t = 0; t < 3; t += kStep) {
    player.input.throttle = 1;
    engine.tick(kStep);
  }
  EXPECT_EQ(shownText(hud.countdownText), "");
  EXPECT_NEAR(race.raceTime(), 3.2, 0.03);
  EXPECT_EQ(shownText(hud.timeText), formatRaceTime(race.raceTime()));
  for (std::size_t i = 0; i < cars.size(); ++i) {
    EXPECT_GT(Vec3::distance(cars[i]->transform().position(), grid[i]), 5.0f) << cars[i]->name();
  }
}

// Laps and checkpoints, on a "car" that the test moves by hand along a list
// of points (no opponents): only checkpoints passed in order count, a lap is
// the last one passed after all the others, and the race ends at the last lap.
TEST_F(RaceTest, CountsCheckpointsInOrderAndASkippedOneHoldsTheLap) {
  const float s = test::Stadium{}.straight, r = test::Stadium{}.radius;
  // Checkpoints (index): 0 (0, s/2), 1 (-r, s+r), 2 (-2r, s/2), 3 (-r, -r), 4 the line (0, 0).
  const std::vector<Vec3> lap = {{0, 0, -8},       {0, 0, s},          {-r, 0, s + r},
                                 {-2 * r, 0, s},   {-2 * r, 0, 0},     {-r, 0, -r},
                                 {0, 0, -2},       {0, 0, 2}};
  // Cuts across the infield below checkpoint 1.
  const std::vector<Vec3> shortCut = {{0, 0, -8},     {0, 0, s},      {-2 * r, 0, s},
                                      {-2 * r, 0, 0}, {-r, 0, -r},    {0, 0, -2},
                                      {0, 0, 2}};
  struct Case {
    const char* name;
    std::vector<std::vector<Vec3>> legs;
    int passed, laps, next;
    bool finished;
  };
  const Case cases[] = {
      {"one lap", {lap}, 5, 1, 0, false},
      {"two laps finish", {lap, lap}, 10, 2, 0, true},
      {"a skipped checkpoint holds the rest", {shortCut}, 1, 0, 1, false},
      {"the skipped one made up afterwards", {shortCut, {{-r, 0, s + r}, {-2 * r, 0, s}, {-2 * r, 0, 0}, {-r, 0, -r}, {0, 0, 2}}}, 5, 1, 0, false},
      {"backwards over the line", {{{0, 0, 20}, {0, 0, -20}, {0, 0, 20}}}, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine world;
    RaceManager& race = makeRace(world);
    race.opponentCount = 0;
    race.finishedTextSeconds = 1;
    engine::GameObject& car = world.createObject("Marker");
    engine::GameObject& gate = buildCheckpointGate(world.createObject("Gates"));
    race.nextCheckpointMarker = gate;
    race.SetPlayerCar(car);
    EXPECT_FALSE(gate.activeSelf());
    ASSERT_TRUE(race.StartRace());
    EXPECT_TRUE(gate.activeSelf());
    while (race.phase() == RacePhase::Countdown) world.tick(kStep);
    // 1 m a physics step along each leg.
    for (const auto& leg : c.legs) {
      for (std::size_t i = 1; i < leg.size(); ++i) {
        const Vec3 from = leg[i - 1], to = leg[i];
        const int steps = std::max(1, static_cast<int>(Vec3::distance(from, to)));
        for (int k = 1; k <= steps; ++k) {
          car.transform().setPosition(from + (to - from) * (static_cast<float>(k) / steps));
          world.tick(kStep);
        }
      }
    }
    const RacerProgress& progress = *race.playerProgress();
    EXPECT_EQ(progress.checkpointsPassed, c.passed);
    EXPECT_EQ(progress.lapsCompleted, c.laps);
    EXPECT_EQ(progress.nextCheckpoint, c.next);
    EXPECT_EQ(progress.finished, c.finished);
    EXPECT_EQ(race.phase(), c.finished ? RacePhase::Finished : RacePhase::Racing);
    EXPECT_EQ(race.playerLap(), std::min(c.laps + 1, 2));
    // The gate stands on the checkpoint to pass next, facing the way through.
    EXPECT_EQ(gate.activeSelf(), !c.finished);
    if (!c.finished) {
      const RaceCheckpoint& next = race.checkpoints()[static_cast<std::size_t>(c.next)];
      EXPECT_EQ(gate.transform().position(), next.position);
      EXPECT_NEAR(Vec3::dot(gate.transform().forward(), next.forward), 1, 1e-4f);
    }
    if (c.finished) {
      EXPECT_GT(progress.bestLapTime, 0);
      EXPECT_LE(progress.bestLapTime, progress.finishTime);
      // The finished text stays for its time, then the results.
      world.tick(0.5);
      EXPECT_EQ(race.phase(), RacePhase::Finished);
      for (int i = 0; i < 30; ++i) world.tick(kStep);
      EXPECT_EQ(race.phase(), RacePhase::Results);
      EXPECT_EQ(race.results().playerPosition, 1);
    }
    race.AbortRace();
    EXPECT_FALSE(gate.activeSelf());
  }
}

// The opponents are the game's to list; they stay out of its rules (no
// "Player" tag), and ending the race takes them away and gives the player
// back the controls. A pause stops the clock and holds every car.
TEST_F(RaceTest, OpponentsAreReportedKeptOutOfTheGamesRulesAndClearedWithTheRace) {
  VehicleController& player = spawnFromCatalog(kMedium);
  player.gameObject().setTag("Player");
  RaceManager& race = makeRace(engine);
  addOpponents(race);
  for (auto* t : race.opponentTemplates) const_cast<engine::GameObject*>(t)->setTag("Player");
  std::vector<engine::Ref<engine::GameObject>> reported;
  race.onOpponentSpawned = [&](engine::GameObject& car) { reported.emplace_back(car); };
  race.SetPlayerCar(player.gameObject());
  ASSERT_TRUE(race.StartRace());
  ASSERT_EQ(reported.size(), 3u);
  for (std::size_t i = 0; i < reported.size(); ++i) {
    engine::GameObject& car = *reported[i];
    EXPECT_EQ(race.opponents()[i].get(), &car);
    EXPECT_EQ(car.tag(), race.opponentTag);
    const auto& vehicle = *car.getComponent<VehicleController>();
    EXPECT_FALSE(vehicle.raisesJeepEvents);
    EXPECT_FALSE(vehicle.useFuelConsumption);
  }
  for (auto* t : race.opponentTemplates) const_cast<engine::GameObject*>(t)->setTag("Untagged");
  // Three templates, three opponents: each template once.
  std::set<std::string> names;
  for (const RacerProgress* racer : race.standings()) {
    if (!racer->isPlayer) names.insert(racer->racerName);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Dune Runner", "Ranger", "Ironhide"}));

  run(race.countdownSeconds + 4);
  ASSERT_EQ(race.phase(), RacePhase::Racing);
  race.SetPaused(true);
  const double clock = race.raceTime();
  run(1.5);
  EXPECT_EQ(race.raceTime(), clock);
  for (const auto& car : reported) EXPECT_LT(car->getComponent<VehicleController>()->speed, 25);
  EXPECT_FALSE(player.canControl);
  race.SetPaused(false);
  run(0.5);
  EXPECT_GT(race.raceTime(), clock);
  EXPECT_TRUE(player.canControl);

  race.gameObject().setActive(false);  // the game takes the race's assets away
  EXPECT_EQ(race.phase(), RacePhase::Idle);
  engine.tick(kStep);
  for (const auto& car : reported) EXPECT_EQ(car.get(), nullptr);
  EXPECT_TRUE(player.canControl);
}

// A race opponents come to from the game's own factory; a track or player
// that cannot race is refused with a log line and nothing is spawned.
TEST_F(RaceTest, TakesOpponentsFromAFactoryAndRefusesWhatCannotRace) {
  VehicleController& player = spawnFromCatalog(kMedium);
  RaceManager& race = makeRace(engine);
  std::vector<int> asked;
  race.opponentFactory = [&](int index, const RaceGridSlot& slot) -> engine::GameObject* {
    asked.push_back(index);
    if (index == 1) return nullptr;  // the game has no car for this slot
    return &engine.instantiate(catalog.vehicleTemplate(kHeavy), slot.position, slot.rotation);
  };
  race.SetPlayerCar(player.gameObject());
  ASSERT_TRUE(race.StartRace());
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(race.opponents().size(), 2u);
  EXPECT_EQ(race.racerCount(), 3);
  race.AbortRace();

  // A grid of two slots has room for one opponent beside the player.
  asked.clear();
  race.track.grid.resize(2);
  ASSERT_TRUE(race.StartRace());
  EXPECT_EQ(asked, (std::vector<int>{0}));
  EXPECT_EQ(race.racerCount(), 2);
  race.AbortRace();
  asked.clear();

  engine::LogCapture log;
  race.track = {};
  EXPECT_FALSE(race.StartRace());
  EXPECT_TRUE(log.contains("needs a path and a starting grid", engine::LogLevel::Error));
  race.track = test::stadiumTrack();
  race.track.path[3].x = std::nanf("");
  EXPECT_FALSE(race.StartRace());
  race.track = test::stadiumTrack();
  race.playerCar.reset();
  EXPECT_FALSE(race.StartRace());
  EXPECT_TRUE(log.contains("no player car", engine::LogLevel::Error));
  EXPECT_EQ(race.phase(), RacePhase::Idle);
  EXPECT_TRUE(race.opponents().empty());
  EXPECT_TRUE(asked.empty()) << "a refused race asks for no opponents";
}

TEST(RaceHudTextTest, FormatsPlacesAndTimes) {
  struct Case {
    int position, racers;
    double seconds;
    const char* place;
    const char* time;
  };
  const Case cases[] = {
      {2, 4, 0, "2/4", "0:00.00"},
      {1, 1, 62.345, "1/1", "1:02.35"},
      {0, 4, 599.999, "-", "10:00.00"},
      {3, 0, -5, "-", "0:00.00"},
      {1, 4, std::nan(""), "1/4", "0:00.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatPosition(c.position, c.racers), c.place);
    EXPECT_EQ(formatRaceTime(c.seconds), c.time) << c.seconds;
  }
}

}  // namespace
}  // namespace kits
