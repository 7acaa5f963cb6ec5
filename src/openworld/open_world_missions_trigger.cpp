/*
 * Turns driving into a trigger volume into an offer, and arms the volume again later.
 * onTriggerEnter switches it off; test-drive cars and fuel stations go straight to their panels,
 * while a challenge fades out and starts IEM_ChooseRandomMission, which stores a random mission in
 * the manager's currentMission and shows the objective panel. The manager's accept and reject
 * handlers carry on from there. update re-arms a trigger when its own updateTriggerState and the
 * manager's shared reActivateTriggerNow are both set and the vehicle is far enough away.
 */
#include "openworld/open_world_missions_trigger.h"

#include "effects/ui_fader.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "state/game_manager.h"

namespace game {

namespace {

engine::GameObject* playerVehicle() {
  VKT_GameController* level = VKT_GameController::instance.get();
  return level ? level->player.get() : nullptr;
}

}  // namespace

std::string OpenWorldMissionsTrigger::offeredName(const VKT_GameController& level) const {
  const auto& vehicles = level.openWorldPlayers;
  // The index is checked at both ends, and an empty slot counts as missing too: index 7 in a list
  // of five gives "vehicle 7".
  if (testDriveVehicleIndex < 0 || testDriveVehicleIndex >= static_cast<int>(vehicles.size()) ||
      !vehicles[static_cast<std::size_t>(testDriveVehicleIndex)]) {
    return "vehicle " + std::to_string(testDriveVehicleIndex);
  }
  return vehicles[static_cast<std::size_t>(testDriveVehicleIndex)]->name();
}

void OpenWorldMissionsTrigger::SetCurrentTriggerState(bool state) {
  if (auto* volume = gameObject().getComponent<engine::Collider>()) volume->setEnabled(state);
  // Children after the second keep their state, and a trigger with fewer than two is fine.
  for (int i = 0; i < 2 && i < gameObject().childCount(); ++i) {
    gameObject().child(i).setActive(state);
  }
}

void OpenWorldMissionsTrigger::update() {
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  if (!updateTriggerState || !manager || !manager->reActivateTriggerNow) return;
  engine::GameObject* vehicle = playerVehicle();
  if (!vehicle) return;
  const float distance =
      (vehicle->transform().position() - transform().position()).length();
  // With the default of 50, a vehicle 49 m away leaves the trigger off; at exactly 50 it re-arms.
  if (distance < triggerReActivateDistance) return;
  SetCurrentTriggerState(true);
  updateTriggerState = false;
  // The permission is shared through the manager and used up by the trigger that re-arms.
  manager->reActivateTriggerNow = false;
}

void OpenWorldMissionsTrigger::onTriggerEnter(engine::Collider& other) {
  if (!other.compareTag("Player")) return;
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  if (!manager) return;
  // Switched off before anything is offered, so the vehicle cannot set off the same offer again
  // while it stands in the volume.
  SetCurrentTriggerState(false);
  switch (triggeredMissionType) {
    case OpenWorldMissionType::RewardedCar:
      // Both re-arm flags are set at once here and for a fuel station, so distance alone decides.
      // A challenge sets its own flag when the offer appears and gets the manager's from
      // ReSpawnDealy or QuitDealy.
      updateTriggerState = true;
      GameManager::Instance().testVehicleIndex = testDriveVehicleIndex;
      GameManager::Instance().currentTestDriveTrigger = gameObject();
      if (carSpawnPos) manager->testCarPos = carSpawnPos;
      manager->reActivateTriggerNow = true;
      if (VKT_GameController* level = VKT_GameController::instance.get()) {
        if (engine::GameObject* panel = level->Game_Elements.testDriveByADPanel.get()) {
          // It says which vehicle it offers.
          if (engine::GameObject* message = panel->findChild("Message")) {
            if (auto* text = message->getComponent<engine::Text>()) {
              text->text = "Watch a short video to try the " + offeredName(*level) + ".";
            }
          }
          panel->setActive(true);
        }
      }
      return;
    case OpenWorldMissionType::Fuel_Station:
      updateTriggerState = true;
      manager->reActivateTriggerNow = true;
      manager->HandleFuelRefillPanel(true);
      return;
    default:
      break;
  }
  if (engine::GameObject* point = carSpawnPos.get()) {
    // This is where the vehicle returns after the mission is completed or quit. Without a
    // carSpawnPos the previous point stays in force.
    manager->currentSpawnPos = carSpawnPos;
    GameManager::Instance().lastJeepPos = point->transform().position();
  }
  effects::UIFader::FadeIfPresent(effects::UIFader::FADE::FadeOut, 1, 0);
  if (engine::GameObject* vehicle = playerVehicle()) {
    // Slows the vehicle during the delay before the offer; the routine then makes the body
    // kinematic, which holds it in place.
    if (auto* body = vehicle->getComponent<engine::Rigidbody>()) body->setDrag(kOfferDrag);
  }
  startRoutine(IEM_ChooseRandomMission());
}

engine::Routine OpenWorldMissionsTrigger::IEM_ChooseRandomMission() {
  co_await engine::WaitSeconds{kChooseDelay};
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  if (!manager) co_return;
  if (isChallenge(triggeredMissionType)) {
    const auto kind = static_cast<std::size_t>(triggeredMissionType);
    if (engine::Text* text = manager->objText.get()) {
      // A kind with no configured objective text clears the label, so the text of an earlier offer
      // does not linger.
      text->text = kind < manager->challangeObjectives.size() ? manager->challangeObjectives[kind]
                                                              : std::string();
    }
    auto& levels = manager->levelsOf(triggeredMissionType);
    if (levels.empty()) {
      engine::log::error("OpenWorldMissionsTrigger '" + gameObject().name() + "': no missions of " +
                         std::string(toString(triggeredMissionType)) + " to offer");
      co_return;
    }
    // Used directly as an index below, so three missions call for 0, 1 or 2; the empty list has
    // been ruled out above.
    m_levelNumber = engine().random().range(0, static_cast<int>(levels.size()));
    engine::GameObject* chosen = levels[static_cast<std::size_t>(m_levelNumber)].get();
    manager->currentMission = chosen ? chosen->getComponent<MissionHandler>() : nullptr;
    const MissionHandler* mission = manager->currentMission.get();
    engine::Text* text = manager->objText.get();
    // The mission's own objective follows the kind's general text after a blank line.
    if (mission && text && !mission->objective.empty()) text->text += "\n\n" + mission->objective;
  }
  // Set after the mission is chosen; re-arming still waits for the manager's permission.
  updateTriggerState = true;
  if (engine::GameObject* vehicle = playerVehicle()) {
    if (auto* body = vehicle->getComponent<engine::Rigidbody>()) body->setKinematic(true);
  }
  if (engine::GameObject* panel = manager->objectivePanel.get()) panel->setActive(true);
  effects::UIFader::FadeIfPresent(effects::UIFader::FADE::FadeIn, 1, 0);
}

}  // namespace game
