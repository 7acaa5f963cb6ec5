// The script commands that stand in for the player's hand on a shown ad.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/script.h"
#include "engine/log.h"
#include "services/ad_network_fixture.h"

namespace app {
namespace {

// Each run() call builds a new ScriptRunner on the fixture's engine, so a shown ad or a fill
// setting outlives the script that touched it.
class AdScriptTest : public services::test::AdNetworkTest {
 protected:
  ScriptOutcome run(const std::string& text) {
    std::ostringstream out;
    ScriptRunner runner(*engine, out);
    return runner.run(parseScript(text));
  }
  // Recording starts before the load so that this ad's events land in `seen`. The ASSERT inside
  // returns from this helper alone; the calling test carries on after a failed load.
  void showRewarded() {
    recordMediation(services::AdFormat::Rewarded);
    mediation().loadAd(services::AdFormat::Rewarded, "video");
    runFor(1);
    ASSERT_TRUE(mediation().isAdReady(services::AdFormat::Rewarded, "video"));
    mediation().showAd(services::AdFormat::Rewarded, "video", "RewardedCoins");
    frames(1);
  }
};

TEST_F(AdScriptTest, RewardThenCloseReachTheShownAd) {
  auto settings = services::test::quickSettings();
  settings.rewardedPays = false;  // only the script's reward pays
  startAds(settings);
  initMediation();
  showRewarded();
  EXPECT_EQ(run("ad-reward\nframes 1\nad-close\nframes 1\n"), ScriptOutcome::Finished);
  EXPECT_THAT(seen, ::testing::Contains("reward video"));
  EXPECT_THAT(seen, ::testing::Contains("hidden video"));
  // An absent "hidden video" would leave the second find at end() and let this comparison pass, so
  // the order means something only together with the two Contains checks above.
  EXPECT_LT(std::find(seen.begin(), seen.end(), "reward video"),
            std::find(seen.begin(), seen.end(), "hidden video"));
}

TEST_F(AdScriptTest, CommandsFailWhenThereIsNothingToActOn) {
  startAds();
  initMediation();
  // Capturing starts after the set-up, so the error found below was logged by a script command and
  // not by the services starting.
  engine::LogCapture capture;
  EXPECT_EQ(run("ad-close\n"), ScriptOutcome::Failed);
  EXPECT_TRUE(capture.contains("no full-screen ad is showing", engine::LogLevel::Error));
  EXPECT_EQ(run("ad-reward\n"), ScriptOutcome::Failed);
}

TEST_F(AdScriptTest, FillCommandDecidesTheNextLoad) {
  startAds();
  initMediation();
  recordMediation(services::AdFormat::Interstitial);
  // The command just sets the answer and finishes; the failure appears once a load is requested.
  // The load goes straight to mediation, outside the script, which shows that the setting outlives
  // its runner.
  EXPECT_EQ(run("ad-fill interstitial no\n"), ScriptOutcome::Finished);
  mediation().loadAd(services::AdFormat::Interstitial, "inter");
  runFor(1);
  EXPECT_THAT(seen, ::testing::Contains("load_failed inter"));
  EXPECT_EQ(run("ad-fill interstitial yes\n"), ScriptOutcome::Finished);
  mediation().loadAd(services::AdFormat::Interstitial, "inter");
  runFor(1);
  EXPECT_THAT(seen, ::testing::Contains("loaded inter"));
}

TEST(AdScriptParseTest, FormatsAndChoicesAreChecked) {
  EXPECT_TRUE(
      parseScript("ad-fill banner yes\nad-fill mrec no\nad-close\nad-reward\n").error.empty());
  // These lines are rejected while parsing, with no engine involved: an unknown format, a choice
  // other than yes or no, and a surplus argument.
  EXPECT_THAT(parseScript("ad-fill poster yes\n").error, ::testing::HasSubstr("ad format"));
  EXPECT_THAT(parseScript("ad-fill banner maybe\n").error, ::testing::HasSubstr("yes or no"));
  EXPECT_THAT(parseScript("ad-close now\n").error, ::testing::HasSubstr("takes 0"));
}

TEST(AdScriptParseTest, WithoutServicesTheCommandsFail) {
  // This engine has no ad services installed. The script parses without error, so the Failed
  // outcome comes from running the command.
  engine::Engine engine;
  std::ostringstream out;
  ScriptRunner runner(engine, out);
  engine::LogCapture capture;
  EXPECT_EQ(runner.run(parseScript("ad-fill banner yes\n")), ScriptOutcome::Failed);
  EXPECT_TRUE(capture.contains("not running", engine::LogLevel::Error));
}

}  // namespace
}  // namespace app
