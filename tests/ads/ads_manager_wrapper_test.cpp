/*
 * Checks the mediation wrapper over whole runs: a start with chosen store values, the SDK's
 * initialisation, then shows, rewards, closes and pauses that the tests trigger one by one.
 * Results are read from the wrapper's flags, the log and the analytics lines. Notifications are
 * mostly handled in a later frame, so a show or close is followed by frames before it is checked.
 * Fill, stored preferences and remote values have to be set before initialisation when the first
 * loads or the start-up ad depend on them. Instance, Time1ForAds and requestAppOpen are static and
 * shared by all wrappers.
 */
#include "ads/ads_manager_wrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ads/ads_wrapper_fixture.h"
#include "engine/storage/prefs.h"
#include "state/pref_keys.h"

namespace ads::test {
namespace {

using services::AdInfo;
using services::AdPosition;
using services::MediationError;
using services::MediationReward;

// Table rows print as their name in test output.
template <class Case>
requires requires(const Case& c) { std::string(c.name); }
// The constraint leaves out row types without a `name`. EventCase is one of these and has its own
// overload further down.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// ---------------------------------------------------------------------------
// Survivor and initialisation

TEST_F(AdsWrapperTest, BecomesTheSurvivingInstanceAndADuplicateDestroysItself) {
  AdsManagerWrapper& first = startGame();
  frames(1);
  ASSERT_EQ(AdsManagerWrapper::Instance.get(), &first);
  EXPECT_EQ(first.gameObject().scene(), &engine->survivorScene());

  // Held through a Ref, which turns false when the object goes, since the duplicate destroys
  // itself during the next frame.
  engine::Ref<engine::GameObject> duplicate(&addWrapper().gameObject());
  frames(1);
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(AdsManagerWrapper::Instance.get(), &first);
}

TEST_F(AdsWrapperTest, RequestsBeforeInitialisationAreIgnored) {
  AdsManagerWrapper& ads = startGame();
  // No frame yet: the SDK has not even been asked to start.
  EXPECT_FALSE(ads.isInterStitialAvailable());
  EXPECT_FALSE(ads.IsRewardedVideoAvailable());
  EXPECT_FALSE(ads.isAppOpenReady());
  bool rewarded = false;
  ads.ShowInterstitial();
  ads.ShowRewardedVideo([&rewarded] { rewarded = true; });
  ads.ShowBanner();
  ads.ShowAppOpen();
  ads.LoadInterstitial();
  // Gives a show that was merely postponed the chance to appear. The requests must have been
  // dropped, not queued until the SDK is ready.
  frames(1);
  EXPECT_FALSE(mediation().network().fullScreenShowing());
  EXPECT_EQ(mediation().banner(AdFormat::Banner, kBannerUnit), nullptr);
  EXPECT_FALSE(ads.BannerShown);
  EXPECT_FALSE(ads.RewardHandle);
  EXPECT_FALSE(logs.contains("AppOpen Call"));
  EXPECT_FALSE(rewarded);
}

struct InitCase {
  const char* name;
  AdsType type;
  // Expected openings of the mediation debugger: one for test ads and none for live ads, however
  // many initialisation requests are made.
  int debuggerOpenings;
};

class InitOnce : public AdsWrapperTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitOnce, InitialisesOnceHoweverOftenAsked) {
  AdsManagerWrapper& ads = startGame({}, GetParam().type);
  frames(1);  // start: the first request
  // With the request made by the first frame these are three before the SDK answers, hence three
  // InitCalled lines. The two after initialise() must return before logging it again.
  ads.InitializedMaxMediation();
  ads.InitializeMax();
  ASSERT_NO_FATAL_FAILURE(initialise());
  ads.InitializeMax();
  ads.InitializedMaxMediation();
  frames(4);

  EXPECT_TRUE(mediation().hasUserConsent());
  EXPECT_EQ(logs.count("InitCalled"), 3);  // the three requests before the SDK answered
  EXPECT_EQ(logs.count("InitSuccess"), 1);
  EXPECT_EQ(mediation().debuggerOpenings(), GetParam().debuggerOpenings);
  // One set of handlers, not one per request.
  EXPECT_EQ(mediation().events(AdFormat::Interstitial).hidden.count(), 1);
  EXPECT_EQ(mediation().events(AdFormat::Rewarded).rewardReceived.count(), 1);
  EXPECT_EQ(mediation().events(AdFormat::Banner).revenuePaid.count(), 1);
  // The first loads and the medium rectangle.
  EXPECT_TRUE(ads.isInterStitialAvailable());
  EXPECT_TRUE(ads.IsRewardedVideoAvailable());
  EXPECT_TRUE(ads.isAppOpenReady());
  const services::AdBanner* rect = mediation().banner(AdFormat::MRec, kRectUnit);
  ASSERT_NE(rect, nullptr);
  // The medium rectangle is created during initialisation but stays hidden, so a later show finds
  // it in place.
  EXPECT_EQ(rect->position(), AdPosition::BottomLeft);
  EXPECT_FALSE(rect->shown());

