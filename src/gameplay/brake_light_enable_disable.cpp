/*
 * Finds the controller once in start and sets the first child from its applied input on each
 * update. Without a controller or a child, start logs a warning and update returns before it reads
 * the input or touches a lamp.
 */
#include "gameplay/brake_light_enable_disable.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace game {

void BrakeLightEnableDisable::start() {
  controller = gameObject().getComponentInParent<kits::VehicleController>();
  if (!controller) {
    engine::log::warning("brake lights '" + gameObject().path() +
                         "' have no vehicle controller above them; they stay as they are");
  }
  if (gameObject().childCount() == 0) {
    engine::log::warning("brake lights '" + gameObject().path() + "' have no lamps (first child)");
  }
}

void BrakeLightEnableDisable::update() {
  const kits::VehicleController* vehicle = controller.get();
  if (!vehicle || gameObject().childCount() == 0) return;
  const kits::VehicleInput& in = vehicle->appliedInput;
  gameObject().child(0).setActive(in.brake > 0 || in.handbrake > 0);
}

}  // namespace game
