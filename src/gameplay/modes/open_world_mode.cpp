#include "gameplay/modes/open_world_mode.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "state/game_manager.h"

namespace game {

engine::Routine OpenWorldMode::Init() {
  VKT_GameController& c = controller();
  kits::VehicleKitSettings& kit = kits::VehicleKitSettings::Instance();
  kit.SetBehavior(3);
  kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum = 30;
  const auto& music = c.SFX_Elements.BGMusicLoops;
  if (!music.empty() && music[0]) {
    if (auto* source = music[0]->getComponent<engine::AudioSource>()) source->volume = 0.3f;
  }
  VKT_GameController::show(c.Game_Elements.restartBtnPausePanel, false);
  VKT_GameController::show(c.Game_Elements.UnlimitedTimeBox, false);
  VKT_GameController::show(c.Game_Elements.LevelNo, false);
  c.startRoutine(c.ActivateOpenWorldMode());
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
  engine::GameObject* point =
      points.empty() ? nullptr
                     : points[c.engine().random().range(0, static_cast<int>(points.size()))];
  GameManager& state = GameManager::Instance();
  if (!state.isReturnedToGarageFromGameplay) return placeAt(point);
  // Back from the garage: where the vehicle was left, a little above it.
  state.isReturnedToGarageFromGameplay = false;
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
  // The manager's mission timer stops too (useTimer, timerIsRunning false).
}

void OpenWorldMode::doubleTimeRewarded() {
  // The current mission's taskTime is added to the manager's timeRemaining.
}

void OpenWorldMode::loadsLost() {
  // The running transport challenge fails (ChallangeFailed) unless it is over.
}

void OpenWorldMode::retry() {
  // The manager restarts the running mission.
  VKT_GameController& c = controller();
  c.engine().setTimeScale(1);
  c.engine().audio().setPaused(false);
  VKT_GameController::show(c.Game_Elements.PauseMenu, false);
}

void OpenWorldMode::showPausePanel(bool shown) {
  // During a racing challenge the race's own pause panel shows instead.
  ModePart::showPausePanel(shown);
}

void OpenWorldMode::afterReset() {
  VKT_GameController& c = controller();
  GameManager& state = GameManager::Instance();
  if (state.isWaterEnter) {
    state.isWaterEnter = false;
    state.dragIncrease = false;
    // The vehicle's CarHandler hides its water and mud particles.
    if (engine::AudioSource* water = c.SFX_Elements.WaterBGMusicLoops.get();
        water && water->isPlaying()) {
      water->stop();
    }
  }
  // During an active transport challenge the trolley's lid is raised for 4 s.
}

engine::GameObject* OpenWorldMode::repositionPoint() {
  // Once a mission has started, currentMissionSpawnPoint is the point instead;
  // an active transport challenge hides its trolley for the move and
  // straightens it behind the vehicle afterwards.
  return ModePart::repositionPoint();
}

bool OpenWorldMode::offersRepair() const {
  return VKT_GameController::remoteBool(config::AD_Placeholders::IsRepairBtn);
}

}  // namespace game
