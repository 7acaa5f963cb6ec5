#pragma once
// The modes whose levels are scenes of their own (career, cargo, parking):
// each level is loaded over the gameplay scene from its build position, comes
// from the mode's table of Level_Data, and brings its weather.

#include "gameplay/modes/mode_part.h"

namespace game {

class LevelSceneMode : public ModePart {
 public:
  using ModePart::ModePart;

  void prepareLevel() override;
  int levelSceneBuildIndex(int level) const override;
  std::optional<SpawnPlace> spawnPlace() override;
  const std::vector<const engine::GameObject*>& vehicles() const override;
  const char* vehiclesName() const override { return "allPlayers"; }
  void levelSpecificDecisions() override;

 protected:
  // Level N's scene is at build position N + sceneOffset().
  virtual int sceneOffset() const = 0;
  // The level being played, or nullptr when it is outside the table.
  const Level_Data* level() const;
  // A trolley level pulls with `torque` and the camera stands back.
  void tuneForTowing(kits::VehicleController* vehicle, kits::ChaseCamera* camera,
                     float torque) const;
};

}  // namespace game
