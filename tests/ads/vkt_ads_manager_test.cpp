// The ad facade's gates, network choice and fallbacks, observed through what
// the simulated networks put on screen.

#include "ads/vkt_ads_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/facade_fixture.h"
#include "state/pref_keys.h"

namespace ads::test {
namespace {

// ---------------------------------------------------------------------------
// Interstitial placements

class InterstitialGates;

struct InterstitialGateCase {
  const char* name;
  // Runs on a facade that is already started and loaded, so it changes only what the coming
  // request finds. It takes the fixture itself, which is why FacadeTest makes its helpers public.
  std::function<void(InterstitialGates&)> arrange;
  bool showAdaptive;
  bool interstitial;  // the mediation interstitial is on screen a frame later
  bool banner;
  bool rect;
  // Must never be null, since the test reads its first character to decide whether there is
  // anything to check.
  const char* logLine;  // expected in the log; empty: none checked
};
// Test names and failures show the case, not its bytes.
void PrintTo(const InterstitialGateCase& c, std::ostream* os) { *os << c.name; }

class InterstitialGates : public FacadeTest,
                          public ::testing::WithParamInterface<InterstitialGateCase> {
 public:
  // Leaves the mediation network without a ready interstitial, which a change of flags alone would
  // not do.
  void noFill() {
    // Fill goes off before the show, not after it. The ad already loaded can still be shown, but a
    // reload that began with fill on would make a new ad ready and the request would succeed.
    mediation().setFill(AdFormat::Interstitial, false);
    // Shown and closed once, so the ready ad is gone and the reload finds no fill.
    showAndCloseInterstitial();
    // Gives the reload time to come back empty before the test makes its request.
    runFor(1);
  }
};

TEST_P(InterstitialGates, PlacementRequestFollowsTheGatesInOrder) {
  const InterstitialGateCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startFacade());
  c.arrange(*this);
  frames(1);
  // A row that shows an ad while arranging must also have closed it. A leftover ad would otherwise
  // be counted as the result of the request.
  ASSERT_FALSE(mediationNet().fullScreenShowing());
  // Arranging may write lines of its own, so the log is emptied to make sure that a matching line
  // comes from the request.
  logs.clear();

  VKT_AdsManager::ShowInterstitial(AD_Placeholders::OnPause, c.showAdaptive);
  frames(1);

