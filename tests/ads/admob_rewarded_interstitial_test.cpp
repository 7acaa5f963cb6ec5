// The direct network's rewarded-interstitial manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "ads/admob_ads_manager.h"
#include "ads/admob_fixture.h"

namespace ads::test {
namespace {

using test::PrintTo;

using engine::LogLevel;

// Adds counting callbacks to the direct run. Tests call startLoaded, then showRecorded, then steer
// the ad through direct() and read the two counters; the pending callbacks themselves are static
// members of the manager.
class RewardedInterstitialTest : public AdmobTest {
 protected:
  // An initialised run whose rewarded interstitial has loaded.
  void startLoaded(const Options& options = {}) {
    // The fatal assertions below return from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. Otherwise a test would go on to show an ad that never loaded.
    startDirect(options);
    ASSERT_NO_FATAL_FAILURE(initialiseDirect());
    ASSERT_EQ(manager().rewardedInterstitialViewState, AdsViewState::IsLoaded);
  }
  void showRecorded() {
    manager().ShowRewardedInterstitialAd([this] { ++rewards; }, [this] { ++skips; });
  }
  AdsViewState state() { return manager().rewardedInterstitialViewState; }
  // Both callbacks are looked at together because delivering one must also drop the other. A
  // leftover would still be callable after the show it belongs to.
  static bool nothingPending() {
    return !AdmobAdsManager::onRewardedInterstitialCompleteAction &&
           !AdmobAdsManager::onRewardedInterstitialSkipAction;
  }

