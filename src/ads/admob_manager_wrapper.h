#pragma once
// The game's components around the direct ad-network SDK
// (services/direct_ad_sdk.h).
//
// AdmobManagerWrapper initialises the SDK on its first frame and then has
// each format controller load its ad. Each controller loads, holds, shows and
// reloads one ad of its format and reports paid impressions to attribution.
// Load failures are logged and not retried; the next load follows the next
// close or failure to open. The ad facade (vkt_ads_manager.h) decides per
// format whether this network serves a request.
//
// The wrapper lives on a survivor object; a wrapper created by a later scene
// destroys its own object. SDK handlers hold weak references, so they do
// nothing once their component is gone.

#include <functional>
#include <memory>
#include <string>

#include "ads/ads_types.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/storage/json_record.h"
#include "services/direct_ad_sdk.h"

namespace ads {

class AppOpenController : public engine::Behaviour<AppOpenController> {
 public:
  std::string AppOpenId;
  // Set at the first successful load.
  bool AppOpenLoaded = false;

  void start() override;
  void LoadAppOpenAd();
  // Logs "App open ad is not ready yet." when there is nothing to show.
  void ShowAppOpenAd();
  // Whether an ad object is held.
  bool IsAppOpenAvailable() const;

 private:
  // At start-up: the app-open ad of the second and later runs, once loaded.
  engine::Routine ShowAppOpenOnStart();

  std::shared_ptr<services::DirectFullScreenAd> appOpenAd_;
};

class InterstitialController : public engine::Behaviour<InterstitialController> {
 public:
  std::string InterstitalID;

  void LoadInterstitialAd();
  void ShowInterstitialAd();
  // A loaded ad that the SDK says can be shown.
  bool IsAdmobInterstitialAvailable() const;

 private:
  std::shared_ptr<services::DirectFullScreenAd> interstitialAd_;
};

class RewardedVideoController : public engine::Behaviour<RewardedVideoController> {
 public:
  std::string RewardedID;

  void LoadRewardedAd();
  // `RewardFun` runs from the SDK's reward handler.
  void ShowRewardedAd(std::function<void()> RewardFun);
  bool IsAdmobRewardedAdAvailable() const;

 private:
  std::shared_ptr<services::DirectFullScreenAd> rewardedAd_;
};

class RewardedInterstitialController : public engine::Behaviour<RewardedInterstitialController> {
 public:
  std::string RewardedInitID;

  // Starts AdmobAdsManager's request routine; holds no ad itself.
  void LoadRewardedInterstitialAd();
};

class bannerController : public engine::Behaviour<bannerController> {
 public:
  std::string BannerId;
  bool bannerAvailable = false;
  // Set once the banner opened full-screen content; never cleared.
  bool bannerShowing = false;

  // Creates the view on the first call (its notifications are registered
  // once per view), then loads it; a loaded view is on screen.
  void LoadAd();
  void HideBanner();
  void ShowBanner();
  bool IsAdmobBannerAvailable() const;
  // The SDK's view, for tests and tools; null until the first LoadAd.
  const std::shared_ptr<services::DirectBannerView>& bannerView() const { return bannerView_; }

 private:
  void DestroyBannerView();
  void RegisterEventHandlers(services::DirectBannerView& view);

  std::shared_ptr<services::DirectBannerView> bannerView_;
};

class MediumRectBannerController : public engine::Behaviour<MediumRectBannerController> {
 public:
  std::string MRecId;
  // Never set.
  bool MrecAvailable = false;

  void LoadAd();
  // Shows the view; the first call creates and loads it (it comes on screen
  // once loaded), since nothing else loads the medium rectangle.
  void ShowMRec();
  void HideMRec();
  bool IsAdmobMrecAvailable() const;
  // The SDK's view, for tests and tools; null until the first LoadAd.
  const std::shared_ptr<services::DirectBannerView>& mrecView() const { return mrecView_; }

 private:
  void DestroyBannerView();
  void RegisterEventHandlers(services::DirectBannerView& view);

  std::shared_ptr<services::DirectBannerView> mrecView_;
};

class AdmobManagerWrapper : public engine::Behaviour<AdmobManagerWrapper> {
 public:
  // The live wrapper; empty until the first one awakes.
  static inline engine::EngineRef<AdmobManagerWrapper> Instance;

  bool Initialized = false;
  engine::Ref<ads::AppOpenController> AppOpenController;
  engine::Ref<ads::bannerController> bannerController;
  engine::Ref<ads::MediumRectBannerController> MediumRectBannerController;
  engine::Ref<ads::InterstitialController> InterstitialController;
  engine::Ref<ads::RewardedVideoController> RewardedVideoController;
  engine::Ref<ads::RewardedInterstitialController> RewardedInterstitialController;
  // Set with the mediation wrapper's mark around full-screen ads.
  bool AdShown = false;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // The revenue report of every controller.
  static void SendAppsflyerRevenueEvent(const services::DirectAdValue& adValue,
                                        const std::string& adUnitIt);

  // Sets the AdShown marks of both wrappers (those that exist).
  static void SetAdShownMarks();

  // The test devices of the request configuration handed to the SDK.
  static constexpr const char* kTestDeviceId = "SIMULATOR";

 private:
  void OnInitialized();
};

// The ad units of the direct network's components, as the ad-units file has them.
struct DirectAdUnits {
  std::string AdsType = "LiveAds";  // "LiveAds" or "TestAds"; anything else counts as live
  std::string AppOpenId;
  std::string InterstitalID;
  std::string RewardedID;
  std::string RewardedInitID;
  std::string BannerId;
  std::string MRecId;
  std::string admobRewardedInterstitialId;
  std::string testRewardedInterstitialId;
  OFFROAD_RECORD(DirectAdUnits, AdsType, AppOpenId, InterstitalID, RewardedID, RewardedInitID,
                 BannerId, MRecId, admobRewardedInterstitialId, testRewardedInterstitialId)
};

// Puts the wrapper, its six format controllers (wired to it) and the
// rewarded-interstitial manager on `object`.
AdmobManagerWrapper& addDirectNetworkComponents(engine::GameObject& object,
                                                const DirectAdUnits& units);

}  // namespace ads
