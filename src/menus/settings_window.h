#pragma once
// The settings window of the main menu: master volume, graphics quality
// (low, medium, high) and the controls choice, kept in the preference store
// ("MASTER_VOLUME", "GRAPHICS_QUALITY", "LEFT_HANDED").
//
// Each option button's first child (child 0) is its "selected" mark. The
// quality and control buttons are wired when the window is created; the
// confirm button calls "Save". Scene-bound operations with an argument carry
// it in their name: "SetGraphicsQuality0".."2", "SetControlButtonsOrientation0"/"1",
// "SetPlayerControls0"/"1". Main thread only.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace menus {

class SettingsWindow : public engine::Behaviour<SettingsWindow> {
 public:
  static constexpr int kQualityLevels = 3;  // 0 low, 1 medium, 2 high

  // --- Settings (scene data) ---
  engine::Ref<engine::Slider> volumeSlider;
  engine::Ref<engine::Button> low;
  engine::Ref<engine::Button> medium;
  engine::Ref<engine::Button> high;
  engine::Ref<engine::Button> LeftRight;  // the left/right driving buttons
  engine::Ref<engine::Button> Steering;   // the steering wheel

  SettingsWindow();

  void awake() override;
  void onEnable() override;

  // Confirm button: stores the slider's volume, flushes and applies it.
  void Save();
  // Applies quality level `index`, stores it and refreshes the marks.
  void SetGraphicsQuality(int index);
  // Stores the controls choice (1 left/right buttons, 0 steering wheel),
  // flushes and refreshes the marks.
  void SetControlButtonsOrientation(int lefthanded);
  // The vehicle kit's touch scheme: 1 the steering wheel, 0 the buttons;
  // other values change nothing.
  void SetPlayerControls(int controlsType);
  // Puts the stored choices on the slider and the marks.
  void UpdateUI();
  // Opens the platform's screen for the keys and gamepad buttons (desktop).
  void ShowControls();

 private:
  void Wire(const engine::Ref<engine::Button>& button, const std::string& operation);
  bool wired_ = false;
};

}  // namespace menus
