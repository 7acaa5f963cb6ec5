#pragma once
// The cargo mode: levels from CargoLevels, level N's scene at build position
// N + 34; a trolley level pulls with 1600 of torque.

#include "gameplay/modes/level_scene_mode.h"

namespace game {

class CargoMode : public LevelSceneMode {
 public:
  static constexpr int kSceneOffset = 34;
  using LevelSceneMode::LevelSceneMode;

  CurrentMode mode() const override { return CurrentMode::CargoMode; }
  const std::vector<Level_Data>* table() const override;
  const char* tableName() const override { return "CargoLevels"; }
  void tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera) override;

 protected:
  int sceneOffset() const override { return kSceneOffset; }
};

}  // namespace game
