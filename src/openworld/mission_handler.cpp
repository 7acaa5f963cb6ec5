/*
 * Sets up a mission each time its object is enabled: the shared managers get its timer, goal and
 * target, then the vehicle and the props are put in place. missionReplayed separates a first run,
 * which records the props' poses and may respawn the vehicle, from a replay, which goes straight
 * to restoring the props. onEnable clears that flag, so it has to be set before every enabling
 * that should count as a replay.
 */
#include "openworld/mission_handler.h"

#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/trolly.h"
#include "gameplay/vkt_game_controller.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/player_manager.h"
#include "openworld/random_car_manager.h"

namespace game {

namespace {

void show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

// A kinematic body is not moved by forces or collisions, which holds the props still while they
// are being placed. Props without a rigid body are passed over.
void setPropsKinematic(const std::vector<engine::Ref<engine::GameObject>>& props, bool kinematic) {
  for (const auto& prop : props) {
    if (!prop) continue;
    if (auto* body = prop->getComponent<engine::Rigidbody>()) body->setKinematic(kinematic);
  }
}

}  // namespace

void MissionHandler::onEnable() {
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  VKT_GameController* level = VKT_GameController::instance.get();
  if (manager) {
    manager->isMissionStarted = true;
    manager->useTimer = timeBasedTask;
    // Written on replays too, so each attempt starts with the full time.
    manager->timeRemaining = taskTime;
    if (hideMinimap) manager->HandleMiniMapCanvas(false);
    manager->markGoal(this);
  }
  // Set for every mission type, so the previous mission's target does not linger.
  OpenWorld_GameplayManager::currentHuntTarget = huntTarget;
  if (missionType == OpenWorldMissionType::Transport_Challange) {
    TrollyPropsHandler::openWorldPropsType = _TrollyPropsType;
    if (manager) show(manager->testDrivePoints, false);
    if (level) show(level->Game_Elements.GarageButton, false);
    if (RandomCarManager* offer = RandomCarManager::Instance.get()) {
      offer->DisableRandomJeepsButton();
    }
  }
  if (level && missionStartPoint) {
    if (PlayerManager* players = PlayerManager::Instance.get()) {
      players->UpdateCurrentMissionSpawnPoint(*missionStartPoint);
    }
  }
  // Replays count as well.
  ++m_playerMissionCounter;
  if (!missionReplayed) {
    if (manager) show(manager->checkPoints, false);
    if (!levelProps.empty()) {
      // Recorded on a first run only, because on a replay the props may already have been knocked
      // about. The lists keep the same indices as levelProps; an empty slot holds a default pose
      // that ResetLevelProps skips.
      levelPropsPos.assign(levelProps.size(), {});
      levelPropsRot.assign(levelProps.size(), {});
      for (std::size_t i = 0; i < levelProps.size(); ++i) {
        if (!levelProps[i]) continue;
        levelPropsPos[i] = levelProps[i]->transform().position();
        levelPropsRot[i] = levelProps[i]->transform().rotation();
      }
    }
    // A race only gets its pause button and leaves the vehicle where it is. Other types with a
    // start point go through ReSpawnDealy, which shows the button itself.
    if (missionType == OpenWorldMissionType::Racing_Challange) {
      if (manager) {
        manager->HandleMissionPauseBtn(true);
        show(manager->checkPoints, false);
      }
    } else if (missionStartPoint) {
      startRoutine(ReSpawnDealy());
    }
  }
  missionReplayed = false;
  if (!levelProps.empty()) {
    // Frozen before the routine's first wait, so nothing can push the props until their poses are
    // restored.
    setPropsKinematic(levelProps, true);
    startRoutine(ResetLevelProps());
  }
}

void MissionHandler::onDisable() {
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  if (!manager || missionType != OpenWorldMissionType::Racing_Challange) return;
  // Only a race takes its pause button away here, and only while the button is really visible.
  const engine::GameObject* pause = manager->missionPauseBtn.get();
  if (pause && pause->activeInHierarchy()) manager->HandleMissionPauseBtn(false);
}

engine::Routine MissionHandler::ReSpawnDealy() {
  VKT_GameController* level = VKT_GameController::instance.get();
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  if (engine::GameObject* vehicle = level ? level->player.get() : nullptr) {
    if (auto* body = vehicle->getComponent<engine::Rigidbody>()) {
      // Clears the speed and pins the body before the move, so the vehicle carries no motion to
      // the start point.
      body->setVelocity({});
      body->setAngularVelocity({});
      body->setKinematic(true);
      body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
    vehicle->setActive(false);
    if (PlayerManager* players = PlayerManager::Instance.get(); players && missionStartPoint) {
      players->ReSpawnPlayerCar(*missionStartPoint);
    }
    if (missionType == OpenWorldMissionType::Transport_Challange) {
      if (auto* trolley = vehicle->getComponent<Trolly>()) trolley->HandleTrollyState(true);
    }
  }
  if (missionType == OpenWorldMissionType::CoinsCollect_Challange) {
    if (manager) show(manager->coins, true);
    // Coin missions offer double time in place of unlimited time; the other types hide or show the
    // unlimited offer by timeBasedTask.
    if (level) {
      show(level->Game_Elements.doubleTimeBtn, true);
      show(level->Game_Elements.unlimitedTimeBtn, false);
    }
  } else if (level) {
    // Any other timed mission can buy unlimited time.
    show(level->Game_Elements.unlimitedTimeBtn, timeBasedTask);
  }
  if (manager) manager->HandleMissionPauseBtn(true);
  co_await engine::WaitSeconds{0.1};
  if (level) {
    engine::AudioSource* water = level->SFX_Elements.WaterBGMusicLoops.get();
    if (water && water->isPlaying()) water->stop();
  }
}

engine::Routine MissionHandler::ResetLevelProps() {
  co_await engine::WaitSeconds{kPropsResetDelay};
  // The second bound covers a replay with no recorded poses: with four props and an empty pose
  // list the loop makes no pass instead of reading beyond the end.
  for (std::size_t i = 0; i < levelProps.size() && i < levelPropsPos.size(); ++i) {
    engine::GameObject* prop = levelProps[i].get();
    if (!prop) continue;
    prop->transform().setPosition(levelPropsPos[i]);
    prop->transform().setRotation(levelPropsRot[i]);
    if (auto* body = prop->getComponent<engine::Rigidbody>()) {
      body->setVelocity({});
      body->setAngularVelocity({});
    }
  }
  // The props stay frozen for this second wait too, and are handed back to physics only after they
  // stand in their recorded poses.
  co_await engine::WaitSeconds{kPropsSettle};
  setPropsKinematic(levelProps, false);
}

}  // namespace game
