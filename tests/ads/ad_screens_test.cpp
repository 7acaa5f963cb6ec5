// The idle interstitial, the menus' interstitial buttons and the "no
// internet" panel, observed through what the simulated mediation network
// shows and what the scene objects look like after each frame.

#include "ads/ad_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "ads/ads_wrapper_fixture.h"
#include "ads/vkt_ads_manager.h"

namespace ads::test {
namespace {

using Flags = std::map<AD_Placeholders, bool>;

// GoogleTest finds this overload through the namespace of the case structs and prints a failing
// parameter by its name rather than as raw bytes. The constraint limits it to types whose name
// converts to std::string, so other printed types keep GoogleTest's own printing.
template <class Case>
requires requires(const Case& c) { std::string(c.name); }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// What a scene's designer puts into the store for these screens; every other
// key reads false, so no placement but the ones named here is on.
struct Store {
  // When false, startScreens and startPanel create no store object at all, which is how the tests
  // reach the behaviour without remote values.
  bool present = true;
  // Overrides laid over the defaults in makeStore, so a case lists just the keys that differ.
  Flags flags;
  int interactiveAdIdleTime = 20;
};

// The countdown overlay of one InteractiveAd.
struct Countdown {
  // Plain pointers to objects created through the engine; the struct does not own them.
  InteractiveAd* ad;
  engine::GameObject* canv;
  engine::Text* text;
  engine::Image* fill;
};

class AdScreensTest : public AdsWrapperTest {
 protected:
  // Runs before the base fixture's destructor, so the run ends while the base's members still
  // exist.
  ~AdScreensTest() override { endRun(); }

  // A run with the store, the mediation wrapper initialised and, when the
  // network fills, an interstitial ready.
  void startScreens(const Store& values = {}, bool withAnalytics = false,
                    bool interstitialFills = true) {
    startAds();
    // The fill setting and the recording come before the wrapper, because its initialisation
    // already makes a first interstitial load. Set later, that load would ignore the fill setting
    // and its outcome would be absent from what loadFailures counts.
    mediation().setFill(AdFormat::Interstitial, interstitialFills);
    recordMediation(AdFormat::Interstitial);
    if (values.present) makeStore(values);
    if (withAnalytics) {
      // A fatal failure inside a helper only returns from that helper; this wrapper makes
      // startScreens return as well. Callers wrap startScreens for the same reason.
      ASSERT_NO_FATAL_FAILURE(addAnalytics());
    }
    addWrapper();
    ASSERT_NO_FATAL_FAILURE(initialise());
    // Readiness is asserted just where it is expected. Later checks that no ad appeared then mean
    // the code held it back, not that there was none to show.
    if (values.present && interstitialFills) {
      ASSERT_TRUE(VKT_AdsManager::IsInterstitialLoaded());
    }
  }

  void makeStore(const Store& values) {
    auto& store =
        engine->createObject("RemoteConfigManager").addComponent<config::RemoteConfigManager>();
    Flags flags = {{AD_Placeholders::CanShowInterstitial, true},
                   {AD_Placeholders::InteractiveAd, true},
                   {AD_Placeholders::IsNoInternetPanel, true},
                   {AD_Placeholders::IsInternetPanelFlexible, true}};
    // Overrides are applied last, so they win: FlagOff passes InteractiveAd as false and replaces
    // the true set above.
    for (const auto& [key, value] : values.flags) flags[key] = value;
    // One entry is made for each known key. Indexing the map with a key that is not named inserts
    // false, which is what switches the remaining placements off.
    for (AD_Placeholders key : config::kAllAdPlaceholders) {
      if (key == AD_Placeholders::InteractiveAdIdleTime) {
        store.remoteConfigVariables.push_back(integer(key, values.interactiveAdIdleTime));
      } else if (key == AD_Placeholders::InterstitialCapTime) {
        store.remoteConfigVariables.push_back(integer(key, 0));
      } else {
        store.remoteConfigVariables.push_back(boolean(key, flags[key]));
      }
    }
  }
  void setStoreFlag(AD_Placeholders key, bool value) {
    // Edits the matching entries of the live store in place, so a component sees the new value
    // only when it next reads the store. It needs a store to exist, and it does nothing if no
    // entry has the key.
    for (RemoteConfigVariable& entry : config::RemoteConfigManager::Instance->remoteConfigVariables)
      if (entry.placeholderName == key) entry.boolValue = value;
  }

