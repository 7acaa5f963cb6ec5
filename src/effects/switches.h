#pragma once
// Small components that switch things when they start or are switched:
//
//   EnableComponentsInOrder  switches a list of objects on one after another,
//                            a fixed real-time wait apart, then removes itself.
//   EnableDisableEventHandler  calls scene-bound listeners when enabled and
//                            when disabled.
//   ActivateAll              switches a set of objects on each time it is enabled.
//   HowThisEnabledDisabled   logs (at error level, so it stands out) when its
//                            object is switched on or off; for debugging scenes.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace effects {

// On its first frame: waits delayValue, then for each object in list order
// switches it on and waits again; after the last one waits once more and
// destroys its own object. Missing objects are skipped (with their wait).
class EnableComponentsInOrder : public engine::Behaviour<EnableComponentsInOrder> {
 public:
  float delayValue = 0.02f;  // seconds of real time
  std::vector<engine::Ref<engine::GameObject>> componentsToEnableWithDelay;
  engine::WaitRealtime delay;  // built from delayValue at start

  void start() override;

 private:
  engine::Routine EnableInOrder();
};

class EnableDisableEventHandler : public engine::Behaviour<EnableDisableEventHandler> {
 public:
  engine::UiEvent<> onEnableEvent;
  engine::UiEvent<> onDisableEvent;

  void onEnable() override { onEnableEvent.invoke(); }
  void onDisable() override { onDisableEvent.invoke(); }
};

class ActivateAll : public engine::Behaviour<ActivateAll> {
 public:
  std::vector<engine::Ref<engine::GameObject>> objectsToHandle;

  void onEnable() override;
};

class HowThisEnabledDisabled : public engine::Behaviour<HowThisEnabledDisabled> {
 public:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace effects
