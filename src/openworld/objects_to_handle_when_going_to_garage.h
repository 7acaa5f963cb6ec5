#pragma once
// Bound to the garage button beside the gameplay controller's GoToGarage:
// hides the vehicle in play and the vehicle kit's canvas, camera and scene
// manager, so they do not compete with the vehicle selection loaded on top;
// with them the open world's map, its canvas and corner map, and the HUD's
// other driving layers (alsoHidden). The play button there loads the
// gameplay scene afresh, so nothing is shown again.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace game {

class ObjectsToHandleWhenGoingToGarage
    : public engine::Behaviour<ObjectsToHandleWhenGoingToGarage> {
 public:
  engine::Ref<engine::GameObject> RCCCanvas;
  engine::Ref<engine::GameObject> RCCCamera;
  engine::Ref<engine::GameObject> RCCSceneManager;
  std::vector<engine::Ref<engine::GameObject>> alsoHidden;

  ObjectsToHandleWhenGoingToGarage();

  void DisableObjectWhenGoingToGarage();
};

}  // namespace game
