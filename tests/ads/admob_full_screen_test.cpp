// The direct network's interstitial, app-open and rewarded controllers.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "ads/admob_fixture.h"
#include "engine/storage/prefs.h"
#include "state/pref_keys.h"

namespace ads::test {
namespace {

using test::PrintTo;

using engine::LogLevel;

// One row per format, so a single test body covers three controllers whose wording differs. The
// texts are matched against the log literally: a changed message in a controller needs the same
// change here.
struct FullScreenCase {
  const char* name;
  AdFormat format;
  const char* unit;
  // Also serves as the request counter: each load attempt writes this line, so a count of 1 means
  // one request and a second would reveal a retry.
  const char* loading;
  // Only the start of the line; the test appends the network's reason, such as "no fill".
  const char* loadFailed;
  const char* paid;  // the whole line, with the value in micros
  const char* impression;
  const char* clicked;
  const char* opened;
  const char* closed;
  const char* failedToOpen;
  const char* showing;  // null: no line
  // Expected for a failed load and for a failure to open alike. The rewarded row has Error where
  // the other two have Info.
  LogLevel failureLevel;
  // An eCPM is the price of a thousand impressions, so 8 dollars give 0.008 for one, which is 8000
  // micros. The value is a float widened to double, because the tests compare for exact equality
  // and the plain double 0.008 is a slightly different number.
  double revenue;  // of one impression, as the attribution record carries it
};

// The quick settings' eCPMs: interstitial 8, rewarded 12, app open 6 dollars.
const FullScreenCase kInterstitial{
    "Interstitial",
    AdFormat::Interstitial,
    kAdmobInterUnit,
    "Loading the interstitial ad.",
    "interstitial ad failed to load an ad with error : ",
    "Interstitial ad paid 8000 USD.",
    "Interstitial ad recorded an impression.",
    "Interstitial ad was clicked.",
    "Interstitial ad full screen content opened.",
    "Interstitial ad full screen content closed.",
    "Interstitial ad failed to open full screen content with error : ",
    "Showing interstitial ad.",
    LogLevel::Info,
    static_cast<double>(0.008f)};
// 6 dollars per thousand impressions make 0.006 for one, hence 6000 micros in the paid line.
const FullScreenCase kAppOpen{"AppOpen",
                              AdFormat::AppOpen,
                              kAdmobAppOpenUnit,
                              "Loading the app open ad.",
                              "app open ad failed to load an ad with error : ",
                              "App open ad paid 6000 USD.",
                              "App open ad recorded an impression.",
                              "App open ad was clicked.",
                              "App open ad full screen content opened.",
                              "App open ad full screen content closed.",
                              "App open ad failed to open full screen content with error : ",
                              "Showing app open ad.",
                              LogLevel::Info,
                              static_cast<double>(0.006f)};
// 12 dollars per thousand make 12000 micros. The null for the showing line makes the test skip
// that check instead of searching for a null string.
const FullScreenCase kRewarded{"Rewarded",
                               AdFormat::Rewarded,
                               kAdmobRewardedUnit,
                               "Loading the rewarded ad.",
                               "Rewarded ad failed to load an ad with error : ",
                               "Rewarded ad paid 12000 USD.",
                               "Rewarded ad recorded an impression.",
                               "Rewarded ad was clicked.",
                               "Rewarded ad full screen content opened.",
                               "Rewarded ad full screen content closed.",
                               "Rewarded ad failed to open full screen content with error : ",
                               nullptr,
                               LogLevel::Error,
                               static_cast<double>(0.012f)};

// Turns the row's format into calls on the matching controller, so the tests below never name one,
// except where a controller has to be destroyed.
class FullScreen : public AdmobTest, public ::testing::WithParamInterface<FullScreenCase> {
 protected:
  void show() {
    switch (GetParam().format) {
      case AdFormat::Interstitial:
        inter().ShowInterstitialAd();
        break;
      case AdFormat::AppOpen:
        appOpen().ShowAppOpenAd();
        break;
      default:
        // The empty callback is enough here: these tests follow the notifications, and the reward
        // callback has its own suite further down.
        rewarded().ShowRewardedAd([] {});
        break;
    }
  }
  bool available() {
    switch (GetParam().format) {
      case AdFormat::Interstitial:
        return inter().IsAdmobInterstitialAvailable();
      case AdFormat::AppOpen:
        return appOpen().IsAppOpenAvailable();
      default:
        return rewarded().IsAdmobRewardedAdAvailable();
    }
  }
  // Another ad on the direct network's screen, so that a show cannot open.
  void blockTheScreen() {
    // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well. The ad goes straight to the network, with no handlers, and no controller knows
    // of it.
    ASSERT_TRUE(directNet().presentFullScreen(AdFormat::Interstitial, "another-ad", {}));
  }
};

TEST_P(FullScreen, LoadFailureIsLoggedAndNotRetried) {
  const FullScreenCase& c = GetParam();
  startDirect();
  // Has to come before the initialisation, which runs the first loads; set later, the ad would
  // already be there.
  direct().setFill(c.format, false);
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  // Leaves time for a retry to show itself: the loading line would then be counted twice.
  runFor(5);
  EXPECT_TRUE(logs.contains(std::string(c.loadFailed) + "no fill", c.failureLevel));
  EXPECT_EQ(logs.count(c.loading), 1);
  EXPECT_FALSE(available());
}

TEST_P(FullScreen, AShownAdLogsItsNotificationsAndReportsItsRevenue) {
  const FullScreenCase& c = GetParam();
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  ASSERT_TRUE(available());
  // From here on the counts cover this show alone, without the start-up lines.
  logs.clear();
  show();
  if (c.showing) {
    EXPECT_EQ(logs.count(c.showing), 1);
  }
  // The ad is looked for on screen a frame after the request, and the click needs an ad that is
  // showing.
  frames(1);
  ASSERT_TRUE(directNet().fullScreenShowing());
  ASSERT_TRUE(direct().clickShownAd());
  frames(1);
  // Counted, not just found, so that a handler attached twice to the same ad fails the test.
  for (const char* line : {c.opened, c.impression, c.paid, c.clicked}) {
    EXPECT_EQ(logs.count(line), 1) << line;
  }

  const auto records = revenueRecords();
  // One impression makes one record; a second would report the same money twice.
  ASSERT_EQ(records.size(), 1u);
  const auto& p = records[0]["parameters"];
  EXPECT_EQ(p["ad_unit"], c.unit);
  // Exact comparison of doubles is sound because both sides are the same float widened to double.
  EXPECT_EQ(p["revenue"].get<double>(), c.revenue);
  EXPECT_EQ(p["currency"], "USD");
  EXPECT_EQ(p["ad_type"], "AdValue");
}

TEST_P(FullScreen, CloseSetsBothMarksAndLoadsAgain) {
  const FullScreenCase& c = GetParam();
  Options options;
  // Without the mediation wrapper there would be no second mark to check.
  options.withMediation = true;
  startDirect(options);
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  show();
  frames(1);
  ASSERT_TRUE(directNet().fullScreenShowing());
  // Both marks are still clear while the ad is up, which ties them to the close and not to the
  // show.
  EXPECT_FALSE(directWrapper().AdShown);
  EXPECT_FALSE(wrapper().AdShown);
  logs.clear();

  ASSERT_TRUE(direct().closeShownAd());
  frames(1);
  EXPECT_EQ(logs.count(c.closed), 1);
  EXPECT_TRUE(directWrapper().AdShown);
  EXPECT_TRUE(wrapper().AdShown);
  // The logs were cleared while the ad was on screen, so this one request was caused by the close.
  EXPECT_EQ(logs.count(c.loading), 1);
  EXPECT_FALSE(available());  // the shown ad is dropped for the next one
  // The replacement arrives by itself; nothing in the test asks for it.
  EXPECT_TRUE(runUntil([&] { return available(); }, 2));
}

TEST_P(FullScreen, NotificationsAfterTheControllerIsGoneDoNothing) {
  const FullScreenCase& c = GetParam();
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  show();
  frames(1);
  ASSERT_TRUE(directNet().fullScreenShowing());
  // The controller goes while its ad is still on screen, so the network holds an ad whose listener
  // no longer exists.
  switch (c.format) {
    case AdFormat::Interstitial:
      engine->destroy(inter());
      break;
    case AdFormat::AppOpen:
      engine->destroy(appOpen());
      break;
    default:
      engine->destroy(rewarded());
      break;
  }
  // Runs the frame before the close, so that the notification meets a controller already
  // destroyed.
  frames(1);
  logs.clear();
  // The close itself succeeds, since the ad belongs to the network and outlives the controller.
  ASSERT_TRUE(direct().closeShownAd());
  runFor(2);
  EXPECT_FALSE(logs.contains(c.closed));
  EXPECT_FALSE(logs.contains(c.loading));
  // The close handler would have set this mark, so a clear mark shows that none of its work was
  // done, not only that its log line is absent.
  EXPECT_FALSE(directWrapper().AdShown);
}

// The row's name becomes part of the test's name, so it must be unique within the suite and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, FullScreen, ::testing::Values(kInterstitial, kAppOpen, kRewarded),
                         [](const auto& info) { return std::string(info.param.name); });

// The app-open controller checks readiness before it shows, so only the other
// two reach a failure to open.
class FailureToOpen : public FullScreen {};

TEST_P(FailureToOpen, IsLoggedAndLoadsAgain) {
  const FullScreenCase& c = GetParam();
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  // Comes after the initialisation: the controller has its ad loaded, and the show fails because
  // of the screen, not for want of an ad.
  ASSERT_NO_FATAL_FAILURE(blockTheScreen());
  logs.clear();
  show();
  frames(1);
  EXPECT_TRUE(
      logs.contains(std::string(c.failedToOpen) + "the ad cannot be shown", c.failureLevel));
  // A failed show leads to one new request, just as a close does.
  EXPECT_EQ(logs.count(c.loading), 1);
  // The ad closed here is the blocking one; the controller's own ad never reached the screen.
  ASSERT_TRUE(direct().closeShownAd());
  EXPECT_TRUE(runUntil([&] { return available(); }, 2));
}

INSTANTIATE_TEST_SUITE_P(Formats, FailureToOpen, ::testing::Values(kInterstitial, kRewarded),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdmobTest, ShowsWithNothingLoadedAreRefusedWithALogLine) {
  // No frame has run yet, so the controllers exist but have not requested anything.
  startDirect();
  int rewards = 0;
  inter().ShowInterstitialAd();
  rewarded().ShowRewardedAd([&rewards] { ++rewards; });
  EXPECT_TRUE(logs.contains("no direct interstitial is loaded", LogLevel::Warning));
  EXPECT_TRUE(logs.contains("no direct rewarded ad is loaded", LogLevel::Warning));
  EXPECT_FALSE(inter().IsAdmobInterstitialAvailable());
  EXPECT_FALSE(rewarded().IsAdmobRewardedAdAvailable());
  frames(1);
  EXPECT_FALSE(directNet().fullScreenShowing());
  // Gives a remembered show time to come up. A refused request must be forgotten, not carried out
  // once an ad has loaded.
  runFor(3);
  EXPECT_EQ(rewards, 0);
}

// ---------------------------------------------------------------------------
// App open

struct NotReadyCase {
  const char* name;
  bool filled;
  bool screenBlocked;
};

// Two ways of not being ready, with the same result: one log line and no attempt to show. Each
// round calls startDirect, which resets the process, so the second row inherits neither the fill
// setting nor the logs of the first run's engine.
TEST_F(AdmobTest, AppOpenNotReadyShowsNothing) {
  const NotReadyCase cases[] = {{"NoFill", false, false}, {"AnotherAdOnScreen", true, true}};
  for (const NotReadyCase& c : cases) {
    SCOPED_TRACE(c.name);
    startDirect();
    if (!c.filled) direct().setFill(AdFormat::AppOpen, false);
    ASSERT_NO_FATAL_FAILURE(initialiseDirect());
    if (c.screenBlocked) {
      // Done after the initialisation, so in this row the app-open ad had its chance to load and
      // only the screen stands in the way.
      ASSERT_TRUE(directNet().presentFullScreen(AdFormat::Interstitial, "another-ad", {}));
    }
    logs.clear();
    appOpen().ShowAppOpenAd();
    frames(1);
    EXPECT_EQ(logs.count("App open ad is not ready yet."), 1);
    EXPECT_FALSE(logs.contains("Showing app open ad."));
    EXPECT_FALSE(logs.contains("App open ad full screen content opened."));
    // In the blocked row the screen is still taken, by the other ad; in the row without fill it
    // must be empty.
    EXPECT_EQ(directNet().fullScreenShowing(), c.screenBlocked);
  }
}

// Rows for the automatic show at start-up, which depends on the stored firstTime and on which
// network serves app-open ads.
struct StartUpCase {
  const char* name;
  std::optional<int> firstTime;  // stored before the run; none: absent
  // Off means that mediation serves the format; the direct controller still loads its ad but must
  // not show it.
  bool useAdmobAppOpen;
  bool shown;
  std::optional<int> firstTimeAfter;  // none: still absent
};

class AppOpenAtStartUp : public AdmobTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(AppOpenAtStartUp, ShownFromTheSecondRunWhenTheDirectNetworkServesIt) {
  const StartUpCase& c = GetParam();
  Options options;
  // Changes one flag on top of the default set, which has it on.
  options.flags[AD_Placeholders::useAdmobAppOpen] = c.useAdmobAppOpen;
  startDirect(options);
  // Must follow startDirect, which builds the run's engine, and come before the first frame, so
  // that the start-up check finds the value.
  if (c.firstTime) game::prefs::set(engine->prefs(), game::PrefKeys::firstTime, *c.firstTime);
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  ASSERT_TRUE(runUntil([&] { return appOpen().AppOpenLoaded; }));
  // The show follows the load, so a few more frames pass before the screen is judged; otherwise a
  // late show would go unseen in the rows that expect none.
  frames(2);
  EXPECT_EQ(directNet().fullScreenShowing(), c.shown);
  EXPECT_EQ(logs.count("Showing app open ad."), c.shown ? 1 : 0);
  const engine::PreferenceStore& prefs = engine->prefs();
  // Absent and zero both count as a first run and end as 1, with no ad. When mediation serves the
  // format the key is left alone, so an absent one stays absent. That can be checked only without
  // the mediation wrapper, which would write the key itself.
  EXPECT_EQ(game::prefs::has(prefs, game::PrefKeys::firstTime), c.firstTimeAfter.has_value());
  if (c.firstTimeAfter) {
    EXPECT_EQ(game::prefs::get(prefs, game::PrefKeys::firstTime), *c.firstTimeAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, AppOpenAtStartUp,
                         ::testing::Values(StartUpCase{"FirstRun", std::nullopt, true, false, 1},
                                           StartUpCase{"StoredZero", 0, true, false, 1},
                                           StartUpCase{"SecondRun", 1, true, true, 1},
                                           StartUpCase{"MediationServesFirstRun", std::nullopt,
                                                       false, false, std::nullopt},
                                           StartUpCase{"MediationServesSecondRun", 1, false, false,
                                                       1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Rewarded: the callback runs at most once, only after the reward

enum class Watch { ClosedEarly, WatchedToTheEnd, RewardGranted };

// How far the player watches, and how often the callback has to have run after the close.
struct RewardCase {
  const char* name;
  Watch watch;
  int rewards;
};

class DirectRewardedCallback : public AdmobTest,
                               public ::testing::WithParamInterface<RewardCase> {};

TEST_P(DirectRewardedCallback, RunsOnlyAfterTheRewardAndAtMostOnce) {
  const RewardCase& c = GetParam();
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  int rewards = 0;
  rewarded().ShowRewardedAd([&rewards] { ++rewards; });
  frames(1);
  ASSERT_TRUE(directNet().fullScreenShowing());
  switch (c.watch) {
    case Watch::ClosedEarly:
      break;
    case Watch::WatchedToTheEnd:
      // The full length of the ad and one frame more, so that the reward notification is delivered
      // before the close.
      runFor(directNet().settings().fullScreenSeconds + kFrame);
      break;
    case Watch::RewardGranted:
      ASSERT_TRUE(direct().earnReward());
      frames(1);
      EXPECT_EQ(rewards, 1);  // from the reward handler itself
      break;
  }
  // Needed in each row: even an ad watched to its end stays on screen until it is closed.
  ASSERT_TRUE(direct().closeShownAd());
  runFor(2);
  // Checked again after the close, which must not run a callback that the reward has already run.
  EXPECT_EQ(rewards, c.rewards);
  EXPECT_EQ(logs.count("Rewarded ad rewarded the user. Type: coins, amount: 1."), c.rewards);

  // The next show, closed early, rewards neither.
  ASSERT_TRUE(runUntil([&] { return rewarded().IsAdmobRewardedAdAvailable(); }));
  // A counter of its own tells a leftover callback from the first show apart from the new one: the
  // first would raise rewards, the second this.
  int second = 0;
  rewarded().ShowRewardedAd([&second] { ++second; });
  frames(1);
  ASSERT_TRUE(direct().closeShownAd());
  runFor(2);
  EXPECT_EQ(rewards, c.rewards);
  EXPECT_EQ(second, 0);
}

INSTANTIATE_TEST_SUITE_P(Watches, DirectRewardedCallback,
                         ::testing::Values(RewardCase{"ClosedEarly", Watch::ClosedEarly, 0},
                                           RewardCase{"WatchedToTheEnd", Watch::WatchedToTheEnd, 1},
                                           RewardCase{"RewardGranted", Watch::RewardGranted, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdmobTest, ARewardCallbackThatThrowsIsLoggedAndTheAdStillReloads) {
  startDirect();
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  // Stands for game code failing inside the reward handler; the exception must be caught there and
  // not travel up through the frame.
  rewarded().ShowRewardedAd([] { throw std::runtime_error("coins store unavailable"); });
  frames(1);
  ASSERT_TRUE(direct().earnReward());
  frames(1);
  EXPECT_TRUE(logs.contains("coins store unavailable", LogLevel::Error));
  EXPECT_EQ(logs.count("Rewarded ad rewarded the user."), 1);
  ASSERT_TRUE(direct().closeShownAd());
  // The close handler still works after the exception, so the player can be offered another ad.
  EXPECT_TRUE(runUntil([&] { return rewarded().IsAdmobRewardedAdAvailable(); }, 2));
}

}  // namespace
}  // namespace ads::test