  EXPECT_EQ(mediationNet().fullScreenShowing(), c.interstitial);
  // Holds for each row, including the one that picks the direct network: with no ad ready there,
  // nothing appears on either network.
  EXPECT_FALSE(directNet().fullScreenShowing());
  EXPECT_EQ(mediationBannerShown(), c.banner);
  EXPECT_EQ(mediationRectShown(), c.rect);
  if (*c.logLine) {
    EXPECT_TRUE(logs.contains(c.logLine)) << c.logLine;
  }
}

// Which gate refuses decides what the player sees instead. Being offline, having no store, hiding
// all ads or switching the format off gives an empty screen even with showAdaptive true. A
// placement that is off gives the banner. A mediation ad that is missing or still capped gives the
// medium rectangle, and the missing-ad row with showAdaptive false shows that the rectangle
// depends on that argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialGates,
    ::testing::Values(
        InterstitialGateCase{"Shown", [](auto&) {}, true, true, false, false, "Interstial"},
        InterstitialGateCase{"Offline", [](auto& t) { t.setOnline(false); }, true, false, false,
                             false, ""},
        InterstitialGateCase{"NoStore", [](auto& t) { t.removeStore(); }, true, false, false, false,
                             ""},
        InterstitialGateCase{"AllAdsHidden",
                             [](auto& t) { t.setFlag(AD_Placeholders::HideAllAds, true); }, true,
                             false, false, false, ""},
        InterstitialGateCase{
            "FormatOff", [](auto& t) { t.setFlag(AD_Placeholders::CanShowInterstitial, false); },
            true, false, false, false, ""},
        InterstitialGateCase{"PlacementOffShowsTheBanner",
                             [](auto& t) { t.setFlag(AD_Placeholders::OnPause, false); }, true,
                             false, true, false, "Banner Show"},
        InterstitialGateCase{"PlacementOffAndBannerOff",
                             [](auto& t) {
                               t.setFlag(AD_Placeholders::OnPause, false);
                               t.setFlag(AD_Placeholders::BannerShow, false);
                             },
                             true, false, false, false, "No Banner Ads To Show"},
        InterstitialGateCase{"NotLoadedFallsBackToTheMediumRectangle", [](auto& t) { t.noFill(); },
                             true, false, false, true,
                             "Ads Instance Not Found! Interstitial Not Available"},
        InterstitialGateCase{"NotLoadedWithoutFallback", [](auto& t) { t.noFill(); }, false, false,
                             false, false, "Ads Instance Not Found! Interstitial Not Available"},
        InterstitialGateCase{"CappedFallsBackToTheMediumRectangle",
                             [](auto& t) {
                               t.setInteger(AD_Placeholders::InterstitialCapTime, 60);
                               // A full show and close followed by a single second puts the
                               // request inside the pause after a close, so the rectangle appears
                               // instead of a second interstitial.
                               t.showAndCloseInterstitial();
                               t.runFor(1);
                             },
                             true, false, false, true, ""},
        InterstitialGateCase{"DirectNetworkChosenButNotLoaded",
                             [](auto& t) {
                               // The direct network holds a loaded ad after start-up even though
                               // its flag was off, so choosing it is not enough. Fill is taken
                               // away first and a new load is then requested, which leaves that
                               // network with nothing to show. The expected empty screen means
                               // that neither the mediation ad nor the rectangle steps in.
                               t.setFlag(AD_Placeholders::UseAdmobInterstitial, true);
                               t.direct().setFill(AdFormat::Interstitial, false);
                               t.directWrapper().InterstitialController->LoadInterstitialAd();
                               t.runFor(1);
                             },
                             true, false, false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag changes after start-up, with both networks already loaded, so the choice of network has
// to be made at the time of the call and not remembered from initialisation.
TEST_F(FacadeTest, DirectInterstitialIsShownWhenItsFlagChoosesIt) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  setFlag(AD_Placeholders::UseAdmobInterstitial, true);
  ASSERT_TRUE(VKT_AdsManager::IsInterstitialLoaded());
  VKT_AdsManager::ShowInterstitial(AD_Placeholders::OnComplete, false);
  frames(1);
  EXPECT_TRUE(directNet().fullScreenShowing());
  EXPECT_FALSE(mediationNet().fullScreenShowing());
  // Both wrappers are marked as having an ad on screen, whichever network shows it. The mediation
  // test below checks the same pair from the other side.
  EXPECT_TRUE(directWrapper().AdShown);
  EXPECT_TRUE(wrapper().AdShown);
  // The direct network leaves the start-up wait alone.
  EXPECT_EQ(game::prefs::get(engine->prefs(), game::PrefKeys::StartShowAppOpen), 0);
}

// Whichever network serves interstitials, two of them are never closer than
// the capping time: the mediation wrapper pauses after each close, the facade
// keeps the direct network's shows apart.
class CappingTest : public FacadeTest {
 protected:
  void expectCappingTimeApart(bool useDirect);
};

// Plays one timeline for either network: show, close, a request that comes too early, then one
// that comes late enough. Only the chosen network is watched.
void CappingTest::expectCappingTimeApart(bool useDirect) {
  CappingTest& t = *this;
  ASSERT_NO_FATAL_FAILURE(t.startFacade());
  t.setFlag(AD_Placeholders::UseAdmobInterstitial, useDirect);
  // setInteger edits entries that the store already holds and adds none, so an entry for the
  // capping time is pushed first and given its value afterwards.
  RemoteConfigVariable capTime;
  capTime.placeholderName = AD_Placeholders::InterstitialCapTime;
  capTime.variableType = RemoteConfigVariableType::IntegerType;
  t.store().remoteConfigVariables.push_back(capTime);
  // With 40 seconds the timeline suits both ways of counting. The early request comes about 35 s
  // after the show and 30 s after the close, both below 40. The late one comes at about 47 s and
  // 42 s, both above it. A change to the cap or to the waits must keep both pairs on their own
  // sides.
  t.setInteger(AD_Placeholders::InterstitialCapTime, 40);
  services::AdNetwork& network = useDirect ? t.directNet() : t.mediationNet();
  ASSERT_TRUE(t.runUntil([] { return VKT_AdsManager::IsInterstitialLoaded(); }));
  VKT_AdsManager::ShowInterstitial(AD_Placeholders::OnComplete, false);
  t.frames(1);
  ASSERT_TRUE(network.fullScreenShowing());
  // The ad stays up for its full length before it is closed, which is why the time since the show
  // runs ahead of the time since the close.
  t.runFor(network.settings().fullScreenSeconds);
  ASSERT_TRUE(network.closeShownAd());
  t.runFor(30);  // some 35 s after the show, 30 after the close
  VKT_AdsManager::ShowInterstitial(AD_Placeholders::OnPause, false);
  t.frames(1);
  EXPECT_FALSE(network.fullScreenShowing()) << "inside the capping time";
  t.runFor(12);  // some 47 s after the show, 42 after the close
  // Checked before the last request, so that a failure there points to the capping time and not to
  // an ad that was never reloaded.
  EXPECT_TRUE(VKT_AdsManager::IsInterstitialLoaded());
  VKT_AdsManager::ShowInterstitial(AD_Placeholders::OnPause, false);
  t.frames(1);
  EXPECT_TRUE(network.fullScreenShowing()) << "the capping time is over";
}

TEST_F(CappingTest, MediationInterstitialsKeepTheCappingTimeApart) {
  expectCappingTimeApart(false);
}

TEST_F(CappingTest, DirectInterstitialsKeepTheCappingTimeApart) { expectCappingTimeApart(true); }

// The stored mark goes from 0 to 1 with the first mediation interstitial and is still 1 after the
// second, so it is a mark and not a count of shows.
TEST_F(FacadeTest, FirstMediationInterstitialSetsTheStartUpMark) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  ASSERT_EQ(game::prefs::get(engine->prefs(), game::PrefKeys::StartShowAppOpen), 0);
  VKT_AdsManager::ShowInterstitial(AD_Placeholders::MainMenu, false);
  frames(1);
  ASSERT_TRUE(mediationNet().fullScreenShowing());
  EXPECT_EQ(game::prefs::get(engine->prefs(), game::PrefKeys::StartShowAppOpen), 1);
  EXPECT_TRUE(wrapper().AdShown);
  EXPECT_TRUE(directWrapper().AdShown);
  // Closing is tried again until the network accepts it, and the next wait lets the following ad
  // load. Without both, the second request could meet an ad still on screen or an empty slot.
  ASSERT_TRUE(runUntil([&] { return mediation().closeShownAd(); }));
  ASSERT_TRUE(runUntil([&] { return VKT_AdsManager::IsInterstitialLoaded(); }));
  VKT_AdsManager::ShowInterstitial(AD_Placeholders::MainMenu, false);
  frames(1);
  EXPECT_TRUE(mediationNet().fullScreenShowing());
  EXPECT_EQ(game::prefs::get(engine->prefs(), game::PrefKeys::StartShowAppOpen), 1);
}

// Availability reports that an ad is loaded, not that a request would show it. Offline or with all
// ads hidden the answer stays true, although the gate table expects ShowInterstitial to show
// nothing in those states. Only removing the store turns it false here.
TEST_F(FacadeTest, InterstitialAvailabilityIgnoresReachabilityAndHiddenAds) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  setOnline(false);
  setFlag(AD_Placeholders::HideAllAds, true);
  EXPECT_TRUE(VKT_AdsManager::IsInterstitialLoaded());
  removeStore();
  EXPECT_FALSE(VKT_AdsManager::IsInterstitialLoaded());
}

