/*
 * Drives the mediation SDK: initialises it, loads and shows its ads, and passes paid revenue to
 * analytics and attribution. InitializeMax may be called repeatedly until the SDK answers;
 * OnInitialized then raises InitSucceded, which the load and show methods check first, loads the
 * initial ads and registers the notifications. Those notifications drive the rest: a closed
 * interstitial starts the cap and the next load, and a received reward is only noted and paid out
 * later by update. Routines handle the start-up app-open ad and the connection check, which tries
 * the initialisation again.
 */
#include "ads/ads_manager_wrapper.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "ads/vkt_ads_manager.h"
#include "config/firebase_analytics.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/survivor.h"
#include "services/analytics_sdk.h"
#include "services/mediation_sdk.h"
#include "services/service_hub.h"
#include "state/pref_keys.h"

namespace ads {

namespace {

using services::AdFormat;
using services::AdInfo;
using services::MediationError;
using services::MediationReward;

// How the attribution records name this mediation network.
constexpr const char* kMediationNetworkType = "mediation";

// Analytics events of the notifications, by format; empty where none is sent.
struct FormatEvents {
  const char* displayed;
  const char* displayFailed;
  const char* loaded;
  const char* loadFailed;
};
// Event names go out literally, so changing a single letter, even in "rewded" or "appopeen", would
// start a separate event. The entries are matched to the fields by position.
constexpr FormatEvents kInterstitialEvents{"max_int_ad_show", "max_int_ad_show_fail",
                                           "max_int_ad_loaded", "max_int_ad_load_fail"};
constexpr FormatEvents kRewardedEvents{"max_rewded_ad_show", "max_rewded_ad_show_fail",
                                       "max_rewded_ad_loaded", "max_rewded_ad_load_fail"};
constexpr FormatEvents kAppOpenEvents{"max_appopen_ad_show", "max_appopeen_ad_show_fail",
                                      "max_appopen_ad_loaded", "max_appopeen_ad_load_fail"};
// The two empty names still get handlers, but AnalyticsEvent returns on an empty name and sends
// nothing.
constexpr FormatEvents kBannerEvents{"", "", "max_banner_ad_loaded", "max_banner_ad_load_fail"};

// The analytics SDK takes no empty parameter values.
std::string orUnknown(const std::string& text) { return text.empty() ? "unknown" : text; }

// Seventeen significant digits are enough to read the same double back, at the price of longer
// texts: 0.1 becomes "0.10000000000000001". The classic locale fixes the decimal point.
std::string decimalText(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  out << value;
  return out.str();
}

}  // namespace

// The strings are independent of the method names: renaming a method does not rename the operation
// registered for it.
AdsManagerWrapper::AdsManagerWrapper() {
  registerOperation("InitializedMaxMediation", &AdsManagerWrapper::InitializedMaxMediation);
  registerOperation("CheckInternetConnectivity", &AdsManagerWrapper::CheckInternetConnectivity);
  registerOperation("CheckNetworkConnection", &AdsManagerWrapper::CheckNetworkConnection);
}

void AdsManagerWrapper::awake() {
  // Settles who owns Instance before start runs, which lets only the owner initialise the SDK.
  engine::claimSurvivor(Instance, *this);
}

void AdsManagerWrapper::start() {
  if (Instance.get() != this) return;  // a duplicate on its way out
  InitializeMax();
}

void AdsManagerWrapper::onDestroy() { engine::releaseSurvivor(Instance, *this); }

// Asked for anew at each use and null while no hub is running, so a caller tests the pointer or
// has just had it tested.
services::MediationSdk* AdsManagerWrapper::sdk() const {
  services::ServiceHub* hub = services::ServicesHost::current();
  return hub ? &hub->mediationAds() : nullptr;
}

// The label, when one is assigned, keeps only the latest text; the engine log has the full
// sequence.
void AdsManagerWrapper::Log(std::string_view text) {
  engine::log::info(text);
  if (engine::Text* label = _log.get()) label->text = std::string(text);
}

// Needs no wrapper object, so handlers can call it without holding a reference to one. Without an
// analytics instance the event is dropped.
void AdsManagerWrapper::AnalyticsEvent(std::string_view name) {
  if (name.empty()) return;
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    analytics->Event(name);
  }
}

