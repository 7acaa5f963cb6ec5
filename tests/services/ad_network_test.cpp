/*
 * Tests two simulated ad SDKs, mediation and direct, together with the network model under both:
 * names, panel positions, JSON settings, task queue, start-up, loads, full-screen ads and banners.
 * A test that needs running services starts a run, initialises the SDK it uses, then loads and
 * shows, stepping the frames itself. Outcomes are reported through queued notifications in a later
 * frame, so checks right after a call expect silence and checks after frames() expect delivery.
 * Mediation reports are gathered in seen and paid, which outlive a run, while the handlers belong
 * to the run and are added again after each startAds().
 */
#include "services/ad_network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/log.h"
#include "engine/ui.h"
#include "services/ad_network_fixture.h"
#include "services/direct_ad_sdk.h"
#include "services/mediation_sdk.h"

namespace services {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using test::AdNetworkTest;
using test::quickSettings;
using ::testing::ElementsAre;

// Formats the mediation load test runs through. Rewarded interstitial is not among them; the
// direct load test lists its own four.
constexpr AdFormat kFullScreenFormats[] = {AdFormat::Interstitial, AdFormat::Rewarded,
                                           AdFormat::AppOpen};

// --- Formats, positions and settings ---

TEST(AdFormatNames, RoundTripAndUnknownNamesAreRefused) {
  const std::pair<const char*, AdFormat> table[] = {
      {"interstitial", AdFormat::Interstitial},
      {"rewarded", AdFormat::Rewarded},
      {"rewarded_interstitial", AdFormat::RewardedInterstitial},
      {"app_open", AdFormat::AppOpen},
      {"banner", AdFormat::Banner},
      {"mrec", AdFormat::MRec}};
  for (const auto& [name, format] : table) {
    EXPECT_EQ(parseAdFormat(name), format) << name;
    EXPECT_EQ(toString(format), name);
  }
  // Names match by exact case, and an empty name is no format.
  EXPECT_EQ(parseAdFormat("Banner"), std::nullopt);
  EXPECT_EQ(parseAdFormat(""), std::nullopt);
}

// Offsets run from the screen centre to the panel centre, y upwards, on 1920 by 1080. A banner of
// 728 by 90 at the top right sits at 960 - 364 = 596 and 540 - 45 = 495; a 300 by 250 rectangle at
// the bottom left sits at -(960 - 150) = -810 and -(540 - 125) = -415.
TEST(AdPanels, SitAtTheirAnchorsOnTheReferenceScreen) {
  struct Case {
    AdFormat format;
    AdPosition position;
    engine::Vec2 offset;
  };
  const Case table[] = {
      {AdFormat::Banner, AdPosition::BottomCenter, {0, -495}},
      {AdFormat::Banner, AdPosition::TopCenter, {0, 495}},
      {AdFormat::MRec, AdPosition::Centered, {0, 0}},
      {AdFormat::MRec, AdPosition::BottomLeft, {-810, -415}},
      {AdFormat::Banner, AdPosition::TopRight, {596, 495}},
  };
  for (const auto& row : table) {
    const engine::Vec2 offset = adPanelOffset(row.format, row.position);
    EXPECT_FLOAT_EQ(offset.x, row.offset.x) << toString(row.position);
    EXPECT_FLOAT_EQ(offset.y, row.offset.y) << toString(row.position);
  }
}

TEST(AdNetworkSettingsFile, TheShippedFileReadsWithoutComplaint) {
  const std::filesystem::path file =
      std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets" / kAdNetworksFile;
  for (const char* network : {"mediation", "direct"}) {
    LogCapture log;
    const AdNetworkSettings settings = loadAdNetworkSettings(file, network);
    // The message asks for the first log line, which is there to read because googletest evaluates
    // it only when the check has failed.
    EXPECT_TRUE(log.lines().empty()) << network << ": " << log.lines().front().text;
    // A name other than the default shows that the entry was found; a fallback to the defaults
    // would keep the default name.
    EXPECT_NE(settings.networkName, AdNetworkSettings{}.networkName) << network;
    for (int i = 0; i < kAdFormatCount; ++i) {
      EXPECT_GE(settings.fillRate[i], 0);
      EXPECT_LE(settings.fillRate[i], 1);
      EXPECT_GT(settings.ecpmUsd[i], 0);
    }
  }
}

// The numbers differ from field to field within each group, so a value read into the wrong place
// shows.
TEST(AdNetworkSettingsFile, ReadsEveryField) {
  const auto settings = parseAdNetworkSettings(R"({"direct": {
      "network_name": "Net", "init_delay_seconds": 2, "load_latency_seconds": 3,
      "full_screen_seconds": 4, "rewarded_pays": false,
      "fill_rate": {"interstitial": 0.1, "rewarded": 0.2, "rewarded_interstitial": 0.3,
                    "app_open": 0.4, "banner": 0.5, "mrec": 0.6},
      "ecpm_usd": {"interstitial": 1, "rewarded": 2, "rewarded_interstitial": 3,
                   "app_open": 4, "banner": 5, "mrec": 6}}})",
                                               "x.json", "direct");
  EXPECT_EQ(settings.networkName, "Net");
  EXPECT_EQ(settings.initDelaySeconds, 2);
  EXPECT_EQ(settings.loadLatencySeconds, 3);
  EXPECT_EQ(settings.fullScreenSeconds, 4);
  EXPECT_FALSE(settings.rewardedPays);
  EXPECT_DOUBLE_EQ(settings.fill(AdFormat::Banner), 0.5);
  EXPECT_DOUBLE_EQ(settings.fill(AdFormat::MRec), 0.6);
  // eCPM is the price of a thousand impressions, so 4 dollars make 0.004 for one.
  EXPECT_DOUBLE_EQ(settings.revenueUsd(AdFormat::AppOpen), 0.004);
}

