#pragma once
// A game with its services running, for the simulated ad networks: frames of
// a quarter second of real time (exact in binary, so due times fall on known
// frames), settings swapped in at will, and recorders of the notifications.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/ad_network.h"
#include "services/hub_fixture.h"

namespace services::test {

inline constexpr double kFrame = 0.25;

// Settings whose every timing is a whole number of frames.
inline AdNetworkSettings quickSettings() {
  AdNetworkSettings settings;
  settings.networkName = "TestNet";
  settings.initDelaySeconds = 0.5;
  settings.loadLatencySeconds = 0.5;
  settings.fullScreenSeconds = 1;
  settings.rewardedPays = true;
  settings.fillRate.fill(1);
  return settings;
}

class AdNetworkTest : public HubTest {
 protected:
  MediationSdk& mediation() { return hub().mediationAds(); }
  DirectAdSdk& direct() { return hub().directAds(); }

  // Starts a run whose two networks use `settings`.
  void startAds(const AdNetworkSettings& settings = quickSettings()) {
    startRun();
    mediation().network().setSettings(settings);
    direct().network().setSettings(settings);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) engine->tick(kFrame);
  }
  // Frames covering `seconds` of real time.
  void runFor(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }

  void initMediation() {
    mediation().setSdkKey("test-key");
    mediation().initializeSdk();
    runFor(mediation().network().settings().initDelaySeconds);
    ASSERT_TRUE(mediation().isInitialized());
  }
  void initDirect() {
    direct().initialize({});
    runFor(direct().network().settings().initDelaySeconds);
    ASSERT_TRUE(direct().isInitialized());
  }

  // Every mediation notification of `format`, in order, as "kind unit".
  void recordMediation(AdFormat format) {
    MediationEvents& events = mediation().events(format);
    events.loaded.add(
        [this](const std::string& unit, const AdInfo&) { seen.push_back("loaded " + unit); });
    events.loadFailed.add([this](const std::string& unit, const MediationError&) {
      seen.push_back("load_failed " + unit);
    });
    events.displayed.add(
        [this](const std::string& unit, const AdInfo&) { seen.push_back("displayed " + unit); });
    events.displayFailed.add([this](const std::string& unit, const MediationError&, const AdInfo&) {
      seen.push_back("display_failed " + unit);
    });
    events.hidden.add(
        [this](const std::string& unit, const AdInfo&) { seen.push_back("hidden " + unit); });
    events.revenuePaid.add([this](const std::string& unit, const AdInfo& info) {
      seen.push_back("paid " + unit);
      paid.push_back(info);
    });
    events.rewardReceived.add([this](const std::string& unit, const MediationReward&,
                                     const AdInfo&) { seen.push_back("reward " + unit); });
  }

  std::vector<std::string> seen;
  std::vector<AdInfo> paid;
};

}  // namespace services::test
