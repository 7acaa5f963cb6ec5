#pragma once
// A showroom model of the in-scene garage: whenever it is hidden it is put
// back on the floor (height kFloorHeight), where it stood across.

#include "engine/component.h"

namespace game {

class GarageCar : public engine::Behaviour<GarageCar> {
 public:
  static constexpr float kFloorHeight = 0.2f;  // metres

  void onDisable() override;
};

}  // namespace game