// Each row spoils one field and leaves the rest valid. Exactly one error must name the file and
// the full field path, and the spoilt field must keep its default; where a row also checks a
// neighbour, that one must still be read.
TEST(AdNetworkSettingsFile, BadFieldsAreLoggedWithFileAndFieldAndKeepTheirDefaults) {
  // Valid pieces that the rows combine with a spoilt one, so that nothing else in the entry can
  // cause an error.
  const std::string valid = R"("network_name": "Net", "init_delay_seconds": 2,
      "load_latency_seconds": 3, "full_screen_seconds": 4, "rewarded_pays": false)";
  const std::string fills = R"("fill_rate": {"interstitial": 0.1, "rewarded": 0.2,
      "rewarded_interstitial": 0.3, "app_open": 0.4, "banner": 0.5, "mrec": 0.6})";
  const std::string ecpms = R"("ecpm_usd": {"interstitial": 1, "rewarded": 2,
      "rewarded_interstitial": 3, "app_open": 4, "banner": 5, "mrec": 6})";
  struct Case {
    std::string entry;
    std::string field;
    std::function<bool(const AdNetworkSettings&)> keptDefault;
  };
  const AdNetworkSettings defaults;
  // In order: text for a number, a negative time, a missing field, a number for a boolean, a rate
  // above 1, a null price and a whole group left out.
  const Case table[] = {
      {R"("network_name": "Net", "init_delay_seconds": "soon", "load_latency_seconds": 3,
          "full_screen_seconds": 4, "rewarded_pays": false, )" +
           fills + "," + ecpms,
       "mediation.init_delay_seconds",
       [&](const AdNetworkSettings& s) { return s.initDelaySeconds == defaults.initDelaySeconds; }},
      {R"("network_name": "Net", "init_delay_seconds": 2, "load_latency_seconds": -1,
          "full_screen_seconds": 4, "rewarded_pays": false, )" +
           fills + "," + ecpms,
       "mediation.load_latency_seconds",
       [&](const AdNetworkSettings& s) {
         return s.loadLatencySeconds == defaults.loadLatencySeconds;
       }},
      {R"("network_name": "Net", "init_delay_seconds": 2, "load_latency_seconds": 3,
          "rewarded_pays": false, )" +
           fills + "," + ecpms,
       "mediation.full_screen_seconds",
       [&](const AdNetworkSettings& s) {
         return s.fullScreenSeconds == defaults.fullScreenSeconds;
       }},
      {R"("network_name": "Net", "init_delay_seconds": 2, "load_latency_seconds": 3,
          "full_screen_seconds": 4, "rewarded_pays": 0, )" +
           fills + "," + ecpms,
       "mediation.rewarded_pays",
       [&](const AdNetworkSettings& s) { return s.rewardedPays == defaults.rewardedPays; }},
      {valid + R"(, "fill_rate": {"interstitial": 0.1, "rewarded": 0.2,
          "rewarded_interstitial": 0.3, "app_open": 0.4, "banner": 1.5, "mrec": 0.6}, )" +
           ecpms,
       "mediation.fill_rate.banner",
       [&](const AdNetworkSettings& s) {
         // One bad rate costs only its own format: banner falls back while mrec keeps 0.6.
         return s.fill(AdFormat::Banner) == defaults.fill(AdFormat::Banner) &&
                s.fill(AdFormat::MRec) == 0.6;
       }},
      {valid + ", " + fills + R"(, "ecpm_usd": {"interstitial": 1, "rewarded": null,
          "rewarded_interstitial": 3, "app_open": 4, "banner": 5, "mrec": 6})",
       "mediation.ecpm_usd.rewarded",
       [&](const AdNetworkSettings& s) {
         return s.ecpm(AdFormat::Rewarded) == defaults.ecpm(AdFormat::Rewarded) &&
                s.ecpm(AdFormat::Banner) == 5;
       }},
      {valid + ", " + ecpms, "mediation.fill_rate",
       [&](const AdNetworkSettings& s) { return s.fillRate == defaults.fillRate; }},
  };
  for (const auto& row : table) {
    LogCapture log;
    const auto settings =
        parseAdNetworkSettings("{\"mediation\": {" + row.entry + "}}", "ads/x.json", "mediation");
    EXPECT_TRUE(log.contains("ads/x.json: " + row.field, LogLevel::Error)) << row.field;
    // Also covers the row with no fill_rate at all: the missing group is one error, not one per
    // format.
    EXPECT_EQ(log.lines().size(), 1u) << row.field;
    EXPECT_TRUE(row.keptDefault(settings)) << row.field;
  }
}

