/*
 * Switches two lists of scene objects in opposite directions from one reading of the mode; a later
 * mode change shows only at the next enable.
 */
#include "openworld/adjust_lights_for_open_world.h"

#include "state/current_mode.h"
#include "state/game_manager.h"

namespace game {

void AdjustLightsForOpenWorld::onEnable() {
  const bool openWorld = GameManager::Instance().currentmode == CurrentMode::OpenWorld;
  for (const auto& asset : assetsForOpenWorld) {
    if (engine::GameObject* object = asset.get()) object->setActive(openWorld);
  }
  for (const auto& asset : assetsForOtherModes) {
    if (engine::GameObject* object = asset.get()) object->setActive(!openWorld);
  }
}

}  // namespace game
