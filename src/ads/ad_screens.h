#pragma once
// Small components that scenes place next to the ad facade:
//
//   InteractiveAd                 after the player has left the screen alone for a
//                                 while, counts down over an overlay and shows an
//                                 interstitial; any touch starts the wait again.
//   AdsCalling                    the interstitial requests of the menus' buttons,
//                                 one named operation per button.
//   CheckInternet                 every few seconds, shows the "no internet" panel
//                                 while the device has no network at all.
//   IsInternetCheckPanelFlexible  shows the panel's close button when the remote
//                                 configuration allows closing it.
//
// All of them read the remote configuration store when it exists and keep
// their own settings when it does not. Missing scene references are logged
// once and skipped. Main thread only.

#include <array>
#include <string_view>

#include "config/ad_placeholders.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace ads {

// The idle interstitial. Active for the scene only when, at its first frame,
// the device is online, the store exists and the store's InteractiveAd flag
// is on; its idle time then comes from InteractiveAdIdleTime.
//
// The cycle: wait idleTime seconds of real time (so it runs on while the game
// is paused); if no interstitial is ready, ask for one and wait again;
// otherwise show the overlay, empty the fill image over counterTime seconds
// while the text counts down once a second, then hide the overlay and ask the
// facade for the InteractiveAd placement. A touch, ResetIdleInterAdTimer or a
// return from the background (one second of game time later) starts the cycle
// over and hides the overlay.
class InteractiveAd : public engine::Behaviour<InteractiveAd> {
 public:
  // The first one awake; empty once it is destroyed.
  static inline engine::EngineRef<InteractiveAd> Instance;
  // While set (loading screens, returns from the background) the idle wait
  // does not begin, and an idle wait that ends meanwhile shows nothing.
  static inline engine::EngineValue<bool> isLoading{false};

  // Scene settings.
  engine::Ref<engine::GameObject> canv;  // the countdown overlay
  int counterTime = 5;                   // seconds counted down on the overlay
  float idleTime = 10;                   // seconds without a touch; replaced by the store's
  engine::Ref<engine::Text> counterText;
  engine::Ref<engine::Image> fillImage;  // emptied from 1 to 0 during the countdown

  // Run-time state: the cycle runs in this scene.
  bool isInterAd = false;

  // The fixed real-time waits: countdown step, touch polling, pause after a load request.
  const engine::WaitRealtime wait1{1.0};
  const engine::WaitRealtime wait01{0.1};
  const engine::WaitRealtime wait04{0.4};

  static constexpr int kDefaultCounterTime = 5;
  static constexpr float kDefaultIdleTime = 10;
  // Game seconds between the return from the background and the new cycle.
  static constexpr double kResumeDelaySeconds = 1.0;

  InteractiveAd();

  void awake() override;
  void onEnable() override;
  void start() override;
  void onApplicationPause(bool paused) override;

  // Bound to scene controls: clears isLoading and starts the cycle over
  // (nothing while the cycle is off for this scene).
  void ResetIdleInterAdTimer();

 private:
  engine::Routine WatchTouches();
  engine::Routine IdleCountdown();
  engine::Routine EmptyFill(double seconds);
  void StopCycle();
  void SetOverlayActive(bool active);
  void WriteCount(int count);
  void CheckSettings();

  engine::OwnRoutine touchWatcher_;
  engine::OwnRoutine idleCounter_;
  engine::OwnRoutine fill_;
};

// One operation per menu button; each asks the facade for the interstitial
// of its placement (without the adaptive-banner fallback). "Customize" also
// reports the click to analytics.
class AdsCalling : public engine::Behaviour<AdsCalling> {
 public:
  struct Call {
    std::string_view operation;
    config::AD_Placeholders placement;
  };
  static const std::array<Call, 15> kCalls;

  AdsCalling();

 private:
  static void Request(config::AD_Placeholders placement);
};

// The "no internet" panel. From its first frame it checks every
// InternetCheckInterval seconds of game time (first after one interval):
// while the device has no network at all and the panel is allowed
// (IsNoInternetPanel) and not closed by the player, it shows the panel,
// otherwise hides it. The close button is shown only when the panel is
// flexible. Both flags follow the store at every check when it exists.
class CheckInternet : public engine::Behaviour<CheckInternet> {
 public:
  // Scene settings.
  engine::Ref<engine::GameObject> InternetPanel;
  engine::Ref<engine::GameObject> CrossBtn;
  float InternetCheckInterval = 5;  // seconds of game time
  bool IsInternetPanelFlexible = true;
  bool IsNoInternetPanel = true;

  // Set once the player closes the panel; it stays closed for this component's life.
  bool isNoInternetPanelClosed = false;

  static constexpr float kDefaultCheckInterval = 5;

  CheckInternet();

  void start() override;

  // One check (the repeated operation "CheckInternetConnection").
  void CheckInternetConnection();
  // Bound to the panel's close button.
  void CloseNoInternetPanel();
};

// Mirrors the store's IsInternetPanelFlexible onto a close button each time
// it is enabled.
class IsInternetCheckPanelFlexible : public engine::Behaviour<IsInternetCheckPanelFlexible> {
 public:
  bool IsInternetPanelFlexible = true;
  engine::Ref<engine::GameObject> CrossBtn;

  void onEnable() override;

 private:
  bool referencesChecked_ = false;  // missing references are logged once
};

}  // namespace ads
