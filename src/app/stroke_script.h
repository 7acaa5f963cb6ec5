#pragma once
// A finger stroke as script lines: the touch commands that draw a polyline
// through world points of a 2D scene, as its orthographic camera shows them
// now, one touch a frame, in steps no longer than `step` world units.

#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
class Camera;
}

namespace app {

std::string strokeScript(const engine::Camera& camera, const std::vector<engine::Vec2>& points,
                         float step = 0.15f);

}  // namespace app
