/*
 * Prepares a stunt run in separate steps: prepareLevel starts the routine that builds the level,
 * tuneVehicle frees the vehicle's body, and levelSpecificDecisions sets the sky, music and
 * handling and starts the opening scene's routine.
 */
#include "gameplay/modes/stunt_mode.h"

#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_kit_settings.h"

namespace game {

void StuntMode::prepareLevel() {
  VKT_GameController& c = controller();
  // Levels count from 1, so level 1 reads entry 0; a number outside the table builds nothing.
  if (c.currentLevel >= 1 && c.currentLevel <= static_cast<int>(c.StuntLevels.size())) {
    c.startRoutine(c.SpawnStuntLevels(c.StuntLevels[c.currentLevel - 1]));
  }
}

int StuntMode::levelCount() const { return static_cast<int>(controller().StuntLevels.size()); }

std::optional<SpawnPlace> StuntMode::spawnPlace() {
  return placeAt(controller().StuntLevel.playerSpawnPoint.get());
}

const std::vector<const engine::GameObject*>& StuntMode::vehicles() const {
  return controller().stuntPlayers;
}

void StuntMode::tuneVehicle(kits::VehicleController* /*vehicle*/, kits::ChaseCamera* /*camera*/) {
  VKT_GameController& c = controller();
  if (engine::Rigidbody* body = c.rb.get()) body->setKinematic(false);
  VKT_GameController::show(c.Game_Elements.NosBtn, true);
  c.setChaseCameraActive(false);
}

void StuntMode::levelSpecificDecisions() {
  VKT_GameController& c = controller();
  c.engine().renderSettings() = c.RainySky;
  VKT_GameController::show(c.ThunderEffect, false);
  const auto& music = c.SFX_Elements.BGMusicLoops;
  // Of the first three loops only index 2 is switched on. Later loops are left as they are, and a
  // shorter list is fine.
  for (std::size_t i = 0; i < music.size() && i < 3; ++i) VKT_GameController::show(music[i], i == 2);
  c.startRoutine(c.DelayEnableStartCutScene());
  kits::VehicleKitSettings& kit = kits::VehicleKitSettings::Instance();
  kit.SetBehavior(3);
  kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum = 100;
  VKT_GameController::show(c.Game_Elements.radioBtn, true);
  VKT_GameController::show(c.Game_Elements.hud, false);
}

}  // namespace game
