/*
 * Sends trigger and collision contacts into one fail method that reports to the open-world
 * manager. Only a solid collision also plays the vehicle's hit effect.
 */
#include "openworld/mission_fail_trigger.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "gameplay/vkt_game_controller.h"
#include "openworld/car_handler.h"
#include "openworld/open_world_gameplay_manager.h"

namespace game {

void MissionFailTrigger::onEnable() {
  if (VKT_GameController* level = VKT_GameController::instance.get()) m_PlayerCarV3 = level->player;
}

void MissionFailTrigger::onTriggerEnter(engine::Collider& other) {
  if (other.compareTag("Player")) fail(false);
}

void MissionFailTrigger::onCollisionEnter(const engine::Collision& collision) {
  if (collision.other && collision.other->compareTag("Player")) fail(true);
}

void MissionFailTrigger::fail(bool hit) {
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  // Contacts that come after the end neither play the effect nor report a second failure.
  if (!manager || manager->isMissionOver) return;
  if (hit) {
    // A missing vehicle or handler costs only the effect; the mission still fails.
    if (engine::GameObject* car = m_PlayerCarV3.get()) {
      if (CarHandler* handler = car->getComponent<CarHandler>()) handler->PlayHitParticals();
    }
  }
  manager->ChallangeFailed();
}

}  // namespace game
