#pragma once
// A game with both ad networks' components and a configuration store whose
// every ad flag the test chooses, for the ad facade. By default every format
// and placement is on and the mediation network serves them all.

#include <map>

#include "ads/admob_ads_manager.h"
#include "ads/admob_manager_wrapper.h"
#include "ads/ads_wrapper_fixture.h"
#include "ads/vkt_ads_manager.h"

namespace ads::test {

inline constexpr const char* kDirectInterUnit = "direct-inter";
inline constexpr const char* kDirectRewardedUnit = "direct-rewarded";
inline constexpr const char* kDirectRewardedInterUnit = "direct-rewarded-inter";
inline constexpr const char* kDirectBannerUnit = "direct-banner";
inline constexpr const char* kDirectMRecUnit = "direct-mrec";
inline constexpr const char* kDirectAppOpenUnit = "direct-appopen";

using Flags = std::map<AD_Placeholders, bool>;

inline Flags mediationFlags() {
  Flags flags;
  for (AD_Placeholders key : config::kAllAdPlaceholders) flags[key] = true;
  for (AD_Placeholders key :
       {AD_Placeholders::HideAllAds, AD_Placeholders::UseAdmobInterstitial,
        AD_Placeholders::UseAdmobRewarded, AD_Placeholders::UseAdmobBanner,
        AD_Placeholders::useAdmobAdaptive, AD_Placeholders::useAdmobAppOpen}) {
    flags[key] = false;
  }
  return flags;
}

// Public, so that tables of cases can arrange a run through it.
class FacadeTest : public AdsWrapperTest {
 public:
  using AdsWrapperTest::showAndCloseInterstitial;
  using services::test::AdNetworkTest::direct;
  using services::test::AdNetworkTest::mediation;
  using services::test::AdNetworkTest::runFor;

  FacadeTest() { resetFacade(); }
  ~FacadeTest() override {
    endRun();
    resetFacade();
  }
  static void resetFacade() {
    VKT_AdsManager::ResetProcessState();
    AdmobManagerWrapper::ResetProcessState();
    AdmobAdsManager::ResetProcessState();
  }

  // Both networks' components on `flags`, initialised, with their first ads loaded.
  void startFacade(const Flags& flags = mediationFlags(), bool withDirect = true) {
    resetProcess();
    resetFacade();
    startAds();
    auto& store =
        engine->createObject("RemoteConfigManager").addComponent<config::RemoteConfigManager>();
    for (const auto& [key, value] : flags)
      store.remoteConfigVariables.push_back(boolean(key, value));
    addWrapper();
    if (withDirect) addDirect();
    ASSERT_NO_FATAL_FAILURE(initialise());
    runFor(1);
  }

  void addDirect() {
    auto& object = engine->createObject("AdmobManagerWrapper");
    auto& wrapper = object.addComponent<AdmobManagerWrapper>();
    auto& appOpen = object.addComponent<AppOpenController>();
    appOpen.AppOpenId = kDirectAppOpenUnit;
    auto& banner = object.addComponent<bannerController>();
    banner.BannerId = kDirectBannerUnit;
    auto& mrec = object.addComponent<MediumRectBannerController>();
    mrec.MRecId = kDirectMRecUnit;
    auto& inter = object.addComponent<InterstitialController>();
    inter.InterstitalID = kDirectInterUnit;
    auto& rewarded = object.addComponent<RewardedVideoController>();
    rewarded.RewardedID = kDirectRewardedUnit;
    auto& rewardedInter = object.addComponent<RewardedInterstitialController>();
    rewardedInter.RewardedInitID = kDirectRewardedInterUnit;
    wrapper.AppOpenController = &appOpen;
    wrapper.bannerController = &banner;
    wrapper.MediumRectBannerController = &mrec;
    wrapper.InterstitialController = &inter;
    wrapper.RewardedVideoController = &rewarded;
    wrapper.RewardedInterstitialController = &rewardedInter;
    auto& manager = object.addComponent<AdmobAdsManager>();
    manager.AdsType = AdsType::LiveAds;
    manager.admobRewardedInterstitialId = kDirectRewardedInterUnit;
  }

  config::RemoteConfigManager& store() { return *config::RemoteConfigManager::Instance; }
  void setFlag(AD_Placeholders key, bool value) { store().SetCustomBoolPlaceholder(key, value); }
  void setInteger(AD_Placeholders key, int value) {
    for (RemoteConfigVariable& entry : store().remoteConfigVariables) {
      if (entry.placeholderName != key) continue;
      entry.variableType = RemoteConfigVariableType::IntegerType;
      entry.integerValue = value;
    }
  }
  void setOnline(bool online) { engine->app().setOnline(online); }
  void removeStore() {
    engine->destroy(config::RemoteConfigManager::Instance->gameObject());
    frames(1);
  }

  // What the networks have on screen.
  services::AdNetwork& mediationNet() { return mediation().network(); }
  services::AdNetwork& directNet() { return direct().network(); }
  bool mediationBannerShown() {
    const services::AdBanner* banner = mediation().banner(AdFormat::Banner, kBannerUnit);
    return banner && banner->shown();
  }
  bool mediationRectShown() {
    const services::AdBanner* banner = mediation().banner(AdFormat::MRec, kRectUnit);
    return banner && banner->shown();
  }
  AdmobManagerWrapper& directWrapper() { return *AdmobManagerWrapper::Instance; }
};

}  // namespace ads::test
