#pragma once
// Both networks' components and a configuration store whose every ad flag
// the test chooses, for the ad facade. By default every format and
// placement is on and the mediation network serves them all.

#include "ads/admob_fixture.h"

namespace ads::test {

using Flags = DirectFlags;

inline Flags mediationFlags() {
  Flags flags = directFlags();
  for (AD_Placeholders key :
       {AD_Placeholders::UseAdmobInterstitial, AD_Placeholders::UseAdmobRewarded,
        AD_Placeholders::UseAdmobBanner, AD_Placeholders::useAdmobAdaptive,
        AD_Placeholders::useAdmobAppOpen}) {
    flags[key] = false;
  }
  return flags;
}

// Public, so that tables of cases can arrange a run through it.
class FacadeTest : public AdmobTest {
 public:
  using AdmobTest::directNet;
  using AdmobTest::directWrapper;
  using AdsWrapperTest::showAndCloseInterstitial;
  using services::test::AdNetworkTest::direct;
  using services::test::AdNetworkTest::mediation;
  using services::test::AdNetworkTest::runFor;

  // Both networks (or only the mediation one) on `flags`, initialised, with
  // their first ads loaded.
  void startFacade(const Flags& flags = mediationFlags(), bool withDirect = true) {
    if (withDirect) {
      startDirect(Options{flags, /*online=*/true, /*withMediation=*/true});
    } else {
      startAds();
      auto& store =
          engine->createObject("RemoteConfigManager").addComponent<config::RemoteConfigManager>();
      for (const auto& [key, value] : flags) {
        store.remoteConfigVariables.push_back(boolean(key, value));
      }
      addWrapper();
    }
    ASSERT_NO_FATAL_FAILURE(initialise());
    runFor(1);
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

  // What the mediation network has on screen.
  services::AdNetwork& mediationNet() { return mediation().network(); }
  bool mediationBannerShown() {
    const services::AdBanner* banner = mediation().banner(AdFormat::Banner, kBannerUnit);
    return banner && banner->shown();
  }
  bool mediationRectShown() {
    const services::AdBanner* banner = mediation().banner(AdFormat::MRec, kRectUnit);
    return banner && banner->shown();
  }
};

}  // namespace ads::test
