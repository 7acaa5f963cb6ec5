#pragma once
// The gameplay scene's interface: the driving HUD, the on-screen controls,
// the pause menu, the outcome panels with their coin count-ups, the rewarded
// offers, the small notices, and the loading screen over everything. All of
// it lives under one canvas, "Canvas", laid out for a phone held in
// landscape in the 1920x1080 reference screen.
//
//   Canvas/HUD                 the level's timer, coins and number (stunt levels hide it)
//   Canvas/Controls            PlayerVehicleControls, steering and pedals
//   Canvas/Buttons             pause, reset, camera, radio, nitrous, garage, repair
//   Canvas/<notice>            Objective, NoNetBox, LandSlideWarning, CameraView, ...
//   Canvas/<panel>             PauseMenu, LevelComplete, LevelFailed, ...
//   Canvas/LoadingScreen       drawn last, so on top
//
// Only those three driving layers and the loading screen start shown; in
// them the buttons of features a mode brings (nitrous, radio, garage,
// repair, the time offers) start hidden too. Buttons call their
// target's operations by name (persistent listeners), so a button that
// names an operation its target does not register is refused with a
// warning when the HUD is built.

#include <span>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "gameplay/vkt_game_controller.h"

namespace content {

// Hides its object a while after it is shown (the objective notice).
class NoticeTimeout : public engine::Behaviour<NoticeTimeout> {
 public:
  float seconds = 5;  // of game time

  NoticeTimeout() { registerOperation("Hide", &NoticeTimeout::Hide); }
  void onEnable() override { invoke("Hide", seconds); }
  void onDisable() override { cancelInvoke("Hide"); }
  void Hide() { gameObject().setActive(false); }
};

// The canvas's sorting order: over anything a level draws, under the ads.
inline constexpr int kGameplayHudSortingOrder = 100;

// Who a HUD button calls.
enum class HudTarget {
  Controller,  // the gameplay controller
  Counter,     // the MoneyCounterAdd of the panel the button is on
  Radio,       // the radio (effects::LightningEffect) on the button itself
  None,        // nothing yet: a touch control, or a feature of its own
};

// Hud: a small word on a dark plate; Icon: the same plate with a large glyph.
enum class ButtonLook { Primary, Secondary, Danger, Offer, Hud, Icon, Nitrous, Gas, Brake, Steer };

// One button: where it goes, what it shows and what it calls.
struct HudButton {
  const char* parent;  // path under the canvas
  const char* name;
  const char* label;
  engine::Vec2 position;  // centre offset from the parent's centre
  engine::Vec2 size;
  ButtonLook look;
  HudTarget target;
  const char* operation;  // empty for HudTarget::None
  bool active = true;     // false: hidden until the game shows it
};

// Every button of the HUD, in the order they are made.
std::span<const HudButton> gameplayHudButtons();

// Builds the canvas in `scene` and fills the controller's references to it:
// every member of Game_Elements, and CoinsCollect, LevelNo, Controlls,
// LandSlidingImage, CountdownForRewardedInterAd, CountdownText,
// rewardedInterSuccessPopUp and NosSfx. Bind MainCamera before calling it;
// without one the camera button is left unbound (logged).
void buildGameplayHud(engine::Scene& scene, game::VKT_GameController& controller);

}  // namespace content