// When the file, the text or the entry asked for cannot be used, the settings fall back to the
// defaults and the log says which of them it was.
TEST(AdNetworkSettingsFile, AnUnreadableFileOrEntryGivesTheDefaults) {
  const AdNetworkSettings defaults;
  struct Case {
    std::string text;
    std::string logged;
  };
  // The second row is valid JSON but an array, and the third has an entry for the other network,
  // which is no substitute.
  const Case table[] = {
      {"not json", "bad.json: not a JSON object"},
      {"[1, 2]", "bad.json: not a JSON object"},
      {R"({"direct": {}})", "bad.json: mediation is missing"},
      {R"({"mediation": 3})", "bad.json: mediation is missing or not an object"},
  };
  for (const auto& row : table) {
    LogCapture log;
    const auto settings = parseAdNetworkSettings(row.text, "bad.json", "mediation");
    EXPECT_TRUE(log.contains(row.logged, LogLevel::Error)) << row.text;
    EXPECT_EQ(settings.networkName, defaults.networkName);
    EXPECT_EQ(settings.fillRate, defaults.fillRate);
  }
  LogCapture log;
  const auto settings = loadAdNetworkSettings("/nonexistent/ad_networks.json", "direct");
  EXPECT_TRUE(log.contains("/nonexistent/ad_networks.json: cannot be read", LogLevel::Error));
  EXPECT_EQ(settings.initDelaySeconds, defaults.initDelaySeconds);
}

// One file with two errors: a fill_rate of the wrong type and no direct entry. Both are logged,
// and the mediation network still starts on what remains.
TEST_F(AdNetworkTest, ABadFileGivenToTheHubIsLoggedAndTheNetworksStillWork) {
  const auto file = folder.path() / "ad_networks.json";
  test::writeText(file, R"({"mediation": {"fill_rate": 7}})");
  LogCapture log;
  HubOptions options;
  options.adNetworksFile = file;
  // Started through startRun() because startAds() would replace the settings read from the file.
  startRun(options);
  EXPECT_TRUE(log.contains(file.string() + ": mediation.fill_rate", LogLevel::Error));
  EXPECT_TRUE(log.contains(file.string() + ": direct is missing", LogLevel::Error));
  mediation().setSdkKey("key");
  mediation().initializeSdk();
  // One frame more than the default delay, which need not be a whole number of frames; runFor()
  // rounds to the nearest frame and could stop short.
  runFor(AdNetworkSettings{}.initDelaySeconds + test::kFrame);
  EXPECT_TRUE(mediation().isInitialized());
}

// --- The notification queue ---

TEST(AdNetworkQueue, TasksRunInALaterFrameByDueTimeThenPostingOrder) {
  // No hub here: the test ticks the clock and calls update() itself, which lets it update twice
  // within one frame.
  engine::Engine engine;
  AdNetwork network(engine, "Queue", quickSettings());
  std::vector<std::string> ran;
  // Posted first but due at 0.5. It runs last, even after the task posted from inside "first",
  // which was due at 0.25: due time comes before posting order.
  network.post(0.5, [&] { ran.push_back("late"); });
  network.post(0, [&] {
    ran.push_back("first");
    network.post(0, [&] { ran.push_back("posted while running"); });
  });
  network.post(0, [&] { ran.push_back("second"); });
  network.update();
  EXPECT_TRUE(ran.empty()) << "never in the frame that posted";
  engine.tick(test::kFrame);
  network.update();
  EXPECT_THAT(ran, ElementsAre("first", "second"));
  network.update();
  EXPECT_THAT(ran, ElementsAre("first", "second")) << "posted while running waits a frame";
  engine.tick(test::kFrame);
  network.update();
  EXPECT_THAT(ran, ElementsAre("first", "second", "posted while running", "late"));
  EXPECT_EQ(network.pendingTasks(), 0);
}

// --- Initialisation ---