  int rewards = 0;
  int skips = 0;
};

// ---------------------------------------------------------------------------
// The registered manager

TEST_F(RewardedInterstitialTest, InstanceFindsAManagerInTheScenesAndKeepsItThroughLoads) {
  // Starts the services without a wrapper, so no manager exists and the first lookup has to return
  // null rather than create one.
  startAds();
  EXPECT_EQ(AdmobAdsManager::Instance(), nullptr);
  auto& found = engine->createObject("Rewards").addComponent<AdmobAdsManager>();
  AdmobAdsManager::instance.reset();  // as if it had never registered itself
  EXPECT_EQ(AdmobAdsManager::Instance(), &found);
  EXPECT_EQ(AdmobAdsManager::instance.get(), &found);
  // The lookup does more than find the manager: it also moves its object to the survivor scene, so
  // a manager that never registered itself is still kept through scene loads.
  EXPECT_EQ(found.gameObject().scene(), &engine->survivorScene());
}

TEST_F(RewardedInterstitialTest, ASecondManagerRemovesOnlyItself) {
  startAds();
  auto& first = engine->createObject("First").addComponent<AdmobAdsManager>();
  engine::Ref<engine::GameObject> other(&engine->createObject("Other"));
  other->addComponent<AdmobAdsManager>();
  frames(1);
  EXPECT_EQ(AdmobAdsManager::Instance(), &first);
  // Unlike the duplicate wrapper, a second manager removes its component and leaves the object
  // alive, since that object may carry other components.
  ASSERT_TRUE(other);
  EXPECT_EQ(other->getComponent<AdmobAdsManager>(), nullptr);
}

TEST_F(RewardedInterstitialTest, TheAdUnitFollowsTheAdsType) {
  const struct {
    ads::AdsType type;
    const char* unit;
  } cases[] = {{ads::AdsType::LiveAds, kLiveRewardedInterUnit},
               {ads::AdsType::TestAds, kTestRewardedInterUnit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    Options options;
    options.adsType = c.type;
    // Each pass starts another run inside the same test, and the scoped trace tells which ad unit
    // a failure belongs to.
    ASSERT_NO_FATAL_FAILURE(startLoaded(options));
    EXPECT_EQ(manager().rewardedInterstitialId, c.unit);
    ASSERT_NE(manager().rewardedInterstitialView, nullptr);
    EXPECT_EQ(manager().rewardedInterstitialView->adUnitId(), c.unit);
  }
}

// ---------------------------------------------------------------------------
// Initialisation and requests

struct InitCase {
  const char* name;
  // The first three flags are the inputs and the last two fields the results. They are separate
  // because initialisation and the request have different conditions: without a store the manager
  // initialises but stays Idle.
  bool online;
  bool withStore;
  bool hideAllAds;
  bool initialised;
  AdsViewState state;  // once it has had time to request and load
};

class InitializeAds : public RewardedInterstitialTest,
                      public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitializeAds, InitialisesOnceWhenOnlineAndAdsAreShown) {
  const InitCase& c = GetParam();
  startAds();
  engine->app().setOnline(c.online);
  if (c.withStore) {
    auto& store =
        engine->createObject("RemoteConfigManager").addComponent<config::RemoteConfigManager>();
    store.remoteConfigVariables = {boolean(AD_Placeholders::HideAllAds, c.hideAllAds),
                                   boolean(AD_Placeholders::IsRewardedInterstitial, true)};
  }
  auto& ads = engine->createObject("Rewards").addComponent<AdmobAdsManager>();
  ads.admobRewardedInterstitialId = kLiveRewardedInterUnit;
  frames(1);
  ads.InitializeAds();
  ads.InitializeAds();  // before the SDK answered
  // Two seconds leave room for the SDK's answer, the request and the load. The single
  // Admob_Initialized line then shows that the second call did not start another initialisation.
  runFor(2);
  EXPECT_EQ(ads.isAdmobInitialized, c.initialised);
  EXPECT_EQ(direct().isInitialized(), c.initialised);
  EXPECT_EQ(logs.count("Admob_Initialized"), c.initialised ? 1 : 0);
  EXPECT_EQ(ads.rewardedInterstitialViewState, c.state);

  // A call after initialisation takes another path and logs that it is already done. Where the
  // earlier calls were turned away, this one is turned away too and logs nothing of the kind.
  ads.InitializeAds();
  EXPECT_EQ(logs.count("Admob_AlReady_Initializes"), c.initialised ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InitializeAds,
    ::testing::Values(InitCase{"Online", true, true, false, true, AdsViewState::IsLoaded},
                      InitCase{"Offline", false, true, false, false, AdsViewState::Idle},
                      InitCase{"AllAdsHidden", true, true, true, false, AdsViewState::Idle},
                      // Nothing hides the ads, yet nothing allows the request either.
                      InitCase{"NoStore", true, false, false, true, AdsViewState::Idle}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardedInterstitialTest, ARequestWithoutAnAdUnitIsRefused) {
  startDirect();
  // Emptied before the first frame, so the request that follows initialisation is the one that
  // meets the missing id and warns.
  manager().admobRewardedInterstitialId.clear();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  EXPECT_TRUE(logs.contains("Admob_rewardedInterstitial_Id_Not_Found", LogLevel::Warning));
  EXPECT_EQ(state(), AdsViewState::Idle);
}

TEST_F(RewardedInterstitialTest, FailedLoadsAreMarkedFromTheFourthOnAndNotRetried) {
  startDirect();
  direct().setFill(AdFormat::RewardedInterstitial, false);
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  // The first failure comes from the start-up request and the other four are asked for by hand.
  // Were failures retried, the two seconds of waiting would push the count past the loop variable.
  // The mark starts at failure 4, so the log line has appeared once by then and twice after
  // failure 5.
  for (int failures = 1; failures <= 5; ++failures) {
    SCOPED_TRACE(failures);
    if (failures > 1) manager().RequestAdmobRewardedInterstitial();
    runFor(2);
    EXPECT_EQ(manager().rewardedInterFailedCount, failures);
    EXPECT_EQ(state(), AdsViewState::Idle);
    EXPECT_EQ(manager().rewardedInterLoadFailed, failures >= 4);
    EXPECT_EQ(logs.count("admobRewardedInterFailedToloadThreeTimes"), std::max(0, failures - 3));
  }
}

// ---------------------------------------------------------------------------
// Showing: exactly one of the two callbacks

enum class Ending { ClosedEarly, RewardedThenClosedLater, RewardedAndClosedTogether };

// Each ending is run with quarter-second frames and with frames of 0.05 s. The delays of 0.1 s and
// 0.2 s both fit inside one long frame but span several short ones, so the order of delivery must
// not depend on the frame length.
struct ShowCase {
  const char* name;
  Ending ending;
  double frameSeconds;
  int rewards;
  int skips;
};

class OneCallback : public RewardedInterstitialTest,
                    public ::testing::WithParamInterface<ShowCase> {};

TEST_P(OneCallback, ExactlyOneOfRewardAndSkipRuns) {
  const ShowCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  showRecorded();
  EXPECT_EQ(state(), AdsViewState::IsShowing);
  EXPECT_TRUE(logs.contains("RewardInter"));
  // The same quarter second is one frame of 0.25 s or five of 0.05 s. The ad comes on screen
  // during a frame, not inside the show call.
  tickFor(0.25, c.frameSeconds);
  ASSERT_TRUE(directNet().fullScreenShowing());
  switch (c.ending) {
    case Ending::ClosedEarly:
      ASSERT_TRUE(direct().closeShownAd());
      break;
    case Ending::RewardedThenClosedLater:
      ASSERT_TRUE(direct().earnReward());
      tickFor(1, c.frameSeconds);
      ASSERT_TRUE(direct().closeShownAd());
      break;
    case Ending::RewardedAndClosedTogether:
      // Both notifications arrive in the same frame.
      ASSERT_TRUE(direct().earnReward());
      ASSERT_TRUE(direct().closeShownAd());
      break;
  }
  // Long enough for both delayed deliveries to have run, so a wrong second callback would show up
  // in the counters.
  tickFor(2, c.frameSeconds);
  EXPECT_EQ(rewards, c.rewards);
  EXPECT_EQ(skips, c.skips);
  EXPECT_TRUE(nothingPending());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, OneCallback,
    ::testing::Values(
        ShowCase{"ClosedEarly", Ending::ClosedEarly, kFrame, 0, 1},
        ShowCase{"ClosedEarlyShortFrames", Ending::ClosedEarly, 0.05, 0, 1},
        ShowCase{"RewardedThenClosedLater", Ending::RewardedThenClosedLater, kFrame, 1, 0},
        ShowCase{"RewardedThenClosedLaterShortFrames", Ending::RewardedThenClosedLater, 0.05, 1, 0},
        ShowCase{"RewardedAndClosedTogether", Ending::RewardedAndClosedTogether, kFrame, 1, 0},
        ShowCase{"RewardedAndClosedTogetherShortFrames", Ending::RewardedAndClosedTogether, 0.05, 1,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RewardedInterstitialTest, SkipFollowsACloseByTwoTenthsOfRealTimeEvenWhilePaused) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  // Game time stands still from here, so a skip that waited on scaled time would never arrive.
  engine->setTimeScale(0);
  showRecorded();
  tickFor(0.25, 0.05);
  ASSERT_TRUE(direct().closeShownAd());
  engine->tick(0.05);  // the closed notification
  ASSERT_TRUE(logs.contains("Rewarded interstitial ad full screen content closed."));
  EXPECT_EQ(state(), AdsViewState::Idle);
  // Three short frames bring the time since the close to 0.15 s, still below 0.2 s. The two frames
  // after that reach 0.25 s, when the skip must have run.
  tickFor(0.15, 0.05);
  EXPECT_EQ(skips, 0);
  tickFor(0.1, 0.05);
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(rewards, 0);
}

TEST_F(RewardedInterstitialTest, RewardRunsATenthOfASecondAfterTheRewardNotification) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  showRecorded();
  tickFor(0.25, 0.05);
  ASSERT_TRUE(direct().earnReward());
  engine->tick(0.05);  // the reward notification
  EXPECT_TRUE(manager().isRewardedInterstitialGranted);
  // This is 0.05 s after the notification, too early for the 0.1 s delay. The next two frames
  // bring it to 0.15 s.
  engine->tick(0.05);
  EXPECT_EQ(rewards, 0);
  tickFor(0.1, 0.05);
  EXPECT_EQ(rewards, 1);
  // Idle although nothing has closed the ad: delivering the reward ends the show as far as the
  // manager's state goes.
  EXPECT_EQ(state(), AdsViewState::Idle);
}

TEST_F(RewardedInterstitialTest, NothingLoadedRunsNeitherAndRequestsAfterTwoTenthsOfGameTime) {
  startDirect();
  direct().setFill(AdFormat::RewardedInterstitial, false);
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  ASSERT_EQ(state(), AdsViewState::Idle);
  // Fill was withheld to start without an ad; it is restored so that the request made by the show
  // can succeed.
  direct().clearFill(AdFormat::RewardedInterstitial);

  engine->setTimeScale(0);
  showRecorded();
  frames(1);
  EXPECT_FALSE(directNet().fullScreenShowing());
  runFor(2);  // paused: the request waits on game time
  EXPECT_EQ(state(), AdsViewState::Idle);
  engine->setTimeScale(1);
  // One frame adds 0.25 s of game time, which passes the 0.2 s wait, so the request goes out in
  // this frame.
  frames(1);
  EXPECT_EQ(state(), AdsViewState::IsLoading);
  runFor(2);
  EXPECT_EQ(state(), AdsViewState::IsLoaded);
  EXPECT_EQ(rewards + skips, 0);
}

TEST_F(RewardedInterstitialTest, OfflineShowsNothing) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  engine->app().setOnline(false);
  showRecorded();
  frames(1);
  EXPECT_FALSE(directNet().fullScreenShowing());
  runFor(2);
  // The loaded ad is not used up by the refused show, and neither callback is kept, so a later
  // show cannot run the ones given here.
  EXPECT_EQ(state(), AdsViewState::IsLoaded);
  EXPECT_EQ(rewards + skips, 0);
  EXPECT_TRUE(nothingPending());
}

TEST_F(RewardedInterstitialTest, AfterADeliveredRewardTheNextRequestFollowsHalfASecondOfGameTime) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  showRecorded();
  frames(1);
  ASSERT_TRUE(direct().earnReward());
  ASSERT_TRUE(runUntil([&] { return rewards == 1; }, 2));
  EXPECT_EQ(state(), AdsViewState::Idle);
  engine->setTimeScale(0);
  runFor(2);
  EXPECT_EQ(state(), AdsViewState::Idle);
  engine->setTimeScale(1);
  // The first frame brings game time to 0.25 s and the second to 0.5 s, where the wait ends. The
  // paused two seconds before them count for nothing.
  frames(1);
  EXPECT_EQ(state(), AdsViewState::Idle);
  frames(1);
  EXPECT_EQ(state(), AdsViewState::IsLoading);
  EXPECT_EQ(skips, 0);
}

TEST_F(RewardedInterstitialTest, ClearRoutineDropsWhatIsStillPending) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  showRecorded();
  tickFor(0.25, 0.05);
  ASSERT_TRUE(direct().closeShownAd());
  ASSERT_TRUE(runUntil([&] { return skips == 1; }, 2));
  // Left behind after the delivery: dropped 0.2 s later, never run.
  int late = 0;
  AdmobAdsManager::onRewardedInterstitialCompleteAction = [&late] { ++late; };
  AdmobAdsManager::onRewardedInterstitialSkipAction = [&late] { ++late; };
  // A single frame of 0.25 s covers the 0.2 s until the clean-up. The two callbacks planted above
  // must be gone by then without having run.
  frames(1);
  EXPECT_TRUE(nothingPending());
  runFor(2);
  EXPECT_EQ(late, 0);
}

TEST_F(RewardedInterstitialTest, FailureToOpenRunsTheSkipAndKeepsTheAdForLater) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  // Another ad occupies the full screen, so the loaded rewarded interstitial cannot open. This
  // reaches the failure path while the ad itself stays usable.
  ASSERT_TRUE(directNet().presentFullScreen(AdFormat::Interstitial, "another-ad", {}));
  showRecorded();
  runFor(1);
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(state(), AdsViewState::IsLoaded);
  EXPECT_TRUE(manager().IsRewardedInterstitialAdReady());

