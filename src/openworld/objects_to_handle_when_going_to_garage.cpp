#include "openworld/objects_to_handle_when_going_to_garage.h"

#include "gameplay/vkt_game_controller.h"
#include "openworld/open_world_gameplay_manager.h"

namespace game {

ObjectsToHandleWhenGoingToGarage::ObjectsToHandleWhenGoingToGarage() {
  registerOperation("DisableObjectWhenGoingToGarage",
                    &ObjectsToHandleWhenGoingToGarage::DisableObjectWhenGoingToGarage);
}

void ObjectsToHandleWhenGoingToGarage::DisableObjectWhenGoingToGarage() {
  if (VKT_GameController* level = VKT_GameController::instance.get()) {
    VKT_GameController::show(level->player, false);
  }
  for (const auto* object : {&RCCCanvas, &RCCCamera, &RCCSceneManager}) {
    VKT_GameController::show(*object, false);
  }
  // The vehicle selection's room stands where the map is: the map and its
  // panels make way until the gameplay scene is loaded again.
  if (OpenWorld_GameplayManager* world = OpenWorld_GameplayManager::Instance.get()) {
    for (const auto* object :
         {&world->parentEnvironment, &world->parentCanvas, &world->minimapCanvas}) {
      VKT_GameController::show(*object, false);
    }
  }
  for (const auto& object : alsoHidden) VKT_GameController::show(object, false);
}

}  // namespace game
