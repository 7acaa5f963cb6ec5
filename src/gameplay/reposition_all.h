#pragma once
// Puts a group of open-world props (a trolley's load, crates by the road)
// back where they stood when the level started, every time the component is
// enabled. Outside the open world it does nothing at all.
//
// When it starts it records each prop's local position and rotation. Each
// time it is enabled the props are made kinematic (unless ignoreKinamatic)
// and shown, then ResetLevelProps runs (game time): after kSettleDelay every
// prop that still exists and is active is made a child of this object again
// at its recorded place; after kReleaseDelay more its gravity is switched on,
// its kinematic state becomes setKinematic, and a piece of trolley load may
// count a fall again (TrollyProps::once is cleared).

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace game {

class RepositionAll : public engine::Behaviour<RepositionAll> {
 public:
  static constexpr double kSettleDelay = 0.5;   // seconds of game time
  static constexpr double kReleaseDelay = 1.5;  // seconds of game time after the settle

  // --- Settings (scene data) ---
  // The props, each with a rigid body.
  std::vector<engine::Ref<engine::GameObject>> objectsToHandle;
  bool setKinematic = false;     // the props' kinematic state once they are released
  bool ignoreKinamatic = false;  // leave the kinematic state alone while resetting

  // --- State: local places recorded at the start, by prop ---
  std::vector<engine::Vec3> PropsPos;
  std::vector<engine::Quat> PropsRot;

  void start() override;
  void onEnable() override;

  // The reset after an enable; public so tests can follow it.
  engine::Routine ResetLevelProps();

 private:
  static bool inOpenWorld();
};

}  // namespace game
