/*
 * Fits the shared level flow to the open world by steering two objects: the level controller,
 * which holds the panels, sounds and vehicle, and the open world's gameplay manager, which holds
 * the current mission, its clock and its flags. Init starts the world and, one delay later, the
 * spawn; spawnPlace chooses the spot and placed freezes the vehicle there. The timer, pause, retry
 * and reposition calls then branch on the manager's mission state. The manager is looked up afresh
 * on each call and may be absent, so each use checks for null first.
 */
#include "gameplay/modes/open_world_mode.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/trolly.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "openworld/car_handler.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "state/game_manager.h"

namespace game {

namespace {

OpenWorld_GameplayManager* world() { return OpenWorld_GameplayManager::Instance.get(); }

// The running mission when it is of `kind`.
const MissionHandler* running(OpenWorldMissionType kind) {
  const OpenWorld_GameplayManager* manager = world();
  const MissionHandler* mission = manager ? manager->currentMission.get() : nullptr;
  if (!mission || mission->missionType != kind) return nullptr;
  // A mission that is merely selected does not count: the manager must have started it and its
  // object must be active in the hierarchy. Callers can therefore read null as "no such challenge
  // is under way".
  return manager->isMissionStarted && mission->gameObject().activeInHierarchy() ? mission
                                                                                 : nullptr;
}

}  // namespace

engine::Routine OpenWorldMode::Init() {
  VKT_GameController& c = controller();
  kits::VehicleKitSettings& kit = kits::VehicleKitSettings::Instance();
  kit.SetBehavior(3);
  // The angle goes to whichever behavior is selected at this moment, so SetBehavior has to come
  // first. The settings object is shared, and StuntMode writes 100 to the same field.
  kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum = 30;
  const auto& music = c.SFX_Elements.BGMusicLoops;
  if (!music.empty() && music[0]) {
    if (auto* source = music[0]->getComponent<engine::AudioSource>()) source->volume = 0.3f;
  }
  VKT_GameController::show(c.Game_Elements.restartBtnPausePanel, false);
  VKT_GameController::show(c.Game_Elements.UnlimitedTimeBox, false);
  VKT_GameController::show(c.Game_Elements.LevelNo, false);
  c.startRoutine(c.ActivateOpenWorldMode());
  // ActivateOpenWorldMode is started, not awaited, so this delay alone puts it ahead of
  // SpawnPlayer.
  co_await c.initDelay;
  c.startRoutine(c.SpawnPlayer());
  co_await c.initDelay;
  // LevelSpecificDecisions is not run here: the level timer stays off.
  c.startRoutine(c.DelayTutPanel());
}

std::optional<SpawnPlace> OpenWorldMode::spawnPlace() {
  VKT_GameController& c = controller();
  std::vector<engine::GameObject*> points;
  for (const auto& point : c.openWorldSpawnPoints) {
    if (point) points.push_back(point.get());
  }
  // Empty entries were dropped above, so the draw covers live points only; with none left the
  // point is null instead of an index into an empty list.
  engine::GameObject* point =
      points.empty() ? nullptr
                     : points[c.engine().random().range(0, static_cast<int>(points.size()))];
  GameManager& state = GameManager::Instance();
  if (!state.isReturnedToGarageFromGameplay) return placeAt(point);
  // Back from the garage: where the vehicle was left, a little above it.
  state.isReturnedToGarageFromGameplay = false;
  // Clearing the flag makes this a one-time path: the next spawn uses a drawn point again. A saved
  // position of (10, 5, 0) becomes (10, 7, 0), and the drawn point is still handed along with it.
  return SpawnPlace{state.lastJeepPos + engine::Vec3{0, 2, 0}, state.lastJeepRot,
                    engine::Ref<engine::GameObject>(point)};
}

const std::vector<const engine::GameObject*>& OpenWorldMode::vehicles() const {
  return controller().openWorldPlayers;
}

void OpenWorldMode::placed() {
  // The open world's manager releases the vehicle.
  if (engine::Rigidbody* body = controller().rb.get()) body->setKinematic(true);
}

void OpenWorldMode::tuneVehicle(kits::VehicleController* /*vehicle*/,
                                kits::ChaseCamera* /*camera*/) {
  controller().setChaseCameraActive(true);
}

void OpenWorldMode::timerStopped() {
  if (OpenWorld_GameplayManager* manager = world()) {
    manager->useTimer = false;
    manager->timerIsRunning = false;
  }
}

void OpenWorldMode::doubleTimeRewarded() {
  OpenWorld_GameplayManager* manager = world();
  if (const MissionHandler* mission = manager ? manager->currentMission.get() : nullptr) {
    // The reward adds the mission's full taskTime to what is left: with a taskTime of 60 and 20
    // seconds remaining, the clock goes to 80. A mission is only found through the manager, so the
    // manager cannot be null here.
    manager->timeRemaining += mission->taskTime;
  }
}

void OpenWorldMode::loadsLost() {
  OpenWorld_GameplayManager* manager = world();
  // A lost load counts only between the start and the outcome of a mission, so one that falls
  // after the mission is decided cannot fail it.
  if (manager && manager->isMissionStarted && !manager->isMissionOver) manager->ChallangeFailed();
}

void OpenWorldMode::retry() {
  if (OpenWorld_GameplayManager* manager = world()) manager->Restart_BTN();
  VKT_GameController& c = controller();
  c.engine().setTimeScale(1);
  c.engine().audio().setPaused(false);
  VKT_GameController::show(c.Game_Elements.PauseMenu, false);
}

void OpenWorldMode::showPausePanel(bool shown) {
  // During a race the race is held and its own pause panel shows instead.
  OpenWorld_GameplayManager* manager = world();
  const MissionHandler* mission = manager ? manager->currentMission.get() : nullptr;
  if (mission && mission->missionType == OpenWorldMissionType::Racing_Challange) {
    // This call is not told `shown`, so showing and hiding must come in pairs to keep the race and
    // its panel in step. The branch does not test isMissionStarted, so a race that is still
    // waiting to start takes it too.
    manager->toggleRacePause();
    VKT_GameController::show(manager->racingPausePanel, shown);
    return;
  }
  // A mission's own pause panel can restart or quit it.
  if (mission && manager->isMissionStarted) {
    VKT_GameController::show(manager->missionPausePanel, shown);
    return;
  }
  ModePart::showPausePanel(shown);
}

void OpenWorldMode::nitrousUsed() {
  if (OpenWorld_GameplayManager* manager = world()) manager->NosButton();
}

bool OpenWorldMode::nitrousReady() const {
  const OpenWorld_GameplayManager* manager = world();
  return !manager || manager->nitrousAvailable();
}

void OpenWorldMode::afterReset() {
  VKT_GameController& c = controller();
  GameManager& state = GameManager::Instance();
  // Road water sets this flag on entry and clears it on exit. Undoing the flag, effects and sound
  // here means a reset does not depend on that exit arriving.
  if (state.isWaterEnter) {
    state.isWaterEnter = false;
    state.dragIncrease = false;
    if (engine::GameObject* vehicle = c.player.get()) {
      if (auto* car = vehicle->getComponent<CarHandler>()) car->HideWaterAndMud();
    }
    if (engine::AudioSource* water = c.SFX_Elements.WaterBGMusicLoops.get();
        water && water->isPlaying()) {
      water->stop();
    }
  }
  if (!running(OpenWorldMissionType::Transport_Challange)) return;
  if (engine::GameObject* vehicle = c.player.get()) {
    if (auto* load = vehicle->getComponentInChildren<TrollyPropsHandler>(true)) {
      load->HandleRoofCollider(TrollyPropsHandler::kOpenWorldLidSeconds);
    }
  }
}

engine::GameObject* OpenWorldMode::repositionPoint() {
  VKT_GameController& c = controller();
  // An active transport challenge's trolley comes back straight behind the vehicle.
  engine::GameObject* vehicle = c.player.get();
  if (vehicle && running(OpenWorldMissionType::Transport_Challange)) {
    if (auto* trolley = vehicle->getComponent<Trolly>()) {
      // The cart is straightened between the two calls, while the false state applies; moved after
      // the second call, the turn would act on a trolley already switched back.
      trolley->HandleTrollyState(false);
      if (engine::GameObject* cart = trolley->_Trolly.get()) {
        cart->transform().setLocalRotation(engine::Quat::identity());
      }
      trolley->HandleTrollyState(true);
    }
  }
  const OpenWorld_GameplayManager* manager = world();
  if (manager && manager->isMissionStarted && c.currentMissionSpawnPoint) {
    return c.currentMissionSpawnPoint.get();
  }
  return ModePart::repositionPoint();
}

bool OpenWorldMode::offersRepair() const {
  return VKT_GameController::remoteBool(config::AD_Placeholders::IsRepairBtn);
}

}  // namespace game
