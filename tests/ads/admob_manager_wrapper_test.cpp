/*
 * Checks the direct network's wrapper from start-up to its static helpers. A run is built without
 * a frame, so a test can change flags or controllers first; initialiseDirect then carries it past
 * the SDK's start and the first loads. Most checks read the log and the controllers' state, while
 * revenue is read back from the attribution records. The tables separate what the wrapper does in
 * each row from what depends on connection, flags and the wrappers present.
 */
#include "ads/admob_manager_wrapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ads/admob_fixture.h"

namespace ads::test {
namespace {

using test::PrintTo;

// ---------------------------------------------------------------------------
// Start-up

struct StartUpCase {
  const char* name;
  bool online;
  bool hideAllAds;
  bool isRewardedInterstitial;
  // Expected result for the rewarded-interstitial manager alone. The wrapper itself initialises in
  // all four rows, which initialiseDirect asserts, so this can be false while the other formats
  // load.
  bool managerInitialised;
  AdsViewState rewardedInterstitial;
};

class DirectStartUp : public AdmobTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(DirectStartUp, InitialisesTheSdkThenEachFormatLoads) {
  const StartUpCase& c = GetParam();
  Options options;
  options.online = c.online;
  options.flags[AD_Placeholders::HideAllAds] = c.hideAllAds;
  options.flags[AD_Placeholders::IsRewardedInterstitial] = c.isRewardedInterstitial;
  startDirect(options);
  // One frame is enough for the test device to be configured but falls short of the SDK's answer,
  // so nothing may have been requested yet. A load logged here would mean a format did not wait
  // for initialisation.
  frames(1);
  EXPECT_EQ(direct().requestConfiguration().testDeviceIds, std::vector<std::string>{"SIMULATOR"});
  EXPECT_FALSE(directWrapper().Initialized);
  EXPECT_FALSE(logs.contains("Loading the"));

  // initialiseDirect asserts inside a helper, where a fatal failure returns from the helper alone.
  // The macro ends this test too, before the accessors below dereference controllers of a run that
  // never started.
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  const struct {
    const char* loading;
    const char* loaded;
    const char* unit;
  } formats[] = {
      {"Loading the app open ad.", "App open ad loaded with response : ", kAdmobAppOpenUnit},
      {"Loading the interstitial ad.", "Interstitial ad loaded with response : ", kAdmobInterUnit},
      {"Loading the rewarded ad.", "Rewarded ad loaded with response : ", kAdmobRewardedUnit},
  };
  for (const auto& format : formats) {
    EXPECT_EQ(logs.count(format.loading), 1) << format.loading;
    // lineStartingWith gives an empty string when no line matches, and the search in it gives
    // npos, so a missing line fails here just like a line naming the wrong unit.
    EXPECT_NE(lineStartingWith(format.loaded).find(format.unit), std::string::npos)
        << format.loaded;
  }
  EXPECT_TRUE(appOpen().AppOpenLoaded);
  EXPECT_TRUE(appOpen().IsAppOpenAvailable());
  EXPECT_TRUE(inter().IsAdmobInterstitialAvailable());
  EXPECT_TRUE(rewarded().IsAdmobRewardedAdAvailable());
  // Banners wait for the facade.
  EXPECT_EQ(banner().bannerView(), nullptr);
  EXPECT_EQ(mrec().mrecView(), nullptr);

