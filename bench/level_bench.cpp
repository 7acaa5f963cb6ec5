// Every designed level of every mode run headless under the autopilot, as
// the level tests drive it: opened the way level selection opens it, the objective put away,
// then driven to the finish. The timing covers the drive (from the moment the
// autopilot takes over to the completion), not the level's load. The
// "speedup" counter is game seconds simulated per second of wall time (the
// target is at least 1000 on one core).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_folder.h"
#include "content/game_content.h"
#include "content/levels/designed_levels.h"
#include "content/levels/gameplay_scene.h"
#include "content/levels/level_route.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"

namespace {

constexpr double kFrame = 1.0 / 30;  // the gameplay scene's frame rate
constexpr double kGiveUp = 600;      // game seconds
// By CurrentMode value, as play-level spells them.
const char* const kModes[] = {"career", "cargo", "parking", "stunt"};

// Runs frames until `done` holds; false after `seconds` of game time.
template <class Done>
bool runUntil(engine::Engine& engine, Done&& done, double seconds) {
  for (double t = 0; t < seconds; t += kFrame) {
    engine.tick(kFrame);
    if (done()) return true;
  }
  return false;
}

// Opens level `level` of `mode` and runs it until the vehicle stands released
// at its spawn point with the objective put away. False when it never does.
bool openLevel(engine::Engine& engine, const std::string& mode, int level) {
  content::registerScenes(engine, content::assetsDir());
  game::prefs::set(engine.prefs(), game::PrefKeys::Tutorial, 1);
  if (!content::playLevel(engine, mode, level).empty()) return false;
  const auto ready = [&mode] {
    game::VKT_GameController* c = game::VKT_GameController::instance.get();
    // Stunt levels run without a time limit.
    return c && c->player && c->rb && !c->rb->isKinematic() && c->lastSpawnPoint &&
           (c->LevelTime > 0 || mode == "stunt");
  };
  if (!runUntil(engine, ready, 15)) return false;
  if (mode == "career" || mode == "cargo") {
    engine::GameObject* ok = nullptr;
    const auto shown = [&] {
      ok = engine.findIncludingInactive("Canvas/Objective/OK");
      return ok && ok->activeInHierarchy();
    };
    if (!runUntil(engine, shown, 15)) return false;
    ok->getComponent<engine::Button>()->click();
  }
  return true;
}

// Args: the mode (an index into kModes) and the level.
void BM_LevelUnderAutopilot(benchmark::State& state) {
  BenchFolder folder("level");
  const std::string mode = kModes[state.range(0)];
  const int level = static_cast<int>(state.range(1));
  state.SetLabel(mode + " " + std::to_string(level));
  // The level files and vehicle templates are read once per process; the
  // first run pays for that outside the timing.
  content::GameplayContent::get(content::assetsDir());
  engine::setLogSink([](engine::LogLevel, std::string_view) {});
  double gameSeconds = 0;
  engine::EngineOptions options;
  options.dataDir = folder.path();
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<engine::Engine>(options);
    const bool opened = openLevel(*engine, mode, level);
    const double started = engine->clock().time();
    state.ResumeTiming();
    bool completed = false;
    if (opened && content::setLevelAutopilot(*engine, true).empty()) {
      completed = runUntil(
          *engine,
          [] {
            const game::VKT_GameController* c = game::VKT_GameController::instance.get();
            return !c || c->iscompleted || game::GameManager::Instance().GameStatus.has_value();
          },
          kGiveUp);
      const game::VKT_GameController* c = game::VKT_GameController::instance.get();
      completed = completed && c && c->iscompleted;
    }
    state.PauseTiming();
    gameSeconds += engine->clock().time() - started;
    // Ending the engine writes the preferences to disk: not part of the run.
    engine.reset();
    state.ResumeTiming();
    if (!completed) {
      state.SkipWithError("the level was not completed");
      break;
    }
  }
  engine::setLogSink({});
  state.counters["game_seconds"] =
      benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["speedup"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
// Every designed level (the files there are when the benchmark starts) but
// career level 1, the tutorial, which its messages pace.
void designedLevels(benchmark::internal::Benchmark* b) {
  const content::LevelCounts counts = content::designedLevelCounts(content::assetsDir());
  for (int mode = 0; mode < static_cast<int>(counts.size()); ++mode) {
    for (int level = 1; level <= counts[static_cast<std::size_t>(mode)]; ++level) {
      if (mode != 0 || level != 1) b->Args({mode, level});
    }
  }
}
BENCHMARK(BM_LevelUnderAutopilot)
    ->Apply(designedLevels)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