TEST_F(AdNetworkTest, InitialisationCompletesAfterItsDelayNeverInTheCall) {
  // A delay of zero is the edge case: both SDKs still finish in the next frame and not inside the
  // call.
  for (const double delay : {0.0, 0.5, 2.0}) {
    auto settings = quickSettings();
    settings.initDelaySeconds = delay;
    startAds(settings);
    int mediationDone = 0;
    int directDone = 0;
    mediation().addInitializationCompleteHandler([&] { ++mediationDone; });
    mediation().setSdkKey("key");
    mediation().initializeSdk();
    direct().initialize([&] { ++directDone; });
    EXPECT_EQ(mediationDone + directDone, 0) << delay;
    // Whole frames to the due time: 0.5 / 0.25 = 2, so the loop checks frame 1 and the frame after
    // it completes. For a delay of 0 the loop does not run at all.
    const int framesToWait = static_cast<int>(delay / test::kFrame);
    for (int i = 1; i < framesToWait; ++i) {
      frames(1);
      EXPECT_FALSE(mediation().isInitialized()) << delay << " frame " << i;
      EXPECT_FALSE(direct().isInitialized()) << delay << " frame " << i;
    }
    frames(1);
    EXPECT_EQ(mediationDone, 1) << delay;
    EXPECT_EQ(directDone, 1) << delay;
    EXPECT_TRUE(mediation().isInitialized());
    EXPECT_TRUE(direct().isInitialized());
  }
}

// Two seconds is four times the 0.5 s delay, so this is a refusal and not a slow start.
TEST_F(AdNetworkTest, MediationInitialisationWithoutAKeyIsRefused) {
  startAds();
  LogCapture log;
  mediation().initializeSdk();
  runFor(2);
  EXPECT_FALSE(mediation().isInitialized());
  EXPECT_TRUE(log.contains("no SDK key", LogLevel::Error));
}

// --- Loads, readiness and fills ---

TEST_F(AdNetworkTest, MediationLoadsFollowTheFillRate) {
  for (const AdFormat format : kFullScreenFormats) {
    // Rates of 0 and 1 take the chance out of the random draw.
    for (const double fill : {0.0, 1.0}) {
      auto settings = quickSettings();
      settings.fillRate[static_cast<int>(format)] = fill;
      startAds(settings);
      initMediation();
      recordMediation(format);
      mediation().loadAd(format, "unit");
      // The latency is two frames: at 0.25 s nothing has been reported, at 0.5 s the answer is in.
      frames(1);
      EXPECT_TRUE(seen.empty()) << toString(format) << " before the latency";
      EXPECT_FALSE(mediation().isAdReady(format, "unit"));
      frames(1);
      EXPECT_THAT(seen, ElementsAre(fill > 0 ? "loaded unit" : "load_failed unit"))
          << toString(format);
      EXPECT_EQ(mediation().isAdReady(format, "unit"), fill > 0) << toString(format);
      EXPECT_FALSE(mediation().isAdReady(format, "other"));
      // The list belongs to the fixture and outlives the run, so it is emptied before the next
      // startAds().
      seen.clear();
    }
  }
}

TEST_F(AdNetworkTest, DirectLoadsFollowTheFillRate) {
  for (const AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded,
                                AdFormat::RewardedInterstitial, AdFormat::AppOpen}) {
    for (const double fill : {0.0, 1.0}) {
      auto settings = quickSettings();
      settings.fillRate[static_cast<int>(format)] = fill;
      startAds(settings);
      initDirect();
      int completions = 0;
      std::shared_ptr<DirectFullScreenAd> ad;
      std::optional<DirectAdError> error;
      direct().load(format, "unit", [&](auto loaded, auto failure) {
        ++completions;
        ad = loaded;
        error = failure;
      });
      frames(1);
      EXPECT_EQ(completions, 0);
      frames(1);
      ASSERT_EQ(completions, 1) << toString(format);
      // Exactly one of ad and error is given.
      EXPECT_EQ(ad != nullptr, fill > 0) << toString(format);
      EXPECT_EQ(error.has_value(), fill == 0) << toString(format);
      if (ad) {
        EXPECT_TRUE(ad->canShowAd());
        EXPECT_EQ(ad->format(), format);
        EXPECT_THAT(ad->responseInfo(), ::testing::HasSubstr("TestNet"));
      } else {
        EXPECT_EQ(error->code, DirectAdSdk::kErrorNoFill);
      }
    }
  }
}

