#pragma once
// The game's own build list on a fresh data folder, for the draw-line tests:
// open a draw-line level, wait until its loading panel goes, draw a stroke
// through the script's touch commands and run until the level is decided.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/stroke_script.h"
#include "content/drawline/drawline_level_file.h"
#include "content/drawline/drawline_scene.h"
#include "content/game_content.h"
#include "drawline/drawline_gameplay.h"
#include "drawline/lines_drawer.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/storage/temp_folder.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace content::test {

enum class Outcome { Undecided, Completed, Failed };

class DrawLineRun {
 public:
  static constexpr double kFrame = 1.0 / 30;  // the scene's frame rate

  DrawLineRun() : engine_(options(folder_.path())) { registerScenes(engine_, assetsDir()); }

  engine::Engine& engine() { return engine_; }
  drawline::Drawline_GamePlay* controller() { return drawline::Drawline_GamePlay::instance.get(); }
  drawline::LinesDrawer* drawer() {
    drawline::Drawline_GamePlay* c = controller();
    return c ? c->linesDrawer.get() : nullptr;
  }

  // Opens draw-line level `level` and runs until its loading panel is gone.
  bool open(int level) {
    game::GameManager::Instance().currentDrawLineLevel = level;
    engine_.loadScene(kDrawLineScene);
    return runUntil(
        [this] {
          drawline::Drawline_GamePlay* c = controller();
          return c && c->UI.loading && !c->UI.loading->activeInHierarchy() && c->currentLevel > 0;
        },
        10);
  }

  // Draws `points` (world units) through the script's touch commands.
  bool draw(const std::vector<engine::Vec2>& points) {
    engine::Camera* camera = engine::Camera::main(engine_);
    if (!camera) return false;
    return runScript(app::strokeScript(*camera, points));
  }

  bool runScript(const std::string& text) {
    const app::ParsedScript script = app::parseScript(text);
    if (!script.error.empty()) {
      ADD_FAILURE() << script.error;
      return false;
    }
    app::ScriptRunner runner(engine_, out_);
    return runner.run(script) == app::ScriptOutcome::Finished;
  }

  Outcome outcome() {
    drawline::Drawline_GamePlay* c = controller();
    if (!c) return Outcome::Undecided;
    if (c->UI.completePanel && c->UI.completePanel->activeInHierarchy()) return Outcome::Completed;
    if (c->UI.failedPanel && c->UI.failedPanel->activeInHierarchy()) return Outcome::Failed;
    return Outcome::Undecided;
  }

  // Runs until the level is decided or `seconds` of real time passed.
  Outcome play(double seconds) {
    runUntil([this] { return outcome() != Outcome::Undecided; }, seconds);
    return outcome();
  }

  bool runUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      engine_.tick(kFrame);
      if (done()) return true;
    }
    return false;
  }
  void run(double seconds) {
    runUntil([] { return false; }, seconds);
  }

  static std::vector<DrawLineLevelSpec> levels() {
    return loadDrawLineLevels(assetsDir() / "drawline" / "levels");
  }
  static std::map<int, std::vector<engine::Vec2>> solutions() {
    return loadDrawLineSolutions(assetsDir() / "drawline" / "solutions.json");
  }

 private:
  static engine::EngineOptions options(const std::filesystem::path& dataDir) {
    engine::EngineOptions o;
    o.dataDir = dataDir;
    return o;
  }

  engine::test_support::TempFolder folder_;
  engine::Engine engine_;
  std::ostringstream out_;
};

}  // namespace content::test