  // The manager is stricter than the wrapper: offline or with all ads hidden it stays
  // uninitialised, although the three formats above have loaded in those same rows.
  EXPECT_EQ(manager().isAdmobInitialized, c.managerInitialised);
  EXPECT_EQ(logs.count("Admob_Initialized"), c.managerInitialised ? 1 : 0);
  EXPECT_EQ(manager().rewardedInterstitialViewState, c.rewardedInterstitial);
  EXPECT_EQ(manager().IsRewardedInterstitialAdReady(),
            c.rewardedInterstitial == AdsViewState::IsLoaded);
}

// RewardedInterstitialsOff separates the two steps of the manager: it initialises, yet its
// format's flag stops the request and the state stays Idle. Offline and AllAdsHidden stop it one
// step earlier.
INSTANTIATE_TEST_SUITE_P(
    Runs, DirectStartUp,
    ::testing::Values(StartUpCase{"Online", true, false, true, true, AdsViewState::IsLoaded},
                      StartUpCase{"RewardedInterstitialsOff", true, false, false, true,
                                  AdsViewState::Idle},
                      StartUpCase{"Offline", false, false, true, false, AdsViewState::Idle},
                      StartUpCase{"AllAdsHidden", true, true, true, false, AdsViewState::Idle}),
    [](const auto& info) { return std::string(info.param.name); });

// The duplicate is added after the first wrapper has registered. It must take its whole object
// with it and leave both the wrapper and the manager on the first object registered.
TEST_F(AdmobTest, SurvivesSceneLoadsAndADuplicateDestroysItsObject) {
  AdmobManagerWrapper& first = startDirect();
  frames(1);
  ASSERT_EQ(AdmobManagerWrapper::Instance.get(), &first);
  EXPECT_EQ(first.gameObject().scene(), &engine->survivorScene());
  AdmobAdsManager* registered = AdmobAdsManager::Instance();
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(&registered->gameObject(), &first.gameObject());

  // The Ref turns false once its object is destroyed, so the test can ask about the duplicate
  // afterwards without touching a dead object.
  engine::Ref<engine::GameObject> duplicate(&addDirect().gameObject());
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(AdmobManagerWrapper::Instance.get(), &first);
  EXPECT_EQ(AdmobAdsManager::Instance(), registered);
  // One start-up: the duplicate loaded nothing.
  EXPECT_EQ(logs.count("Loading the interstitial ad."), 1);
  EXPECT_EQ(logs.count("Admob_Initialized"), 1);
}

TEST_F(AdmobTest, MissingControllersAreLoggedAndTheOthersStillLoad) {
  AdmobManagerWrapper& wrapper = startDirect();
  // Cleared before the first frame, so start-up itself meets the null pointers. The inter()
  // accessor would dereference null from here on, which is why the interstitial is checked through
  // the log.
  wrapper.InterstitialController = nullptr;
  wrapper.RewardedInterstitialController = nullptr;
  ASSERT_NO_FATAL_FAILURE(initialiseDirect());
  EXPECT_TRUE(logs.contains("no interstitial controller", engine::LogLevel::Warning));
  EXPECT_TRUE(logs.contains("no rewarded-interstitial controller", engine::LogLevel::Warning));
  EXPECT_EQ(logs.count("Loading the interstitial ad."), 0);
  EXPECT_TRUE(appOpen().AppOpenLoaded);
  EXPECT_TRUE(rewarded().IsAdmobRewardedAdAvailable());
  // The manager's own initialisation still requests its ad.
  EXPECT_EQ(manager().rewardedInterstitialViewState, AdsViewState::IsLoaded);
}

// ---------------------------------------------------------------------------
// Revenue reports

struct RevenueCase {
  const char* name;
  std::int64_t micros;
  const char* currency;
  double revenue;  // what the record carries
  bool refused;
};

class RevenueReport : public AdmobTest, public ::testing::WithParamInterface<RevenueCase> {};

TEST_P(RevenueReport, CarriesSinglePrecisionDollarsInUsd) {
  const RevenueCase& c = GetParam();
  startDirect();
  // The report is a static call that needs the services but no initialised SDK, so no frame has
  // run. The record must be there as soon as the call returns.
  AdmobManagerWrapper::SendAppsflyerRevenueEvent(services::DirectAdValue{c.micros, c.currency},
                                                 "some-unit");
  const auto records = revenueRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["name"], "af_ad_revenue");
  const auto& p = records[0]["parameters"];
  // ordered_json keeps insertion order, so comparing the collected names checks the order of the
  // parameters as well as their presence.
  std::vector<std::string> names;
  for (const auto& [name, value] : p.items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"mediation_network", "revenue", "currency", "ad_unit",
                                             "ad_type"}));
  EXPECT_EQ(p["mediation_network"], "googleadmob");
  // Compared exactly, not within a tolerance: the amount is rounded to float and then widened. For
  // 1234567 micros the record holds 1.234567f as a double, which differs from the double 1.234567.
  EXPECT_EQ(p["revenue"].get<double>(), c.revenue);
  EXPECT_EQ(p["currency"], "USD");
  EXPECT_EQ(p["ad_unit"], "some-unit");
  EXPECT_EQ(p["ad_type"], "AdValue");
  EXPECT_EQ(logs.contains("refused; reported as 0", engine::LogLevel::Warning), c.refused);
}

INSTANTIATE_TEST_SUITE_P(Values, RevenueReport,
                         ::testing::Values(RevenueCase{"SevenDigits", 1234567, "USD",
                                                       static_cast<double>(1.234567f), false},
                                           RevenueCase{"EightThousand", 8000, "USD",
                                                       static_cast<double>(0.008f), false},
                                           RevenueCase{"OtherCurrencyIsStillUsd", 500, "EUR",
                                                       static_cast<double>(0.0005f), false},
                                           RevenueCase{"Zero", 0, "USD", 0.0, false},
                                           RevenueCase{"NegativeRefused", -2500, "USD", 0.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// No run is started here, so there is nothing to report to. The static call has to survive that
// and leave a warning that names the ad unit.
TEST_F(AdmobTest, RevenueWithoutServicesIsDroppedWithALogLine) {
  AdmobManagerWrapper::SendAppsflyerRevenueEvent(services::DirectAdValue{8000, "USD"}, "unit");
  EXPECT_TRUE(logs.contains("revenue of unit is not reported", engine::LogLevel::Warning));
}

// ---------------------------------------------------------------------------
// The AdShown marks

struct MarksCase {
  const char* name;
  bool withDirect;
  bool withMediation;
};

class AdShownMarks : public AdmobTest, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(AdShownMarks, SetOnTheWrappersThatExist) {
  const MarksCase& c = GetParam();
  startAds();
  if (c.withDirect) addDirect();
  if (c.withMediation) addWrapper();
  AdmobManagerWrapper::SetAdShownMarks();
  // directWrapper() dereferences Instance, so the flag is read just where a wrapper was added. No
  // frame has run, which means both wrappers must register while they are being added.
  if (c.withDirect) {
    EXPECT_TRUE(directWrapper().AdShown);
  }
  if (c.withMediation) {
    EXPECT_TRUE(wrapper().AdShown);
  }
  EXPECT_EQ(static_cast<bool>(AdmobManagerWrapper::Instance), c.withDirect);
  EXPECT_EQ(static_cast<bool>(AdsManagerWrapper::Instance), c.withMediation);
}

INSTANTIATE_TEST_SUITE_P(Wrappers, AdShownMarks,
                         ::testing::Values(MarksCase{"Both", true, true},
                                           MarksCase{"DirectOnly", true, false},
                                           MarksCase{"MediationOnly", false, true},
                                           MarksCase{"Neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ads::test
