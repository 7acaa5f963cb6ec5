/*
 * Runs the direct ad SDK for the game: initialises it once, loads ads, shows them on request and
 * reports paid values to attribution. The wrapper's start leads through the SDK's completion
 * handler to OnInitialized, which tells the full-screen controllers to load. The app-open,
 * interstitial and rewarded controllers share one pair of templates, loadFullScreenAd and
 * registerFullScreenEvents, and differ only in a FullScreenFormat record. A loaded ad gets its own
 * handlers, and its close or failure to open starts the next load, so the cycle keeps itself
 * going. The banner and medium rectangle instead keep one view each and load into it.
 */
#include "ads/admob_manager_wrapper.h"

#include <locale>
#include <optional>
#include <sstream>
#include <utility>

#include "ads/admob_ads_manager.h"
#include "ads/ads_manager_wrapper.h"
#include "ads/vkt_ads_manager.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/survivor.h"
#include "services/analytics_sdk.h"
#include "services/service_hub.h"
#include "state/pref_keys.h"

namespace ads {

namespace {

using services::AdFormat;
using services::DirectAdError;
using services::DirectAdValue;
using services::DirectFullScreenAd;

// How the attribution records name this network, and the name of the SDK's
// ad-value record that they carry as "ad_type".
constexpr const char* kDirectNetworkType = "googleadmob";
constexpr const char* kAdValueTypeName = "AdValue";

// Looks the SDK up through the current service hub on each call instead of caching it. Null when
// no hub is running, so callers check the result before use.
services::DirectAdSdk* directSdk() {
  services::ServiceHub* hub = services::ServicesHost::current();
  return hub ? &hub->directAds() : nullptr;
}

// The classic locale keeps the decimal point a full stop whatever the global locale is. The
// stream's default six significant digits apply: 10.0 gives "10" and 1234567 gives "1.23457e+06".
std::string numberText(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

// "<format> paid 8000 USD.": the value as the SDK reports it, in micros.
std::string paidText(const char* prefix, const DirectAdValue& value) {
  // The micros are printed unconverted: 8000 stands for 0.008 of the currency unit.
  return std::string(prefix) + " " + std::to_string(value.valueMicros) + " " + value.currencyCode +
         ".";
}

// --- The three full-screen controllers share everything but their texts ---

struct FullScreenTexts {
  const char* loading;
  // This text, like loaded and failedToOpen, ends in a space because the SDK's message is appended
  // to it directly.
  const char* loadFailed;
  const char* loaded;
  const char* paid;  // followed by the value and the currency
  const char* impression;
  const char* clicked;
  const char* opened;
  const char* closed;
  const char* failedToOpen;
  engine::LogLevel failureLevel;  // of the two failure lines
};

// The three tables are filled by position, so a field moved or inserted in FullScreenTexts has to
// be moved in each of them; two swapped texts would still compile.
constexpr FullScreenTexts kInterstitialTexts{
    "Loading the interstitial ad.",
    "interstitial ad failed to load an ad with error : ",
    "Interstitial ad loaded with response : ",
    "Interstitial ad paid",
    "Interstitial ad recorded an impression.",
    "Interstitial ad was clicked.",
    "Interstitial ad full screen content opened.",
    "Interstitial ad full screen content closed.",
    "Interstitial ad failed to open full screen content with error : ",
    engine::LogLevel::Info,
};

constexpr FullScreenTexts kAppOpenTexts{
    "Loading the app open ad.",
    "app open ad failed to load an ad with error : ",
    "App open ad loaded with response : ",
    "App open ad paid",
    "App open ad recorded an impression.",
    "App open ad was clicked.",
    "App open ad full screen content opened.",
    "App open ad full screen content closed.",
    "App open ad failed to open full screen content with error : ",
    engine::LogLevel::Info,
};

// The rewarded format writes its two failure lines as errors, while the other two formats write
// theirs as plain information.
constexpr FullScreenTexts kRewardedTexts{
    "Loading the rewarded ad.",
    "Rewarded ad failed to load an ad with error : ",
    "Rewarded ad loaded with response : ",
    "Rewarded ad paid",
    "Rewarded ad recorded an impression.",
    "Rewarded ad was clicked.",
    "Rewarded ad full screen content opened.",
    "Rewarded ad full screen content closed.",
    "Rewarded ad failed to open full screen content with error : ",
    engine::LogLevel::Error,
};

// One controller's format: what it loads, where it keeps the ad, how it loads again.
template <class Controller>
struct FullScreenFormat {
  // The record is copied into each handler, because the one handed to loadFullScreenAd is a
  // temporary that is gone by the time the SDK answers.
  AdFormat format;
  // May be kept as a bare pointer: the tables are namespace-level constants and outlive the
  // handlers.
  const FullScreenTexts* texts;
  std::string Controller::*adUnit;
  // Called again from the close and failed-to-open handlers, which is how one ad follows another.
  void (Controller::*load)();
  // Points at a private member. Access is checked where the pointer is formed, inside the
  // controller's own load method, so the shared templates need no friendship.
  std::shared_ptr<DirectFullScreenAd> Controller::*held;
  bool Controller::*loadedMark;  // set at a successful load; may be null
};

// Runs once for each successfully loaded ad, from the load answer, since the handlers are added to
// that ad's own event lists. They capture a Ref and a copy of the record, not the two references
// passed in, which may not outlive this call.
template <class Controller>
void registerFullScreenEvents(Controller& controller, DirectFullScreenAd& ad,
                              const FullScreenFormat<Controller>& kind) {
  const engine::Ref<Controller> self(&controller);
  const FullScreenTexts& texts = *kind.texts;
  services::DirectAdEvents& events = ad.events;
  events.paid.add([self, kind](const DirectAdValue& value) {
    Controller* owner = self.get();
    if (!owner) return;
    engine::log::info(paidText(kind.texts->paid, value));
    // The ad unit is read from the controller when the payment arrives, not when the ad was
    // loaded.
    AdmobManagerWrapper::SendAppsflyerRevenueEvent(value, owner->*kind.adUnit);
  });
  // Builds a handler that only writes one fixed line. Keeping the bare pointer is enough, as the
  // texts are string literals.
  const auto logLine = [self](const char* text) {
    return [self, text] {
      if (self) engine::log::info(text);
    };
  };
  events.impressionRecorded.add(logLine(texts.impression));
  events.clicked.add(logLine(texts.clicked));
  events.fullScreenContentOpened.add(logLine(texts.opened));
  events.fullScreenContentClosed.add([self, kind] {
    Controller* owner = self.get();
    if (!owner) return;
    // Marks come before the reload: they tell the mediation wrapper that a full-screen ad was up,
    // so its next resume asks for no app-open ad.
    AdmobManagerWrapper::SetAdShownMarks();
    engine::log::info(kind.texts->closed);
    (owner->*kind.load)();
  });
  // A failure to open loads the next ad just as a close does, but sets no AdShown mark, because no
  // ad covered the game.
  events.fullScreenContentFailed.add([self, kind](const DirectAdError& error) {
    Controller* owner = self.get();
    if (!owner) return;
    engine::log::write(kind.texts->failureLevel, kind.texts->failedToOpen + error.message);
    (owner->*kind.load)();
  });
}

// Drops the held ad and asks for a new one. A failed load is logged and not
// retried: the next load follows the next close or failure to open.
template <class Controller>
void loadFullScreenAd(Controller& controller, const FullScreenFormat<Controller>& kind) {
  // The old ad goes before the new one is requested, so the availability checks report false from
  // here until an answer arrives. They stay false if the load fails or no SDK is running.
  if (auto& held = controller.*kind.held) {
    held->destroy();
    held.reset();
  }
  engine::log::info(kind.texts->loading);
  services::DirectAdSdk* sdk = directSdk();
  if (!sdk) {
    engine::log::warning("ads: no direct ad SDK is running; the ad is not loaded");
    return;
  }
  const engine::Ref<Controller> self(&controller);
  // The answer may come after the controller has been destroyed, hence the Ref. In that case the
  // ad is neither stored nor given handlers.
  sdk->load(
      kind.format, controller.*kind.adUnit,
      [self, kind](std::shared_ptr<DirectFullScreenAd> ad, std::optional<DirectAdError> error) {
        Controller* owner = self.get();
        if (!owner) return;
        // Either sign of failure is enough: an ad that arrives together with an error is not kept,
        // and a missing ad without an error is logged as "no ad".
        if (!ad || error) {
          engine::log::write(kind.texts->failureLevel,
                             kind.texts->loadFailed + (error ? error->message : "no ad"));
          return;
        }
        engine::log::info(kind.texts->loaded + ad->responseInfo());
        // Two loads in flight: the later answer replaces the earlier ad.
        if (auto& held = owner->*kind.held) held->destroy();
        owner->*kind.held = ad;
        // Only ever raised here, so it means that some load has succeeded, not that an ad is held
        // now.
        if (kind.loadedMark) owner->*kind.loadedMark = true;
        registerFullScreenEvents(*owner, *ad, kind);
      });
}

// Holding an ad is not enough, since the SDK may decline to show one it has already delivered.
// Null counts as not showable.
bool canShow(const std::shared_ptr<DirectFullScreenAd>& ad) { return ad && ad->canShowAd(); }

// The mediation wrapper's banner backdrop, when there is one.
void setBannerBar(bool active) {
  // The backdrop belongs to the mediation wrapper, so the direct banner reaches across to it. With
  // no wrapper or no bar assigned the call does nothing.
  AdsManagerWrapper* mediation = AdsManagerWrapper::Instance.get();
  if (!mediation) return;
  if (engine::GameObject* bar = mediation->BannerBar.get()) bar->setActive(active);
}

}  // namespace

// --- AppOpenController ---

void AppOpenController::start() { startRoutine(ShowAppOpenOnStart()); }

// The one format that passes a loadedMark, because ShowAppOpenOnStart waits for AppOpenLoaded.
void AppOpenController::LoadAppOpenAd() {
  loadFullScreenAd<AppOpenController>(
      *this, {AdFormat::AppOpen, &kAppOpenTexts, &AppOpenController::AppOpenId,
              &AppOpenController::LoadAppOpenAd, &AppOpenController::appOpenAd_,
              &AppOpenController::AppOpenLoaded});
}

// Starts no load itself, neither here nor after a successful show; the ad's close and failure
// handlers do that.
void AppOpenController::ShowAppOpenAd() {
  if (!canShow(appOpenAd_)) {
    engine::log::info("App open ad is not ready yet.");
    return;
  }
  engine::log::info("Showing app open ad.");
  appOpenAd_->show();
}

// A looser test than the interstitial and rewarded ones: it does not ask the SDK whether the held
// ad can be shown, so true here can still end in "not ready yet" above.
bool AppOpenController::IsAppOpenAvailable() const { return appOpenAd_ != nullptr; }

// Waits for the first successful load, however late, and stays suspended if none succeeds. A first
// run finds no 1 under firstTime, shows nothing and stores 1; the second run reads that 1 and asks
// for the ad.
engine::Routine AppOpenController::ShowAppOpenOnStart() {
  co_await engine::WaitUntil{[this] { return AppOpenLoaded; }};
  // The mediation wrapper runs the same check while the flag is off.
  config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  // A missing configuration counts as flag off. Leaving before firstTime is touched matters: if
  // both wrappers ran the check, the first would store 1 and the second would read it and show an
  // ad on the very first run.
  if (!store || !store->GetRemoteConfigBoolValue(config::AD_Placeholders::useAdmobAppOpen)) {
    co_return;
  }
  engine::PreferenceStore& prefs = engine().prefs();
  if (game::prefs::get(prefs, game::PrefKeys::firstTime) == 1) {
    // Goes through the ad facade rather than ShowAppOpenAd, so the choice of network stays in one
    // place.
    VKT_AdsManager::ShowAppOpen(config::AD_Placeholders::OpenAppOnStart);
  }
  // Written after the check above, otherwise the first run would see its own mark.
  game::prefs::set(prefs, game::PrefKeys::firstTime, 1);
}

// --- InterstitialController ---

void InterstitialController::LoadInterstitialAd() {
  // The final null means no mark is raised: no routine waits for the first interstitial.
  loadFullScreenAd<InterstitialController>(
      *this, {AdFormat::Interstitial, &kInterstitialTexts, &InterstitialController::InterstitalID,
              &InterstitialController::LoadInterstitialAd, &InterstitialController::interstitialAd_,
              nullptr});
}

// Checks only that an ad is held; callers that need the SDK's word on it ask
// IsAdmobInterstitialAvailable first. If the SDK then reports a failure to open, the handler
// registered at load time requests the next ad.
void InterstitialController::ShowInterstitialAd() {
  engine::log::info("Showing interstitial ad.");
  if (!interstitialAd_) {
    engine::log::warning("ads: no direct interstitial is loaded; nothing to show");
    return;
  }
  interstitialAd_->show();
}

bool InterstitialController::IsAdmobInterstitialAvailable() const {
  return canShow(interstitialAd_);
}

// --- RewardedVideoController ---

void RewardedVideoController::LoadRewardedAd() {
  loadFullScreenAd<RewardedVideoController>(
      *this,
      {AdFormat::Rewarded, &kRewardedTexts, &RewardedVideoController::RewardedID,
       &RewardedVideoController::LoadRewardedAd, &RewardedVideoController::rewardedAd_, nullptr});
}

// With no ad held, RewardFun is neither run nor kept for later, so a caller that must react to
// this checks IsAdmobRewardedAdAvailable beforehand.
void RewardedVideoController::ShowRewardedAd(std::function<void()> RewardFun) {
  if (!rewardedAd_) {
    engine::log::warning("ads: no direct rewarded ad is loaded; the reward is dropped");
    return;
  }
  const engine::Ref<RewardedVideoController> self(this);
  // Emptied by the first reward, so the callback runs at most once per show.
  auto pending = std::make_shared<std::function<void()>>(std::move(RewardFun));
  // The callback sits behind a shared pointer so that copies of this handler share one slot; a
  // copy held by value could pay the reward a second time.
  rewardedAd_->show([self, pending](const services::DirectReward& reward) {
    RewardedVideoController* controller = self.get();
    if (!controller) return;
    // The slot is emptied before the callback runs, so a second reward notification, even one
    // raised during the callback, finds nothing to call. The log line below is still written for
    // it.
    std::function<void()> rewardFun = std::exchange(*pending, nullptr);
    if (rewardFun) engine::detail::guarded(*controller, "RewardFun", rewardFun);
    engine::log::info("Rewarded ad rewarded the user. Type: " + reward.type +
                      ", amount: " + numberText(reward.amount) + ".");
  });
}

bool RewardedVideoController::IsAdmobRewardedAdAvailable() const { return canShow(rewardedAd_); }

// --- RewardedInterstitialController ---

void RewardedInterstitialController::LoadRewardedInterstitialAd() {
  AdmobAdsManager* manager = AdmobAdsManager::Instance();
  if (!manager) {
    engine::log::warning("ads: no rewarded-interstitial manager; nothing is requested");
    return;
  }
  // The routine is started on the manager, not on this controller, so it belongs to the manager's
  // component.
  manager->startRoutine(manager->RequestAdmobAds());
}

// --- bannerController ---

void bannerController::LoadAd() {
  if (BannerId.empty()) {
    engine::log::warning("ads: the direct banner's ad-unit identifier is empty; nothing loads");
    return;
  }
  services::DirectAdSdk* sdk = directSdk();
  if (!sdk) {
    engine::log::warning("ads: no direct ad SDK is running; the banner is not loaded");
    return;
  }
  // Later calls skip this block and only request a fresh ad for the existing view.
  if (!bannerView_) {
    engine::log::info("Creating banner view");
    DestroyBannerView();
    // The view takes BannerId as it is now, while each paid report reads the field again, so the
    // identifier has to be set before the first LoadAd and left alone afterwards.
    bannerView_ = sdk->createBannerView(BannerId, services::DirectBannerSize::Banner,
                                        services::AdPosition::BottomCenter);
    // Once per view: handlers added on every load would log and report each
    // notification once per earlier load.
    RegisterEventHandlers(*bannerView_);
  }
  engine::log::info("Loading banner ad.");
  bannerView_->load();
}

void bannerController::DestroyBannerView() {
  if (!bannerView_) return;
  engine::log::info("Destroying banner view.");
  bannerView_->destroy();
  bannerView_.reset();
}

// The view must already be owned by a shared pointer, as it is after the assignment in LoadAd;
// otherwise weak_from_this gives an empty pointer and the loaded handler does nothing.
void bannerController::RegisterEventHandlers(services::DirectBannerView& view) {
  const engine::Ref<bannerController> self(this);
  // Weak because the handler is stored inside the view: a shared pointer captured there would make
  // the view own itself and keep it from being freed.
  const std::weak_ptr<services::DirectBannerView> weakView = view.weak_from_this();
  view.bannerLoaded.add([self, weakView] {
    bannerController* controller = self.get();
    const auto loaded = weakView.lock();
    if (!controller || !loaded) return;
    engine::log::info("Banner view loaded an ad with response : " + loaded->responseInfo());
    // Raised by the first successful load. Neither a later failed load nor HideBanner lowers it
    // again.
    controller->bannerAvailable = true;
  });
  view.bannerLoadFailed.add([self](const DirectAdError& error) {
    if (self) engine::log::info("Banner view failed to load an ad with error : " + error.message);
  });
  view.events.paid.add([self](const DirectAdValue& value) {
    bannerController* controller = self.get();
    if (!controller) return;
    engine::log::info(paidText("Banner view paid", value));
    AdmobManagerWrapper::SendAppsflyerRevenueEvent(value, controller->BannerId);
  });
  view.events.impressionRecorded.add([self] {
    if (self) engine::log::info("Banner view recorded an impression.");
  });
  view.events.clicked.add([self] {
    if (self) engine::log::info("Banner view was clicked.");
  });
  view.events.fullScreenContentOpened.add([self] {
    bannerController* controller = self.get();
    if (!controller) return;
    controller->bannerShowing = true;
    engine::log::info("Banner view full screen content opened.");
  });
  view.events.fullScreenContentClosed.add([self] {
    if (self) engine::log::info("Banner view full screen content closed.");
  });
}

// Without a view the backdrop is left alone too, since it may be serving the mediation banner.
void bannerController::HideBanner() {
  if (!bannerView_) return;
  engine::log::info("Hide banner view.");
  bannerView_->hide();
  setBannerBar(false);
}

// Unlike ShowMRec, this does not create a missing view: LoadAd has to have run first.
void bannerController::ShowBanner() {
  if (!bannerView_) return;
  engine::log::info("Show banner view.");
  bannerView_->show();
  setBannerBar(true);
}

bool bannerController::IsAdmobBannerAvailable() const { return bannerAvailable; }

// --- MediumRectBannerController ---

void MediumRectBannerController::LoadAd() {
  if (MRecId.empty()) {
    engine::log::warning(
        "ads: the direct medium rectangle's ad-unit identifier is empty; nothing loads");
    return;
  }
  services::DirectAdSdk* sdk = directSdk();
  if (!sdk) {
    engine::log::warning("ads: no direct ad SDK is running; the medium rectangle is not loaded");
    return;
  }
  // Same pattern as the banner: one view for the life of the controller, reused by later loads.
  // MRecId therefore has to be set before the first call.
  if (!mrecView_) {
    engine::log::info("Creating banner view");
    DestroyBannerView();
    mrecView_ = sdk->createBannerView(MRecId, services::DirectBannerSize::MediumRectangle,
                                      services::AdPosition::BottomLeft);
    RegisterEventHandlers(*mrecView_);  // once per view, as for the banner
  }
  engine::log::info("Loading MRec ad.");
  mrecView_->load();
}

void MediumRectBannerController::DestroyBannerView() {
  if (!mrecView_) return;
  engine::log::info("Destroying banner view.");
  mrecView_->destroy();
  mrecView_.reset();
}

// Payments are reported under MRecId. The log texts are the same as the banner's, so these lines
// alone do not tell which of the two views sent them.
void MediumRectBannerController::RegisterEventHandlers(services::DirectBannerView& view) {
  const engine::Ref<MediumRectBannerController> self(this);
  // Weak for the same reason as in the banner: the view stores this handler and must not own
  // itself.
  const std::weak_ptr<services::DirectBannerView> weakView = view.weak_from_this();
  view.bannerLoaded.add([self, weakView] {
    const auto loaded = weakView.lock();
    if (!self || !loaded) return;
    engine::log::info("Banner view loaded an ad with response : " + loaded->responseInfo());
  });
  view.bannerLoadFailed.add([self](const DirectAdError& error) {
    if (self) engine::log::info("Banner view failed to load an ad with error : " + error.message);
  });
  view.events.paid.add([self](const DirectAdValue& value) {
    MediumRectBannerController* controller = self.get();
    if (!controller) return;
    engine::log::info(paidText("Banner view paid", value));
    AdmobManagerWrapper::SendAppsflyerRevenueEvent(value, controller->MRecId);
  });
  view.events.impressionRecorded.add([self] {
    if (self) engine::log::info("Banner view recorded an impression.");
  });
  view.events.clicked.add([self] {
    if (self) engine::log::info("Banner view was clicked.");
  });
  view.events.fullScreenContentOpened.add([self] {
    if (self) engine::log::info("Banner view full screen content opened.");
  });
  view.events.fullScreenContentClosed.add([self] {
    if (self) engine::log::info("Banner view full screen content closed.");
  });
}

void MediumRectBannerController::ShowMRec() {
  // Nothing else loads the medium rectangle: the first show creates the view,
  // which comes on screen as soon as it has loaded.
  if (!mrecView_) {
    // If LoadAd gives up for want of an identifier or an SDK, the view stays null and the next
    // ShowMRec tries again. Once a view exists, showing it requests no new ad.
    LoadAd();
    return;
  }
  engine::log::info("Show banner view.");
  mrecView_->show();
}

// Touches no backdrop, unlike HideBanner.
void MediumRectBannerController::HideMRec() {
  if (!mrecView_) return;
  engine::log::info("Hide banner view.");
  mrecView_->hide();
}

bool MediumRectBannerController::IsAdmobMrecAvailable() const { return MrecAvailable; }

// --- AdmobManagerWrapper ---

void AdmobManagerWrapper::awake() {
  // Has to come before start, which compares Instance with this to tell the surviving wrapper from
  // a duplicate.
  engine::claimSurvivor(Instance, *this);
}

void AdmobManagerWrapper::start() {
  if (Instance.get() != this) return;  // a duplicate on its way out
  services::DirectAdSdk* sdk = directSdk();
  if (!sdk) {
    engine::log::warning("ads: no direct ad SDK is running; initialisation skipped");
    return;
  }
  services::DirectRequestConfiguration configuration;
  configuration.testDeviceIds = {kTestDeviceId};
  // Handed over before initialize, so that the loads started from OnInitialized already run under
  // this configuration.
  sdk->setRequestConfiguration(std::move(configuration));
  const engine::Ref<AdmobManagerWrapper> self(this);
  sdk->initialize([self] {
    if (AdmobManagerWrapper* wrapper = self.get()) wrapper->OnInitialized();
  });
}

void AdmobManagerWrapper::OnInitialized() {
  // A repeated completion notice would otherwise load every full-screen format again and throw
  // away the ads already held.
  if (Initialized) return;
  Initialized = true;
  // A missing controller costs only its own format; the remaining ones still load.
  const auto missing = [](const char* what) {
    engine::log::warning(std::string("ads: the direct wrapper has no ") + what +
                         " controller; that format does not load");
  };
  // The banner and medium rectangle are not part of this sequence: their views come into being
  // through their own LoadAd.
  if (auto* appOpen = AppOpenController.get()) {
    appOpen->LoadAppOpenAd();
  } else {
    missing("app-open");
  }
  if (auto* interstitial = InterstitialController.get()) {
    interstitial->LoadInterstitialAd();
  } else {
    missing("interstitial");
  }
  if (auto* rewarded = RewardedVideoController.get()) {
    rewarded->LoadRewardedAd();
  } else {
    missing("rewarded");
  }
  if (auto* rewardedInterstitial = RewardedInterstitialController.get()) {
    rewardedInterstitial->LoadRewardedInterstitialAd();
  } else {
    missing("rewarded-interstitial");
  }
  // Our addition: nothing else starts the rewarded-interstitial manager, and
  // its requests wait for its own initialisation, so without this call no
  // rewarded interstitial would ever load.
  if (AdmobAdsManager* manager = AdmobAdsManager::Instance()) manager->InitializeAds();
}

void AdmobManagerWrapper::onDestroy() { engine::releaseSurvivor(Instance, *this); }

// Static, so a controller can report revenue even when no wrapper is alive; only the service hub
// is needed. Without a hub the amount is logged as unreported and not queued.
void AdmobManagerWrapper::SendAppsflyerRevenueEvent(const services::DirectAdValue& adValue,
                                                    const std::string& adUnitIt) {
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) {
    engine::log::warning("ads: no services are running; the revenue of " + adUnitIt +
                         " is not reported");
    return;
  }
  std::int64_t micros = adValue.valueMicros;
  if (micros < 0) {
    engine::log::warning("ads: revenue of " + std::to_string(micros) + " micros of " + adUnitIt +
                         " refused; reported as 0");
    // A refused amount still produces a record, with revenue 0, so the paid impression itself is
    // not lost.
    micros = 0;
  }
  // For example, 8000 micros become 8000 / 1000000 = 0.008 in the record. The float holds 24
  // significant bits, so large amounts are rounded before the division: 16777217 micros count as
  // 16777216.
  services::AdRevenueRecord record;
  record.monetizationNetwork = "af_ad_revenue";
  record.mediationNetwork = kDirectNetworkType;
  // Single precision, as the attribution SDK's revenue field has it.
  record.revenue = static_cast<double>(static_cast<float>(micros) / 1000000.0f);
  // The SDK's currency code only goes into the paid log line.
  record.currency = "USD";
  record.additionalParameters = {
      {"ad_unit", adUnitIt},
      {"ad_type", kAdValueTypeName},
  };
  hub->attribution().logAdRevenue(record);
}

// Each wrapper is marked independently, so either may be absent. The mediation wrapper uses up its
// mark in onApplicationPause: the next resume clears it and asks for no app-open ad.
void AdmobManagerWrapper::SetAdShownMarks() {
  if (AdmobManagerWrapper* direct = Instance.get()) direct->AdShown = true;
  if (AdsManagerWrapper* mediation = AdsManagerWrapper::Instance.get()) mediation->AdShown = true;
}

// --- Assembly ---

AdmobManagerWrapper& addDirectNetworkComponents(engine::GameObject& object,
                                                const DirectAdUnits& units) {
  // The identifiers are filled in after each addComponent. That is early enough, because they are
  // first read when a load runs, and the wrapper starts no load before the SDK has reported
  // completion.
  auto& wrapper = object.addComponent<AdmobManagerWrapper>();
  auto& appOpen = object.addComponent<AppOpenController>();
  appOpen.AppOpenId = units.AppOpenId;
  auto& banner = object.addComponent<bannerController>();
  banner.BannerId = units.BannerId;
  auto& mrec = object.addComponent<MediumRectBannerController>();
  mrec.MRecId = units.MRecId;
  auto& interstitial = object.addComponent<InterstitialController>();
  interstitial.InterstitalID = units.InterstitalID;
  auto& rewarded = object.addComponent<RewardedVideoController>();
  rewarded.RewardedID = units.RewardedID;
  auto& rewardedInterstitial = object.addComponent<RewardedInterstitialController>();
  rewardedInterstitial.RewardedInitID = units.RewardedInitID;
  // OnInitialized finds the controllers only through these references; one left unset is logged as
  // missing and its format is not loaded.
  wrapper.AppOpenController = &appOpen;
  wrapper.bannerController = &banner;
  wrapper.MediumRectBannerController = &mrec;
  wrapper.InterstitialController = &interstitial;
  wrapper.RewardedVideoController = &rewarded;
  wrapper.RewardedInterstitialController = &rewardedInterstitial;
  auto& manager = object.addComponent<AdmobAdsManager>();
  // The comparison is exact, so "testads" or an empty text selects live ads.
  manager.AdsType = units.AdsType == "TestAds" ? AdsType::TestAds : AdsType::LiveAds;
  manager.admobRewardedInterstitialId = units.admobRewardedInterstitialId;
  manager.testRewardedInterstitialId = units.testRewardedInterstitialId;
  return wrapper;
}

}  // namespace ads
