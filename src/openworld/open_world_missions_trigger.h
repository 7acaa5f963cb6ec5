#pragma once
// A challenge trigger of the open world, a fuel station or a test-drive car:
// a trigger volume whose first two children are its markers. Driving in
// switches it off and offers what it stands for; once used it waits until
// the manager allows re-arming (reActivateTriggerNow) and the vehicle is at
// least triggerReActivateDistance away, then switches itself on again.

#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "openworld/open_world_mission_type.h"

namespace engine {
class Collider;
}

namespace game {

class VKT_GameController;

class OpenWorldMissionsTrigger : public engine::Behaviour<OpenWorldMissionsTrigger> {
 public:
  static constexpr float kChooseDelay = 1;  // game time between the fade-out and the offer
  static constexpr float kOfferDrag = 5;    // the vehicle's drag while the offer shows

  OpenWorldMissionType triggeredMissionType = OpenWorldMissionType::Stunt_Challange;
  int testDriveVehicleIndex = 0;
  float triggerReActivateDistance = 50;  // metres
  engine::Ref<engine::GameObject> carSpawnPos;
  int m_levelNumber = 0;
  bool updateTriggerState = false;

  void update() override;
  void onTriggerEnter(engine::Collider& other) override;

  // Collider on or off, the first two children shown or hidden.
  void SetCurrentTriggerState(bool state);
  engine::Routine IEM_ChooseRandomMission();
  // The name of the vehicle a RewardedCar trigger offers.
  std::string offeredName(const VKT_GameController& level) const;
};

}  // namespace game
