#pragma once
// The draw-line course's objects: one level's ground, hazards, no-draw
// zones, moving and falling blocks, crates, mud and finish flag, and the car
// (a body on two sprung wheels, the back one driven). Each thing carries its
// collider and its flat shapes (render2d.h).

#include "content/drawline/drawline_level_file.h"
#include "engine/color.h"
#include "engine/game_object.h"

namespace drawline {
class CarController;
}

namespace content {

// The car's shape, world units: where its wheels sit under the body's centre.
inline constexpr float kCarWheelRadius = 0.3f;
inline constexpr float kCarRideHeight = 0.62f;  // body centre above the ground at rest

// Builds `level` under `parent` (the level's object).
void buildDrawLineCourse(engine::GameObject& parent, const DrawLineLevelSpec& level);

// A car under `parent` named `name`, its body centre at `at`; returns its
// controller (on the object "Body", tagged "Player").
drawline::CarController& buildDrawLineCar(engine::GameObject& parent, std::string name,
                                          engine::Vec2 at, engine::Color paint);

}  // namespace content
