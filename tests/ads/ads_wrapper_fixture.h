#pragma once
// A game with its services, a remote configuration store whose values the
// test chooses, and the mediation wrapper on a survivor object. Frames are a
// quarter second of real time (see services/ad_network_fixture.h).

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ads_manager_wrapper.h"
#include "config/ad_placeholders.h"
#include "config/firebase_analytics.h"
#include "config/remote_config_manager.h"
#include "engine/log.h"
#include "services/ad_network_fixture.h"

namespace ads::test {

using config::AD_Placeholders;
using config::RemoteConfigVariable;
using config::RemoteConfigVariableType;
using services::AdFormat;
using services::test::kFrame;

inline constexpr const char* kInterUnit = "inter-unit";
inline constexpr const char* kRewardedUnit = "rewarded-unit";
inline constexpr const char* kBannerUnit = "banner-unit";
inline constexpr const char* kRectUnit = "rect-unit";
inline constexpr const char* kAppOpenUnit = "appopen-unit";

struct StoreValues {
  int interstitialCapTime = 0;
  bool useAdmobAppOpen = false;
  bool isNoInternetPanel = true;
  // AppOpen and the two app-open placements.
  bool appOpenFlags = true;
};

class AdsWrapperTest : public services::test::AdNetworkTest {
 protected:
  ~AdsWrapperTest() override { endRun(); }

  // A run with the services, the store and a wrapper that has not yet had
  // its first frame.
  AdsManagerWrapper& startGame(const StoreValues& values = {}, AdsType type = AdsType::LiveAds,
                               bool withAnalytics = false) {
    startAds();
    addStore(values);
    if (withAnalytics) addAnalytics();
    return addWrapper(type);
  }

  // The analytics wrapper, run until it is ready.
  void addAnalytics() {
    engine->createObject("FirebaseAnalytics").addComponent<config::FirebaseAnalytics>();
    ASSERT_TRUE(services::test::tickUntil(
        *engine, []() -> bool { return config::FirebaseAnalytics::isInitialized; }));
  }

  void addStore(const StoreValues& values) {
    auto& object = engine->createObject("RemoteConfigManager");
    auto& store = object.addComponent<config::RemoteConfigManager>();
    store.remoteConfigVariables = {
        integer(AD_Placeholders::InterstitialCapTime, values.interstitialCapTime),
        boolean(AD_Placeholders::useAdmobAppOpen, values.useAdmobAppOpen),
        boolean(AD_Placeholders::IsNoInternetPanel, values.isNoInternetPanel),
        boolean(AD_Placeholders::AppOpen, values.appOpenFlags),
        boolean(AD_Placeholders::OpenAppOnStart, values.appOpenFlags),
        boolean(AD_Placeholders::AppOpenResume, values.appOpenFlags),
    };
  }

  AdsManagerWrapper& addWrapper(AdsType type = AdsType::LiveAds) {
    auto& object = engine->createObject("AdsManagerWrapper");
    auto& wrapper = object.addComponent<AdsManagerWrapper>();
    wrapper.adType = type;
    wrapper.SdkKey = "test-key";
    wrapper.InterID = kInterUnit;
    wrapper.RewardedID = kRewardedUnit;
    wrapper.BannerID = kBannerUnit;
    wrapper.RectBannerID = kRectUnit;
    wrapper.AppOpenID = kAppOpenUnit;
    return wrapper;
  }

  AdsManagerWrapper& wrapper() { return *AdsManagerWrapper::Instance; }

  // Runs until the SDK has answered the initialisation and the first loads.
  void initialise() {
    runFor(mediation().network().settings().initDelaySeconds + kFrame);
    ASSERT_TRUE(AdsManagerWrapper::Instance);
    ASSERT_TRUE(wrapper().InitSucceded);
    runFor(mediation().network().settings().loadLatencySeconds + kFrame);
  }

  // Runs frames until `done` holds, at most `limitSeconds` of simulated time.
  bool runUntil(const std::function<bool()>& done, double limitSeconds = 30) {
    for (double t = 0; t < limitSeconds; t += kFrame) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  // Shows the wrapper's interstitial, closes it and runs until its hidden
  // notification has been handled.
  void showAndCloseInterstitial() {
    auto hidden = std::make_shared<bool>(false);
    mediation()
        .events(AdFormat::Interstitial)
        .hidden.add([hidden](const std::string&, const services::AdInfo&) { *hidden = true; });
    wrapper().ShowInterstitial();
    frames(1);
    ASSERT_TRUE(mediation().network().fullScreenShowing());
    ASSERT_TRUE(runUntil([&] { return mediation().closeShownAd(); }));
    ASSERT_TRUE(runUntil([&] { return *hidden; }));
  }

  // The analytics lines written so far, members in their written order.
  std::vector<nlohmann::ordered_json> analyticsLines() {
    hub().analyticsLog().flush();
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream text(services::test::readText(hub().analyticsLog().file()));
    for (std::string line; std::getline(text, line);) {
      if (!line.empty()) lines.push_back(nlohmann::ordered_json::parse(line));
    }
    return lines;
  }
  int eventCount(const std::string& name) {
    int count = 0;
    for (const auto& line : analyticsLines()) {
      if (line.value("kind", "") == "event" && line.value("name", "") == name) ++count;
    }
    return count;
  }

  static RemoteConfigVariable integer(AD_Placeholders key, int value) {
    RemoteConfigVariable entry;
    entry.placeholderName = key;
    entry.variableType = RemoteConfigVariableType::IntegerType;
    entry.integerValue = value;
    return entry;
  }
  static RemoteConfigVariable boolean(AD_Placeholders key, bool value) {
    RemoteConfigVariable entry;
    entry.placeholderName = key;
    entry.variableType = RemoteConfigVariableType::BoolType;
    entry.boolValue = value;
    return entry;
  }

  engine::LogCapture logs;
};

}  // namespace ads::test
