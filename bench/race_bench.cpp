// A two-lap race on the racing kit's oval: the player's car and three
// opponents from the shipped catalog, all under the autopilot, from the
// start of the countdown to the results. The "speedup" counter is game
// seconds simulated per second of wall time.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/game_content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "kits/racing/race_manager.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "kits/vehicle/vehicle_templates.h"
#include "state/game_manager.h"

namespace {

constexpr double kStep = engine::Clock::kFixedDeltaTime;
constexpr double kGiveUp = 300;  // game seconds

// One race in a fresh engine; the game seconds it took, or -1 without results.
double runRace(kits::VehicleCatalog& catalog) {
  engine::Engine world;
  engine::GameObject& ground = world.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<engine::BoxCollider>().setSize({4000, 1, 4000});
  engine::GameObject& player = world.instantiate(catalog.vehicleTemplate(1), {0, 1, 0},
                                                 engine::Quat::identity());
  engine::GameObject& holder = world.createObject("RaceManager");
  holder.setActive(false);
  auto& race = holder.addComponent<kits::RaceManager>();
  race.startOnEnable = false;
  holder.setActive(true);
  race.track = kits::ovalCircuit();
  race.laps = 2;
  race.opponentCount = 3;
  for (int index : {5, 1, 10}) race.opponentTemplates.push_back(&catalog.vehicleTemplate(index));
  race.SetPlayerCar(player);
  if (!race.StartRace() || !race.DrivePlayer(0.8f)) return -1;
  for (double t = 0; t < kGiveUp; t += kStep) {
    world.tick(kStep);
    if (race.phase() == kits::RacePhase::Results) return world.clock().time();
  }
  return -1;
}

void BM_TwoLapRaceOfFourCars(benchmark::State& state) {
  kits::VehicleCatalog catalog =
      kits::VehicleCatalog::load(content::assetsDir() / "vehicles" / "vehicles.json");
  engine::setLogSink([](engine::LogLevel, std::string_view) {});
  double gameSeconds = 0;
  for (auto _ : state) {
    const double seconds = runRace(catalog);
    if (seconds < 0) {
      state.SkipWithError("the race did not reach its results");
      break;
    }
    gameSeconds += seconds;
  }
  engine::setLogSink({});
  state.counters["game_seconds"] =
      benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["speedup"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoLapRaceOfFourCars)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
