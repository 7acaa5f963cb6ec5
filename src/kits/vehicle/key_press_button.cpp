/*
 * Clicks the object's Button from a key press after a chain of early returns: the key went down,
 * both components exist, the button is pressable, and buttonAt finds it at its centre.
 */
#include "kits/vehicle/key_press_button.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace kits {

void KeyPressButton::update() {
  if (key.empty() || !engine().input().getKeyDown(key)) return;
  auto* button = gameObject().getComponent<engine::Button>();
  const auto* rect = gameObject().getComponent<engine::RectTransform>();
  if (!button || !rect || !button->isPressable()) return;
  if (engine::buttonAt(engine(), rect->screenRect().center()) != button) return;
  button->click();
}

}  // namespace kits
