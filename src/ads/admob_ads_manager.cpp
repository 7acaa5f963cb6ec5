#include "ads/admob_ads_manager.h"

#include <optional>
#include <utility>

#include "ads/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/survivor.h"
#include "services/service_hub.h"

namespace ads {

namespace {

using services::DirectAdError;
using services::DirectFullScreenAd;

// Null while no service hub is running; callers check the result before use.
services::DirectAdSdk* directSdk() {
  services::ServiceHub* hub = services::ServicesHost::current();
  return hub ? &hub->directAds() : nullptr;
}

config::RemoteConfigManager* store() { return config::RemoteConfigManager::Instance.get(); }

// Takes the callback out first, so one that starts the next show keeps its own.
void runPending(AdmobAdsManager& manager, std::function<void()>& pending, const char* name) {
  // `pending` refers to one of the two static members cleared below, so the callback must be moved
  // out before they are emptied or it would be lost. Clearing both also means that delivering one
  // outcome cancels the other.
  std::function<void()> callback = std::exchange(pending, nullptr);
  AdmobAdsManager::onRewardedInterstitialCompleteAction = nullptr;
  AdmobAdsManager::onRewardedInterstitialSkipAction = nullptr;
  if (callback) engine::detail::guarded(manager, name, callback);
}

}  // namespace

// The delayed requests go through invoke with this same string, so the name here and in the invoke
// calls must stay equal.
AdmobAdsManager::AdmobAdsManager() {
  registerOperation("RequestAdmobRewardedInterstitial",
                    &AdmobAdsManager::RequestAdmobRewardedInterstitial);
}

// The scene search covers calls made before awake has registered a manager. Callers must handle
// null, which comes back when no engine is running or no such component exists.
AdmobAdsManager* AdmobAdsManager::Instance() {
  if (AdmobAdsManager* registered = instance.get()) return registered;
  engine::Engine* current = engine::Engine::current();
  if (!current) return nullptr;
  AdmobAdsManager* found = current->findObjectOfType<AdmobAdsManager>();
  if (!found) return nullptr;
  instance = found;
  current->dontDestroyOnLoad(found->gameObject());
  return found;
}

void AdmobAdsManager::awake() {
  // Only the component goes: it shares its object with the direct wrapper,
  // which decides for itself whether it is the one that stays (and keeps it).
  if (!engine::claimSurvivor(instance, *this, nullptr, engine::DuplicateRemoves::Component)) {
    engine::log::info("ads: a second rewarded-interstitial manager removes itself");
  }
}

void AdmobAdsManager::start() {
  if (instance.get() != this) return;  // a duplicate on its way out
  // The unit is chosen once, so changing AdsType later has no effect on requests. Until this has
  // run the identifier is empty unless set from outside, and a request then stops with a warning.
  rewardedInterstitialId =
      AdsType == ads::AdsType::LiveAds ? admobRewardedInterstitialId : testRewardedInterstitialId;
}

void AdmobAdsManager::onDestroy() {
  if (!engine::releaseSurvivor(instance, *this)) return;
  onRewardedInterstitialCompleteAction = nullptr;
  onRewardedInterstitialSkipAction = nullptr;
}

bool AdmobAdsManager::IsOnline() const { return engine().app().isOnline(); }

// --- Loading ---

void AdmobAdsManager::InitializeAds() {
  if (isAdmobInitialized) {
    engine::log::info("Admob_AlReady_Initializes");
    return;
  }
  // Returning here leaves isAdmobInitialized false, so a later call can still initialise.
  if (!IsOnline()) return;
  // Without a configuration store nothing hides the ads; the requests still
  // wait for its IsRewardedInterstitial flag.
  if (config::RemoteConfigManager* remote = store();
      remote && remote->GetRemoteConfigBoolValue(config::AD_Placeholders::HideAllAds)) {
    return;
  }
  services::DirectAdSdk* sdk = directSdk();
  if (!sdk) {
    engine::log::warning("ads: no direct ad SDK is running; rewarded interstitials stay off");
    return;
  }
  const engine::Ref<AdmobAdsManager> self(this);
  sdk->initialize([self] {
    AdmobAdsManager* manager = self.get();
    // Asked twice before the SDK answered: the second answer changes nothing.
    if (!manager || manager->isAdmobInitialized) return;
    engine::log::info("Admob_Initialized");
    // Set before the routine starts, because RequestAdmobRewardedInterstitial returns at once
    // while this flag is false.
    manager->isAdmobInitialized = true;
    manager->startRoutine(manager->RequestAdmobAds());
  });
}

engine::Routine AdmobAdsManager::RequestAdmobAds() {
  co_await engine::WaitRealtime{0.2};
  // The store is looked up after the wait, so the flag is read as it stands then. Without a store
  // nothing is requested here.
  config::RemoteConfigManager* remote = store();
  if (remote && remote->GetRemoteConfigBoolValue(config::AD_Placeholders::IsRewardedInterstitial)) {
    RequestAdmobRewardedInterstitial();
  }
}

void AdmobAdsManager::RequestAdmobRewardedInterstitial() {
  if (!isAdmobInitialized || !IsOnline()) return;
  if (rewardedInterstitialId.empty()) {
    engine::log::warning("Admob_rewardedInterstitial_Id_Not_Found");
    return;
  }
  // Only Idle lets a load begin, so at most one request is in flight. Overlapping delayed requests
  // are harmless: the first one moves the state on and the others return here.
  if (rewardedInterstitialViewState != AdsViewState::Idle) return;
  services::DirectAdSdk* sdk = directSdk();
  if (!sdk) {
    engine::log::warning("ads: no direct ad SDK is running; no rewarded interstitial is loaded");
    return;
  }
  if (rewardedInterstitialView) {
    // The next request follows a delivered reward while that ad may still be
    // on screen: it is let go, not destroyed, so its close still arrives.
    if (rewardedInterstitialView != shownAd_) rewardedInterstitialView->destroy();
    rewardedInterstitialView.reset();
  }
  // Set before load is called; if the SDK answered during that call, setting it afterwards would
  // overwrite the state chosen by the answer.
  rewardedInterstitialViewState = AdsViewState::IsLoading;
  const engine::Ref<AdmobAdsManager> self(this);
  sdk->load(services::AdFormat::RewardedInterstitial, rewardedInterstitialId,
            [self](std::shared_ptr<DirectFullScreenAd> ad, std::optional<DirectAdError> error) {
              AdmobAdsManager* manager = self.get();
              if (!manager) return;
              if (!ad || error) {
                engine::log::info("ads: the rewarded interstitial failed to load: " +
                                  (error ? error->message : std::string("no ad")));
                manager->rewardedInterstitialViewState = AdsViewState::Idle;
                manager->startRoutine(manager->RewardedInterstitialSkipAction(kSkipDelaySeconds));
                // With the mark at 4, the first three failures only count, and the fourth and
                // later ones set the flag. A successful load does not lower the count here, so the
                // failures need not be consecutive.
                ++manager->rewardedInterFailedCount;
                // Not retried here; the next show or request tries again.
                if (manager->rewardedInterFailedCount >= kFailedLoadsMark) {
                  manager->rewardedInterLoadFailed = true;
                  engine::log::info("admobRewardedInterFailedToloadThreeTimes");
                }
                return;
              }
              // The ad is stored first because the handlers compare themselves with the held ad,
              // and the state comes last, so IsLoaded implies a held ad with its handlers in
              // place.
              manager->rewardedInterstitialView = ad;
              manager->RegisterEventHandlers(*ad);
              manager->rewardedInterstitialViewState = AdsViewState::IsLoaded;
            });
}

// --- Showing ---

void AdmobAdsManager::ShowRewardedInterstitialAd(std::function<void()> RewardFuction,
                                                 std::function<void()> skipFunction,
                                                 std::function<void()> /*ClaimBtnFunction*/) {
  // Offline, the request ends here: neither callback is kept or run, and no load is scheduled.
  if (!IsOnline()) return;
  if (rewardedInterstitialViewState != AdsViewState::IsLoaded || !rewardedInterstitialView) {
    // Neither callback runs for this request; a load is asked for shortly.
    invoke("RequestAdmobRewardedInterstitial", kRetryDelaySeconds);
    return;
  }
  onRewardedInterstitialCompleteAction = nullptr;
  onRewardedInterstitialSkipAction = nullptr;
  onRewardedInterstitialCompleteAction = std::move(RewardFuction);
  onRewardedInterstitialSkipAction = std::move(skipFunction);
  isRewardedInterstitialGranted = false;
  // State and shownAd_ are set before show, so an event raised during that call finds them ready
  // and its own changes are not overwritten.
  rewardedInterstitialViewState = AdsViewState::IsShowing;
  shownAd_ = rewardedInterstitialView;
  const engine::Ref<AdmobAdsManager> self(this);
  // A reward counts only while a reward callback is pending. If the caller passed an empty one,
  // the reward is ignored here and the close runs the skip callback.
  rewardedInterstitialView->show([self](const services::DirectReward&) {
    AdmobAdsManager* manager = self.get();
    if (!manager || !onRewardedInterstitialCompleteAction) return;
    manager->isRewardedInterstitialGranted = true;
    manager->startRoutine(manager->RewardedInterstitialCompleteAction(kRewardDelaySeconds));
  });
  engine::log::info("RewardInter");
}

bool AdmobAdsManager::IsRewardedInterstitialAdReady() const {
  return rewardedInterstitialViewState == AdsViewState::IsLoaded && rewardedInterstitialView;
}

void AdmobAdsManager::RegisterEventHandlers(DirectFullScreenAd& ad) {
  const engine::Ref<AdmobAdsManager> self(this);
  // The handlers are stored inside the ad itself, so a shared pointer captured here would keep the
  // ad alive through its own handlers.
  const std::weak_ptr<DirectFullScreenAd> weakAd = ad.weak_from_this();
  // Whether `weakAd` is still the held ad; the state belongs to that one only.
  const auto isCurrent = [weakAd](const AdmobAdsManager& manager) {
    // A destroyed ad locks to null; the null test keeps it from matching an empty
    // rewardedInterstitialView.
    const auto current = weakAd.lock();
    return current && current == manager.rewardedInterstitialView;
  };
  // The ad has left the screen.
  const auto release = [weakAd](AdmobAdsManager& manager) {
    if (manager.shownAd_ && manager.shownAd_ == weakAd.lock()) manager.shownAd_.reset();
  };
  services::DirectAdEvents& events = ad.events;
  events.fullScreenContentOpened.add([self, isCurrent] {
    AdmobAdsManager* manager = self.get();
    if (!manager) return;
    if (isCurrent(*manager)) manager->rewardedInterstitialViewState = AdsViewState::IsShowing;
    engine::log::info("Rewarded interstitial ad full screen content opened.");
  });
  events.fullScreenContentClosed.add([self, isCurrent, release] {
    AdmobAdsManager* manager = self.get();
    if (!manager) return;
    // With shownAd_ empty again, the next request may destroy the held view instead of merely
    // letting it go.
    release(*manager);
    // A new request may have replaced the ad meanwhile; its state stays.
    if (isCurrent(*manager)) manager->rewardedInterstitialViewState = AdsViewState::Idle;
    // A close soon after a reward does not deliver both outcomes. With the reward at 0 s and the
    // close at 0.05 s, the reward callback runs at 0.1 s and clears both; the skip routine wakes
    // at 0.25 s and finds nothing.
    if (onRewardedInterstitialSkipAction) {
      manager->startRoutine(manager->RewardedInterstitialSkipAction(kSkipDelaySeconds));
    }
    if (AdsManagerWrapper* mediation = AdsManagerWrapper::Instance.get()) {
      mediation->AdShown = true;
      AdsManagerWrapper::Time1ForAds = manager->engine().date().now();
    }
    manager->isRewardedInterstitialGranted = false;
    engine::log::info("Rewarded interstitial ad full screen content closed.");
  });
  // The ad stays held and the state says loaded again. When it failed because
  // another ad was on screen it can still show; when it can no longer show,
  // the next show fails the same way and again runs the skip callback.
  events.fullScreenContentFailed.add([self, isCurrent, release](const DirectAdError& error) {
    AdmobAdsManager* manager = self.get();
    if (!manager) return;
    engine::log::info("ads: the rewarded interstitial failed to open: " + error.message);
    release(*manager);
    if (isCurrent(*manager)) manager->rewardedInterstitialViewState = AdsViewState::IsLoaded;
    manager->startRoutine(manager->RewardedInterstitialSkipAction(kSkipDelaySeconds));
    manager->isRewardedInterstitialGranted = false;
  });
  events.paid.add([self](const services::DirectAdValue& value) {
    AdmobAdsManager* manager = self.get();
    if (!manager) return;
    AdmobManagerWrapper::SendAppsflyerRevenueEvent(value, manager->rewardedInterstitialId);
  });
}

// --- Callback delivery ---

engine::Routine AdmobAdsManager::RewardedInterstitialCompleteAction(double delaySeconds) {
  co_await engine::WaitRealtime{delaySeconds};
  // Checked after the wait, since another delivery or a clear may have emptied the callback
  // meanwhile.
  if (onRewardedInterstitialCompleteAction) {
    runPending(*this, onRewardedInterstitialCompleteAction, "rewarded interstitial reward");
  }
  // The delayed request below does nothing unless the state is Idle, so a delivered reward frees
  // it without waiting for the close.
  rewardedInterstitialViewState = AdsViewState::Idle;
  invoke("RequestAdmobRewardedInterstitial", kNextRequestDelaySeconds);
  startRoutine(ClearRewardedInterstitialActions(kSkipDelaySeconds));
}

engine::Routine AdmobAdsManager::RewardedInterstitialSkipAction(double delaySeconds) {
  co_await engine::WaitRealtime{delaySeconds};
  // Unlike the reward path, this one leaves the state alone and asks for no new ad; a later show
  // that finds nothing loaded schedules that request.
  if (onRewardedInterstitialSkipAction) {
    runPending(*this, onRewardedInterstitialSkipAction, "rewarded interstitial skip");
  }
  startRoutine(ClearRewardedInterstitialActions(kSkipDelaySeconds));
}

engine::Routine AdmobAdsManager::ClearRewardedInterstitialActions(double delaySeconds) {
  co_await engine::WaitRealtime{delaySeconds};
  onRewardedInterstitialCompleteAction = nullptr;
  onRewardedInterstitialSkipAction = nullptr;
}

}  // namespace ads
