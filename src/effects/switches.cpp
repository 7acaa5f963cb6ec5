/*
 * Switches scene objects on, either one by one with real-time waits between them or all in one
 * pass, and logs when an object is enabled or disabled.
 */
#include "effects/switches.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace effects {

void EnableComponentsInOrder::start() {
  delay = engine::WaitRealtime{delayValue};
  startRoutine(EnableInOrder());
}

engine::Routine EnableComponentsInOrder::EnableInOrder() {
  co_await delay;
  for (std::size_t i = 0; i < componentsToEnableWithDelay.size(); ++i) {
    if (auto* object = componentsToEnableWithDelay[i].get()) object->setActive(true);
    co_await delay;
  }
  // With three objects and a delayValue of 0.02 this is the fifth wait, so the object goes no
  // sooner than about 0.1 s after start().
  co_await delay;
  engine().destroy(gameObject());
}

void ActivateAll::onEnable() {
  for (const auto& object : objectsToHandle) {
    if (object) object->setActive(true);
  }
}

void HowThisEnabledDisabled::onEnable() { engine::log::error(gameObject().name() + " is Enabled"); }

void HowThisEnabledDisabled::onDisable() {
  engine::log::error(gameObject().name() + " is Disabled");
}

}  // namespace effects