// --- Initialisation ---

void AdsManagerWrapper::InitializedMaxMediation() { InitializeMax(); }

// Reached from start, from the registered operation and from ConnectionRoutine. It does nothing
// after a success, and before that each call asks the SDK again.
void AdsManagerWrapper::InitializeMax() {
  if (InitSucceded) return;
  services::MediationSdk* mediation = sdk();
  if (!mediation) {
    engine::log::warning("ads: no mediation SDK is running; initialisation skipped");
    return;
  }
  mediation->setHasUserConsent(true);
  Log("InitCalled");
  // One handler for the life of the wrapper, however often this runs before
  // the SDK answers.
  if (!initHandlerAdded_) {
    initHandlerAdded_ = true;
    engine::Ref<AdsManagerWrapper> self(this);
    mediation->addInitializationCompleteHandler([self] {
      if (AdsManagerWrapper* wrapper = self.get()) wrapper->OnInitialized();
    });
  }
  // An empty key is logged but does not stop the call; the key is still set and the SDK is still
  // asked to initialise.
  if (SdkKey.empty()) engine::log::error("ads: the mediation SDK key is empty");
  mediation->setSdkKey(SdkKey);
  mediation->initializeSdk();
}

void AdsManagerWrapper::OnInitialized() {
  if (InitSucceded) return;  // the SDK repeats its handlers after a later initializeSdk()
  services::MediationSdk* mediation = sdk();
  if (!mediation) return;
  // Has to be raised before the loads below: LoadRewardedAd and LoadInterstitial return at once
  // while it is false.
  InitSucceded = true;
  Log("InitSuccess");
  if (adType == AdsType::TestAds) mediation->showMediationDebugger();
  LoadRewardedAd();
  mediation->loadAd(AdFormat::AppOpen, AppOpenID);
  LoadInterstitial();
  // Creates the medium rectangle ahead of time, so ShowRectBanner only has to show it.
  mediation->createBanner(AdFormat::MRec, RectBannerID, services::AdPosition::BottomLeft);
  RegisterNotifications(*mediation);
  // Waits for AppOpenLoaded, which the loaded handler registered just above sets.
  startRoutine(ShowAppOpenWhenItIsLoaded());
}

void AdsManagerWrapper::RegisterNotifications(services::MediationSdk& mediation) {
  // The SDK keeps each handler it is given, so a second pass would report every payment twice.
  if (notificationsRegistered_) return;
  notificationsRegistered_ = true;
  const engine::Ref<AdsManagerWrapper> self(this);

  // Revenue is followed for all five formats, including the medium rectangle, which has no row in
  // the analytics table further down.
  for (AdFormat format : {AdFormat::Rewarded, AdFormat::Interstitial, AdFormat::AppOpen,
                          AdFormat::Banner, AdFormat::MRec}) {
    mediation.events(format).revenuePaid.add([self](const std::string&, const AdInfo& info) {
      if (AdsManagerWrapper* wrapper = self.get()) wrapper->OnRevenuePaid(info);
    });
  }
  mediation.events(AdFormat::Interstitial).hidden.add([self](const std::string&, const AdInfo&) {
    if (AdsManagerWrapper* wrapper = self.get()) wrapper->OnInterstitialHidden();
  });
  mediation.events(AdFormat::Rewarded).hidden.add([self](const std::string&, const AdInfo&) {
    if (AdsManagerWrapper* wrapper = self.get()) wrapper->OnRewardedHidden();
  });
  // Only notes the reward and its frame. The callback is run by update, outside the SDK's
  // notification.
  mediation.events(AdFormat::Rewarded)
      .rewardReceived.add([self](const std::string&, const MediationReward&, const AdInfo&) {
        AdsManagerWrapper* wrapper = self.get();
        if (!wrapper) return;
        wrapper->isRewarded = true;
        wrapper->rewardFrame_ = wrapper->engine().clock().frameCount();
      });

  const std::pair<AdFormat, FormatEvents> table[] = {
      {AdFormat::Interstitial, kInterstitialEvents},
      {AdFormat::Rewarded, kRewardedEvents},
      {AdFormat::AppOpen, kAppOpenEvents},
      {AdFormat::Banner, kBannerEvents},
  };
  // The handlers copy the name pointers out of the table. The table ends with this function, but
  // the string literals it points to do not.
  for (const auto& [format, names] : table) {
    services::MediationEvents& events = mediation.events(format);
    events.displayed.add(
        [name = names.displayed](const std::string&, const AdInfo&) { AnalyticsEvent(name); });
    events.displayFailed.add([name = names.displayFailed](const std::string&, const MediationError&,
                                                          const AdInfo&) { AnalyticsEvent(name); });
    events.loaded.add([self, format, name = names.loaded](const std::string&, const AdInfo&) {
      if (format == AdFormat::AppOpen) {
        // This is what releases ShowAppOpenWhenItIsLoaded. It stays raised after the first
        // app-open load.
        if (AdsManagerWrapper* wrapper = self.get()) wrapper->AppOpenLoaded = true;
      }
      AnalyticsEvent(name);
    });
    events.loadFailed.add([name = names.loadFailed](const std::string&, const MediationError&) {
      AnalyticsEvent(name);
    });
  }
}