// ---------------------------------------------------------------------------
// Everything hidden

TEST_F(FacadeTest, HideAllAdsShowsNothingButStillHides) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  // Both banners go up while ads are still allowed, so that the hide calls further down have
  // something to remove. ShowAdaptiveBanner is the call that puts up the medium rectangle.
  VKT_AdsManager::ShowBanner();
  VKT_AdsManager::ShowAdaptiveBanner();
  frames(1);
  ASSERT_TRUE(mediationBannerShown());
  ASSERT_TRUE(mediationRectShown());

  setFlag(AD_Placeholders::HideAllAds, true);
  EXPECT_FALSE(VKT_AdsManager::IsRewardedVideoAvailable());
  EXPECT_FALSE(VKT_AdsManager::IsRewardedInterstitialAvailable());
  EXPECT_FALSE(VKT_AdsManager::IsAppOpenReady());
  bool rewarded = false;
  VKT_AdsManager::ShowRewardedVideo([&] { rewarded = true; });
  VKT_AdsManager::ShowAppOpen(AD_Placeholders::AppOpenResume);
  VKT_AdsManager::ShowInterstitial(AD_Placeholders::OnFailed, true);
  frames(1);
  EXPECT_FALSE(mediationNet().fullScreenShowing());
  EXPECT_FALSE(directNet().fullScreenShowing());

  VKT_AdsManager::HideBanner();
  VKT_AdsManager::HideAdaptiveBanner();
  frames(1);
  EXPECT_FALSE(mediationBannerShown());
  EXPECT_FALSE(mediationRectShown());
  // The same two calls that worked at the top are repeated with the flag on. Both banners were
  // just hidden, so an empty screen now proves that showing is refused.
  VKT_AdsManager::ShowBanner();
  VKT_AdsManager::ShowAdaptiveBanner();
  frames(1);
  EXPECT_FALSE(mediationBannerShown());
  EXPECT_FALSE(mediationRectShown());
  // A reward could arrive some time after the request, so the callback is given ten seconds before
  // the test concludes that it was dropped.
  runFor(10);
  EXPECT_FALSE(rewarded);
}