  // An InteractiveAd with its overlay (hidden), before its first frame.
  Countdown addCountdown(int counterTime = 5) {
    auto& canv = engine->createObject("InteractiveAdCanvas");
    canv.setActive(false);
    auto& text = engine->createObject("Counter").addComponent<engine::Text>();
    auto& fill = engine->createObject("Fill").addComponent<engine::Image>();
    fill.type = engine::ImageType::Filled;
    auto& ad = engine->createObject("InteractiveAd").addComponent<InteractiveAd>();
    // The references are filled in before the caller runs a frame, because the component examines
    // them in its first one; MissingOverlayReferencesAreLoggedAndTheAdStillComes leaves them empty
    // and finds the log entry after a single frame.
    ad.canv = &canv;
    ad.counterText = &text;
    ad.fillImage = &fill;
    ad.counterTime = counterTime;
    return {&ad, &canv, &text, &fill};
  }

  // A finger down and up within one frame.
  void tap() {
    // Both phases belong to finger 0 and are queued with no frame between them. Nothing happens
    // until the caller runs frames, and the lift needs a second one.
    engine->input().queueTouch(0, {960, 540}, engine::TouchPhase::Began);
    engine->input().queueTouch(0, {960, 540}, engine::TouchPhase::Ended);
  }

  // Runs `seconds` of frames; how many of them ended with the overlay showing.
  int framesShown(const Countdown& countdown, double seconds) {
    int shown = 0;
    // Adding 0.5 rounds to the nearest whole frame, so a quotient just under an integer does not
    // lose one. With quarter-second frames, 20 - kFrame is 19.75 s, or 79 frames, which stops
    // exactly one frame before a 20 s wait ends.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
      frames(1);
      // Sampled after the frame has finished, so a result of 0 means the overlay was hidden at the
      // end of each of those frames.
      if (countdown.canv->activeSelf()) ++shown;
    }
    return shown;
  }

  // Interstitials the facade has put on screen (it logs each one).
  int interstitialsShown() const { return logs.count("Interstial"); }
  // Counts recorded load failures of the interstitial unit. The wrapper's first load can already
  // be among them, so tests compare against a baseline rather than an absolute number.
  int loadFailures() const {
    return static_cast<int>(
        std::count(seen.begin(), seen.end(), std::string("load_failed ") + kInterUnit));
  }
};

// ---------------------------------------------------------------------------
// InteractiveAd: the idle cycle

struct CycleCase {
  const char* name;
  // Zero stops game time; the expected timings stay the same in real seconds.
  double timeScale;
  int counterTime;
};

class IdleCycle : public AdScreensTest, public ::testing::WithParamInterface<CycleCase> {};

// The first frame is the zero point. The overlay must stay hidden for 79 quarter-second frames and
// appear in the 80th, at 20 s; it then counts down once a second, and the interstitial comes in
// the step that would show zero. A count of 5 therefore puts the ad at 25 s.
TEST_P(IdleCycle, OverlayAfterTheIdleTimeThenTheInterstitialWhenTheCountEnds) {
  const CycleCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startScreens());
  Countdown countdown = addCountdown(c.counterTime);
  engine->setTimeScale(c.timeScale);
  frames(1);  // the scene's first frame
  ASSERT_TRUE(countdown.ad->isInterAd);
  EXPECT_FLOAT_EQ(countdown.ad->idleTime, 20);

  EXPECT_EQ(framesShown(countdown, 20 - kFrame), 0);
  frames(1);
  // Checked outside the loop so that it also covers a count of 0, where the loop body does not run
  // but the text must still read "0".
  EXPECT_EQ(countdown.text->text, std::to_string(c.counterTime));
  for (int left = c.counterTime; left > 0; --left) {
    SCOPED_TRACE(left);
    EXPECT_TRUE(countdown.canv->activeSelf());
    EXPECT_EQ(countdown.text->text, std::to_string(left));
    // The fill is the share of the count that is left: with 4 of 5 seconds to go it is 0.8. The
    // cast avoids integer division, which would give 0.
    EXPECT_NEAR(countdown.fill->fillAmount, static_cast<float>(left) / c.counterTime, 1e-5);
    EXPECT_EQ(interstitialsShown(), 0);
    runFor(1);
  }
  EXPECT_FALSE(countdown.canv->activeSelf());
  EXPECT_EQ(countdown.fill->fillAmount, 0);
  EXPECT_EQ(interstitialsShown(), 1);
  // The facade logs the interstitial at once, but the network is checked for a full-screen ad one
  // frame later.
  frames(1);
  EXPECT_TRUE(mediation().network().fullScreenShowing());
}