// --- Revenue ---

void AdsManagerWrapper::OnRevenuePaid(const AdInfo& info) {
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) return;
  double revenue = info.revenue;
  // Finiteness is tested separately because NaN compares false with 0 and would pass the second
  // test. A refused amount is still reported, as 0.
  if (!std::isfinite(revenue) || revenue < 0) {
    engine::log::warning("ads: revenue " + decimalText(revenue) + " of " + info.adUnitId +
                         " refused; reported as 0");
    revenue = 0;
  }
  const std::string format(services::toString(info.format));
  // Analytics is optional here: while it is not initialised this block is skipped, and the
  // attribution record below is sent regardless.
  if (config::FirebaseAnalytics::isInitialized) {
    // An exception from the analytics call ends here, so it cannot keep the attribution record
    // from being sent.
    try {
      hub->analytics().logEvent("ad_impression", services::AnalyticsParameters{
                                                     {"ad_platform", std::string("AppLovin")},
                                                     {"ad_source", orUnknown(info.networkName)},
                                                     {"ad_unit_name", orUnknown(info.adUnitId)},
                                                     {"ad_format", format},
                                                     {"value", revenue},
                                                     {"currency", std::string("USD")},
                                                 });
    } catch (const std::exception& e) {
      engine::log::warning(std::string("ads: ad_impression not logged: ") + e.what());
    }
  }
  services::AdRevenueRecord record;
  record.monetizationNetwork = "af_ad_revenue";
  record.mediationNetwork = kMediationNetworkType;
  record.revenue = revenue;
  record.currency = "USD";
  // Attribution gets the identifiers as they came, without the "unknown" substitute. The payload
  // repeats the revenue after the check above, so a refused amount appears as "0" there too.
  record.additionalParameters = {
      {"ad_unit", info.adUnitId},
      {"ad_type", format},
      {"placement", info.placement},
      {"ecpm_payload", decimalText(revenue)},
  };
  hub->attribution().logAdRevenue(record);
}

// --- Interstitial ---

void AdsManagerWrapper::LoadInterstitial() {
  if (!InitSucceded) return;
  if (services::MediationSdk* mediation = sdk()) mediation->loadAd(AdFormat::Interstitial, InterID);
}

// False also during the cap after a close, even if the SDK has an ad ready.
bool AdsManagerWrapper::isInterStitialAvailable() const {
  if (!InitSucceded || !isInterstitialShow) return false;
  services::MediationSdk* mediation = sdk();
  return mediation && mediation->isAdReady(AdFormat::Interstitial, InterID);
}

