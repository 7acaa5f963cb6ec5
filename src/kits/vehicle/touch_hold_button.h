#pragma once
// A touch button that acts while a finger is on it, not when it is clicked:
// the pedals, steering, handbrake and nitrous buttons of the driving HUD.
// Put it on an object with an engine::Button (and the Image that is pressed).
//
// Every frame, in lateUpdate, the button is held while some current touch
// (any finger, so gas and steering work together) is on this object's
// Button as engine::buttonAt() finds it. So UI drawn over it blocks it, a
// hidden or non-interactable Button is never held, a finger that slides off
// releases it and one that slides onto it presses it.
//
// When it becomes held it queues `key` down on the engine's input (when
// `key` is set) and calls onPress; when it stops being held, `key` up and
// onRelease, once each per hold. Disabling the component or deactivating its
// object (the HUD hides the controls at a level's end) releases it, so a
// vehicle never keeps its throttle.
//
// Timing: a touch queued before frame N is seen in frame N, and onPress runs
// in that frame's lateUpdate; the key it queues takes effect with the input
// at the start of frame N+1, where PlayerVehicleControls reads it. That is
// one frame later than a keyboard key, and the same for the release.
//
// The Button's own click: the front end clicks a Button when a press ends on
// it, so a hold button's release may also click it. That does nothing as
// long as the Button has no onClick listeners; one that has some is reported
// with a warning at start, since they would run on every release.
//
// The key is the same action the keyboard and gamepads drive ("Gas", ...):
// whichever source changes it last wins.

#include <string>

#include "engine/component.h"
#include "engine/ui.h"

namespace kits {

class TouchHoldButton : public engine::Behaviour<TouchHoldButton> {
 public:
  std::string key;  // the engine key held with the button; empty: none
  engine::UiEvent<> onPress;
  engine::UiEvent<> onRelease;

  TouchHoldButton() = default;
  // A copy starts released, whatever the original was doing.
  TouchHoldButton(const TouchHoldButton& other);

  bool isHeld() const { return held_; }

  void start() override;
  void lateUpdate() override;
  void onDisable() override;

 private:
  // Some current touch is on this object's pressable Button.
  bool touched() const;
  void setHeld(bool held);

  bool held_ = false;
};

}  // namespace kits
