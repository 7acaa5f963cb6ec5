/*
 * Answers the controller's questions for modes whose levels are separate scenes, working from the
 * current Level_Data record. That record gives the spawn point, the towing flag and the weather.
 * It is fetched anew for each question and may be null, so each use checks it first.
 */
#include "gameplay/modes/level_scene_mode.h"

#include "engine/engine.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_kit_settings.h"

namespace game {

void LevelSceneMode::prepareLevel() { controller().startRoutine(controller().ActivateLevel()); }

// With the career's offset of 4, level 3 gives 7; with the cargo offset of 34 it gives 37.
int LevelSceneMode::levelSceneBuildIndex(int level) const { return level + sceneOffset(); }

const Level_Data* LevelSceneMode::level() const { return controller().currentLevelData(); }

std::optional<SpawnPlace> LevelSceneMode::spawnPlace() {
  const Level_Data* current = level();
  if (!current) return std::nullopt;  // the empty table was logged at the level's start
  return placeAt(current->playerSpawnPoint.get());
}

const std::vector<const engine::GameObject*>& LevelSceneMode::vehicles() const {
  return controller().allPlayers;
}

void LevelSceneMode::tuneForTowing(kits::VehicleController* vehicle, kits::ChaseCamera* camera,
                                   float torque) const {
  const Level_Data* current = level();
  // An ordinary level keeps the torque and camera distances it already has.
  if (!current || !current->isTrollyLevel) return;
  if (vehicle) vehicle->maxEngineTorque = torque;
  if (camera) {
    camera->TPSDistance = 8;
    camera->TPSHeight = 2;
  }
}

void LevelSceneMode::levelSpecificDecisions() {
  VKT_GameController& c = controller();
  // The three weather flags are independent and can add up. Rain and wind set the same sky, but
  // only rain swaps the directional light, so a level with wind alone keeps its normal one.
  if (const Level_Data* current = level()) {
    if (current->isRain) {
      VKT_GameController::show(c.Rain, true);
      VKT_GameController::show(c.SFX_Elements.RainBGMusicLoops, true);
      c.engine().renderSettings() = c.RainySky;
      VKT_GameController::show(c.DirectionalLight, false);
      VKT_GameController::show(c.RainyDirectionalLight, true);
    }
    if (current->isWind) {
      VKT_GameController::show(c.WindParticle, true);
      c.engine().renderSettings() = c.RainySky;
    }
    if (current->isThunderStorm) VKT_GameController::show(c.ThunderEffect, true);
  }
  // Outside the check above, so the preset is set even when there is no level record.
  kits::VehicleKitSettings::Instance().SetBehavior(0);
}

}  // namespace game