  // A wrapper of a later scene leaves everything as it is.
  addWrapper(GetParam().type);
  frames(4);
  EXPECT_EQ(logs.count("InitSuccess"), 1);
  EXPECT_EQ(mediation().events(AdFormat::Interstitial).hidden.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(AdTypes, InitOnce,
                         ::testing::Values(InitCase{"TestAds", AdsType::TestAds, 1},
                                           InitCase{"LiveAds", AdsType::LiveAds, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWrapperTest, LogLinesAlsoGoIntoTheLabel) {
  AdsManagerWrapper& ads = startGame();
  auto& label = engine->createObject("Log").addComponent<engine::Text>();
  // The label is optional: the other tests leave it unset and still log. With a label set, its
  // text is replaced by the latest line rather than extended.
  ads._log = &label;
  ASSERT_NO_FATAL_FAILURE(initialise());
  EXPECT_TRUE(logs.contains("InitSuccess"));
  ads.Log("some line");
  EXPECT_EQ(label.text, "some line");
  EXPECT_TRUE(logs.contains("some line"));
}

// ---------------------------------------------------------------------------
// Interstitial and its capping pause

struct CapCase {
  const char* name;
  int capSeconds;   // the remote value
  // The pause expected from the remote value. The two are equal except for a negative one, where
  // -4 gives no pause at all.
  int heldSeconds;  // how long the next interstitial is held back
};

class InterstitialCapping : public AdsWrapperTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(InterstitialCapping, HeldBackForTheCapTimeInRealTime) {
  const CapCase& c = GetParam();
  StoreValues values;
  values.interstitialCapTime = c.capSeconds;
  AdsManagerWrapper& ads = startGame(values);
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_TRUE(ads.isInterStitialAvailable());

  // The pause begins with the close of this first interstitial. That is why an ad could be
  // available just before and is refused just after, whatever has been loaded.
  ASSERT_NO_FATAL_FAILURE(showAndCloseInterstitial());
  EXPECT_EQ(ads.CappingTime, c.heldSeconds);
  EXPECT_FALSE(ads.isInterStitialAvailable());
  engine->setTimeScale(0);  // the pause runs in real time

  if (c.heldSeconds > 0) {
    // Stops one frame before the end of the pause. With a cap of 3 s that is 2.75 s, and the two
    // frames further down reach 3.25 s, so the limit is bracketed from both sides.
    runFor(c.heldSeconds - kFrame);
    // Loaded again, yet held back; a second request shows nothing.
    EXPECT_TRUE(mediation().isAdReady(AdFormat::Interstitial, kInterUnit));
    EXPECT_FALSE(ads.isInterstitialShow);
    EXPECT_FALSE(ads.isInterStitialAvailable());
    ads.ShowInterstitial();
    frames(1);
    EXPECT_FALSE(mediation().network().fullScreenShowing());
  }
  // For the rows without a pause these two frames are all the waiting there is, so the flag and
  // the reloaded ad must both be back within half a second.
  frames(2);
  EXPECT_TRUE(ads.isInterstitialShow);
  EXPECT_TRUE(ads.isInterStitialAvailable());
  ads.ShowInterstitial();
  frames(1);
  EXPECT_TRUE(mediation().network().fullScreenShowing());
}

INSTANTIATE_TEST_SUITE_P(CapTimes, InterstitialCapping,
                         ::testing::Values(CapCase{"Zero", 0, 0}, CapCase{"ThreeSeconds", 3, 3},
                                           CapCase{"TenSeconds", 10, 10},
                                           CapCase{"NegativeRefused", -4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The table above shows that a negative value leads to no pause. This covers the other half, the
// warning that carries the refused value.
TEST_F(AdsWrapperTest, NegativeCapTimeIsRefusedWithALogLine) {
  StoreValues values;
  values.interstitialCapTime = -4;
  startGame(values);
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_NO_FATAL_FAILURE(showAndCloseInterstitial());
  EXPECT_TRUE(logs.contains("InterstitialCapTime -4 refused", engine::LogLevel::Warning));
}

TEST_F(AdsWrapperTest, InterstitialUnavailableWhileNoneIsLoaded) {
  startAds();
  addStore({});
  // Set before the wrapper is added, because the first load is requested as part of initialisation
  // and would otherwise succeed.
  mediation().setFill(AdFormat::Interstitial, false);
  AdsManagerWrapper& ads = addWrapper();
  ASSERT_NO_FATAL_FAILURE(initialise());
  // The capping flag allows a show here, so availability has to depend on a loaded ad as well as
  // on the flag.
  EXPECT_TRUE(ads.isInterstitialShow);
  EXPECT_FALSE(ads.isInterStitialAvailable());
  ads.ShowInterstitial();
  frames(1);
  EXPECT_FALSE(mediation().network().fullScreenShowing());
}

// ---------------------------------------------------------------------------
// Rewarded ads: the callback runs at most once, only after a reward

enum class Watch { ClosedEarly, WatchedToTheEnd, RewardGranted };

struct RewardCase {
  const char* name;
  // ClosedEarly ends the show before a reward, WatchedToTheEnd lets the ad run its full length,
  // and RewardGranted triggers the reward at once. The last two must lead to the same single call.
  Watch watch;
  int rewards;
};

class RewardedCallback : public AdsWrapperTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedCallback, RunsOnlyAfterARewardAndAtMostOnce) {
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_TRUE(ads.IsRewardedVideoAvailable());

  int first = 0;
  ads.ShowRewardedVideo([&first] { ++first; });
  frames(1);
  ASSERT_TRUE(mediation().network().fullScreenShowing());
  switch (GetParam().watch) {
    case Watch::ClosedEarly:
      break;
    case Watch::WatchedToTheEnd:
      // The ad's own duration plus one frame, so that the reward due at the end has been sent
      // before the ad is closed.
      runFor(mediation().network().settings().fullScreenSeconds + kFrame);
      break;
    case Watch::RewardGranted:
      ASSERT_TRUE(mediation().earnReward());
      frames(1);
      break;
  }
  ASSERT_TRUE(mediation().closeShownAd());
  runFor(2);
  EXPECT_EQ(first, GetParam().rewards);

  // A second show that is closed early rewards neither show.
  ASSERT_TRUE(runUntil([&] { return ads.IsRewardedVideoAvailable(); }));
  // The first callback must be gone by now. If the wrapper kept it, or kept the reward flag, this
  // early close would raise one of the two counters.
  int second = 0;
  ads.ShowRewardedVideo([&second] { ++second; });
  frames(1);
  ASSERT_TRUE(mediation().closeShownAd());
  runFor(2);
  EXPECT_EQ(first, GetParam().rewards);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(ads.RewardHandle);
  EXPECT_FALSE(ads.isRewarded);
}

INSTANTIATE_TEST_SUITE_P(Watches, RewardedCallback,
                         ::testing::Values(RewardCase{"ClosedEarly", Watch::ClosedEarly, 0},
                                           RewardCase{"WatchedToTheEnd", Watch::WatchedToTheEnd, 1},
                                           RewardCase{"RewardGranted", Watch::RewardGranted, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWrapperTest, RewardIsDeliveredInTheFrameAfterTheNotification) {
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  // Minus one stands for no notification yet, since frame counts are not negative; runUntil below
  // waits for it to change.
  std::int64_t notifiedIn = -1;
  mediation()
      .events(AdFormat::Rewarded)
      .rewardReceived.add([&](const std::string&, const MediationReward&, const AdInfo&) {
        notifiedIn = engine->clock().frameCount();
      });
  std::vector<std::int64_t> deliveredIn;
  ads.ShowRewardedVideo([&] { deliveredIn.push_back(engine->clock().frameCount()); });
  frames(1);
  ASSERT_TRUE(mediation().earnReward());
  ASSERT_TRUE(runUntil([&] { return notifiedIn >= 0; }));
  EXPECT_TRUE(deliveredIn.empty());  // not from the notification's own frame
  runFor(2);
  ASSERT_EQ(deliveredIn.size(), 1u);
  // Exactly one frame later. For example, a notification in frame 40 has to be paid out in frame
  // 41, neither at once nor after a longer wait.
  EXPECT_EQ(deliveredIn[0], notifiedIn + 1);
}

TEST_F(AdsWrapperTest, TwoRewardNotificationsBeforeTheNextFrameRunTheCallbackOnce) {
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  int rewards = 0;
  ads.ShowRewardedVideo([&rewards] { ++rewards; });
  frames(1);
  ASSERT_TRUE(mediation().network().fullScreenShowing());

  // The notifications are raised by hand because two rewards for one show, with no frame in
  // between, are needed here. The event runs its handlers directly, and the callback must still
  // wait for the next frame.
  AdInfo info;
  info.adUnitId = kRewardedUnit;
  info.format = AdFormat::Rewarded;
  auto& rewardReceived = mediation().events(AdFormat::Rewarded).rewardReceived;
  rewardReceived(kRewardedUnit, MediationReward{}, info);
  rewardReceived(kRewardedUnit, MediationReward{}, info);
  EXPECT_EQ(rewards, 0);
  // Both notifications fall before the same delivery, so the second may neither queue another call
  // nor bring the callback back after it ran.
  frames(4);
  EXPECT_EQ(rewards, 1);
}

// The SDK may send the reward notification on either side of the close.
enum class RewardOrder { RewardThenClose, CloseThenReward };

struct RewardOrderCase {
  const char* name;
  // The two orders differ in what the wrapper must remember: a reward that waits for delivery
  // while the ad closes, or a callback that outlives the close because its reward is still to
  // come.
  RewardOrder order;
};

class RewardAroundTheClose : public AdsWrapperTest,
                             public ::testing::WithParamInterface<RewardOrderCase> {};

TEST_P(RewardAroundTheClose, IsKeptWhicheverArrivesFirst) {
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  int rewards = 0;
  ads.ShowRewardedVideo([&rewards] { ++rewards; });
  frames(1);
  ASSERT_TRUE(mediation().network().fullScreenShowing());

  AdInfo info;
  info.adUnitId = kRewardedUnit;
  info.format = AdFormat::Rewarded;
  auto& rewardReceived = mediation().events(AdFormat::Rewarded).rewardReceived;
  if (GetParam().order == RewardOrder::RewardThenClose) {
    rewardReceived(kRewardedUnit, MediationReward{}, info);
    ASSERT_TRUE(mediation().closeShownAd());
    frames(2);
  } else {
    ASSERT_TRUE(mediation().closeShownAd());
    // The close is fully handled and the screen is free before the reward is sent. Dropping the
    // callback at the close would lose the reward in this order.
    frames(2);
    ASSERT_FALSE(mediation().network().fullScreenShowing());
    EXPECT_EQ(rewards, 0);
    rewardReceived(kRewardedUnit, MediationReward{}, info);
  }
  runFor(2);
  EXPECT_EQ(rewards, 1);

  // The next show, closed early, hands nothing to either callback.
  ASSERT_TRUE(runUntil([&] { return ads.IsRewardedVideoAvailable(); }));
  int next = 0;
  // A callback kept for a late reward must not be paid by a later show. This one closes without a
  // reward, so both counters have to stay as they are.
  ads.ShowRewardedVideo([&next] { ++next; });
  frames(1);
  ASSERT_TRUE(mediation().closeShownAd());
  runFor(2);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(next, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RewardAroundTheClose,
    ::testing::Values(RewardOrderCase{"RewardThenClose", RewardOrder::RewardThenClose},
                      RewardOrderCase{"CloseThenReward", RewardOrder::CloseThenReward}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWrapperTest, ALateRewardOfAClosedShowIsNotPaidToTheNextShow) {
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  int first = 0;
  ads.ShowRewardedVideo([&first] { ++first; });
  frames(1);
  // The first show ends without a reward and its callback may still be waiting. The second show
  // has to replace it, so the reward earned there goes to the second callback and the first is
  // never run.
  ASSERT_TRUE(mediation().closeShownAd());
  runFor(2);
  ASSERT_TRUE(runUntil([&] { return ads.IsRewardedVideoAvailable(); }));
  int second = 0;
  ads.ShowRewardedVideo([&second] { ++second; });
  frames(1);
  ASSERT_TRUE(mediation().earnReward());
  runFor(2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(AdsWrapperTest, RewardedShowWithoutAReadyAdLoadsAndDropsTheCallback) {
  startAds();
  addStore({});
  mediation().setFill(AdFormat::Rewarded, false);
  AdsManagerWrapper& ads = addWrapper();
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_FALSE(ads.IsRewardedVideoAvailable());

  // Fill is restored before the show, so the load that the show starts can succeed and be
  // observed.
  mediation().clearFill(AdFormat::Rewarded);
  int rewards = 0;
  // The callback is dropped at once instead of being held for the ad now loading. Otherwise a
  // reward could be paid for a show that the player did not see start.
  ads.ShowRewardedVideo([&rewards] { ++rewards; });
  EXPECT_FALSE(ads.RewardHandle);
  frames(1);
  EXPECT_FALSE(mediation().network().fullScreenShowing());
  // The request started a load.
  EXPECT_TRUE(runUntil([&] { return ads.IsRewardedVideoAvailable(); }));
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdsWrapperTest, RewardedAdIsReloadedWhenHidden) {
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  ads.ShowRewardedVideo([] {}, "double_coins");
  frames(1);
  // The shown ad is used up and nothing is loaded while it is on screen. The ad that becomes
  // available afterwards must therefore come from the reload at the close.
  ASSERT_FALSE(ads.IsRewardedVideoAvailable());
  ASSERT_TRUE(mediation().closeShownAd());
  EXPECT_TRUE(runUntil([&] { return ads.IsRewardedVideoAvailable(); }, 3));
}

// ---------------------------------------------------------------------------
// Banner and medium rectangle

TEST_F(AdsWrapperTest, BannerShowsOnceAndHidesWithItsBackdrop) {
  AdsManagerWrapper& ads = startGame();
  auto& bar = engine->createObject("BannerBar");
  // Starts inactive so that its activation by ShowBanner can be seen; the wrapper switches this
  // backdrop together with the banner.
  bar.setActive(false);
  ads.BannerBar = &bar;
  ASSERT_NO_FATAL_FAILURE(initialise());

  ads.ShowBanner(AdPosition::BottomCenter);
  const services::AdBanner* banner = mediation().banner(AdFormat::Banner, kBannerUnit);
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->shown());
  EXPECT_EQ(banner->position(), AdPosition::BottomCenter);
  EXPECT_EQ(mediation().bannerExtraParameter(kBannerUnit, "adaptive_banner"), "true");
  EXPECT_TRUE(ads.BannerShown);
  EXPECT_TRUE(bar.activeSelf());
  // A second show returns early, so the new position is ignored. To move the banner it has to be
  // hidden first.
  ads.ShowBanner(AdPosition::TopCenter);  // already shown: nothing
  EXPECT_EQ(logs.count("Banner Show"), 1);
  // The banner is looked up again instead of reusing the earlier pointer, which would go stale if
  // the second call had created another one.
  EXPECT_EQ(mediation().banner(AdFormat::Banner, kBannerUnit)->position(),
            AdPosition::BottomCenter);

  ads.HideBanner();
  EXPECT_FALSE(mediation().banner(AdFormat::Banner, kBannerUnit)->shown());
  EXPECT_FALSE(bar.activeSelf());
  EXPECT_FALSE(ads.BannerShown);
}

TEST_F(AdsWrapperTest, MediumRectangleIsCreatedAgainWhenHidden) {
  AdsManagerWrapper& ads = startGame();
  auto& bar = engine->createObject("MRecBar");
  ads.mREC_bannerBar = &bar;
  ASSERT_NO_FATAL_FAILURE(initialise());

  ads.ShowRectBanner(AdPosition::TopRight);  // the position is not used
  const services::AdBanner* rect = mediation().banner(AdFormat::MRec, kRectUnit);
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(rect->shown());
  EXPECT_EQ(rect->position(), AdPosition::BottomLeft);

  ads.HideRectBanner();
  // Fetched again because hiding replaces the rectangle. The new one has to be in the same corner
  // and hidden, ready for the next show.
  rect = mediation().banner(AdFormat::MRec, kRectUnit);
  ASSERT_NE(rect, nullptr);
  EXPECT_FALSE(rect->shown());
  EXPECT_EQ(rect->position(), AdPosition::BottomLeft);
  EXPECT_FALSE(bar.activeSelf());
}

// ---------------------------------------------------------------------------
// App-open ads at start-up and on resume

TEST_F(AdsWrapperTest, StartUpAppOpenIsShownOnlyFromTheSecondRun) {
  startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_TRUE(runUntil([&] { return wrapper().AppOpenLoaded; }));
  frames(2);
  EXPECT_FALSE(logs.contains("AppOpen Call"));
  EXPECT_FALSE(mediation().network().fullScreenShowing());
  // The first run does not ask for an ad, but it stores 1 as firstTime. That value is what lets
  // the second run below show one.
  EXPECT_EQ(game::prefs::get(engine->prefs(), game::PrefKeys::firstTime), 1);

  logs.clear();
  // Starts a new run while the stored preferences remain. The log was cleared before it, so the
  // counts below belong to this run alone.
  startGame();  // the next start on the same device
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_TRUE(runUntil([&] { return wrapper().AppOpenLoaded; }));
  frames(2);
  EXPECT_EQ(logs.count("AppOpen Call"), 1);
  EXPECT_EQ(logs.count("AppOpen Show"), 1);
  EXPECT_TRUE(mediation().network().fullScreenShowing());
}

struct StartUpCase {
  const char* name;
  std::optional<int> firstTime;  // stored before the run; none: absent
  bool useAdmobAppOpen;
  bool requested;
  // What the preference reads after the run. An absent value reads as 0, so the direct network's
  // first run, which writes nothing, expects 0 and not 1.
  int firstTimeAfter;
};

class StartUpAppOpen : public AdsWrapperTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUpAppOpen, AsksTheFacadeForTheStartUpPlacement) {
  const StartUpCase& c = GetParam();
  StoreValues values;
  values.useAdmobAppOpen = c.useAdmobAppOpen;
  startGame(values);
  // Written after the start but before the first frame, so it is in place when the start-up check
  // reads it once the app-open ad has loaded.
  if (c.firstTime) game::prefs::set(engine->prefs(), game::PrefKeys::firstTime, *c.firstTime);
  std::vector<AD_Placeholders> asked;
  // The hook takes the place of the facade and records the placement, so the decision to ask can
  // be checked without an ad being shown.
  AdsManagerWrapper::requestAppOpen = [&asked](AD_Placeholders placement) {
    asked.push_back(placement);
  };
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_TRUE(runUntil([&] { return wrapper().AppOpenLoaded; }));
  frames(2);
  const std::vector<AD_Placeholders> expected =
      c.requested ? std::vector<AD_Placeholders>{AD_Placeholders::OpenAppOnStart}
                  : std::vector<AD_Placeholders>{};
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(game::prefs::get(engine->prefs(), game::PrefKeys::firstTime), c.firstTimeAfter);
}

// FirstRun and StoredZero behave alike: no request, and 1 is stored. With useAdmobAppOpen on, this
// wrapper neither asks nor touches the preference, even on a second run.
INSTANTIATE_TEST_SUITE_P(
    Runs, StartUpAppOpen,
    ::testing::Values(StartUpCase{"FirstRun", std::nullopt, false, false, 1},
                      StartUpCase{"StoredZero", 0, false, false, 1},
                      StartUpCase{"SecondRun", 1, false, true, 1},
                      StartUpCase{"DirectNetworkFirstRun", std::nullopt, true, false, 0},
                      StartUpCase{"DirectNetworkSecondRun", 1, true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResumeCase {
  const char* name;
  bool adShown;
  // Time since the last reference at the moment of the resume. Without a value the reference is
  // the earliest time the clock can hold, so any real date lies far more than thirty seconds after
  // it.
  std::optional<int> referenceSecondsAgo;  // none: the earliest time
  bool requested;
};

class ResumeAppOpen : public AdsWrapperTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeAppOpen, ShownOnResumeMoreThanThirtySecondsAfterTheReference) {
  const ResumeCase& c = GetParam();
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  const auto now = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
  // The date is set by hand and does not depend on the machine, so the limit of exactly thirty
  // seconds can be met.
  engine->date().set(now);
  const auto reference = c.referenceSecondsAgo ? now - std::chrono::seconds(*c.referenceSecondsAgo)
                                               : AdsManagerWrapper::Clock::time_point::min();
  AdsManagerWrapper::Time1ForAds = reference;
  ads.AdShown = c.adShown;
  std::vector<AD_Placeholders> asked;
  AdsManagerWrapper::requestAppOpen = [&asked](AD_Placeholders placement) {
    asked.push_back(placement);
  };

  engine->setApplicationPaused(true);
  EXPECT_TRUE(asked.empty());  // going to the background shows nothing
  engine->setApplicationPaused(false);

  const std::vector<AD_Placeholders> expected =
      c.requested ? std::vector<AD_Placeholders>{AD_Placeholders::AppOpenResume}
                  : std::vector<AD_Placeholders>{};
  EXPECT_EQ(asked, expected);
  // The mark is used up by the resume in each row, whether or not it was set, so that it
  // suppresses one return at most.
  EXPECT_FALSE(ads.AdShown);
  // The reference moves to the current time when an ad is asked for and stays otherwise. If
  // refused resumes moved it too, frequent short pauses could put off the ad for good.
  EXPECT_EQ(AdsManagerWrapper::Time1ForAds, c.requested ? now : reference);
}

// The limit is strict: 31 s asks and exactly 30 s does not. A set AdShown outweighs the time, so
// even 600 s after the reference the return from a full-screen ad asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    Resumes, ResumeAppOpen,
    ::testing::Values(ResumeCase{"FirstResumeOfTheRun", false, std::nullopt, true},
                      ResumeCase{"ThirtyOneSecondsLater", false, 31, true},
                      ResumeCase{"ExactlyThirtySeconds", false, 30, false},
                      ResumeCase{"TenSecondsLater", false, 10, false},
                      ResumeCase{"BackFromAFullScreenAd", true, std::nullopt, false},
                      ResumeCase{"BackFromAFullScreenAdLongAfter", true, 600, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWrapperTest, ReturnFromAFullScreenAdSkipsOnlyThatResume) {
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  engine->date().set(std::chrono::system_clock::time_point{} + std::chrono::hours(400000));
  int asked = 0;
  AdsManagerWrapper::requestAppOpen = [&asked](AD_Placeholders) { ++asked; };

  // The first resume spends this mark without a request. After 31 s the second resume asks and
  // moves the reference, so the third, 5 s later, is again too early.
  ads.AdShown = true;  // the facade marks every full-screen show
  engine->setApplicationPaused(true);
  engine->setApplicationPaused(false);
  EXPECT_EQ(asked, 0);
  engine->date().advance(std::chrono::seconds(31));
  engine->setApplicationPaused(true);
  engine->setApplicationPaused(false);
  EXPECT_EQ(asked, 1);
  engine->date().advance(std::chrono::seconds(5));
  engine->setApplicationPaused(true);
  engine->setApplicationPaused(false);
  EXPECT_EQ(asked, 1);
}

TEST_F(AdsWrapperTest, ShowAppOpenShowsAReadyAdAndAlwaysLoadsTheNext) {
  AdsManagerWrapper& ads = startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_TRUE(ads.isAppOpenReady());
  ads.ShowAppOpen();
  frames(1);
  EXPECT_TRUE(mediation().network().fullScreenShowing());
  EXPECT_EQ(logs.count("AppOpen Show"), 1);
  ASSERT_TRUE(mediation().closeShownAd());
  frames(1);

  // Nothing ready: no show, but a load.
  mediation().setFill(AdFormat::AppOpen, false);
  // Waits for the state this half needs, no app-open ad ready, before the log is cleared and the
  // next show attempted.
  ASSERT_TRUE(runUntil([&] { return !ads.isAppOpenReady(); }, 1));
  logs.clear();
  ads.ShowAppOpen();
  EXPECT_EQ(logs.count("AppOpen Call"), 1);
  EXPECT_EQ(logs.count("AppOpen Show"), 0);
  EXPECT_EQ(logs.count("AppOpen load"), 1);
  // Lets the failing load finish before fill is restored, so the ad that appears at the end must
  // come from the last ShowAppOpen and its own load.
  runFor(1);  // that load finds no fill
  EXPECT_FALSE(ads.isAppOpenReady());
  mediation().clearFill(AdFormat::AppOpen);
  ads.ShowAppOpen();
  EXPECT_TRUE(runUntil([&] { return ads.isAppOpenReady(); }, 3));
}

// ---------------------------------------------------------------------------
// Revenue and analytics events

TEST_F(AdsWrapperTest, RevenueIsReportedToAnalyticsAndAttribution) {
  startGame({}, AdsType::LiveAds, /*withAnalytics=*/true);
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_NO_FATAL_FAILURE(showAndCloseInterstitial());

  // Taken from the network's settings rather than written as a number, so the test keeps working
  // when the price for the format changes.
  const double revenue = mediation().network().settings().revenueUsd(AdFormat::Interstitial);
  std::optional<nlohmann::ordered_json> impression;
  std::optional<nlohmann::ordered_json> attribution;
  for (const auto& line : analyticsLines()) {
    if (line["name"] == "ad_impression") impression = line;
    if (line["kind"] == "ad_revenue") attribution = line;
  }
  ASSERT_TRUE(impression);
  const nlohmann::ordered_json& p = (*impression)["parameters"];
  std::vector<std::string> names;
  for (const auto& [name, value] : p.items()) names.push_back(name);
  // The names were collected in insertion order, so this fixes the order of the parameters too,
  // not just the set of them.
  EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name",
                                             "ad_format", "value", "currency"}));
  EXPECT_EQ(p["ad_platform"], "AppLovin");
  EXPECT_EQ(p["ad_source"], mediation().network().settings().networkName);
  EXPECT_EQ(p["ad_unit_name"], kInterUnit);
  EXPECT_EQ(p["ad_format"], std::string(services::toString(AdFormat::Interstitial)));
  EXPECT_DOUBLE_EQ(p["value"].get<double>(), revenue);
  EXPECT_EQ(p["currency"], "USD");

  ASSERT_TRUE(attribution);
  EXPECT_EQ((*attribution)["name"], "af_ad_revenue");
  const nlohmann::ordered_json& a = (*attribution)["parameters"];
  EXPECT_DOUBLE_EQ(a["revenue"].get<double>(), revenue);
  EXPECT_EQ(a["currency"], "USD");
  EXPECT_EQ(a["ad_unit"], kInterUnit);
  EXPECT_EQ(a["ad_type"], std::string(services::toString(AdFormat::Interstitial)));
  // The payload carries the revenue as text. It is parsed back and compared within a tiny
  // tolerance, which allows for digits lost in the conversion.
  EXPECT_NEAR(std::stod(a["ecpm_payload"].get<std::string>()), revenue, 1e-12);
  EXPECT_FALSE(a["mediation_network"].get<std::string>().empty());
}

TEST_F(AdsWrapperTest, WithoutAnalyticsOnlyTheAttributionRecordIsSent) {
  startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  ASSERT_NO_FATAL_FAILURE(showAndCloseInterstitial());
  int impressions = 0;
  int records = 0;
  for (const auto& line : analyticsLines()) {
    if (line["name"] == "ad_impression") ++impressions;
    if (line["kind"] == "ad_revenue") ++records;
  }
  EXPECT_EQ(impressions, 0);
  // The attribution record does not depend on analytics being set up: the same interstitial still
  // gives exactly one, while the impression event is left out.
  EXPECT_EQ(records, 1);
}

TEST_F(AdsWrapperTest, BadRevenueIsReportedAsZero) {
  startGame();
  ASSERT_NO_FATAL_FAILURE(initialise());
  AdInfo info;
  info.adUnitId = kInterUnit;
  info.revenue = -3;
  // Raised by hand because a negative revenue is needed. It goes through the same handler as a
  // real payment, and the record is still written, with 0 in place of -3.
  mediation().events(AdFormat::Interstitial).revenuePaid(kInterUnit, info);
  EXPECT_TRUE(logs.contains("refused; reported as 0", engine::LogLevel::Warning));
  int records = 0;
  for (const auto& line : analyticsLines()) {
    if (line["kind"] != "ad_revenue") continue;
    ++records;
    EXPECT_EQ(line["parameters"]["revenue"].get<double>(), 0.0);
  }
  EXPECT_EQ(records, 1);
}

enum class Notification { Displayed, DisplayFailed, Loaded, LoadFailed };

struct EventCase {
  AdFormat format;
  Notification notification;
  // Serves as the expected event name and as the name of the generated test. It must therefore be
  // unique among the rows and use only letters, digits and underscores.
  const char* event;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.event; }

class NotificationEvents : public AdsWrapperTest,
                           public ::testing::WithParamInterface<EventCase> {};

TEST_P(NotificationEvents, EachNotificationLogsItsEvent) {
  const EventCase& c = GetParam();
  startGame({}, AdsType::LiveAds, /*withAnalytics=*/true);
  ASSERT_NO_FATAL_FAILURE(initialise());
  // Initialisation has already loaded ads and so logged some of these events. Counting before and
  // after keeps those out of the comparison.
  const int before = eventCount(c.event);

  AdInfo info;
  info.format = c.format;
  info.adUnitId = "unit";
  // Raising the event on the format's own set checks that each format is wired to its own names; a
  // handler registered for the wrong format would leave the count unchanged.
  services::MediationEvents& events = mediation().events(c.format);
  switch (c.notification) {
    case Notification::Displayed:
      events.displayed("unit", info);
      break;
    case Notification::DisplayFailed:
      events.displayFailed("unit", MediationError{}, info);
      break;
    case Notification::Loaded:
      events.loaded("unit", info);
      break;
    case Notification::LoadFailed:
      events.loadFailed("unit", MediationError{});
      break;
  }
  EXPECT_EQ(eventCount(c.event), before + 1);
}

// Three formats have four rows each, while the banner has two: its shows and show failures log
// nothing, which the test after this table checks.
INSTANTIATE_TEST_SUITE_P(
    Table, NotificationEvents,
    ::testing::Values(
        EventCase{AdFormat::Interstitial, Notification::Displayed, "max_int_ad_show"},
        EventCase{AdFormat::Interstitial, Notification::DisplayFailed, "max_int_ad_show_fail"},
        EventCase{AdFormat::Interstitial, Notification::Loaded, "max_int_ad_loaded"},
        EventCase{AdFormat::Interstitial, Notification::LoadFailed, "max_int_ad_load_fail"},
        EventCase{AdFormat::Rewarded, Notification::Displayed, "max_rewded_ad_show"},
        EventCase{AdFormat::Rewarded, Notification::DisplayFailed, "max_rewded_ad_show_fail"},
        EventCase{AdFormat::Rewarded, Notification::Loaded, "max_rewded_ad_loaded"},
        EventCase{AdFormat::Rewarded, Notification::LoadFailed, "max_rewded_ad_load_fail"},
        EventCase{AdFormat::AppOpen, Notification::Displayed, "max_appopen_ad_show"},
        EventCase{AdFormat::AppOpen, Notification::DisplayFailed, "max_appopeen_ad_show_fail"},
        EventCase{AdFormat::AppOpen, Notification::Loaded, "max_appopen_ad_loaded"},
        EventCase{AdFormat::AppOpen, Notification::LoadFailed, "max_appopeen_ad_load_fail"},
        EventCase{AdFormat::Banner, Notification::Loaded, "max_banner_ad_loaded"},
        EventCase{AdFormat::Banner, Notification::LoadFailed, "max_banner_ad_load_fail"}),
    [](const auto& info) { return std::string(info.param.event); });

TEST_F(AdsWrapperTest, BannerShowsAndFailuresLogNoShowEvent) {
  startGame({}, AdsType::LiveAds, /*withAnalytics=*/true);
  ASSERT_NO_FATAL_FAILURE(initialise());
  // Compares the total number of lines and not one event name, so an event under an unexpected
  // name would be noticed as well.
  const auto before = analyticsLines().size();
  AdInfo info;
  info.format = AdFormat::Banner;
  mediation().events(AdFormat::Banner).displayed("unit", info);
  mediation().events(AdFormat::Banner).displayFailed("unit", MediationError{}, info);
  EXPECT_EQ(analyticsLines().size(), before);
}

TEST_F(AdsWrapperTest, AppOpenLoadedNotificationSetsTheFlag) {
  startAds();
  addStore({});
  // Withheld before the wrapper exists, so the load at initialisation fails and the flag starts
  // false. It can then change only through the load that the show attempt starts.
  mediation().setFill(AdFormat::AppOpen, false);
  AdsManagerWrapper& ads = addWrapper();
  ASSERT_NO_FATAL_FAILURE(initialise());
  EXPECT_FALSE(ads.AppOpenLoaded);
  mediation().clearFill(AdFormat::AppOpen);
  ads.ShowAppOpen();  // a show attempt starts a load
  EXPECT_TRUE(runUntil([&] { return ads.AppOpenLoaded; }, 3));
}

// ---------------------------------------------------------------------------
// Connection check

struct ConnectionCase {
  const char* name;
  bool online;
  bool useNoInternetPopup;
  bool isNoInternetPanel;
  // Whether the check runs at all. It needs both the wrapper's own switch and the remote one, so
  // either being off leaves the panel hidden and the game running, even offline.
  bool runs;
};

class ConnectionCheck : public AdsWrapperTest,
                        public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(ConnectionCheck, OfflineShowsThePanelAndPausesTheGame) {
  const ConnectionCase& c = GetParam();
  StoreValues values;
  values.isNoInternetPanel = c.isNoInternetPanel;
  AdsManagerWrapper& ads = startGame(values);
  ads.useNoInternetPopup = c.useNoInternetPopup;
  auto& panel = engine->createObject("NoInternetPanel");
  panel.setActive(false);
  ads.NoInternetPanel = &panel;
  ASSERT_NO_FATAL_FAILURE(initialise());
  // Set after initialisation, so the connection affects the check under test and not the SDK's
  // start.
  engine->app().setInternetReachability(c.online ? engine::NetworkReachability::ReachableViaCarrier
                                                 : engine::NetworkReachability::NotReachable);

  ads.CheckNetworkConnection();
  runFor(1);
  // The panel and the pause go together: the Offline row expects an active panel and a time scale
  // of 0, while the two switched-off rows are offline as well but expect a hidden panel and a
  // scale of 1.
  const bool offlineRun = c.runs && !c.online;
  EXPECT_EQ(logs.contains("Internet Available"), c.runs && c.online);
  EXPECT_EQ(panel.activeSelf(), offlineRun);
  EXPECT_EQ(engine->timeScale(), offlineRun ? 0.0 : 1.0);

  // Back online: the scene's control hides the panel.
  engine->app().setInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  // Called in each row, so it must also cope with a panel that was never shown.
  ads.CheckInternetConnectivity();
  EXPECT_FALSE(panel.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionCheck,
    ::testing::Values(ConnectionCase{"Online", true, true, true, true},
                      ConnectionCase{"Offline", false, true, true, true},
                      ConnectionCase{"OfflinePopupNotAllowed", false, false, true, false},
                      ConnectionCase{"OfflinePanelSwitchedOff", false, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsWrapperTest, OfflineConnectionCheckInitialisesOnceTheGameGoesOn) {
  AdsManagerWrapper& ads = startGame();
  ads.SdkKey.clear();  // the first frame's request is refused by the SDK
  frames(1);
  EXPECT_TRUE(logs.contains("the mediation SDK key is empty", engine::LogLevel::Error));
  ads.SdkKey = "test-key";
  ads.useNoInternetPopup = true;
  engine->app().setInternetReachability(engine::NetworkReachability::NotReachable);
  ads.CheckNetworkConnection();
  // Three seconds of real time pass, yet the retry waits on game time, which the check has
  // stopped. Initialisation during this wait would mean that the pause was not respected.
  runFor(3);
  EXPECT_FALSE(ads.InitSucceded);  // game time stands still behind the panel
  engine->setTimeScale(1);         // the player dealt with the panel
  // The key was filled in above, so the request that follows once game time runs again is accepted
  // by the SDK.
  EXPECT_TRUE(runUntil([&] { return ads.InitSucceded; }, 3));
}

TEST_F(AdsWrapperTest, ScenePanelOperationsSwitchTheGivenObject) {
  AdsManagerWrapper& ads = startGame();
  auto& panel = engine->createObject("Panel");
  panel.setActive(false);
  // The object is passed in by the caller, so these operations work on any object of a scene and
  // not just on the wrapper's own NoInternetPanel.
  ads.ShowPanel(&panel);
  EXPECT_TRUE(panel.activeSelf());
  ads.HidePanel(&panel);
  EXPECT_FALSE(panel.activeSelf());
  ads.ShowPanel(nullptr);  // nothing to switch: no crash
  ads.HidePanel(nullptr);
}

}  // namespace
}  // namespace ads::test
