#pragma once
// A volume that pulls the vehicle's handbrake: when a collider tagged
// "Player" whose parents carry the vehicle controller enters, the
// controller's handbrake input becomes 1. Put it on an object with a trigger
// box collider. Nothing releases the handbrake here; whoever drives sets the
// input again on its next step.

#include "engine/component.h"

namespace game {

class SpeedReduce : public engine::Behaviour<SpeedReduce> {
 public:
  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
