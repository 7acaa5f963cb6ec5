/*
 * Turns a list of world points into script text: finger down at the first, moves along each
 * segment, up at the last.
 */
#include "app/stroke_script.h"

#include <cmath>
#include <cstdio>

#include "engine/render2d.h"

namespace app {

namespace {
std::string touch(const engine::Camera& camera, engine::Vec2 world, const char* phase) {
  const engine::Vec2 screen = engine::worldToScreen2D(camera, world);
  char line[96];
  std::snprintf(line, sizeof line, "touch %.2f %.2f %s\nframes 1\n", screen.x, screen.y, phase);
  return line;
}
}  // namespace

std::string strokeScript(const engine::Camera& camera, const std::vector<engine::Vec2>& points,
                         float step) {
  if (points.empty()) return "";
  std::string script = touch(camera, points.front(), "down");
  for (std::size_t i = 1; i < points.size(); ++i) {
    const engine::Vec2 from = points[i - 1], to = points[i];
    // Rounded up so no move exceeds `step`: a length of 0.4 with step 0.15 gives 3 moves. Two
    // equal points still give one. `step` must be above zero.
    const int steps = std::max(1, static_cast<int>(std::ceil((to - from).length() / step)));
    for (int k = 1; k <= steps; ++k) {
      script += touch(camera, from + (to - from) * (static_cast<float>(k) / steps), "move");
    }
  }
  script += touch(camera, points.back(), "up");
  return script;
}

}  // namespace app