// The refusal skips the load latency: a single frame brings it, where a load after initialisation
// takes two. It still does not arrive inside the call.
TEST_F(AdNetworkTest, LoadsBeforeInitialisationFail) {
  startAds();
  recordMediation(AdFormat::Interstitial);
  mediation().loadAd(AdFormat::Interstitial, "unit");
  std::optional<DirectAdError> error;
  direct().load(AdFormat::Interstitial, "unit", [&](auto, auto failure) { error = failure; });
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(error);
  frames(1);
  EXPECT_THAT(seen, ElementsAre("load_failed unit"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, DirectAdSdk::kErrorNotInitialized);
}

TEST_F(AdNetworkTest, TheFillControlOverridesTheRateUntilCleared) {
  const auto settings = quickSettings();  // fills every load
  startAds(settings);
  initMediation();
  recordMediation(AdFormat::Rewarded);
  // The rate of 1 would fill each load, so the first step shows the override winning; nullopt
  // stands for clearing it.
  const std::pair<std::optional<bool>, const char*> steps[] = {
      {false, "load_failed r"}, {true, "loaded r"}, {std::nullopt, "loaded r"}};
  for (const auto& [forced, expected] : steps) {
    if (forced) {
      mediation().setFill(AdFormat::Rewarded, *forced);
    } else {
      mediation().clearFill(AdFormat::Rewarded);
    }
    seen.clear();
    mediation().loadAd(AdFormat::Rewarded, "r");
    runFor(settings.loadLatencySeconds);
    EXPECT_THAT(seen, ElementsAre(expected));
    // Uses up a loaded ad, so that the next step begins with none ready and none on screen.
    if (mediation().isAdReady(AdFormat::Rewarded, "r")) {
      mediation().showAd(AdFormat::Rewarded, "r");
      mediation().closeShownAd();
      frames(1);
    }
  }
}

// Each run is started and reseeded, then makes 40 loads at a rate of 0.5, one finished before the
// next begins, so the draws come in the same order.
TEST_F(AdNetworkTest, TheSameSeedReplaysTheSameFills) {
  auto settings = quickSettings();
  settings.fillRate[static_cast<int>(AdFormat::Interstitial)] = 0.5;
  auto fillsOfARun = [&](std::uint64_t seed) {
    startAds(settings);
    // Reseeded after the start, so numbers drawn while starting up do not shift the sequence.
    engine->random().reseed(seed);
    initDirect();
    std::vector<bool> fills;
    for (int i = 0; i < 40; ++i) {
      direct().load(AdFormat::Interstitial, "unit",
                    [&](auto ad, auto) { fills.push_back(ad != nullptr); });
      runFor(settings.loadLatencySeconds);
    }
    return fills;
  };
  const auto first = fillsOfARun(7);
  const auto again = fillsOfARun(7);
  const auto otherSeed = fillsOfARun(8);
  ASSERT_EQ(first.size(), 40u);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, otherSeed);
  // Both outcomes must occur, or the equal runs would say little about the draw.
  EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
  EXPECT_NE(std::count(first.begin(), first.end(), false), 0);
}

// --- Showing full-screen ads ---

TEST_F(AdNetworkTest, ShowingAnAdThatIsNotReadyFailsInTheNextFrame) {
  startAds();
  initMediation();
  recordMediation(AdFormat::Interstitial);
  // No load was made for this unit, so the show fails a frame later and puts no object on screen.
  mediation().showAd(AdFormat::Interstitial, "missing");
  EXPECT_TRUE(seen.empty());
  frames(1);
  EXPECT_THAT(seen, ElementsAre("display_failed missing"));
  EXPECT_EQ(engine->find("MediationFullScreenAd"), nullptr);

  initDirect();
  // Two direct ads for two cases: the first is shown, closed and shown again, the second destroyed
  // before its show. The failure counters are kept by index.
  std::vector<std::shared_ptr<DirectFullScreenAd>> ads;
  for (int i = 0; i < 2; ++i) {
    direct().load(AdFormat::Interstitial, "unit",
                  [&](auto loaded, auto) { ads.push_back(loaded); });
  }
  runFor(0.5);
  ASSERT_EQ(ads.size(), 2u);
  std::vector<int> failures(2);
  for (int i = 0; i < 2; ++i) {
    // The index is copied because the loop variable is gone when the handler runs.
    ads[i]->events.fullScreenContentFailed.add([&failures, i](const DirectAdError& error) {
      ++failures[i];
      EXPECT_EQ(error.code, DirectAdSdk::kErrorCannotShow);
    });
  }
  ads[0]->show();
  direct().closeShownAd();
  frames(1);
  EXPECT_FALSE(ads[0]->canShowAd()) << "an ad object shows once";
  // The earlier show and close caused no failure; this second show is refused, and the error again
  // waits a frame.
  ads[0]->show();
  EXPECT_EQ(failures[0], 0);
  frames(1);
  EXPECT_EQ(failures[0], 1);

  ads[1]->destroy();
  EXPECT_FALSE(ads[1]->canShowAd());
  ads[1]->show();
  frames(1);
  EXPECT_EQ(failures[1], 0) << "a destroyed ad reports nothing";
}

