/*
 * Sets the handbrake input on entry; a tagged collider without a vehicle controller among its
 * parents is ignored.
 */
#include "gameplay/speed_reduce.h"

#include "engine/physics/collider.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game {

void SpeedReduce::onTriggerEnter(engine::Collider& other) {
  if (!other.compareTag("Player")) return;
  if (auto* vehicle = other.getComponentInParent<kits::VehicleController>()) {
    vehicle->input.handbrake = 1;
  }
}

}  // namespace game
