/*
 * Decides, for each ad request from the game, whether it may go ahead and which of two back ends
 * serves it: the mediation wrapper or the direct network's controllers. Show requests other than
 * the rewarded interstitial first pass a common gate (online, a config store present, ads not
 * hidden), then the flags of their format. One more flag per format picks the back end, and it is
 * read again on every call, so a config change takes effect at the next request. The back ends are
 * looked up each time and may be absent, in which case the request ends quietly or with a log
 * line. The state kept here is the time of the last direct interstitial.
 */
#include "ads/vkt_ads_manager.h"

#include <algorithm>
#include <utility>

#include "ads/admob_ads_manager.h"
#include "ads/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "state/pref_keys.h"

namespace ads {

namespace {

using config::AD_Placeholders;

config::RemoteConfigManager* store() { return config::RemoteConfigManager::Instance.get(); }

// Takes a reference, so callers must have checked the store for null before reading a flag.
bool flag(const config::RemoteConfigManager& remote, AD_Placeholders key) {
  return remote.GetRemoteConfigBoolValue(key);
}

AdsManagerWrapper* mediation() { return AdsManagerWrapper::Instance.get(); }

// The direct network's controller of a format, or nullptr.
template <class Controller>
Controller* direct(engine::Ref<Controller> AdmobManagerWrapper::*member) {
  AdmobManagerWrapper* wrapper = AdmobManagerWrapper::Instance.get();
  // A null result covers two cases: no wrapper is alive, or the wrapper is alive but its reference
  // to this controller is empty. Callers need only one check for both.
  return wrapper ? (wrapper->*member).get() : nullptr;
}

void warnNoController(const char* what) {
  engine::log::warning(std::string("ads: no direct ") + what + " controller; request dropped");
}

// The common gate of showing anything: online, a store, ads not hidden.
config::RemoteConfigManager* storeIfAdsAllowed() {
  // Connectivity comes first, so while offline neither the store nor its flags are read. The
  // returned pointer is non-null only when all three conditions hold, which lets callers go
  // straight on to their format's own flags.
  if (!VKT_AdsManager::IsInternetAvailable()) return nullptr;
  config::RemoteConfigManager* remote = store();
  if (!remote || flag(*remote, AD_Placeholders::HideAllAds)) return nullptr;
  return remote;
}

// Used by the interstitial and rewarded-video paths, just before they hand the show to a back end.
void markFullScreenShown() { AdmobManagerWrapper::SetAdShownMarks(); }

// Unscaled time keeps the interstitial pause in real seconds even when the game slows or stops its
// own clock. Without an engine the result is 0.
double realNow() {
  engine::Engine* current = engine::Engine::current();
  return current ? current->clock().unscaledTime() : 0;
}

// The direct network has no capping pause of its own: the facade keeps its
// interstitials InterstitialCapTime seconds of real time apart, from one
// show to the next, as the mediation wrapper keeps its own after each close.
bool directCapRunning(const config::RemoteConfigManager& remote) {
  // A negative time means no direct interstitial has been shown yet, so no pause applies.
  if (VKT_AdsManager::lastDirectInterstitialAt < 0) return false;
  const int cap = remote.GetRemoteConfigIntegerValue(AD_Placeholders::InterstitialCapTime);
  // A show time past the clock belongs to an earlier engine's clock: no pause.
  const double since = realNow() - VKT_AdsManager::lastDirectInterstitialAt;
  // With a cap of 30 and a show at 100, a call at 120 gives 20 and the pause is running; at 130 it
  // gives 30 and the pause is over. A negative cap is raised to 0, which no elapsed time can be
  // below, so it disables the pause.
  return since >= 0 && since < std::max(cap, 0);
}

}  // namespace

bool VKT_AdsManager::IsInternetAvailable() {
  // With no current engine the answer is offline, which closes the common gate as well.
  engine::Engine* current = engine::Engine::current();
  return current && current->app().isOnline();
}

// --- Interstitial ---

void VKT_AdsManager::ShowInterstitial(AD_Placeholders sequenceID, bool showAdaptive) {
  config::RemoteConfigManager* remote = storeIfAdsAllowed();
  if (!remote || !flag(*remote, AD_Placeholders::CanShowInterstitial)) return;
  // A placement that is switched off gets a banner instead of an interstitial. ShowBanner applies
  // its own flag and back-end choice, so this may still show nothing.
  if (!flag(*remote, sequenceID)) {
    ShowBanner();
    return;
  }
  const bool useDirect = flag(*remote, AD_Placeholders::UseAdmobInterstitial);
  // Must be read before the show time is stamped below: for the direct network this answer
  // includes the pause, and a fresh stamp would make it false.
  const bool loaded = IsInterstitialLoaded();
  if (useDirect) {
    // The direct route ends here when nothing is ready or the pause is running. It neither falls
    // back to mediation nor uses showAdaptive, which matters only on the mediation route.
    if (!loaded) return;
    markFullScreenShown();
    if (auto* controller = direct(&AdmobManagerWrapper::InterstitialController)) {
      // The pause counts from the moment the show is requested, not from the ad's close.
      lastDirectInterstitialAt = realNow();
      controller->ShowInterstitialAd();
    }
    return;
  }
  if (loaded) {
    markFullScreenShown();
    if (engine::Engine* current = engine::Engine::current()) {
      engine::PreferenceStore& prefs = current->prefs();
      // Written only while it is still 0, so the first mediated interstitial sets the preference
      // and later ones leave it alone.
      if (game::prefs::get(prefs, game::PrefKeys::StartShowAppOpen) == 0) {
        game::prefs::set(prefs, game::PrefKeys::StartShowAppOpen, 1);
      }
    }
    // No null check is needed: on this route `loaded` is true only if the wrapper exists.
    mediation()->ShowInterstitial();
    engine::log::info("Interstial");
    return;
  }
  if (showAdaptive) ShowAdaptiveBanner();
  engine::log::info("Ads Instance Not Found! Interstitial Not Available");
}

bool VKT_AdsManager::IsInterstitialLoaded() {
  config::RemoteConfigManager* remote = store();
  if (!remote) return false;
  if (flag(*remote, AD_Placeholders::UseAdmobInterstitial)) {
    auto* controller = direct(&AdmobManagerWrapper::InterstitialController);
    // Loaded here means showable now: an ad that is ready still counts as not loaded while the
    // pause runs.
    return controller && controller->IsAdmobInterstitialAvailable() && !directCapRunning(*remote);
  }
  AdsManagerWrapper* wrapper = mediation();
  return wrapper && wrapper->isInterStitialAvailable();
}

void VKT_AdsManager::LoadInterstaitial() {
  if (AdsManagerWrapper* wrapper = mediation()) wrapper->LoadInterstitial();
}

// --- Banner ---

void VKT_AdsManager::ShowBanner() {
  config::RemoteConfigManager* remote = storeIfAdsAllowed();
  if (!remote) return;
  if (!flag(*remote, AD_Placeholders::BannerShow)) {
    engine::log::info("No Banner Ads To Show");
    return;
  }
  if (!flag(*remote, AD_Placeholders::UseAdmobBanner)) {
    if (AdsManagerWrapper* wrapper = mediation()) {
      wrapper->ShowBanner(services::AdPosition::BottomCenter);
    } else {
      engine::log::info("NO Banner Ads Or Instance Found");
    }
    return;
  }
  auto* controller = direct(&AdmobManagerWrapper::bannerController);
  if (!controller) {
    warnNoController("banner");
    return;
  }
  // Repeated calls are expected, since every switched-off interstitial placement ends up here; a
  // banner already showing is not loaded again.
  if (controller->bannerShowing) return;
  // The bar object belongs to the mediation wrapper even when the direct network fills the banner.
  // If the wrapper is missing, only the bar is skipped and the banner still loads.
  if (AdsManagerWrapper* wrapper = mediation()) {
    if (engine::GameObject* bar = wrapper->BannerBar.get()) bar->setActive(true);
  }
  controller->LoadAd();
}

void VKT_AdsManager::HideBanner() {
  // Uses the plain store rather than the common gate, so a banner can still be taken down while
  // offline or after HideAllAds has been turned on.
  config::RemoteConfigManager* remote = store();
  if (!remote) return;
  if (!flag(*remote, AD_Placeholders::BannerShow)) {
    engine::log::info("No Banner Ads to Hide");
    return;
  }
  if (flag(*remote, AD_Placeholders::UseAdmobBanner)) {
    if (auto* controller = direct(&AdmobManagerWrapper::bannerController)) {
      controller->HideBanner();
    } else {
      warnNoController("banner");
    }
  } else if (AdsManagerWrapper* wrapper = mediation()) {
    wrapper->HideBanner();
  } else {
    engine::log::info("NO Banner Ads to Hide Or Instance Found");
  }
}

// --- Medium rectangle ---

void VKT_AdsManager::ShowAdaptiveBanner() {
  config::RemoteConfigManager* remote = storeIfAdsAllowed();
  if (!remote) return;
  if (!flag(*remote, AD_Placeholders::AdaptiveBanner)) {
    engine::log::info("No Banner Ads To Show");
    return;
  }
  if (flag(*remote, AD_Placeholders::useAdmobAdaptive)) {
    if (auto* controller = direct(&AdmobManagerWrapper::MediumRectBannerController)) {
      controller->ShowMRec();
    } else {
      warnNoController("medium-rectangle");
    }
  } else if (AdsManagerWrapper* wrapper = mediation()) {
    wrapper->ShowRectBanner(services::AdPosition::BottomLeft);
  } else {
    engine::log::info("NO Banner Ads Or Instance Found");
  }
}

void VKT_AdsManager::HideAdaptiveBanner() {
  // As with the banner, hiding skips the online and HideAllAds checks so that a rectangle already
  // on screen can be removed.
  config::RemoteConfigManager* remote = store();
  if (!remote) return;
  if (!flag(*remote, AD_Placeholders::AdaptiveBanner)) {
    engine::log::info("No Banner Ads to Hide");
    return;
  }
  if (flag(*remote, AD_Placeholders::useAdmobAdaptive)) {
    if (auto* controller = direct(&AdmobManagerWrapper::MediumRectBannerController)) {
      controller->HideMRec();
    } else {
      warnNoController("medium-rectangle");
    }
  } else if (AdsManagerWrapper* wrapper = mediation()) {
    wrapper->HideRectBanner();
  } else {
    engine::log::info("NO Banner Ads to Hide Or Instance Found");
  }
}

// --- Rewarded video ---

bool VKT_AdsManager::IsRewardedVideoAvailable() {
  config::RemoteConfigManager* remote = storeIfAdsAllowed();
  if (!remote || !flag(*remote, AD_Placeholders::canShowRewarded)) return false;
  if (flag(*remote, AD_Placeholders::UseAdmobRewarded)) {
    auto* controller = direct(&AdmobManagerWrapper::RewardedVideoController);
    return controller && controller->IsAdmobRewardedAdAvailable();
  }
  AdsManagerWrapper* wrapper = mediation();
  return wrapper && wrapper->IsRewardedVideoAvailable();
}

void VKT_AdsManager::ShowRewardedVideo(std::function<void()> rewardedFuction) {
  config::RemoteConfigManager* remote = storeIfAdsAllowed();
  if (!remote || !flag(*remote, AD_Placeholders::canShowRewarded)) return;
  if (!flag(*remote, AD_Placeholders::UseAdmobRewarded)) {
    AdsManagerWrapper* wrapper = mediation();
    if (!wrapper) {
      engine::log::info("Ads Instance Not Found!");
      return;
    }
    markFullScreenShown();
    wrapper->ShowRewardedVideo(std::move(rewardedFuction));
    return;
  }
  // Repeats the gate and also proves that the direct controller exists and has an ad, so the call
  // through the pointer below cannot hit null. Keep this check ahead of the marks, or they would
  // be set with no ad to show.
  if (!IsRewardedVideoAvailable()) return;
  markFullScreenShown();
  direct(&AdmobManagerWrapper::RewardedVideoController)->ShowRewardedAd(std::move(rewardedFuction));
}

void VKT_AdsManager::RequestRewardVideo() {
  config::RemoteConfigManager* remote = store();
  // Without a store the condition is false and the request goes to mediation. When the direct
  // network is chosen but has no controller, nothing is loaded.
  if (remote && flag(*remote, AD_Placeholders::UseAdmobRewarded)) {
    if (auto* controller = direct(&AdmobManagerWrapper::RewardedVideoController)) {
      controller->LoadRewardedAd();
    }
  } else if (AdsManagerWrapper* wrapper = mediation()) {
    wrapper->LoadRewardedAd();
  }
}

// --- Rewarded interstitial (direct network only) ---

bool VKT_AdsManager::IsRewardedInterstitialAvailable() {
  config::RemoteConfigManager* remote = storeIfAdsAllowed();
  if (!remote || !flag(*remote, AD_Placeholders::RewardedInterstitial)) return false;
  AdmobAdsManager* manager = AdmobAdsManager::Instance();
  // Ready only in the IsLoaded state; an ad that is loading or already on screen counts as
  // unavailable.
  return manager && manager->rewardedInterstitialViewState == AdsViewState::IsLoaded;
}

void VKT_AdsManager::ShowRewardedInterstitial(std::function<void()> rewardedFuction,
                                              std::function<void()> SkipFunction,
                                              std::function<void()> /*claimBtnFunction*/) {
  if (!store()) return;
  AdmobAdsManager* manager = AdmobAdsManager::Instance();
  if (!manager) {
    engine::log::info("Ads Instance Not Found!");
    return;
  }
  manager->ShowRewardedInterstitialAd(std::move(rewardedFuction), std::move(SkipFunction));
}

void VKT_AdsManager::RequestRewardedInterstitial() {
  if (!IsInternetAvailable()) return;
  config::RemoteConfigManager* remote = store();
  if (!remote || !flag(*remote, AD_Placeholders::RewardedInterstitial)) return;
  if (AdmobAdsManager* manager = AdmobAdsManager::Instance()) {
    manager->RequestAdmobRewardedInterstitial();
  }
}

// --- App open ---

namespace {
// The gate of both app-open operations, without the placement flag.
config::RemoteConfigManager* storeIfAppOpenAllowed() {
  config::RemoteConfigManager* remote = storeIfAdsAllowed();
  return remote && flag(*remote, AD_Placeholders::AppOpen) ? remote : nullptr;
}
}  // namespace

void VKT_AdsManager::ShowAppOpen(AD_Placeholders sequenceID) {
  config::RemoteConfigManager* remote = storeIfAppOpenAllowed();
  // Three flags must agree: HideAllAds off, AppOpen on and the placement's own flag on.
  if (!remote || !flag(*remote, sequenceID)) return;
  if (flag(*remote, AD_Placeholders::useAdmobAppOpen)) {
    if (auto* controller = direct(&AdmobManagerWrapper::AppOpenController)) {
      controller->ShowAppOpenAd();
    } else {
      warnNoController("app-open");
    }
  } else if (AdsManagerWrapper* wrapper = mediation()) {
    wrapper->ShowAppOpen();
  }
}

// Takes no placement, so a true result does not promise that ShowAppOpen will show: the flag of
// the placement passed there can still refuse.
bool VKT_AdsManager::IsAppOpenReady() {
  config::RemoteConfigManager* remote = storeIfAppOpenAllowed();
  if (!remote) return false;
  if (flag(*remote, AD_Placeholders::useAdmobAppOpen)) {
    auto* controller = direct(&AdmobManagerWrapper::AppOpenController);
    return controller && controller->IsAppOpenAvailable();
  }
  AdsManagerWrapper* wrapper = mediation();
  return wrapper && wrapper->isAppOpenReady();
}

void VKT_AdsManager::CheckNetworkConnection() {
  if (AdsManagerWrapper* wrapper = mediation()) wrapper->CheckNetworkConnection();
}

// --- Current screen ---

CurrentScreen::CurrentScreen() {
  // Binds the name to the overload without arguments, which takes its index from the component's
  // field.
  registerOperation("SetCurrentScreen", &CurrentScreen::SetCurrentScreenFromIndex);
}

void CurrentScreen::SetCurrentScreenFromIndex() { SetCurrentScreen(m_currentScreenIndex); }

void CurrentScreen::SetCurrentScreen(int m_currentScreenIndex) {
  static constexpr std::string_view kScreens[] = {MYSTATIC::STORE, MYSTATIC::HOME, MYSTATIC::SHOP};
  // The parameter hides the field of the same name, so the check and the lookup use the caller's
  // value. Indexes 0 to 2 are accepted and any other leaves currentScreen as it was; the 3 must
  // change together with the table.
  if (m_currentScreenIndex < 0 || m_currentScreenIndex >= 3) return;
  currentScreen = std::string(kScreens[m_currentScreenIndex]);
}

}  // namespace ads
