// A minute of the open world headless, from its load to a race's results:
// the autopilot drives the valley road for twenty seconds, turns into the
// race's place, accepts the race and drives it against three opponents to
// the results. The "speedup" counter is game seconds simulated per second of
// wall time (the target is at least 500).

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_folder.h"
#include "content/game_content.h"
#include "content/levels/gameplay_scene.h"
#include "content/levels/level_route.h"
#include "content/openworld/open_world_scene.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/racing/race_manager.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/open_world_missions_trigger.h"
#include "openworld/player_manager.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"

namespace {

constexpr double kFrame = 1.0 / 30;  // the gameplay scene's frame rate
constexpr double kGiveUp = 300;      // game seconds
constexpr double kRoaming = 20;      // game seconds of free driving before the race

// Runs until `done` or the give-up time; false when it gave up.
template <class Done>
bool runUntil(engine::Engine& engine, Done done) {
  while (engine.clock().time() < kGiveUp) {
    engine.tick(kFrame);
    if (done()) return true;
  }
  return false;
}

// One run; the game seconds it took, or a negative number when it did not reach the results.
double runOpenWorld(engine::Engine& engine) {
  content::registerScenes(engine, content::assetsDir());
  game::GameManager& state = game::GameManager::Instance();
  state.currentmode = game::CurrentMode::OpenWorld;
  state.CurrentPlayer = 1;
  game::prefs::set(engine.prefs(), game::PrefKeys::Tutorial, 1);
  engine.loadScene("GamePlay");
  auto controller = [] { return game::VKT_GameController::instance.get(); };
  auto manager = [] { return game::OpenWorld_GameplayManager::Instance.get(); };
  if (!runUntil(engine, [&] {
        const game::PlayerManager* players = game::PlayerManager::Instance.get();
        return controller() && controller()->player && players &&
               players->currentPlayerCar.get() == controller()->player.get() &&
               !controller()->rb->isKinematic();
      })) {
    return -1;
  }
  // Free roaming: straight on along the road it was put on.
  engine::GameObject& vehicle = *controller()->player;
  const engine::Vec3 ahead = vehicle.transform().position() + vehicle.transform().forward() * 300;
  content::driveRoute(engine, {ahead.x, ahead.z});
  const double roamUntil = engine.clock().time() + kRoaming;
  runUntil(engine, [&] { return engine.clock().time() >= roamUntil; });

  // Into the race's place, and the race it offers.
  game::OpenWorldMissionsTrigger* place = nullptr;
  for (auto* trigger : engine.findObjectsOfType<game::OpenWorldMissionsTrigger>(true)) {
    if (trigger->triggeredMissionType == game::OpenWorldMissionType::Racing_Challange) {
      place = trigger;
    }
  }
  if (!place) return -1;
  game::PlayerManager::Instance->ReSpawnPlayerCar(place->gameObject());
  if (!runUntil(engine, [&] { return manager()->objectivePanel->activeSelf(); })) return -1;
  manager()->objectivePanel->findChild("Window/Accept")->getComponent<engine::Button>()->click();
  kits::RaceManager& race = *manager()->raceManager;
  if (!runUntil(engine, [&] { return race.phase() == kits::RacePhase::Racing; })) return -1;
  const game::MissionHandler* mission = manager()->currentMission.get();
  mission->gameObject().getComponent<content::MissionRoute>()->drive(*controller()->player);
  if (!runUntil(engine, [&] { return race.phase() == kits::RacePhase::Results; })) return -1;
  return engine.clock().time();
}

void BM_OpenWorldDriveAndRace(benchmark::State& state) {
  BenchFolder folder("openworld");
  // The data files and vehicle templates are read once per process; the
  // first run pays for that outside the timing.
  content::GameplayContent::get(content::assetsDir());
  engine::setLogSink([](engine::LogLevel, std::string_view) {});
  double gameSeconds = 0;
  engine::EngineOptions options;
  options.dataDir = folder.path();
  for (auto _ : state) {
    auto engine = std::make_unique<engine::Engine>(options);
    const double seconds = runOpenWorld(*engine);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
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
BENCHMARK(BM_OpenWorldDriveAndRace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
