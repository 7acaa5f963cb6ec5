#pragma once
// Scene lighting by game mode: whenever it is enabled, the objects of
// assetsForOpenWorld show only in the open world and those of
// assetsForOtherModes only in every other mode.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace game {

class AdjustLightsForOpenWorld : public engine::Behaviour<AdjustLightsForOpenWorld> {
 public:
  std::vector<engine::Ref<engine::GameObject>> assetsForOtherModes;
  std::vector<engine::Ref<engine::GameObject>> assetsForOpenWorld;

  void onEnable() override;
};

}  // namespace game
