// The designers' draw-line solver: tries candidate strokes on a level, the
// way a player draws them, and prints the first that brings the car to the
// flag, ready for assets/drawline/solutions.json.
//
//   offroad-drawline-solver LEVEL TRIES X0 Y0 X1 Y1 [X0 Y0 X1 Y1 ...]
//
// Each box "X0 Y0 X1 Y1" (world units) holds one point of the stroke, in
// drawing order; every try takes a random point in each box (seeded, so a
// run repeats) and draws the polyline through them.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/stroke_script.h"
#include "content/drawline/drawline_scene.h"
#include "content/game_content.h"
#include "drawline/drawline_gameplay.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render.h"
#include "state/game_manager.h"

namespace {

struct Box {
  float x0, y0, x1, y1;
};

// 1 completed, -1 failed, 0 undecided.
int tryStroke(int level, const std::vector<engine::Vec2>& stroke) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("offroad-solver-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  engine::EngineOptions options;
  options.dataDir = folder;
  engine::Engine engine(options);
  content::registerScenes(engine, content::assetsDir());
  game::GameManager::Instance().currentDrawLineLevel = level;
  engine.loadScene(content::kDrawLineScene);
  const double frame = 1.0 / 30;
  auto controller = [] { return drawline::Drawline_GamePlay::instance.get(); };
  for (int i = 0; i < 120; ++i) engine.tick(frame);
  engine::Camera* camera = engine::Camera::main(engine);
  if (!camera || !controller()) return 0;
  std::ostringstream out;
  app::ScriptRunner runner(engine, out);
  runner.run(app::parseScript(app::strokeScript(*camera, stroke)));
  int result = 0;
  for (int i = 0; i < 30 * 40 && result == 0; ++i) {
    engine.tick(frame);
    drawline::Drawline_GamePlay* c = controller();
    if (c && c->UI.completePanel && c->UI.completePanel->activeInHierarchy()) result = 1;
    if (c && c->UI.failedPanel && c->UI.failedPanel->activeInHierarchy()) result = -1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 3) % 4 != 0) {
    std::fprintf(stderr, "usage: %s LEVEL TRIES X0 Y0 X1 Y1 [X0 Y0 X1 Y1 ...]\n", argv[0]);
    return 2;
  }
  engine::setLogSink([](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
  });
  const int level = std::atoi(argv[1]);
  const int tries = std::atoi(argv[2]);
  std::vector<Box> boxes;
  for (int i = 3; i + 3 < argc; i += 4) {
    boxes.push_back({std::strtof(argv[i], nullptr), std::strtof(argv[i + 1], nullptr),
                     std::strtof(argv[i + 2], nullptr), std::strtof(argv[i + 3], nullptr)});
  }
  engine::Random random(level * 7919 + 1);
  for (int t = 0; t < tries; ++t) {
    std::vector<engine::Vec2> stroke;
    for (const Box& b : boxes) {
      auto pick = [&](float a, float c) {
        return std::round((a + (c - a) * random.value()) * 10) / 10;
      };
      stroke.push_back({pick(b.x0, b.x1), pick(b.y0, b.y1)});
    }
    const int result = tryStroke(level, stroke);
    std::string text = "\"" + std::to_string(level) + "\": [";
    for (std::size_t i = 0; i < stroke.size(); ++i) {
      char point[48];
      std::snprintf(point, sizeof point, "%s[%.1f, %.1f]", i ? ", " : "", stroke[i].x, stroke[i].y);
      text += point;
    }
    text += "]";
    std::printf("%s %s\n", result > 0 ? "SOLVED" : result < 0 ? "failed" : "stuck ", text.c_str());
    std::fflush(stdout);
    if (result > 0) return 0;
  }
  return 1;
}