// A shown ad stops being ready at once, while the report waits a frame. Once up, it stays past its
// 1 s length until closeShownAd(), which returns true for an ad on screen and false when there is
// none.
TEST_F(AdNetworkTest, AnInterstitialShowsPaysAndHidesWhenClosed) {
  startAds();
  initMediation();
  recordMediation(AdFormat::Interstitial);
  mediation().loadAd(AdFormat::Interstitial, "int");
  runFor(0.5);
  seen.clear();
  mediation().showAd(AdFormat::Interstitial, "int", "OnComplete");
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(mediation().isAdReady(AdFormat::Interstitial, "int"));
  frames(1);
  EXPECT_THAT(seen, ElementsAre("displayed int", "paid int"));
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0].networkName, "TestNet");
  EXPECT_EQ(paid[0].adUnitId, "int");
  EXPECT_EQ(paid[0].format, AdFormat::Interstitial);
  EXPECT_EQ(paid[0].placement, "OnComplete");
  EXPECT_DOUBLE_EQ(paid[0].revenue, quickSettings().ecpm(AdFormat::Interstitial) / 1000);
  runFor(3);
  EXPECT_EQ(seen.size(), 2u) << "a full-screen ad waits to be closed";
  EXPECT_FALSE(mediation().earnReward()) << "an interstitial has no reward";
  EXPECT_TRUE(mediation().closeShownAd());
  EXPECT_EQ(seen.size(), 2u);
  frames(1);
  EXPECT_THAT(seen, ElementsAre("displayed int", "paid int", "hidden int"));
  EXPECT_FALSE(mediation().closeShownAd());
}

struct RewardCase {
  const char* name;
  bool pays;
  double watchSeconds;
  bool earn;
  bool rewarded;
};

// The ad lasts 1 s. Watching 1.0 s is enough and 0.5 s is not, and a network that does not pay
// gives nothing even after 2 s. earnReward() overrules both, at 0.25 s on a network that does not
// pay, yet adds no second reward when the ad has run its length as well.
TEST_F(AdNetworkTest, ARewardComesOnlyWhenItPaysAndTheAdRanLongEnoughOrItWasEarned) {
  const RewardCase table[] = {
      {"watched to the end", true, 1.0, false, true},
      {"watched past the end", true, 2.0, false, true},
      {"closed early", true, 0.5, false, false},
      {"network does not pay", false, 2.0, false, false},
      {"earned though the network does not pay", false, 0.25, true, true},
      {"earned and watched, rewarded once", true, 2.0, true, true},
  };
  for (const auto& row : table) {
    auto settings = quickSettings();
    settings.rewardedPays = row.pays;
    startAds(settings);
    initMediation();
    seen.clear();
    // Added again for each row, because startAds() begins a new run with its own event lists.
    recordMediation(AdFormat::Rewarded);
    mediation().loadAd(AdFormat::Rewarded, "rv");
    runFor(0.5);
    seen.clear();
    mediation().showAd(AdFormat::Rewarded, "rv");
    if (row.earn) {
      EXPECT_TRUE(mediation().earnReward()) << row.name;
    }
    EXPECT_TRUE(seen.empty()) << row.name;
    runFor(row.watchSeconds);
    mediation().closeShownAd();
    frames(1);
    std::vector<std::string> expected{"displayed rv", "paid rv"};
    if (row.rewarded) expected.push_back("reward rv");
    expected.push_back("hidden rv");
    EXPECT_EQ(seen, expected) << row.name;
  }
}

// A length of 0 makes the reward due at once, and the ad is closed in the same frame it is shown.
// Even so nothing arrives before the next frame, and the reward then precedes the close.
TEST_F(AdNetworkTest, ARewardIsNeverDeliveredInsideTheShowCall) {
  auto settings = quickSettings();
  settings.fullScreenSeconds = 0;
  startAds(settings);
  initDirect();
  std::shared_ptr<DirectFullScreenAd> ad;
  direct().load(AdFormat::Rewarded, "rv", [&](auto loaded, auto) { ad = loaded; });
  runFor(0.5);
  ASSERT_TRUE(ad);
  int rewards = 0;
  int closes = 0;
  std::vector<std::string> order;
  ad->events.fullScreenContentClosed.add([&] {
    ++closes;
    order.push_back("closed");
  });
  ad->show([&](const DirectReward& reward) {
    ++rewards;
    order.push_back("reward");
    EXPECT_GT(reward.amount, 0);
  });
  direct().closeShownAd();
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(closes, 0);
  frames(1);
  EXPECT_THAT(order, ElementsAre("reward", "closed"));
  EXPECT_FALSE(ad->canShowAd()) << "an ad object shows once";
}