  // Closes the other ad and frees the screen. The kept ad can then be shown without a new request,
  // and its reward is counted without a second skip.
  ASSERT_TRUE(direct().closeShownAd());
  runFor(1);
  showRecorded();
  frames(1);
  EXPECT_TRUE(logs.contains("Rewarded interstitial ad full screen content opened."));
  ASSERT_TRUE(direct().earnReward());
  runFor(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(skips, 1);
}

TEST_F(RewardedInterstitialTest, CloseMarksTheMediationWrapperAtTheCurrentDate) {
  Options options;
  options.withMediation = true;
  ASSERT_NO_FATAL_FAILURE(startLoaded(options));
  // A fixed date, 50 years of 365 days after the clock's epoch, so the time written at the close
  // can be compared exactly.
  const auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
  engine->date().set(now);
  showRecorded();
  frames(1);
  EXPECT_EQ(state(), AdsViewState::IsShowing);
  // Still false while the ad is on screen: the mark and its time are set by the close.
  EXPECT_FALSE(wrapper().AdShown);
  ASSERT_TRUE(direct().closeShownAd());
  frames(1);
  EXPECT_TRUE(wrapper().AdShown);
  EXPECT_EQ(AdsManagerWrapper::Time1ForAds, now);
  EXPECT_EQ(state(), AdsViewState::Idle);
}

TEST_F(RewardedInterstitialTest, AnAdStillOnScreenWhenTheNextRequestGoesOutKeepsItsClose) {
  Options options;
  options.withMediation = true;
  ASSERT_NO_FATAL_FAILURE(startLoaded(options));
  showRecorded();
  frames(1);
  ASSERT_TRUE(direct().earnReward());
  ASSERT_TRUE(runUntil([&] { return rewards == 1; }, 2));
  // The player is still looking at the ad when the next one is asked for and loaded.
  ASSERT_TRUE(runUntil([&] { return state() == AdsViewState::IsLoaded; }, 5));
  ASSERT_TRUE(directNet().fullScreenShowing());
  // Reset so that the mark checked below can come from this close alone.
  wrapper().AdShown = false;

  ASSERT_TRUE(direct().closeShownAd());
  frames(1);
  EXPECT_TRUE(logs.contains("Rewarded interstitial ad full screen content closed."));
  EXPECT_TRUE(wrapper().AdShown);
  // The close belongs to the old ad while the state already describes the new one. Setting Idle
  // here would throw away an ad that is ready.
  EXPECT_EQ(state(), AdsViewState::IsLoaded) << "the new ad is still ready";
  EXPECT_TRUE(manager().IsRewardedInterstitialAdReady());
  runFor(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(skips, 0);
}

TEST_F(RewardedInterstitialTest, PaidImpressionIsReportedWithItsAdUnit) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  showRecorded();
  // The payment arrives in the frames after the show. An eCPM is the price of a thousand
  // impressions, so 10 dollars make 0.01 for one, stored in single precision.
  frames(2);
  const auto records = revenueRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["parameters"]["ad_unit"], kLiveRewardedInterUnit);
  // The quick settings' eCPM of 10 dollars.
  EXPECT_EQ(records[0]["parameters"]["revenue"].get<double>(), static_cast<double>(0.01f));
}

