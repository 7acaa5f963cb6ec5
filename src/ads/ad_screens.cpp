/*
 * Drives an idle-time interstitial with a countdown, the interstitial requests of the menu
 * buttons, and a panel for lost network. The idle cycle has one entry, ResetIdleInterAdTimer(),
 * which stops the running routines and starts a touch watcher next to an idle countdown; either of
 * these may call it again, which closes the loop. Delayed and repeated calls go by operation name,
 * so the names registered in the constructors must match the strings given to invoke,
 * invokeRepeating and cancelInvoke. Remote flags override scene settings only while the store
 * exists.
 */
#include "ads/ad_screens.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ads/vkt_ads_manager.h"
#include "config/firebase_analytics.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace ads {

namespace {

using config::AD_Placeholders;

// Null while no store is registered, so callers test the result before reading a flag.
config::RemoteConfigManager* store() { return config::RemoteConfigManager::Instance.get(); }

std::string nameOf(const engine::Component& component) {
  return component.hasGameObject() ? "'" + component.gameObject().name() + "'"
                                   : "a detached component";
}

// Numbers in log lines: "-1", "2.5", "nan".
std::string numberText(double value) {
  std::ostringstream out;
  // A new stream takes the global locale, which could write 2.5 as "2,5"; the classic one keeps
  // the point.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

// Logs one line naming every missing reference of `owner`, if any.
void warnIfMissing(const engine::Component& owner, std::string_view what,
                   const std::vector<std::pair<const char*, bool>>& references) {
  // With the overlay and the fill image missing, the line ends "no countdown overlay (canv), fill
  // image; skipped".
  std::string missing;
  for (const auto& [name, present] : references) {
    if (present) continue;
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  if (missing.empty()) return;
  engine::log::warning(std::string(what) + " on " + nameOf(owner) + ": no " + missing +
                       "; skipped");
}

}  // namespace

// --- InteractiveAd ------------------------------------------------------------

InteractiveAd::InteractiveAd() {
  registerOperation("ResetIdleInterAdTimer", &InteractiveAd::ResetIdleInterAdTimer);
}

void InteractiveAd::awake() {
  // A later instance neither replaces the first nor is removed; it still runs its own cycle.
  if (!Instance) Instance = this;
}

// The flag is static, so enabling one instance clears it for all of them.
void InteractiveAd::onEnable() { isLoading = false; }

void InteractiveAd::start() {
  // Runs before the store is read, so that a refused remote idle time falls back on a usable scene
  // value.
  CheckSettings();
  config::RemoteConfigManager* remote = store();
  // Decided once: returning here leaves isInterAd false, and ResetIdleInterAdTimer() then does
  // nothing, even if the network comes back later.
  if (!VKT_AdsManager::IsInternetAvailable() || !remote ||
      !remote->GetRemoteConfigBoolValue(AD_Placeholders::InteractiveAd)) {
    return;
  }
  isInterAd = true;
  const int remoteIdle =
      remote->GetRemoteConfigIntegerValue(AD_Placeholders::InteractiveAdIdleTime);
  // Zero is accepted and means no idle wait. For example, 30 replaces the scene's 10, while -1
  // leaves 10 in place.
  if (remoteIdle < 0) {
    engine::log::warning("interactive ad: InteractiveAdIdleTime " + std::to_string(remoteIdle) +
                         " refused; waiting " + numberText(idleTime) + " s");
  } else {
    idleTime = static_cast<float>(remoteIdle);
  }
  warnIfMissing(*this, "interactive ad",
                {{"countdown overlay (canv)", canv.get() != nullptr},
                 {"counter text", counterText.get() != nullptr},
                 {"fill image", fillImage.get() != nullptr}});
  ResetIdleInterAdTimer();
}

void InteractiveAd::CheckSettings() {
  // Zero passes: the countdown loop then runs no step and the interstitial is requested at once.
  if (counterTime < 0) {
    engine::log::warning("interactive ad: counterTime " + std::to_string(counterTime) +
                         " refused; counting " + std::to_string(kDefaultCounterTime));
    counterTime = kDefaultCounterTime;
  }
  // The negated comparison also refuses NaN, which a plain "idleTime < 0" would let through;
  // infinity needs its own test.
  if (!(idleTime >= 0) || std::isinf(idleTime)) {
    engine::log::warning("interactive ad: idleTime " + numberText(idleTime) + " refused; waiting " +
                         numberText(kDefaultIdleTime) + " s");
    idleTime = kDefaultIdleTime;
  }
}

void InteractiveAd::onApplicationPause(bool paused) {
  if (paused) return;
  isLoading = true;
  // Drops a reset still pending from an earlier return, so quick switches leave a single one,
  // timed from the last return.
  cancelInvoke("ResetIdleInterAdTimer");
  invoke("ResetIdleInterAdTimer", kResumeDelaySeconds);
}

void InteractiveAd::ResetIdleInterAdTimer() {
  if (!isInterAd) return;
  StopCycle();
  // Must be cleared before IdleCountdown() starts, because that routine ends at its first test
  // while the flag is set.
  isLoading = false;
  // A routine that calls this stops itself here and must end right after;
  // the new ones start only once the old ones are stopped.
  touchWatcher_.handle = startRoutine(WatchTouches());
  idleCounter_.handle = startRoutine(IdleCountdown());
}

void InteractiveAd::StopCycle() {
  stopRoutine(touchWatcher_.handle);
  stopRoutine(idleCounter_.handle);
  // The fill runs as a routine of its own, so stopping the countdown alone would leave it drawing.
  stopRoutine(fill_.handle);
  // A countdown that was cut short must not stay on screen.
  SetOverlayActive(false);
}

engine::Routine InteractiveAd::WatchTouches() {
  // Waits first: the touch that started this cycle must not start another at once.
  while (true) {
    co_await wait01;
    // While a finger stays down, each new watcher finds it 0.1 s later and restarts the cycle, so
    // the idle wait can only run out after the finger is lifted.
    if (engine().input().touchCount() > 0) {
      ResetIdleInterAdTimer();  // hides the overlay too
      co_return;
    }
  }
}

engine::Routine InteractiveAd::IdleCountdown() {
  if (isLoading || !isInterAd) co_return;
  co_await engine::WaitRealtime{idleTime};
  // Tested again because both flags can change during the wait.
  if (isLoading || !isInterAd) co_return;

  // Without a loaded ad the whole cycle restarts, so with an idleTime of 10 the next look comes
  // about 10.4 s later.
  if (!VKT_AdsManager::IsInterstitialLoaded()) {
    VKT_AdsManager::LoadInterstaitial();
    co_await wait04;
    ResetIdleInterAdTimer();
    co_return;
  }

  // One copy serves both the fill and the text, so a change of counterTime midway cannot pull them
  // apart.
  const int count = counterTime;
  SetOverlayActive(true);
  fill_.handle = startRoutine(EmptyFill(count));
  WriteCount(count);
  if (!VKT_AdsManager::IsInterstitialLoaded()) {
    ResetIdleInterAdTimer();
    co_return;
  }
  // A count of 5 writes 5, 4, 3, 2, 1, each for a second; 0 is not written by this loop.
  for (int left = count; left > 0; --left) {
    WriteCount(left);
    co_await wait1;
  }
  // Stopped before the image is set to 0, or a late frame of the fill could write over it.
  stopRoutine(fill_.handle);
  if (engine::Image* image = fillImage.get()) image->setFillAmount(0);
  SetOverlayActive(false);
  // No new cycle starts here; the touch watcher is still running, and the next touch it sees
  // begins one.
  VKT_AdsManager::ShowInterstitial(AD_Placeholders::InteractiveAd, false);
}

engine::Routine InteractiveAd::EmptyFill(double seconds) {
  const engine::Clock& clock = engine().clock();
  const double begin = clock.unscaledTime();
  while (true) {
    // Two seconds into a count of 5, done is 0.4 and the image is filled to 0.6. A length of zero
    // counts as done, which avoids dividing by it.
    const double done = seconds > 0 ? (clock.unscaledTime() - begin) / seconds : 1.0;
    if (engine::Image* image = fillImage.get()) {
      image->setFillAmount(static_cast<float>(1.0 - std::min(done, 1.0)));
    }
    // Tested after drawing, so the last pass leaves the image at exactly 0.
    if (done >= 1.0) co_return;
    co_await engine::NextFrame{};
  }
}

void InteractiveAd::SetOverlayActive(bool active) { setActive(canv, active); }

void InteractiveAd::WriteCount(int count) {
  if (engine::Text* text = counterText.get()) text->text = std::to_string(count);
}

// --- AdsCalling ---------------------------------------------------------------

const std::array<AdsCalling::Call, 15> AdsCalling::kCalls{{
    {"StoreBackAd", AD_Placeholders::StoreClose},
    {"SettingBackAd", AD_Placeholders::SettingClose},
    {"DailyrewardBackAd", AD_Placeholders::DailyrewardClose},
    {"ExitOpenAd", AD_Placeholders::ExitOpen},
    {"ExitCloseAd", AD_Placeholders::ExitClose},
    {"AchievementCloseAd", AD_Placeholders::AchievementClose},
    {"ModeSelectionBack", AD_Placeholders::ModeSelectionBack},
    {"LevelSelectionBack", AD_Placeholders::LevelSelectionBack},
    {"PlayerSelectionBack", AD_Placeholders::PlayerSelectionBack},
    {"GamePlayMenu", AD_Placeholders::GamePlayMenu},
    {"GamePlayNext", AD_Placeholders::GamePlayNext},
    {"GamePlayRestart", AD_Placeholders::GamePlayRestart},
    {"Customize", AD_Placeholders::Customize},
    {"CustomizeBack", AD_Placeholders::CustomizeBack},
    {"StoreButtonInterstitial", AD_Placeholders::StoreButton},
}};

AdsCalling::AdsCalling() {
  for (const Call& call : kCalls) {
    // The placement is captured by value, so the operation does not depend on the loop's
    // reference.
    addOperation(std::string(call.operation),
                 [placement = call.placement](engine::Component&) { Request(placement); });
  }
}

void AdsCalling::Request(AD_Placeholders placement) {
  if (placement == AD_Placeholders::Customize) {
    // Missing analytics skips only the report; the interstitial is still requested.
    if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
      analytics->Event("customize_", "customize_", "clicked");
    }
  }
  VKT_AdsManager::ShowInterstitial(placement, false);
}

// --- CheckInternet ------------------------------------------------------------

CheckInternet::CheckInternet() {
  registerOperation("CheckInternetConnection", &CheckInternet::CheckInternetConnection);
  registerOperation("CloseNoInternetPanel", &CheckInternet::CloseNoInternetPanel);
}

void CheckInternet::start() {
  warnIfMissing(*this, "internet check",
                {{"panel (InternetPanel)", InternetPanel.get() != nullptr},
                 {"close button (CrossBtn)", CrossBtn.get() != nullptr}});
  // Unlike the idle time, zero is refused as well, since this is the period of a repeated call;
  // the negated test also catches NaN.
  if (!(InternetCheckInterval > 0) || std::isinf(InternetCheckInterval)) {
    engine::log::warning("internet check: InternetCheckInterval " +
                         numberText(InternetCheckInterval) + " refused; checking every " +
                         numberText(kDefaultCheckInterval) + " s");
    InternetCheckInterval = kDefaultCheckInterval;
  }
  // A panel closed before the first frame needs no checks, so none are scheduled.
  if (isNoInternetPanelClosed) return;
  invokeRepeating("CheckInternetConnection", InternetCheckInterval, InternetCheckInterval);
}

void CheckInternet::CheckInternetConnection() {
  // Without a store both flags keep their last values, at first those of the scene.
  if (const config::RemoteConfigManager* remote = store()) {
    IsNoInternetPanel = remote->GetRemoteConfigBoolValue(AD_Placeholders::IsNoInternetPanel);
    IsInternetPanelFlexible =
        remote->GetRemoteConfigBoolValue(AD_Placeholders::IsInternetPanelFlexible);
  }
  setActive(CrossBtn, IsInternetPanelFlexible);
  // The engine is reached through the object, step by step, so a detached component ends with a
  // warning instead of a check.
  engine::Engine* game = hasGameObject() ? gameObject().engine() : nullptr;
  if (!game) {
    engine::log::warning("internet check on " + nameOf(*this) + ": not in a scene; not checked");
    return;
  }
  const bool unreachable =
      game->app().internetReachability() == engine::NetworkReachability::NotReachable;
  // The closed flag is part of the condition, so a direct call of this operation cannot reopen a
  // panel the player has closed.
  setActive(InternetPanel, unreachable && IsNoInternetPanel && !isNoInternetPanelClosed);
}

void CheckInternet::CloseNoInternetPanel() {
  isNoInternetPanelClosed = true;
  // Ends the repetition; the flag set above covers calls made in other ways, and a start() that
  // has yet to run.
  cancelInvoke("CheckInternetConnection");
  setActive(InternetPanel, false);
}

// --- IsInternetCheckPanelFlexible ---------------------------------------------

void IsInternetCheckPanelFlexible::onEnable() {
  if (const config::RemoteConfigManager* remote = store()) {
    IsInternetPanelFlexible =
        remote->GetRemoteConfigBoolValue(AD_Placeholders::IsInternetPanelFlexible);
  }
  // This method runs at each enabling, so the flag keeps the warning from being repeated.
  if (!referencesChecked_) {
    referencesChecked_ = true;
    warnIfMissing(*this, "internet panel close button",
                  {{"close button (CrossBtn)", CrossBtn.get() != nullptr}});
  }
  setActive(CrossBtn, IsInternetPanelFlexible);
}

}  // namespace ads
