/*
 * Resets only the model's height on hiding; x, z and rotation stay.
 */
#include "openworld/garage_car.h"

#include "engine/game_object.h"

namespace game {

void GarageCar::onDisable() {
  engine::Vec3 position = transform().position();
  position.y = kFloorHeight;
  transform().setPosition(position);
}

}  // namespace game