// ---------------------------------------------------------------------------
// Banner and medium rectangle

struct BannerGateCase {
  const char* name;
  AD_Placeholders formatFlag;  // switched off
  const char* showLine;
  const char* hideLine;
};
void PrintTo(const BannerGateCase& c, std::ostream* os) { *os << c.name; }

class BannerFormatOff : public FacadeTest, public ::testing::WithParamInterface<BannerGateCase> {};

// Switching a format off blocks its hide call as well as its show call: a banner already up stays
// up. This differs from HideAllAds, under which hiding still works, so code that wants the banner
// gone must hide it before turning the format off.
TEST_P(BannerFormatOff, NeitherShownNorHidden) {
  const BannerGateCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startFacade());
  VKT_AdsManager::ShowBanner();
  VKT_AdsManager::ShowAdaptiveBanner();
  frames(1);
  setFlag(c.formatFlag, false);
  logs.clear();
  // Selects the matching pair of calls: BannerShow governs ShowBanner and HideBanner, while
  // AdaptiveBanner governs the two adaptive calls.
  const bool banner = c.formatFlag == AD_Placeholders::BannerShow;
  if (banner) {
    VKT_AdsManager::HideBanner();
  } else {
    VKT_AdsManager::HideAdaptiveBanner();
  }
  frames(1);
  EXPECT_TRUE(logs.contains(c.hideLine));
  EXPECT_TRUE(banner ? mediationBannerShown() : mediationRectShown()) << "still on screen";
  if (banner) {
    VKT_AdsManager::ShowBanner();
  } else {
    VKT_AdsManager::ShowAdaptiveBanner();
  }
  // The log still holds the line from the hide call, but the two texts differ, so only the show
  // request can satisfy this check.
  EXPECT_TRUE(logs.contains(c.showLine));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BannerFormatOff,
    ::testing::Values(BannerGateCase{"Banner", AD_Placeholders::BannerShow, "No Banner Ads To Show",
                                     "No Banner Ads to Hide"},
                      BannerGateCase{"MediumRectangle", AD_Placeholders::AdaptiveBanner,
                                     "No Banner Ads To Show", "No Banner Ads to Hide"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FacadeTest, MissingMediationWrapperIsLoggedForBannerRequests) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  // Only the mediation wrapper goes; the store and the direct wrapper stay. The frame that follows
  // lets the destruction take effect before the calls.
  engine->destroy(wrapper().gameObject());
  frames(1);
  logs.clear();
  VKT_AdsManager::ShowBanner();
  VKT_AdsManager::ShowAdaptiveBanner();
  // Two means one line from each of the two calls, so neither fails silently and neither logs
  // twice.
  EXPECT_EQ(logs.count("NO Banner Ads Or Instance Found"), 2);
  VKT_AdsManager::HideBanner();
  VKT_AdsManager::HideAdaptiveBanner();
  EXPECT_EQ(logs.count("NO Banner Ads to Hide Or Instance Found"), 2);
}

