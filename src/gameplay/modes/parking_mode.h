#pragma once
// The parking mode: levels from ParkingLevels, level N's scene at build
// position N + 64. No timer and no objective panel; the vehicle is slow and
// the camera close; a lost level may be revived by a rewarded interstitial.

#include "gameplay/modes/level_scene_mode.h"

namespace game {

class ParkingMode : public LevelSceneMode {
 public:
  static constexpr int kSceneOffset = 64;
  using LevelSceneMode::LevelSceneMode;

  CurrentMode mode() const override { return CurrentMode::ParkingMode; }
  const std::vector<Level_Data>* table() const override;
  const char* tableName() const override { return "ParkingLevels"; }
  bool showsObjective() const override { return false; }
  void tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera) override;
  bool timed() const override { return false; }
  float completionPause() const override { return 1.5f; }
  engine::Routine Lost() override;

 protected:
  int sceneOffset() const override { return kSceneOffset; }
};

}  // namespace game