void AdsManagerWrapper::ShowInterstitial() {
  if (!isInterStitialAvailable()) return;
  // The pointer needs no test of its own: isInterStitialAvailable has just returned true, which it
  // does only with an SDK present.
  sdk()->showAd(AdFormat::Interstitial, InterID);
}

void AdsManagerWrapper::OnInterstitialHidden() {
  // An older countdown must not end the new cap early. With a cap of 30 seconds and closes at 0
  // and 20, the first routine would allow interstitials again at 30 instead of 50.
  if (capping_) stopRoutine(capping_);
  capping_ = startRoutine(StartCappingTime());
  // The next ad is requested while the cap is still running, so it can be ready when the cap ends.
  LoadInterstitial();
}

// Blocks interstitials for the configured number of seconds after a close. A missing configuration
// or a negative value is treated as 0, so the block ends as soon as the zero-length wait does.
engine::Routine AdsManagerWrapper::StartCappingTime() {
  int seconds = 0;
  if (config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get()) {
    seconds = store->GetRemoteConfigIntegerValue(config::AD_Placeholders::InterstitialCapTime);
  } else {
    engine::log::warning("ads: no remote configuration; interstitials are not capped");
  }
  if (seconds < 0) {
    engine::log::warning("ads: InterstitialCapTime " + std::to_string(seconds) +
                         " refused; interstitials are not capped");
    seconds = 0;
  }
  CappingTime = seconds;
  // Lowered before the wait and raised after it. A routine stopped in between leaves it down,
  // which is right only because OnInterstitialHidden starts a new one immediately.
  isInterstitialShow = false;
  co_await engine::WaitRealtime{static_cast<double>(CappingTime)};
  isInterstitialShow = true;
}

// --- Rewarded ---

void AdsManagerWrapper::LoadRewardedAd() {
  if (!InitSucceded) return;
  if (services::MediationSdk* mediation = sdk()) mediation->loadAd(AdFormat::Rewarded, RewardedID);
}

bool AdsManagerWrapper::IsRewardedVideoAvailable() const {
  if (!InitSucceded) return false;
  services::MediationSdk* mediation = sdk();
  return mediation && mediation->isAdReady(AdFormat::Rewarded, RewardedID);
}

// The reward callback is kept only if an ad is ready. Otherwise a load is requested and _Reward is
// discarded without being called, so callers check IsRewardedVideoAvailable first.
void AdsManagerWrapper::ShowRewardedVideo(std::function<void()> _Reward,
                                          const std::string& placement) {
  if (!InitSucceded) return;
  services::MediationSdk* mediation = sdk();
  if (!mediation) return;
  // The reward-received handler is registered with the other notifications.
  if (!mediation->isAdReady(AdFormat::Rewarded, RewardedID)) {
    LoadRewardedAd();
    return;
  }
  // A new show owns the reward from now on; a closed show's late reward is
  // no longer awaited.
  closedShowReward_ = nullptr;
  // Stored before showAd, so that a reward notification finds it in place. Any callback still
  // waiting here from an earlier show is replaced.
  RewardHandle = std::move(_Reward);
  mediation->showAd(AdFormat::Rewarded, RewardedID, placement);
}

// Two orders are possible. If the reward came before the close, isRewarded is already set and
// RewardHandle stays for update; if not, the callback moves to closedShowReward_, where a late
// reward can still find it.
void AdsManagerWrapper::OnRewardedHidden() {
  // Closed before its reward arrived: the SDK may still send the reward just
  // after the close, so the callback waits aside until the next show.
  if (!isRewarded && RewardHandle) closedShowReward_ = std::exchange(RewardHandle, nullptr);
  LoadRewardedAd();
}