TEST_F(FacadeTest, DirectBannerServesWhenItsFlagChoosesIt) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  setFlag(AD_Placeholders::UseAdmobBanner, true);
  // The bar starts inactive, so finding it active later shows that the request switched it on. It
  // is assigned to the mediation wrapper although the direct network serves the banner, so the
  // facade uses both wrappers here.
  auto& bar = engine->createObject("BannerBar");
  bar.setActive(false);
  wrapper().BannerBar = &bar;
  VKT_AdsManager::ShowBanner();
  runFor(1);
  EXPECT_TRUE(bar.activeSelf());
  EXPECT_TRUE(directWrapper().bannerController->bannerAvailable);
  EXPECT_FALSE(mediationBannerShown());
  VKT_AdsManager::HideBanner();
  EXPECT_FALSE(bar.activeSelf());
}

TEST_F(FacadeTest, DirectBannerIsNoLongerReloadedOnceItOpenedFullScreenContent) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  setFlag(AD_Placeholders::UseAdmobBanner, true);
  auto& bar = engine->createObject("BannerBar");
  bar.setActive(false);
  wrapper().BannerBar = &bar;
  // Set by hand instead of opening content from a banner. With it true, the request that activated
  // the bar in the previous test neither activates it nor logs a new load.
  directWrapper().bannerController->bannerShowing = true;
  logs.clear();
  VKT_AdsManager::ShowBanner();
  runFor(1);
  EXPECT_FALSE(bar.activeSelf());
  EXPECT_FALSE(logs.contains("Loading banner ad."));
}

// ---------------------------------------------------------------------------
// Rewarded video

struct RewardedNetworkCase {
  const char* name;
  bool direct;
};
void PrintTo(const RewardedNetworkCase& c, std::ostream* os) { *os << c.name; }

class RewardedVideo : public FacadeTest, public ::testing::WithParamInterface<RewardedNetworkCase> {
 protected:
  // The network is chosen before start-up, so its first rewarded ad is ready when a test body
  // begins. If starting fails, GoogleTest skips the body, and the tests need no check of their
  // own.
  void SetUp() override {
    Flags flags = mediationFlags();
    flags[AD_Placeholders::UseAdmobRewarded] = GetParam().direct;
    ASSERT_NO_FATAL_FAILURE(startFacade(flags));
  }
  services::AdNetwork& net() { return GetParam().direct ? directNet() : mediationNet(); }
  services::AdNetwork& otherNet() { return GetParam().direct ? mediationNet() : directNet(); }
};

// The ad runs for its full length before it closes, which is what earns the reward. The two
// seconds afterwards leave room for a late callback and would also expose a second one.
TEST_P(RewardedVideo, CallbackRunsOnceAfterTheReward) {
  ASSERT_TRUE(VKT_AdsManager::IsRewardedVideoAvailable());
  int rewards = 0;
  VKT_AdsManager::ShowRewardedVideo([&] { ++rewards; });
  frames(1);
  ASSERT_TRUE(net().fullScreenShowing());
  EXPECT_FALSE(otherNet().fullScreenShowing());
  EXPECT_TRUE(wrapper().AdShown);
  EXPECT_TRUE(directWrapper().AdShown);
  runFor(net().settings().fullScreenSeconds);  // watched to the end
  ASSERT_TRUE(net().closeShownAd());
  runFor(2);
  EXPECT_EQ(rewards, 1);
}

// Here the close comes one frame after the show, long before the end. The wait is longer than the
// one that is enough for a reward in the previous test, so a delayed callback would be seen.
TEST_P(RewardedVideo, ClosedEarlyRunsNothing) {
  int rewards = 0;
  VKT_AdsManager::ShowRewardedVideo([&] { ++rewards; });
  frames(1);
  ASSERT_TRUE(net().fullScreenShowing());
  ASSERT_TRUE(net().closeShownAd());
  runFor(5);
  EXPECT_EQ(rewards, 0);
}

