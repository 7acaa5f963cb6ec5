#pragma once
// The open world's vehicle registry: the vehicle in play, the racing
// opponents the race spawned, and the minimap's player marker. One per
// open-world scene; a second one destroys its own object when created.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"

namespace game {

class PlayerManager : public engine::Behaviour<PlayerManager> {
 public:
  static constexpr float kMarkerDelay = 0.5f;  // game time before the marker settles on the car

  static inline engine::EngineRef<PlayerManager> Instance;

  std::vector<engine::Ref<engine::GameObject>> aiRaceCars;  // filled by the race
  engine::Ref<engine::GameObject> currentPlayerCar;
  engine::Ref<engine::GameObject> miniMapPlayerIndicator;
  engine::Ref<engine::GameObject> carControls;  // no behaviour uses it

  void awake() override;
  void onDestroy() override;

  // Registers the vehicle in play: released, followed by the chase camera
  // and the race, carrying the minimap marker.
  void SetPlayerCar(engine::GameObject& currentCar);
  // Puts the vehicle in play back at `spawnPoint`, stopped and ready to drive.
  void ReSpawnPlayerCar(const engine::GameObject& spawnPoint);
  // Where the vehicle is put back during a mission (the controller's currentMissionSpawnPoint).
  void UpdateCurrentMissionSpawnPoint(const engine::GameObject& position);
  // The controller's lastSpawnPoint; nothing calls it.
  void UpdateCurrentSpawnPoint(const engine::GameObject& carPosition);
  engine::Routine MiniMapTargetChange(engine::Ref<engine::GameObject> parentToBe);
};

}  // namespace game