// Pays out a noted reward on a later frame. A reward received in frame 100 is held back by an
// update in frame 100, since 100 >= 100, and delivered in frame 101.
void AdsManagerWrapper::update() {
  if (!isRewarded) return;
  // Never in the frame of the notification itself, whatever the update order.
  if (rewardFrame_ >= engine().clock().frameCount()) return;
  isRewarded = false;
  // The current show's callback comes first; the one set aside by OnRewardedHidden is used only
  // when there is none.
  std::function<void()> reward =
      RewardHandle ? std::exchange(RewardHandle, nullptr) : std::exchange(closedShowReward_, nullptr);
  // Both slots are emptied before the callback runs. The callback may itself call
  // ShowRewardedVideo, and clearing afterwards would erase the handle of that new show.
  RewardHandle = nullptr;
  closedShowReward_ = nullptr;
  if (reward) reward();
}

// --- Banner and medium rectangle ---

void AdsManagerWrapper::ShowBanner(services::AdPosition pos) {
  // While a banner is up, further calls are ignored, including their position; moving it takes a
  // HideBanner first.
  if (!InitSucceded || BannerShown) return;
  services::MediationSdk* mediation = sdk();
  if (!mediation) return;
  // Created on each show rather than once, which is how a new position takes effect.
  mediation->createBanner(AdFormat::Banner, BannerID, pos);
  mediation->setBannerExtraParameter(BannerID, "adaptive_banner", "true");
  mediation->showBanner(AdFormat::Banner, BannerID);
  Log("Banner Show");
  BannerShown = true;
  if (engine::GameObject* bar = BannerBar.get()) bar->setActive(true);
}

void AdsManagerWrapper::HideBanner() {
  if (!InitSucceded || !BannerShown) return;
  // Without an SDK the backdrop and the flag are still reset, so a later ShowBanner is not blocked
  // by a stale BannerShown.
  if (services::MediationSdk* mediation = sdk()) mediation->hideBanner(AdFormat::Banner, BannerID);
  if (engine::GameObject* bar = BannerBar.get()) bar->setActive(false);
  BannerShown = false;
}

// The position argument is ignored: the rectangle's place is fixed when it is created, at the
// bottom left.
void AdsManagerWrapper::ShowRectBanner(services::AdPosition /*pos*/) {
  if (!InitSucceded) return;
  if (services::MediationSdk* mediation = sdk()) {
    mediation->showBanner(AdFormat::MRec, RectBannerID);
  }
}

void AdsManagerWrapper::HideRectBanner() {
  if (!InitSucceded) return;
  services::MediationSdk* mediation = sdk();
  if (!mediation) return;
  mediation->hideBanner(AdFormat::MRec, RectBannerID);
  if (engine::GameObject* bar = mREC_bannerBar.get()) bar->setActive(false);
  // Puts the rectangle in place again for the next ShowRectBanner, which does not create one. The
  // position has to match the one used in OnInitialized.
  mediation->createBanner(AdFormat::MRec, RectBannerID, services::AdPosition::BottomLeft);
}

// --- App open ---

void AdsManagerWrapper::ShowAppOpen() {
  if (!InitSucceded) return;
  services::MediationSdk* mediation = sdk();
  if (!mediation) return;
  Log("AppOpen Call");
  if (mediation->isAdReady(AdFormat::AppOpen, AppOpenID)) {
    mediation->showAd(AdFormat::AppOpen, AppOpenID);
    Log("AppOpen Show");
  }
  // Reached in both cases: after a show it requests the following ad, and with nothing ready it
  // only prepares one for a later call.
  Log("AppOpen load");
  mediation->loadAd(AdFormat::AppOpen, AppOpenID);
}

bool AdsManagerWrapper::isAppOpenReady() const {
  services::MediationSdk* mediation = sdk();
  return mediation && mediation->isAdReady(AdFormat::AppOpen, AppOpenID);
}

void AdsManagerWrapper::AskForAppOpen(config::AD_Placeholders placement) {
  // A requestAppOpen callback, when set, takes the place of the facade call, so whoever sets it
  // decides what each placement leads to.
  if (requestAppOpen) {
    requestAppOpen(placement);
  } else {
    VKT_AdsManager::ShowAppOpen(placement);
  }
}

