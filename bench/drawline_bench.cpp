// A draw-line level solved headless from its load to the finish: the scene
// loads, the stored stroke is drawn through the script's touch commands and
// the car drives to the flag. The "speedup" counter is game seconds simulated
// per second of wall time (the target is at least 1000).

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "app/script.h"
#include "app/stroke_script.h"
#include "bench_folder.h"
#include "content/drawline/drawline_level_file.h"
#include "content/drawline/drawline_scene.h"
#include "content/game_content.h"
#include "drawline/drawline_gameplay.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "state/game_manager.h"

namespace {

constexpr double kFrame = 1.0 / 30;  // the draw-line scene's frame rate
constexpr double kGiveUp = 60;       // game seconds

// Game seconds from the load to the completion panel; negative when the
// level was not completed.
double solveLevel(engine::Engine& engine, int level, const std::vector<engine::Vec2>& stroke) {
  game::GameManager::Instance().currentDrawLineLevel = level;
  engine.loadScene(content::kDrawLineScene);
  bool drawn = false;
  for (double t = 0; t < kGiveUp; t += kFrame) {
    engine.tick(kFrame);
    drawline::Drawline_GamePlay* controller = drawline::Drawline_GamePlay::instance.get();
    if (!controller) continue;
    if (!drawn && controller->UI.loading && !controller->UI.loading->activeInHierarchy()) {
      std::ostringstream out;
      app::ScriptRunner runner(engine, out);
      runner.run(app::parseScript(app::strokeScript(*engine::Camera::main(engine), stroke)));
      drawn = true;
    }
    if (controller->UI.completePanel && controller->UI.completePanel->activeInHierarchy()) {
      return engine.clock().time();
    }
  }
  return -1;
}

void BM_DrawLineLevelSolved(benchmark::State& state) {
  BenchFolder folder("drawline");
  const int level = static_cast<int>(state.range(0));
  const auto strokes =
      content::loadDrawLineSolutions(content::assetsDir() / "drawline" / "solutions.json");
  engine::setLogSink([](engine::LogLevel, std::string_view) {});
  double gameSeconds = 0;
  engine::EngineOptions options;
  options.dataDir = folder.path();
  for (auto _ : state) {
    // The game's start-up (its build list and data files) is not part of the run.
    state.PauseTiming();
    auto engine = std::make_unique<engine::Engine>(options);
    content::registerScenes(*engine, content::assetsDir());
    state.ResumeTiming();
    const double seconds = strokes.count(level) ? solveLevel(*engine, level, strokes.at(level)) : -1;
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
  state.counters["game_seconds"] =
      benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["speedup"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawLineLevelSolved)
    ->Arg(1)
    ->Arg(13)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