TEST_P(RewardedVideo, UnavailableOfflineOrSwitchedOffAndNothingRuns) {
  int rewards = 0;
  const std::function<void()> arrange[] = {
      [&] { setOnline(false); },
      [&] { setFlag(AD_Placeholders::canShowRewarded, false); },
  };
  for (const auto& step : arrange) {
    step();
    EXPECT_FALSE(VKT_AdsManager::IsRewardedVideoAvailable());
    VKT_AdsManager::ShowRewardedVideo([&] { ++rewards; });
    frames(1);
    EXPECT_FALSE(net().fullScreenShowing());
  }
  // A refused request must be dropped, not kept for later, so the callbacks get time to run before
  // the count is checked.
  runFor(5);
  EXPECT_EQ(rewards, 0);
}

INSTANTIATE_TEST_SUITE_P(Networks, RewardedVideo,
                         ::testing::Values(RewardedNetworkCase{"Mediation", false},
                                           RewardedNetworkCase{"Direct", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mediation wrapper is the one served by these flags. With it destroyed, availability is
// false, and the show call must survive and leave a log line.
TEST_F(FacadeTest, RewardedVideoWithoutTheMediationWrapperIsLogged) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  engine->destroy(wrapper().gameObject());
  frames(1);
  EXPECT_FALSE(VKT_AdsManager::IsRewardedVideoAvailable());
  VKT_AdsManager::ShowRewardedVideo([] {});
  EXPECT_TRUE(logs.contains("Ads Instance Not Found!"));
}

// ---------------------------------------------------------------------------
// Rewarded interstitial

TEST_F(FacadeTest, RewardedInterstitialAvailabilityFollowsTheGatesAndTheManager) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  ASSERT_TRUE(runUntil([] { return VKT_AdsManager::IsRewardedInterstitialAvailable(); }));
  setFlag(AD_Placeholders::RewardedInterstitial, false);
  EXPECT_FALSE(VKT_AdsManager::IsRewardedInterstitialAvailable());
  // Switched back on before going offline, so that the next false can come only from the lost
  // connection.
  setFlag(AD_Placeholders::RewardedInterstitial, true);
  setOnline(false);
  EXPECT_FALSE(VKT_AdsManager::IsRewardedInterstitialAvailable());
}

// The ad comes from the direct network although the flags choose mediation for the other formats.
// Closing it after one frame runs the skip callback once and the reward callback not at all.
TEST_F(FacadeTest, RewardedInterstitialRunsExactlyOneCallbackWhenShown) {
  ASSERT_NO_FATAL_FAILURE(startFacade());
  ASSERT_TRUE(runUntil([] { return VKT_AdsManager::IsRewardedInterstitialAvailable(); }));
  int rewards = 0;
  int skips = 0;
  VKT_AdsManager::ShowRewardedInterstitial([&] { ++rewards; }, [&] { ++skips; });
  frames(1);
  ASSERT_TRUE(directNet().fullScreenShowing());
  ASSERT_TRUE(directNet().closeShownAd());  // before the reward
  runFor(3);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(skips, 1);
}

TEST_F(FacadeTest, RewardedInterstitialWithNothingLoadedRunsNeitherCallback) {
  Flags flags = mediationFlags();
  flags[AD_Placeholders::IsRewardedInterstitial] = false;  // never requested
  ASSERT_NO_FATAL_FAILURE(startFacade(flags));
  // One counter serves both callbacks, so zero rules out the reward and the skip together. Callers
  // cannot count on a callback when no ad was shown.
  int calls = 0;
  VKT_AdsManager::ShowRewardedInterstitial([&] { ++calls; }, [&] { ++calls; });
  runFor(3);
  EXPECT_FALSE(directNet().fullScreenShowing());
  EXPECT_EQ(calls, 0);
}

TEST_F(FacadeTest, RewardedInterstitialWithoutTheManagerIsLogged) {
  // Builds the store and the mediation wrapper only. The request then has no direct side to go to,
  // logs that, and leaves both callbacks alone.
  ASSERT_NO_FATAL_FAILURE(startFacade(mediationFlags(), /*withDirect=*/false));
  int calls = 0;
  VKT_AdsManager::ShowRewardedInterstitial([&] { ++calls; }, [&] { ++calls; });
  EXPECT_TRUE(logs.contains("Ads Instance Not Found!"));
  EXPECT_FALSE(VKT_AdsManager::IsRewardedInterstitialAvailable());
  runFor(1);
  EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------------------
// App open

struct AppOpenCase {
  const char* name;
  std::function<void(FacadeTest&)> arrange;
  bool mediationShown;
  bool directShown;
};
void PrintTo(const AppOpenCase& c, std::ostream* os) { *os << c.name; }

class AppOpenGates : public FacadeTest, public ::testing::WithParamInterface<AppOpenCase> {};

TEST_P(AppOpenGates, PlacementRequestFollowsTheGates) {
  const AppOpenCase& c = GetParam();
  Flags flags = mediationFlags();
  flags[AD_Placeholders::OpenAppOnStart] = false;  // no start-up ad in the way
  ASSERT_NO_FATAL_FAILURE(startFacade(flags));
  ASSERT_FALSE(mediationNet().fullScreenShowing());
  c.arrange(*this);
  VKT_AdsManager::ShowAppOpen(AD_Placeholders::AppOpenResume);
  frames(1);
  EXPECT_EQ(mediationNet().fullScreenShowing(), c.mediationShown);
  EXPECT_EQ(directNet().fullScreenShowing(), c.directShown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppOpenGates,
    ::testing::Values(
        AppOpenCase{"Mediation", [](auto&) {}, true, false},
        AppOpenCase{"Direct", [](auto& t) { t.setFlag(AD_Placeholders::useAdmobAppOpen, true); },
                    false, true},
        AppOpenCase{"Offline", [](auto& t) { t.setOnline(false); }, false, false},
        AppOpenCase{"FormatOff", [](auto& t) { t.setFlag(AD_Placeholders::AppOpen, false); }, false,
                    false},
        AppOpenCase{"PlacementOff",
                    [](auto& t) { t.setFlag(AD_Placeholders::AppOpenResume, false); }, false,
                    false},
        AppOpenCase{"AllAdsHidden", [](auto& t) { t.setFlag(AD_Placeholders::HideAllAds, true); },
                    false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FacadeTest, AppOpenReadinessAsksTheChosenNetwork) {
  Flags flags = mediationFlags();
  flags[AD_Placeholders::OpenAppOnStart] = false;
  ASSERT_NO_FATAL_FAILURE(startFacade(flags));
  EXPECT_TRUE(VKT_AdsManager::IsAppOpenReady());
  setFlag(AD_Placeholders::useAdmobAppOpen, true);
  // Compared with the direct controller's own answer instead of a fixed value, so the test checks
  // who is asked and does not depend on whether that ad has loaded.
  EXPECT_EQ(VKT_AdsManager::IsAppOpenReady(),
            directWrapper().AppOpenController->IsAppOpenAvailable());
  setFlag(AD_Placeholders::AppOpen, false);
  EXPECT_FALSE(VKT_AdsManager::IsAppOpenReady());
}

// ---------------------------------------------------------------------------
// Names and the current-screen marker

TEST(MyStatic, FortyNamesEachSpelledAsItself) {
  // Asserted, not just expected, because the lookups below index the list: with 40 names the valid
  // indices are 0 to 39, and a shorter list could put 17 out of range.
  ASSERT_EQ(MYSTATIC::all.size(), 40u);
  EXPECT_EQ(MYSTATIC::all.front(), "INTERSTITIAL");
  EXPECT_EQ(MYSTATIC::all[17], "STORE");
  EXPECT_EQ(MYSTATIC::all.back(), "Admob");
  EXPECT_EQ(MYSTATIC::AppLovin, "AppLovin");
  EXPECT_EQ(MYSTATIC::COMPLETE_AD_R, "COMPLETE_AD_R");
}

// All rows run on the same marker, so their order matters. Index 0 stores STORE, then 3 and -1
// must leave that value standing, and 2 replaces it with SHOP. Moving a row changes what the
// ignored indices should show.
TEST(CurrentScreenMarker, StoresTheScreenOfItsIndexAndIgnoresOthers) {
  engine::Engine game;
  auto& marker = game.createObject("Screen").addComponent<CurrentScreen>();
  const struct {
    int index;
    const char* expected;
  } cases[] = {{1, "HOME"}, {0, "STORE"}, {3, "STORE"}, {-1, "STORE"}, {2, "SHOP"}};
  for (const auto& c : cases) {
    marker.m_currentScreenIndex = c.index;
    marker.callOperation("SetCurrentScreen");
    EXPECT_EQ(marker.currentScreen, c.expected) << c.index;
  }
}

}  // namespace
}  // namespace ads::test