// Waits for the first app-open load, then runs the start-up check unless the direct network has
// it. A run that finds no 1 under firstTime shows nothing and stores 1; later runs find it and ask
// for the ad.
engine::Routine AdsManagerWrapper::ShowAppOpenWhenItIsLoaded() {
  co_await engine::WaitUntil{[this] { return AppOpenLoaded; }};
  config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  // Mirrors the test in the direct app-open controller: a missing configuration means flag off,
  // and the check falls to this wrapper. The two conditions must stay opposite, so that only one
  // side reads and writes firstTime.
  if (store && store->GetRemoteConfigBoolValue(config::AD_Placeholders::useAdmobAppOpen)) {
    co_return;  // the direct network shows the start-up ad
  }
  engine::PreferenceStore& prefs = engine().prefs();
  if (game::prefs::get(prefs, game::PrefKeys::firstTime) == 1) {
    AskForAppOpen(config::AD_Placeholders::OpenAppOnStart);
  }
  game::prefs::set(prefs, game::PrefKeys::firstTime, 1);
}

void AdsManagerWrapper::onApplicationPause(bool paused) {
  if (paused) return;
  // Coming back from an ad is not a real return to the game. The mark excuses one resume only and
  // leaves the time stamp untouched.
  if (AdShown) {
    AdShown = false;
    return;
  }
  const Clock::time_point now = engine().date().now();
  // The earliest time stamp is too far back for the subtraction: always long ago.
  const bool longAgo =
      Time1ForAds == Clock::time_point::min() ||
      std::chrono::duration<double>(now - Time1ForAds.value()).count() > kResumeAppOpenDelaySeconds;
  if (!longAgo) return;
  // Stamped only when an ad is asked for, so resumes turned away as too early do not push the next
  // one further out.
  Time1ForAds = now;
  AskForAppOpen(config::AD_Placeholders::AppOpenResume);
}

// --- Connection ---

bool AdsManagerWrapper::IsOnline() const { return engine().app().isOnline(); }

// The check needs the local useNoInternetPopup switch as well as the remote IsNoInternetPanel
// flag.
void AdsManagerWrapper::CheckNetworkConnection() {
  config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  if (!store || !useNoInternetPopup) return;
  if (!store->GetRemoteConfigBoolValue(config::AD_Placeholders::IsNoInternetPanel)) return;
  // A repeated call restarts the check from its first wait, so two routines never run side by
  // side.
  if (connection_) stopRoutine(connection_);
  connection_ = startRoutine(ConnectionRoutine());
}

// Online, the path is shortWait, then longWait, then another try at initialising. Offline, the
// panel opens and one more longWait comes in between. Both paths go on to the steps after the
// branch without testing the connection again.
engine::Routine AdsManagerWrapper::ConnectionRoutine() {
  co_await shortWait;
  if (IsOnline()) {
    Log("Internet Available");
  } else {
    if (engine::GameObject* panel = NoInternetPanel.get()) panel->setActive(true);
    engine().setTimeScale(0);
    co_await longWait;
  }
  // Looked up again after the waits, since the instance seen when the routine started may no
  // longer be there.
  if (config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get()) {
    if (!store->isInitialized) store->InitializeAfterInternet();
  }
  co_await longWait;
  // Covers a start that had no connection; it returns at once if the SDK has already initialised.
  InitializeMax();
}

// Only ever closes the panel. While offline it changes nothing, and opening the panel is left to
// ConnectionRoutine.
void AdsManagerWrapper::CheckInternetConnectivity() {
  if (!IsOnline()) return;
  if (engine::GameObject* panel = NoInternetPanel.get()) panel->setActive(false);
}

// A null panel is accepted and ignored, here and in HidePanel.
void AdsManagerWrapper::ShowPanel(engine::GameObject* Panel) {
  if (Panel) Panel->setActive(true);
}

void AdsManagerWrapper::HidePanel(engine::GameObject* Panel) {
  if (Panel) Panel->setActive(false);
}

}  // namespace ads
