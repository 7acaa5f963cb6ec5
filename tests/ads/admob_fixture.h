#pragma once
// A game with its services, a configuration store whose ad flags the test
// chooses, and the direct network's wrapper object: the wrapper, its six
// format controllers and the rewarded-interstitial manager, as the start-up
// scene builds them. The mediation wrapper is there only when a test asks for
// it (its own start-up app-open check writes "firstTime"). Frames are a
// quarter second of real time (services/ad_network_fixture.h).

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ads/admob_ads_manager.h"
#include "ads/admob_manager_wrapper.h"
#include "ads/ads_wrapper_fixture.h"
#include "ads/vkt_ads_manager.h"

namespace ads::test {

inline constexpr const char* kAdmobInterUnit = "admob-inter";
inline constexpr const char* kAdmobRewardedUnit = "admob-rewarded";
inline constexpr const char* kAdmobRewardedInitUnit = "admob-rewarded-init";
inline constexpr const char* kAdmobBannerUnit = "admob-banner";
inline constexpr const char* kAdmobMRecUnit = "admob-mrec";
inline constexpr const char* kAdmobAppOpenUnit = "admob-appopen";
inline constexpr const char* kLiveRewardedInterUnit = "admob-rewarded-inter-live";
inline constexpr const char* kTestRewardedInterUnit = "admob-rewarded-inter-test";

using DirectFlags = std::map<AD_Placeholders, bool>;

// Every ad flag on except HideAllAds; the direct network serves every format.
inline DirectFlags directFlags() {
  DirectFlags flags;
  for (AD_Placeholders key : config::kAllAdPlaceholders) flags[key] = true;
  flags[AD_Placeholders::HideAllAds] = false;
  return flags;
}

// Table rows print as their name in test output; a test file's anonymous
// namespace brings it in with `using test::PrintTo;`.
template <class Case>
requires requires(const Case& c) { std::string(c.name); }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class AdmobTest : public AdsWrapperTest {
 protected:
  ~AdmobTest() override { endRun(); }

  struct Options {
    DirectFlags flags = directFlags();
    bool online = true;
    bool withMediation = false;
    ads::AdsType adsType = ads::AdsType::LiveAds;
  };

  // A run with the services, the store and the direct wrapper object, which
  // has not yet had its first frame.
  AdmobManagerWrapper& startDirect(const Options& options) {
    startAds();
    engine->app().setOnline(options.online);
    auto& store =
        engine->createObject("RemoteConfigManager").addComponent<config::RemoteConfigManager>();
    for (const auto& [key, value] : options.flags) {
      store.remoteConfigVariables.push_back(boolean(key, value));
    }
    if (options.withMediation) addWrapper();
    return addDirect(options.adsType);
  }
  AdmobManagerWrapper& startDirect() { return startDirect(Options{}); }

  AdmobManagerWrapper& addDirect(ads::AdsType type = ads::AdsType::LiveAds) {
    return addDirectNetworkComponents(
        engine->createObject("AdmobManagerWrapper"),
        {type == AdsType::TestAds ? "TestAds" : "LiveAds", kAdmobAppOpenUnit, kAdmobInterUnit,
         kAdmobRewardedUnit, kAdmobRewardedInitUnit, kAdmobBannerUnit, kAdmobMRecUnit,
         kLiveRewardedInterUnit, kTestRewardedInterUnit});
  }

  // Runs through the SDK's initialisation and the first loads.
  void initialiseDirect() {
    runFor(direct().network().settings().initDelaySeconds + kFrame);
    ASSERT_TRUE(AdmobManagerWrapper::Instance);
    ASSERT_TRUE(directWrapper().Initialized);
    runFor(direct().network().settings().loadLatencySeconds + 2 * kFrame);
  }

  AdmobManagerWrapper& directWrapper() { return *AdmobManagerWrapper::Instance; }
  InterstitialController& inter() { return *directWrapper().InterstitialController; }
  AppOpenController& appOpen() { return *directWrapper().AppOpenController; }
  RewardedVideoController& rewarded() { return *directWrapper().RewardedVideoController; }
  bannerController& banner() { return *directWrapper().bannerController; }
  MediumRectBannerController& mrec() { return *directWrapper().MediumRectBannerController; }
  AdmobAdsManager& manager() { return *AdmobAdsManager::Instance(); }
  services::AdNetwork& directNet() { return direct().network(); }

  // The first log line that starts with `prefix`, or empty.
  std::string lineStartingWith(std::string_view prefix) const {
    for (const auto& line : logs.lines()) {
      if (line.text.starts_with(prefix)) return line.text;
    }
    return {};
  }

  // Frames of `frameSeconds` covering `seconds` of real time.
  void tickFor(double seconds, double frameSeconds) {
    const int count = static_cast<int>(seconds / frameSeconds + 0.5);
    for (int i = 0; i < count; ++i) engine->tick(frameSeconds);
  }

  // The attribution records written so far.
  std::vector<nlohmann::ordered_json> revenueRecords() {
    std::vector<nlohmann::ordered_json> records;
    for (auto& line : analyticsLines()) {
      if (line["kind"] == "ad_revenue") records.push_back(line);
    }
    return records;
  }
};

}  // namespace ads::test
