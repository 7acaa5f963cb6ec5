// A career level run headless from its load to the finish under the
// autopilot, as the level tests drive it. The "speedup" counter is game
// seconds simulated per second of wall time (the target is at least 200).

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_folder.h"
#include "content/game_content.h"
#include "content/levels/gameplay_scene.h"
#include "content/levels/level_route.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/prefs.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"

namespace {

constexpr double kFrame = 1.0 / 30;  // the gameplay scene's frame rate
constexpr double kGiveUp = 600;      // game seconds

void resetProcess() {
  game::GameManager::ResetProcessState();
  kits::VehicleKitSettings::ResetProcessState();
  kits::VehicleEvents::ResetProcessState();
  game::VKT_GameController::instance.reset();
}

// One run of career level `level` in `engine`: load, spawn, drive,
// completion. Returns the game seconds it took, or a negative number when it
// did not complete.
double runLevel(engine::Engine& engine, int level) {
  resetProcess();
  content::registerScenes(engine, content::assetsDir());
  game::GameManager& state = game::GameManager::Instance();
  state.currentmode = game::CurrentMode::CarrerMode;
  state.CurrentLevel = level;
  game::prefs::set(engine.prefs(), game::PrefKeys::Tutorial, 1);
  engine.loadScene("GamePlay");
  bool driving = false;
  for (double t = 0; t < kGiveUp; t += kFrame) {
    engine.tick(kFrame);
    game::VKT_GameController* controller = game::VKT_GameController::instance.get();
    if (!controller) continue;
    if (!driving && controller->player && controller->rb && !controller->rb->isKinematic() &&
        controller->LevelTime > 0) {
      if (const content::LevelRoute* route = content::LevelRoute::find(engine)) {
        route->drive(*controller->player);
        driving = true;
      }
    }
    if (controller->iscompleted) return engine.clock().time();
    if (state.GameStatus) break;
  }
  return -1;
}

void BM_CareerLevelUnderAutopilot(benchmark::State& state) {
  BenchFolder folder("level");
  const int level = static_cast<int>(state.range(0));
  // The level files and vehicle templates are read once per process; the
  // first run pays for that outside the timing.
  content::GameplayContent::get(content::assetsDir());
  engine::setLogSink([](engine::LogLevel, std::string_view) {});
  double gameSeconds = 0;
  engine::EngineOptions options;
  options.dataDir = folder.path();
  for (auto _ : state) {
    auto engine = std::make_unique<engine::Engine>(options);
    const double seconds = runLevel(*engine, level);
    // Ending the engine writes the preferences to disk: not part of the run.
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
    if (seconds < 0) {
      state.SkipWithError("the level was not completed");
      break;
    }
    gameSeconds += seconds;
  }
  engine::setLogSink({});
  resetProcess();
  state.counters["game_seconds"] =
      benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["speedup"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CareerLevelUnderAutopilot)
    ->Arg(1)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
