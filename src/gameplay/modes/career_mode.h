#pragma once
// The career mode: levels from Levels, level N's scene at build position
// N + 4; a trolley level pulls with 1800 of torque.

#include "gameplay/modes/level_scene_mode.h"

namespace game {

class CareerMode : public LevelSceneMode {
 public:
  static constexpr int kSceneOffset = 4;
  using LevelSceneMode::LevelSceneMode;

  CurrentMode mode() const override { return CurrentMode::CarrerMode; }
  const std::vector<Level_Data>* table() const override;
  const char* tableName() const override { return "Levels"; }
  void tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera) override;

 protected:
  int sceneOffset() const override { return kSceneOffset; }
};

}  // namespace game