// The click is made before a frame has run, but is delivered after opened, impression and paid.
TEST_F(AdNetworkTest, DirectPaidCarriesMicrosAndCurrency) {
  startAds();
  initDirect();
  std::shared_ptr<DirectFullScreenAd> ad;
  direct().load(AdFormat::AppOpen, "ao", [&](auto loaded, auto) { ad = loaded; });
  runFor(0.5);
  ASSERT_TRUE(ad);
  std::vector<DirectAdValue> values;
  std::vector<std::string> order;
  ad->events.paid.add([&](const DirectAdValue& value) {
    values.push_back(value);
    order.push_back("paid");
  });
  ad->events.fullScreenContentOpened.add([&] { order.push_back("opened"); });
  ad->events.impressionRecorded.add([&] { order.push_back("impression"); });
  ad->events.clicked.add([&] { order.push_back("clicked"); });
  ad->show();
  EXPECT_TRUE(direct().clickShownAd());
  frames(1);
  EXPECT_THAT(order, ElementsAre("opened", "impression", "paid", "clicked"));
  ASSERT_EQ(values.size(), 1u);
  // Micros are millionths: 6 / 1000 = 0.006 dollars = 6000 micros. quickSettings() sets no eCPM,
  // so the 6 is the default and a change to it would fail here.
  EXPECT_EQ(values[0].valueMicros, 6000);  // eCPM 6 for app open
  EXPECT_EQ(values[0].currencyCode, "USD");
  EXPECT_DOUBLE_EQ(values[0].valueUsd(), 0.006);
}

// The object exists as soon as showAd() returns, outlives a scene load, and is gone one frame
// after its button closes the ad.
TEST_F(AdNetworkTest, TheFullScreenObjectAppearsOnShowSurvivesLoadsAndGoesOnClose) {
  startAds();
  engine->addSceneToBuild("Other", [](engine::Scene& scene) { scene.createObject("Thing"); });
  initMediation();
  recordMediation(AdFormat::Interstitial);
  mediation().loadAd(AdFormat::Interstitial, "int");
  runFor(0.5);
  EXPECT_EQ(engine->find("MediationFullScreenAd"), nullptr);
  mediation().showAd(AdFormat::Interstitial, "int");
  engine::GameObject* shown = engine->find("MediationFullScreenAd");
  ASSERT_NE(shown, nullptr);
  const auto* canvas = shown->getComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GE(canvas->sortingOrder, AdNetwork::kFullScreenSortingOrder);
  ASSERT_NE(engine->find("MediationFullScreenAd/Panel/Countdown"), nullptr);
  auto* close = engine->find("MediationFullScreenAd/Panel/Close")->getComponent<engine::Button>();
  ASSERT_NE(close, nullptr);

  engine->loadScene("Other");
  frames(1);
  ASSERT_NE(engine->find("Thing"), nullptr);
  ASSERT_NE(engine->find("MediationFullScreenAd"), nullptr) << "kept through scene loads";
  // One frame of the 1 s length has passed, and the remaining 0.75 s reads as 1.
  EXPECT_EQ(
      engine->find("MediationFullScreenAd/Panel/Countdown")->getComponent<engine::Text>()->text,
      "1");
  // The button refuses until the length has run, unlike closeShownAd(), which other tests use to
  // end an ad early.
  EXPECT_FALSE(close->click()) << "not closable before the ad has run";
  runFor(1);
  EXPECT_TRUE(close->click());
  frames(1);
  EXPECT_EQ(engine->find("MediationFullScreenAd"), nullptr);
  EXPECT_EQ(seen.back(), "hidden int");
  EXPECT_FALSE(mediation().network().fullScreenShowing());
}

// Taking the object away from outside counts as closing the ad: hidden is still reported, whether
// the object is destroyed or just switched off.
TEST_F(AdNetworkTest, RemovingTheFullScreenObjectClosesTheAd) {
  for (const bool destroy : {true, false}) {
    startAds();
    initMediation();
    recordMediation(AdFormat::AppOpen);
    mediation().loadAd(AdFormat::AppOpen, "ao");
    runFor(0.5);
    mediation().showAd(AdFormat::AppOpen, "ao");
    frames(1);
    engine::GameObject* shown = engine->find("MediationFullScreenAd");
    ASSERT_NE(shown, nullptr);
    if (destroy) {
      engine->destroy(*shown);
    } else {
      shown->setActive(false);
    }
    frames(3);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "hidden ao") << destroy;
    // Inactive objects are searched too, so that a switched-off leftover would be noticed.
    EXPECT_EQ(engine->findIncludingInactive("MediationFullScreenAd"), nullptr) << destroy;
    seen.clear();
  }
}

// The second show is refused with a failure, not queued, and its ad is not used up: b is still
// ready afterwards.
TEST_F(AdNetworkTest, OnlyOneFullScreenAdShowsAtATime) {
  startAds();
  initMediation();
  recordMediation(AdFormat::Interstitial);
  mediation().loadAd(AdFormat::Interstitial, "a");
  mediation().loadAd(AdFormat::Interstitial, "b");
  runFor(0.5);
  seen.clear();
  mediation().showAd(AdFormat::Interstitial, "a");
  mediation().showAd(AdFormat::Interstitial, "b");
  frames(1);
  EXPECT_THAT(seen, ElementsAre("displayed a", "paid a", "display_failed b"));
  EXPECT_TRUE(mediation().isAdReady(AdFormat::Interstitial, "b"));
}

