/*
 * Compares the current touches with the remembered held_ state each lateUpdate and acts on the
 * change alone. Both ways of ending a hold, lifting or sliding off and disabling, go through
 * setHeld(), which queues the key and then calls the listeners.
 */
#include "kits/vehicle/touch_hold_button.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"

namespace kits {

// held_ is left out on purpose: a copied hold would send a release for a press the copy never
// made.
TouchHoldButton::TouchHoldButton(const TouchHoldButton& other)
    : engine::Behaviour<TouchHoldButton>(other),
      key(other.key),
      onPress(other.onPress),
      onRelease(other.onRelease) {}

void TouchHoldButton::start() {
  const auto* button = gameObject().getComponent<engine::Button>();
  if (!button) {
    engine::log::warning("touch hold button on " + gameObject().path() +
                         " has no Button on its object; it is never held");
    return;
  }
  if (button->onClick.persistentListenerCount() > 0 || button->onClick.listenerCount() > 0) {
    engine::log::warning("touch hold button on " + gameObject().path() +
                         ": its Button has click listeners, which also run when a hold ends on it");
  }
}

bool TouchHoldButton::touched() const {
  const auto* own = gameObject().getComponent<engine::Button>();
  if (!own || !own->isPressable()) return false;
  engine::Engine& game = engine();
  const engine::Input& in = game.input();
  for (int i = 0; i < in.touchCount(); ++i) {
    const engine::Touch& touch = in.touch(i);
    // A finger lifted this frame is still listed, as Ended or Canceled.
    if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
      continue;
    }
    // Comparing with the button found at the finger, rather than testing this button's own area,
    // is what lets UI on top block it.
    if (engine::buttonAt(game, touch.position) == own) return true;
  }
  return false;
}

void TouchHoldButton::lateUpdate() {
  const bool now = touched();
  if (now != held_) setHeld(now);
}

void TouchHoldButton::onDisable() {
  if (held_) setHeld(false);
}

void TouchHoldButton::setHeld(bool held) {
  // Stored before the listeners run, so one that disables this component during onPress makes
  // onDisable see the hold and release it.
  held_ = held;
  if (!key.empty()) engine().input().queueKey(key, held);
  // A listener may destroy this object: nothing of it is touched afterwards.
  if (held) {
    onPress.invoke();
  } else {
    onRelease.invoke();
  }
}

}  // namespace kits
