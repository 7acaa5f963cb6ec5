#pragma once
// The stunt mode: each level is assembled from its LevelDataHandler asset,
// the vehicle starts at StuntLevel's one spawn point with the nitrous button,
// the chase camera waits for the start animation, no timer runs and resets
// are free.

#include "gameplay/modes/mode_part.h"

namespace game {

class StuntMode : public ModePart {
 public:
  using ModePart::ModePart;

  CurrentMode mode() const override { return CurrentMode::Stunt; }
  void prepareLevel() override;
  bool countsDown() const override { return true; }
  int levelCount() const override;
  const char* tableName() const override { return "StuntLevels"; }
  std::optional<SpawnPlace> spawnPlace() override;
  const std::vector<const engine::GameObject*>& vehicles() const override;
  const char* vehiclesName() const override { return "stuntPlayers"; }
  void tuneVehicle(kits::VehicleController* vehicle, kits::ChaseCamera* camera) override;
  bool timed() const override { return false; }
  void levelSpecificDecisions() override;
  bool freeResets() const override { return true; }
};

}  // namespace game
