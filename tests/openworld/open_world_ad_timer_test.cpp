// The open world's periodic interstitial: its clock, AdLapsedTime, grows by
// every physics step; when its remote flag is on it starts over each time the
// remote period has passed (whether or not an ad could be shown), and when
// the flag is off it just keeps growing.

#include <gtest/gtest.h>

#include "ads/vkt_ads_manager.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "openworld/open_world_gameplay_manager.h"

namespace game {
namespace {

using config::AD_Placeholders;
using config::RemoteConfigVariable;
using config::RemoteConfigVariableType;

struct AdTimerCase {
  bool flag;
  double seconds;     // of play
  float lapsedAfter;  // AdLapsedTime then
};
void PrintTo(const AdTimerCase& c, std::ostream* os) {
  *os << c.seconds << " s of play, the in-game ad " << (c.flag ? "on" : "off");
}

class OpenWorldAdTimerTest : public ::testing::TestWithParam<AdTimerCase> {
 protected:
  void SetUp() override {
    auto& store =
        engine.createObject("RemoteConfigManager").addComponent<config::RemoteConfigManager>();
    RemoteConfigVariable flag;
    flag.placeholderName = AD_Placeholders::ShowOpenWorldInGameAd;
    flag.boolValue = GetParam().flag;
    RemoteConfigVariable period;
    period.placeholderName = AD_Placeholders::OpenWorldAdTimer;
    period.variableType = RemoteConfigVariableType::IntegerType;
    period.integerValue = 60;
    store.remoteConfigVariables = {flag, period};
    engine.createObject("OpenWorldManager").addComponent<OpenWorld_GameplayManager>();
  }
  engine::Engine engine;
};

TEST_P(OpenWorldAdTimerTest, TheClockCountsPhysicsStepsAndStartsOverAtThePeriod) {
  const AdTimerCase c = GetParam();
  for (double t = 0; t < c.seconds - 1e-9; t += 0.1) engine.tick(0.1);
  EXPECT_NEAR(ads::VKT_AdsManager::AdLapsedTime, c.lapsedAfter, 0.05)
      << (c.flag ? "on" : "off") << " after " << c.seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Periods, OpenWorldAdTimerTest,
                         ::testing::Values(AdTimerCase{true, 59.9, 59.9},
                                           AdTimerCase{true, 60.5, 0.5}, AdTimerCase{true, 130, 10},
                                           AdTimerCase{false, 130, 130}),
                         [](const auto& info) {
                           return std::string(info.param.flag ? "On" : "Off") + "After" +
                                  std::to_string(static_cast<int>(info.param.seconds * 10)) +
                                  "Tenths";
                         });

}  // namespace
}  // namespace game
