#pragma once
// An obstacle whose hit loses the level. On any collision with its body it
// enables its Animation (a wobble that plays when enabled) and disables it
// again 4 s of real time later, shows the level controller's HurdleHitSound
// object, hides the driving controls and loses the level (GameLoose(0)).
// During an open-world time trial a hit changes nothing.
//
// Put it on a static or kinematic collider (a dynamic hurdle resting on the
// ground would report that contact as a hit); its Animation, when it has
// one, on the same object with playAutomatically set and disabled.

#include "engine/component.h"
#include "engine/routine.h"

namespace game {

class Hurdle : public engine::Behaviour<Hurdle> {
 public:
  static constexpr double kAnimationSeconds = 4;  // real time

  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine AnimateHit();
  // An open-world mission of the time-trial kind is running.
  bool timeTrialRunning() const;
};

}  // namespace game
