#pragma once
// The draw-line scene ("DrawLine"): every level of the mode as an inactive
// child of "Levels" (shown one at a time by Drawline_GamePlay), the car, the
// drawing tool with its line template, the follow camera and the panels.
//
//   Main Camera            orthographic, SmoothFollow2D, CameraManager
//   GamePlay               Drawline_GamePlay, the one-shot AudioSource
//   PlayerCar/Body         the car (CarController, tagged "Player"), wheels beside it
//   ExternalCar            the second car shown on level 18
//   Levels/LevelN          level N; level 28 holds its own second car
//   LinesDrawer            the drawing tool; lines are made under it
//   Canvas/Hud             Pause, Level, Hint
//   Canvas/PausePanel, CompletePanel, FailedPanel, Countdown, SuccessPopUp, Loading

#include <string>
#include <vector>

#include "content/drawline/drawline_level_file.h"
#include "engine/scene.h"

namespace content {

inline constexpr const char* kDrawLineScene = "DrawLine";

struct DrawLineContent {
  std::vector<DrawLineLevelSpec> levels;  // level 1 first
};

// The levels from assets/drawline/levels.
DrawLineContent loadDrawLineContent(const std::filesystem::path& assets);

void buildDrawLineScene(engine::Scene& scene, const DrawLineContent& content);

}  // namespace content