// The paused case shows that both the idle wait and the count run on real time. With a count of 0
// the loop is skipped, so the overlay must already be hidden and the ad logged in the very frame
// in which the idle wait ends.
INSTANTIATE_TEST_SUITE_P(Cases, IdleCycle,
                         ::testing::Values(CycleCase{"Running", 1, 5},
                                           CycleCase{"WhileTheGameIsPaused", 0, 5},
                                           CycleCase{"NoCountdown", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TouchCase {
  const char* name;
  double touchAt;  // seconds after the first frame
};

class TouchRestarts : public AdScreensTest, public ::testing::WithParamInterface<TouchCase> {};

// A touch throws away the time already waited instead of pausing it. The full 20 s is measured
// from the second frame after the tap, the one in which the finger lifts.
TEST_P(TouchRestarts, HidesTheCountdownAndWaitsTheWholeIdleTimeAgain) {
  ASSERT_NO_FATAL_FAILURE(startScreens());
  Countdown countdown = addCountdown();
  frames(1);
  runFor(GetParam().touchAt);
  tap();
  frames(2);  // the finger is down in one frame and lifts in the next
  EXPECT_FALSE(countdown.canv->activeSelf());

  EXPECT_EQ(framesShown(countdown, 20 - kFrame), 0);
  EXPECT_EQ(interstitialsShown(), 0);
  frames(1);
  EXPECT_TRUE(countdown.canv->activeSelf());
  // The count starts again from its full value, so a countdown that was cut short leaves nothing
  // behind in the text or the fill.
  EXPECT_EQ(countdown.text->text, "5");
  EXPECT_FLOAT_EQ(countdown.fill->fillAmount, 1);
}

// The overlay appears at 20 s showing 5. A touch at 22 s therefore lands while it shows 3, and one
// at 24.5 s while it shows 1, half a second before the ad is due at 25 s.
INSTANTIATE_TEST_SUITE_P(Cases, TouchRestarts,
                         ::testing::Values(TouchCase{"WhileIdle", 10},
                                           TouchCase{"DuringTheCountdown", 22},
                                           TouchCase{"OnTheCountdownsLastSecond", 24.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdScreensTest, NoInterstitialReadyAsksForOneAndWaitsAgainWithoutACountdown) {
  ASSERT_NO_FATAL_FAILURE(startScreens({}, false, /*interstitialFills=*/false));
  // The baseline includes the failed first load, so the checks below measure just the loads that
  // the idle cycle asks for.
  const int failures = loadFailures();
  ASSERT_GE(failures, 1);  // the wrapper's own first load
  Countdown countdown = addCountdown();
  frames(1);

  EXPECT_EQ(framesShown(countdown, 20 - kFrame), 0);
  EXPECT_EQ(loadFailures(), failures);
  // The idle time ends: a load is asked for, and 0.4 s later (the next
  // quarter-second frame) the idle wait starts over.
  EXPECT_EQ(framesShown(countdown, 20.5), 0);
  // These 82 frames reach 40.25 s. The load came at 20 s and the new wait began at 20.5 s, so the
  // second wait ends at 40.5 s, one frame further on; a second request by now would mean the
  // restart came too early.
  EXPECT_EQ(loadFailures(), failures + 1);
  // One more second crosses 40.5 s, which brings the second request and still no overlay.
  EXPECT_EQ(framesShown(countdown, 1), 0);
  EXPECT_EQ(loadFailures(), failures + 2);
  EXPECT_EQ(interstitialsShown(), 0);
}

struct InactiveCase {
  const char* name;
  Store store;
  bool offlineAtStart;
};

class StaysInactive : public AdScreensTest, public ::testing::WithParamInterface<InactiveCase> {};

// Whether the cycle runs is settled in the component's first frame. Going online, resetting the
// timer and touching the screen afterwards must not start it.
TEST_P(StaysInactive, NoCountdownForTheWholeSceneWhateverHappensLater) {
  const InactiveCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startScreens(c.store));
  Countdown countdown = addCountdown();
  // The connection is cut only after startScreens has finished, so in the offline case an
  // interstitial is already loaded, and it is the component's own check at start that keeps the
  // cycle off.
  engine->app().setOnline(!c.offlineAtStart);
  frames(1);
  engine->app().setOnline(true);
  EXPECT_FALSE(countdown.ad->isInterAd);

  EXPECT_EQ(framesShown(countdown, 10), 0);
  // The operation is still found and called on an inactive component; it just must not revive the
  // cycle.
  EXPECT_TRUE(countdown.ad->callOperation("ResetIdleInterAdTimer"));
  tap();
  // Twice the idle time, so a cycle started by the reset or the tap would have shown its overlay.
  EXPECT_EQ(framesShown(countdown, 40), 0);
  EXPECT_FALSE(countdown.ad->isInterAd);
  EXPECT_EQ(interstitialsShown(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaysInactive,
    ::testing::Values(
        InactiveCase{"FlagOff", {true, {{AD_Placeholders::InteractiveAd, false}}, 20}, false},
        InactiveCase{"OfflineAtStart", {}, true}, InactiveCase{"NoStore", {false, {}, 20}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResumeCase {
  const char* name;
  double timeScale;
  // One second of game time divided by the time scale: at 0.5 that is 1 / 0.5 = 2 real seconds.
  double restartAfter;  // real seconds after the return
};

class ReturnFromBackground : public AdScreensTest,
                             public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ReturnFromBackground, CycleStartsOverOneSecondOfGameTimeLater) {
  const ResumeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startScreens());
  Countdown countdown = addCountdown();
  frames(1);
  runFor(10);
  engine->setTimeScale(c.timeScale);
  // Leaving and returning happen with no frame between them, so the return alone has to set
  // isLoading.
  engine->setApplicationPaused(true);
  engine->setApplicationPaused(false);
  EXPECT_TRUE(InteractiveAd::isLoading);

  // Stops one frame short of the restart, so the check in the next frame pins the moment at which
  // isLoading clears.
  runFor(c.restartAfter - kFrame);
  EXPECT_TRUE(InteractiveAd::isLoading);
  frames(1);
  EXPECT_FALSE(InteractiveAd::isLoading);
  // The old idle wait would have ended 10 s after the return; the new one runs 20 s.
  EXPECT_EQ(framesShown(countdown, 20 - kFrame), 0);
  // The overlay is due 20 real seconds after the restart in both cases. At half speed only the
  // one-second delay before it stretches, not the idle wait itself.
  frames(1);
  EXPECT_TRUE(countdown.canv->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReturnFromBackground,
                         ::testing::Values(ResumeCase{"NormalSpeed", 1, 1},
                                           ResumeCase{"HalfSpeed", 0.5, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdScreensTest, GoingToTheBackgroundAloneChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(startScreens());
  Countdown countdown = addCountdown();
  frames(1);
  runFor(10);
  // The application stays paused for the rest of the test while frames keep running. The 10 s
  // waited before still count, so the overlay is due after 10 more, not 20.
  engine->setApplicationPaused(true);
  EXPECT_FALSE(InteractiveAd::isLoading);
  EXPECT_EQ(framesShown(countdown, 10 - kFrame), 0);
  frames(1);
  EXPECT_TRUE(countdown.canv->activeSelf());
}

TEST_F(AdScreensTest, LoadingHoldsTheCycleUntilTheTimerIsReset) {
  ASSERT_NO_FATAL_FAILURE(startScreens());
  Countdown countdown = addCountdown();
  frames(1);
  runFor(5);
  InteractiveAd::isLoading = true;
  // 5 s plus 30 s is well past the 20 s idle time, so the flag alone is what holds the overlay
  // back.
  EXPECT_EQ(framesShown(countdown, 30), 0);

  // The reset clears the flag and starts a whole new wait; the 5 s from before loading are not
  // credited.
  ASSERT_TRUE(countdown.ad->callOperation("ResetIdleInterAdTimer"));
  EXPECT_FALSE(InteractiveAd::isLoading);
  EXPECT_EQ(framesShown(countdown, 20 - kFrame), 0);
  frames(1);
  EXPECT_TRUE(countdown.canv->activeSelf());
}

TEST_F(AdScreensTest, FirstInteractiveAdIsTheInstanceAndEnablingClearsLoading) {
  ASSERT_NO_FATAL_FAILURE(startScreens());
  Countdown first = addCountdown();
  Countdown second = addCountdown();
  frames(1);
  EXPECT_EQ(InteractiveAd::Instance.get(), first.ad);

  InteractiveAd::isLoading = true;
  // isLoading is shared by all InteractiveAd components, so re-enabling the second one clears it
  // although the first one is the Instance.
  second.ad->setEnabled(false);
  second.ad->setEnabled(true);
  EXPECT_FALSE(InteractiveAd::isLoading);

  // The second component is still alive, yet Instance becomes empty: it does not move on to a
  // surviving component.
  engine->destroy(first.ad->gameObject());
  frames(1);
  EXPECT_FALSE(InteractiveAd::Instance);
}

TEST_F(AdScreensTest, MissingOverlayReferencesAreLoggedAndTheAdStillComes) {
  ASSERT_NO_FATAL_FAILURE(startScreens());
  auto& ad = engine->createObject("InteractiveAd").addComponent<InteractiveAd>();
  frames(1);
  EXPECT_EQ(logs.count("countdown overlay (canv), counter text, fill image"), 1);
  // 20 s of idle time plus a count of 5 from the component's own default. The missing overlay must
  // not shorten or skip the count.
  runFor(25);
  EXPECT_EQ(interstitialsShown(), 1);
  tap();
  runFor(30);
  // The first one is still on screen, so none is ready for the next cycle.
  EXPECT_EQ(interstitialsShown(), 1);
  // The cycle is still switched on after a round without an ad, and the missing references are
  // reported once, not again on each cycle.
  EXPECT_TRUE(ad.isInterAd);
  EXPECT_EQ(logs.count("countdown overlay (canv), counter text, fill image"), 1);
}

struct BadValueCase {
  const char* name;
  int remoteIdleTime;
  int counterTime;
  // Equals the idle time really used: the fallback when the remote value is refused, otherwise the
  // remote value itself.
  double shownAfter;  // seconds after the first frame
  int countedFrom;
  const char* warning;
};

class InteractiveAdBadValues : public AdScreensTest,
                               public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(InteractiveAdBadValues, AreRefusedWithAWarningAndTheDefaultIsUsed) {
  const BadValueCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startScreens({true, {}, c.remoteIdleTime}));
  Countdown countdown = addCountdown(c.counterTime);
  frames(1);
  EXPECT_TRUE(logs.contains(c.warning, engine::LogLevel::Warning)) << c.warning;

  EXPECT_EQ(framesShown(countdown, c.shownAfter - kFrame), 0);
  frames(1);
  EXPECT_TRUE(countdown.canv->activeSelf());
  EXPECT_EQ(countdown.text->text, std::to_string(c.countedFrom));
  runFor(c.countedFrom);
  EXPECT_EQ(interstitialsShown(), 1);
}

// A refused remote idle time of -5 falls back to 10 s, which differs from the 20 s of the usual
// store, so the two sources cannot be confused. A refused count of -2 falls back to 5 and leaves
// the remote 20 s in force.
INSTANTIATE_TEST_SUITE_P(
    Cases, InteractiveAdBadValues,
    ::testing::Values(BadValueCase{"NegativeRemoteIdleTime", -5, 5, 10, 5, "InteractiveAdIdleTime"},
                      BadValueCase{"NegativeCounterTime", 20, -2, 20, 5, "counterTime"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// AdsCalling: one operation per menu button

// The AdsCalling placements, all switched off; a case switches one back on.
Flags placementsOff() {
  // The list holds the same placements as the Operations cases below. A new AdsCalling operation
  // needs an entry in both, otherwise its placement is not covered by the single-placement check.
  Flags flags;
  for (AD_Placeholders key :
       {AD_Placeholders::StoreClose, AD_Placeholders::SettingClose,
        AD_Placeholders::DailyrewardClose, AD_Placeholders::ExitOpen, AD_Placeholders::ExitClose,
        AD_Placeholders::AchievementClose, AD_Placeholders::ModeSelectionBack,
        AD_Placeholders::LevelSelectionBack, AD_Placeholders::PlayerSelectionBack,
        AD_Placeholders::GamePlayMenu, AD_Placeholders::GamePlayNext,
        AD_Placeholders::GamePlayRestart, AD_Placeholders::Customize,
        AD_Placeholders::CustomizeBack, AD_Placeholders::StoreButton}) {
    flags[key] = false;
  }
  return flags;
}

struct CallCase {
  const char* name;  // the operation
  AD_Placeholders placement;
};

class AdsCallingOperations : public AdScreensTest,
                             public ::testing::WithParamInterface<CallCase> {};

// With one placement on and the rest off, an operation that consulted the wrong placement would
// show nothing and fail here.
TEST_P(AdsCallingOperations, ShowsTheInterstitialOfItsOwnPlacementOnly) {
  const CallCase& c = GetParam();
  Flags flags = placementsOff();
  flags[c.placement] = true;
  ASSERT_NO_FATAL_FAILURE(startScreens({true, flags, 20}));
  auto& calling = engine->createObject("AdsCalling").addComponent<AdsCalling>();
  frames(1);

  EXPECT_TRUE(calling.callOperation(c.name));
  frames(1);
  EXPECT_EQ(interstitialsShown(), 1);
  EXPECT_TRUE(mediation().network().fullScreenShowing());
}

// Operations are called by name, and several names differ from their placement, such as
// StoreBackAd with StoreClose, so this table is what fixes the pairing.
INSTANTIATE_TEST_SUITE_P(
    Operations, AdsCallingOperations,
    ::testing::Values(CallCase{"StoreBackAd", AD_Placeholders::StoreClose},
                      CallCase{"SettingBackAd", AD_Placeholders::SettingClose},
                      CallCase{"DailyrewardBackAd", AD_Placeholders::DailyrewardClose},
                      CallCase{"ExitOpenAd", AD_Placeholders::ExitOpen},
                      CallCase{"ExitCloseAd", AD_Placeholders::ExitClose},
                      CallCase{"AchievementCloseAd", AD_Placeholders::AchievementClose},
                      CallCase{"ModeSelectionBack", AD_Placeholders::ModeSelectionBack},
                      CallCase{"LevelSelectionBack", AD_Placeholders::LevelSelectionBack},
                      CallCase{"PlayerSelectionBack", AD_Placeholders::PlayerSelectionBack},
                      CallCase{"GamePlayMenu", AD_Placeholders::GamePlayMenu},
                      CallCase{"GamePlayNext", AD_Placeholders::GamePlayNext},
                      CallCase{"GamePlayRestart", AD_Placeholders::GamePlayRestart},
                      CallCase{"Customize", AD_Placeholders::Customize},
                      CallCase{"CustomizeBack", AD_Placeholders::CustomizeBack},
                      CallCase{"StoreButtonInterstitial", AD_Placeholders::StoreButton}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdScreensTest, AButtonOfAnotherPlacementShowsNoInterstitial) {
  Flags flags = placementsOff();
  flags[AD_Placeholders::GamePlayNext] = true;
  ASSERT_NO_FATAL_FAILURE(startScreens({true, flags, 20}));
  auto& calling = engine->createObject("AdsCalling").addComponent<AdsCalling>();
  frames(1);
  // Asserted because an unknown operation would also show no interstitial, and the test would then
  // pass without checking anything.
  ASSERT_TRUE(calling.callOperation("GamePlayRestart"));
  frames(1);
  EXPECT_EQ(interstitialsShown(), 0);
  EXPECT_FALSE(mediation().network().fullScreenShowing());
}

TEST_F(AdScreensTest, WithNoInterstitialReadyNoMediumRectangleIsShownInstead) {
  ASSERT_NO_FATAL_FAILURE(startScreens(
      {true, {{AD_Placeholders::GamePlayMenu, true}, {AD_Placeholders::AdaptiveBanner, true}}, 20},
      false,
      /*interstitialFills=*/false));
  auto& calling = engine->createObject("AdsCalling").addComponent<AdsCalling>();
  frames(1);
  ASSERT_TRUE(calling.callOperation("GamePlayMenu"));
  frames(1);
  // The banner pointer may be null when no rectangle was created; that counts as not shown, just
  // like one that exists but is hidden.
  const services::AdBanner* rect = mediation().banner(AdFormat::MRec, kRectUnit);
  EXPECT_FALSE(rect && rect->shown());
  EXPECT_TRUE(logs.contains("Interstitial Not Available"));
}

TEST_F(AdScreensTest, CustomizeReportsTheClickWhenAnalyticsRuns) {
  for (bool withAnalytics : {true, false}) {
    SCOPED_TRACE(withAnalytics ? "with analytics" : "without analytics");
    ASSERT_NO_FATAL_FAILURE(
        startScreens({true, {{AD_Placeholders::Customize, true}}, 20}, withAnalytics));
    // Drops the lines logged during start-up and by the previous pass. interstitialsShown counts
    // log lines too, so without this the second pass could count the first pass's ad.
    logs.clear();
    auto& calling = engine->createObject("AdsCalling").addComponent<AdsCalling>();
    frames(1);
    ASSERT_TRUE(calling.callOperation("Customize"));
    frames(1);

    EXPECT_EQ(logs.count("customize___clicked"), withAnalytics ? 1 : 0);
    if (withAnalytics) {
      int events = 0;
      for (const auto& line : analyticsLines()) {
        // Lines without a name fall back to an empty string and are skipped, so other analytics
        // lines do not disturb the count.
        if (line.value("name", "") != "customize_") continue;
        ++events;
        EXPECT_EQ(line["parameters"]["customize_"], "clicked");
      }
      EXPECT_EQ(events, 1);
    }
    EXPECT_EQ(interstitialsShown(), 1);
  }
}

// ---------------------------------------------------------------------------
// CheckInternet and IsInternetCheckPanelFlexible

struct PanelScene {
  CheckInternet* check;
  engine::GameObject* panel;
  engine::GameObject* cross;
};

struct PanelCase {
  const char* name;
  Store store;
  bool sceneNoInternetPanel;  // the scene's own settings
  bool sceneFlexible;
  bool panelShown;  // while offline
  // Also the value expected in the component's IsInternetPanelFlexible after the check, whichever
  // source it came from.
  bool crossShown;
};

class InternetPanelTest : public AdScreensTest {
 protected:
  void startPanel(const Store& values) {
    // These tests need no mediation wrapper, so the run starts with just the optional store.
    startAds();
    if (values.present) makeStore(values);
  }
  PanelScene addPanel() {
    auto& panel = engine->createObject("NoInternetPanel");
    panel.setActive(false);
    // Unlike the panel, the button is not hidden here, so a case that expects no button passes
    // only if CheckInternet switches it off.
    auto& cross = engine->createObject("CrossBtn");
    auto& check = engine->createObject("CheckInternet").addComponent<CheckInternet>();
    check.InternetPanel = &panel;
    check.CrossBtn = &cross;
    return {&check, &panel, &cross};
  }
};

class NoInternetPanelChecks : public InternetPanelTest,
                              public ::testing::WithParamInterface<PanelCase> {};

// Going offline shows nothing until the check at 5 s. Running 6 s more passes the check at 10 s
// and reaches 11 s, where the connection returns; the panel must then stay as it is up to 14.75 s
// and go at the 15 s check.
TEST_P(NoInternetPanelChecks, ShownAtTheCheckAfterGoingOfflineAndHiddenAtTheFirstCheckOnline) {
  const PanelCase& c = GetParam();
  startPanel(c.store);
  PanelScene scene = addPanel();
  // Scene settings matter only without a store. The Flexible case sets both to false while the
  // store says true, and the expected panel and button show that the store wins.
  scene.check->IsNoInternetPanel = c.sceneNoInternetPanel;
  scene.check->IsInternetPanelFlexible = c.sceneFlexible;
  frames(1);  // start: checks at 5, 10, 15 ... seconds of game time
  engine->app().setOnline(false);

  runFor(5 - kFrame);
  EXPECT_FALSE(scene.panel->activeSelf());
  frames(1);
  EXPECT_EQ(scene.panel->activeSelf(), c.panelShown);
  EXPECT_EQ(scene.cross->activeSelf(), c.crossShown);
  EXPECT_EQ(scene.check->IsInternetPanelFlexible, c.crossShown);

  runFor(6);  // a second check while still offline
  EXPECT_EQ(scene.panel->activeSelf(), c.panelShown);
  // A carrier connection has to count as being online, not only the state that setOnline sets.
  engine->app().setInternetReachability(engine::NetworkReachability::ReachableViaCarrier);
  runFor(4 - kFrame);
  EXPECT_EQ(scene.panel->activeSelf(), c.panelShown);
  frames(1);
  EXPECT_FALSE(scene.panel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoInternetPanelChecks,
    ::testing::Values(
        PanelCase{"Flexible", {}, false, false, true, true},
        PanelCase{"FixedHasNoCloseButton",
                  {true, {{AD_Placeholders::IsInternetPanelFlexible, false}}, 20},
                  true,
                  true,
                  true,
                  false},
        PanelCase{"SwitchedOffRemotely",
                  {true, {{AD_Placeholders::IsNoInternetPanel, false}}, 20},
                  true,
                  true,
                  false,
                  true},
        PanelCase{"NoStoreKeepsTheSceneSettings", {false, {}, 20}, true, false, true, false},
        PanelCase{"NoStoreAndSwitchedOffInTheScene", {false, {}, 20}, false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InternetPanelTest, ClosedPanelNeverComesBack) {
  startPanel({});
  PanelScene scene = addPanel();
  frames(1);
  engine->app().setOnline(false);
  runFor(5);
  ASSERT_TRUE(scene.panel->activeSelf());

  ASSERT_TRUE(scene.check->callOperation("CloseNoInternetPanel"));
  EXPECT_FALSE(scene.panel->activeSelf());
  EXPECT_TRUE(scene.check->isNoInternetPanelClosed);
  // Closing cancels the repeating check itself, which is why no later loss of connection can bring
  // the panel back.
  EXPECT_FALSE(scene.check->isInvoking());
  engine->app().setOnline(true);
  runFor(10);
  engine->app().setOnline(false);
  // At one check every 5 s, this is long enough for several checks, had they still been scheduled.
  runFor(30);
  EXPECT_FALSE(scene.panel->activeSelf());
}

TEST_F(InternetPanelTest, BadIntervalAndMissingReferencesAreLoggedAndChecksGoOn) {
  startPanel({});
  PanelScene scene = addPanel();
  // A negative interval is refused with a warning and checks run every 5 s instead, so the panel
  // is still due at 5 s.
  scene.check->InternetCheckInterval = -1;
  auto& bare = engine->createObject("BareCheck").addComponent<CheckInternet>();
  frames(1);
  EXPECT_TRUE(logs.contains("InternetCheckInterval -1", engine::LogLevel::Warning));
  EXPECT_EQ(logs.count("panel (InternetPanel), close button (CrossBtn)"), 1);
  EXPECT_TRUE(bare.isInvoking("CheckInternetConnection"));

  engine->app().setOnline(false);
  runFor(5 - kFrame);
  EXPECT_FALSE(scene.panel->activeSelf());
  frames(1);
  EXPECT_TRUE(scene.panel->activeSelf());
  // Passes the checks at 10 s and 15 s; the component without references must go on checking
  // without logging them again.
  runFor(10);
  EXPECT_EQ(logs.count("panel (InternetPanel), close button (CrossBtn)"), 1);
}

TEST_F(InternetPanelTest, CloseButtonFollowsTheStoreEachTimeItIsEnabled) {
  startPanel({});
  auto& cross = engine->createObject("CrossBtn");
  auto& object = engine->createObject("PanelFlexible");
  // The object is inactive before the component is added, so enabling happens at setActive(true),
  // after CrossBtn has been assigned.
  object.setActive(false);
  auto& flexible = object.addComponent<IsInternetCheckPanelFlexible>();
  flexible.CrossBtn = &cross;

  // Going false, true, false exercises both directions, so a value kept from the previous enabling
  // would be noticed.
  for (bool remote : {false, true, false}) {
    SCOPED_TRACE(remote);
    setStoreFlag(AD_Placeholders::IsInternetPanelFlexible, remote);
    object.setActive(true);
    EXPECT_EQ(flexible.IsInternetPanelFlexible, remote);
    EXPECT_EQ(cross.activeSelf(), remote);
    // Only enabling reads the store.
    setStoreFlag(AD_Placeholders::IsInternetPanelFlexible, !remote);
    frames(1);
    EXPECT_EQ(cross.activeSelf(), remote);
    // Disabling here makes the next pass a real enabling, which reads the store again.
    object.setActive(false);
  }
}

TEST_F(InternetPanelTest, CloseButtonWithoutAStoreFollowsTheSceneSetting) {
  startPanel({false, {}, 20});
  auto& cross = engine->createObject("CrossBtn");
  auto& object = engine->createObject("PanelFlexible");
  object.setActive(false);
  auto& flexible = object.addComponent<IsInternetCheckPanelFlexible>();
  flexible.CrossBtn = &cross;
  flexible.IsInternetPanelFlexible = false;
  object.setActive(true);
  EXPECT_FALSE(cross.activeSelf());

  auto& bare = engine->createObject("BareFlexible");
  bare.setActive(false);
  bare.addComponent<IsInternetCheckPanelFlexible>();
  // Enabled twice with no button assigned: the problem is logged on the first enabling only.
  bare.setActive(true);
  bare.setActive(false);
  bare.setActive(true);
  EXPECT_EQ(logs.count("no close button (CrossBtn)"), 1);
}

}  // namespace
}  // namespace ads::test