TEST_F(RewardedInterstitialTest, ARewardThatThrowsIsLoggedAndTheNextRequestStillFollows) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  manager().ShowRewardedInterstitialAd([] { throw std::runtime_error("wallet locked"); },
                                       [this] { ++skips; });
  frames(1);
  ASSERT_TRUE(direct().earnReward());
  // Covers the notification and the 0.1 s delay, so the throwing callback has run. Its exception
  // must not leave the pending callbacks set or stop the routine that asks for the next ad.
  runFor(0.5);
  EXPECT_TRUE(logs.contains("wallet locked", LogLevel::Error));
  EXPECT_TRUE(nothingPending());
  ASSERT_TRUE(runUntil([&] { return state() == AdsViewState::IsLoading; }, 1));
  EXPECT_EQ(skips, 0);
}

TEST_F(RewardedInterstitialTest, NotificationsAfterTheManagerIsGoneDoNothing) {
  ASSERT_NO_FATAL_FAILURE(startLoaded());
  showRecorded();
  frames(1);
  // Destroyed while its ad is on screen and both callbacks are pending. The frame after it
  // completes the removal, and the later close must not reach the dead manager.
  engine->destroy(manager());
  frames(1);
  EXPECT_EQ(AdmobAdsManager::Instance(), nullptr);
  logs.clear();
  ASSERT_TRUE(direct().closeShownAd());
  runFor(2);
  EXPECT_FALSE(logs.contains("Rewarded interstitial ad full screen content closed."));
  EXPECT_EQ(rewards + skips, 0);
}

}  // namespace
}  // namespace ads::test
