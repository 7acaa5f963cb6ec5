#pragma once
// A HUD button that a key also presses: reset, camera, radio, garage and
// repair answer their keyboard key and gamepad button as they answer a tap.
// Put it on an object with an engine::Button.
//
// In the frame the engine key `key` goes down (the action the keyboard and
// gamepad bindings hold, "Reset", "Camera", ...), the Button is clicked, but
// only when a tap could press it there: it is shown, interactable and not
// covered at its centre (engine::buttonAt), so a key never presses a button
// hidden by the pause menu or an outcome panel.

#include <string>

#include "engine/component.h"

namespace kits {

class KeyPressButton : public engine::Behaviour<KeyPressButton> {
 public:
  std::string key;  // the engine key (an action name) that presses the button

  void update() override;
};

}  // namespace kits