// --- Banners and medium rectangles ---

TEST_F(AdNetworkTest, MediationBannersShowAndHideAtTheirAnchors) {
  struct Case {
    AdFormat format;
    AdPosition position;
    engine::Vec2 centre;
  };
  // Centres are in pixels from the bottom left of 1920 by 1080: a banner 90 high has its centre at
  // 45 at the bottom and at 1080 - 45 = 1035 at the top; a 300 by 250 rectangle in the corner has
  // it at 150, 125.
  const Case table[] = {
      {AdFormat::Banner, AdPosition::BottomCenter, {960, 45}},
      {AdFormat::Banner, AdPosition::TopCenter, {960, 1035}},
      {AdFormat::MRec, AdPosition::Centered, {960, 540}},
      {AdFormat::MRec, AdPosition::BottomLeft, {150, 125}},
  };
  for (const auto& row : table) {
    startAds();
    initMediation();
    seen.clear();
    paid.clear();
    recordMediation(row.format);
    // Creating a banner also starts its load: loaded arrives half a second later with no loadAd()
    // call, and the panel stays hidden.
    mediation().createBanner(row.format, "b", row.position);
    mediation().setBannerExtraParameter("b", "adaptive_banner", "true");
    EXPECT_EQ(mediation().bannerExtraParameter("b", "adaptive_banner"), "true");
    const AdBanner* view = mediation().banner(row.format, "b");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->panel(), nullptr);
    runFor(0.5);
    EXPECT_THAT(seen, ElementsAre("loaded b"));
    EXPECT_FALSE(view->panel()->activeSelf()) << "created hidden";
    // Showing acts on the panel at once, while the payment waits for the next frame.
    mediation().showBanner(row.format, "b");
    EXPECT_TRUE(view->panel()->activeSelf());
    const auto rect = view->panel()->getComponent<engine::RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(rect.center().x, row.centre.x) << toString(row.position);
    EXPECT_FLOAT_EQ(rect.center().y, row.centre.y) << toString(row.position);
    frames(1);
    EXPECT_THAT(seen, ElementsAre("loaded b", "paid b"));
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].format, row.format);
    mediation().hideBanner(row.format, "b");
    EXPECT_FALSE(view->panel()->activeSelf());
    mediation().showBanner(row.format, "b");
    EXPECT_TRUE(view->panel()->activeSelf());
  }
}

// The show comes before the load has answered, and the failed load must keep the panel down. The
// fill is forced before createBanner() because creating starts the load.
TEST_F(AdNetworkTest, AnUnfilledBannerNeverComesOnScreen) {
  startAds();
  initMediation();
  mediation().setFill(AdFormat::Banner, false);
  recordMediation(AdFormat::Banner);
  mediation().createBanner(AdFormat::Banner, "b", AdPosition::BottomCenter);
  mediation().showBanner(AdFormat::Banner, "b");
  runFor(1);
  EXPECT_THAT(seen, ElementsAre("load_failed b"));
  EXPECT_FALSE(mediation().banner(AdFormat::Banner, "b")->visible());
  EXPECT_FALSE(mediation().banner(AdFormat::Banner, "b")->panel()->activeSelf());
}

// Unlike a mediation banner, a direct view needs a call to load() and then shows itself, so the
// payment follows with no show() in between. hide() and show() afterwards just switch the panel.
TEST_F(AdNetworkTest, DirectBannerViewsLoadShowHideAndGo) {
  for (const auto size : {DirectBannerSize::Banner, DirectBannerSize::MediumRectangle}) {
    startAds();
    initDirect();
    auto view = direct().createBannerView("db", size, AdPosition::BottomCenter);
    std::vector<std::string> order;
    view->bannerLoaded.add([&] { order.push_back("loaded"); });
    view->events.paid.add([&](const DirectAdValue& value) {
      order.push_back("paid");
      EXPECT_EQ(value.currencyCode, "USD");
    });
    view->load();
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(view->banner().visible());
    runFor(0.5);
    EXPECT_THAT(order, ElementsAre("loaded", "paid")) << "a loaded view shows at once";
    ASSERT_NE(view->banner().panel(), nullptr);
    EXPECT_TRUE(view->banner().panel()->activeSelf());
    EXPECT_EQ(view->banner().format(),
              size == DirectBannerSize::Banner ? AdFormat::Banner : AdFormat::MRec);
    view->hide();
    EXPECT_FALSE(view->banner().panel()->activeSelf());
    view->show();
    EXPECT_TRUE(view->banner().panel()->activeSelf());
    // The object is named after its ad unit; searching inactive ones too proves it is gone and not
    // merely hidden.
    view->destroy();
    frames(1);
    EXPECT_EQ(engine->findIncludingInactive("DirectBanner db"), nullptr);
  }
}

}  // namespace
}  // namespace services
