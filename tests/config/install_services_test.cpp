/*
 * Checks the services as the app installs them: fetched values reaching the store and the next
 * run, analytics written over a session, and objects that outlive scene loads. The run-based tests
 * start a run, add the game's real scenes where these matter, then tick until the configuration is
 * applied or analytics is ready. Data carries over between runs through the fixture's preferences
 * and the analytics file, so ending one run and starting another is part of what is tested. The
 * remaining suites call the address choice and the settings loader directly, without an engine.
 */
#include "config/install_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "config/config_fixture.h"
#include "engine/log.h"
#include "state/pref_keys.h"

namespace config {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using services::test::LocalHttpServer;
using services::test::readJsonLines;
using ::testing::HasSubstr;
using K = AD_Placeholders;

class InstallServicesTest : public test::ConfigRunTest {
 protected:
  // The game's own scenes, as the app runs them.
  void addGameScenes() {
    // Registration comes first because loading the first scene needs it to be known to the engine.
    // Callers do this after startRun, so the services are installed before a game scene can ask
    // for them.
    content::registerScenes(*engine, content::assetsDir());
    engine->loadFirstScene(content::firstScene());
  }
};

TEST_F(InstallServicesTest, AHeadlessRunTakesTheServedValuesAndCachesThemForTheNextRun) {
  LocalHttpServer server;
  server.serve("/config.json",
               R"({"HideAllAds": true, "InterstitialCapTime": 90, "RandomJeepTime": 12.5,
                   "CareerMode": 3, "StuntMode": 0, "IsGarageBtn": false, "MainMenu": true})");
  server.serve("/experiments.json", R"({"GarageABTest": true})");
  ServiceOptions options;
  // Only the placement address is given. The experiments document is looked for beside it, which
  // the request count for "/experiments.json" below confirms.
  options.remoteConfigAddress = server.url("/config.json");
  startRun(options);
  addGameScenes();
  ASSERT_TRUE(tickUntilApplied());
  // A second wait is needed because the two documents are fetched by separate requests and may
  // finish at different times. Instance is tested before it is dereferenced, as the client may not
  // have set it yet.
  ASSERT_TRUE(tickUntil([] {
    return FireBaseRemoteConfig::Instance && FireBaseRemoteConfig::Instance->GarageABTest;
  }));
  EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::HideAllAds));
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::InterstitialCapTime), 90);
  EXPECT_FLOAT_EQ(store().GetRemoteConfigFloatValue(K::RandomJeepTime), 12.5f);
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::CareerMode), 3);
  EXPECT_FALSE(store().GetRemoteConfigBoolValue(K::IsGarageBtn));
  // One request per document shows that loading the game's scenes did not set off another fetch.
  EXPECT_EQ(server.requests("/config.json"), 1);
  EXPECT_EQ(server.requests("/experiments.json"), 1);
  // The server is stopped before the next run starts, so that run cannot get its values from a
  // fresh fetch.
  server.stop();
  endRun();

  // The next run cannot reach the server: it starts from what was cached.
  options.fetchLimits.timeout = std::chrono::milliseconds(300);
  startRun(options);
  addGameScenes();
  engine->runFrames(3);
  // Still being uninitialised shows that no fetch has been applied, so the values below come from
  // the cache. StuntMode 0 and IsGarageBtn false are telling: the bundled defaults hold 3 and
  // true, so a zero or false lost in caching would show up here.
  EXPECT_FALSE(store().isInitialized);
  EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::HideAllAds));
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::InterstitialCapTime), 90);
  EXPECT_FLOAT_EQ(store().GetRemoteConfigFloatValue(K::RandomJeepTime), 12.5f);
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::StuntMode), 0);
  EXPECT_FALSE(store().GetRemoteConfigBoolValue(K::IsGarageBtn));
  EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::MainMenu));
}

TEST_F(InstallServicesTest, WithNoAddressTheBundledDocumentAppliesEvenOffline) {
  // Capturing begins before the run, so a line logged during installation is also seen.
  LogCapture capture;
  startRun();
  // Set before the first tick, so the whole load of the document happens while the engine reports
  // being offline. A bundled file must not wait for a connection.
  engine->app().setOnline(false);
  addGameScenes();
  ASSERT_TRUE(tickUntilApplied());
  EXPECT_TRUE(capture.contains(kBundledPlacementConfig, LogLevel::Info));
  EXPECT_FALSE(store().GetRemoteConfigBoolValue(K::HideAllAds));
  EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::CanShowInterstitial));
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::InterstitialCapTime), 90);
  // Reads the preference straight from storage under the key's own name. The fallback of -1 tells
  // a value that was never stored from the expected 90.
  EXPECT_EQ(engine->prefs().getInt("InterstitialCapTime", -1), 90);
}

TEST_F(InstallServicesTest, AShortHeadlessSessionWritesItsAnalyticsLines) {
  startRun();
  addGameScenes();
  // Events sent before readiness are dropped, so the count of five lines below depends on this
  // wait.
  ASSERT_TRUE(tickUntil([]() -> bool { return FirebaseAnalytics::isReady; }));
  engine->run(2);
  // Mode and level go in before the first progression call, which takes its text from them.
  game::GameManager::Instance().currentmode = game::CurrentMode::ParkingMode;
  game::GameManager::Instance().CurrentLevel = 4;
  auto& analytics = *FirebaseAnalytics::Instance;
  LogProgressionEvent(services::ProgressionStatus::Start);
  analytics.Event("ParkingMode_level_4start", "ParkingMode_level_4start", "started");
  analytics.Event("max_int_ad_loaded");
  services::AdRevenueRecord revenue;
  revenue.mediationNetwork = "mediation";
  revenue.revenue = 0.01;
  revenue.additionalParameters = {{"ad_unit", "u1"}, {"ad_type", "INTER"}};
  // Revenue goes through the attribution service yet lands in the same file, as an "ad_revenue"
  // line whose parameters include the additional ones given here. It keeps its place among the
  // analytics calls.
  services::ServicesHost::current()->attribution().logAdRevenue(revenue);
  LogProgressionEvent(services::ProgressionStatus::Complete);
  engine->run(1);
  // Taken while the run's services are still there, to compare with the written lines and with the
  // next run.
  const std::string session = services::ServicesHost::current()->analyticsLog().session();
  endRun();  // quitting writes what is left

  const auto lines = readJsonLines(folder.path() / services::kAnalyticsFileName);
  ASSERT_EQ(lines.size(), 5u);
  // The expected kinds and names stand in the order of the calls above. The first and last entries
  // are alike; their status, "start" and "complete", tells them apart.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"progression", "Mode_ParkingModeqz_level_4"},
      {"event", "ParkingMode_level_4start"},
      {"event", "max_int_ad_loaded"},
      {"ad_revenue", "af_ad_revenue"},
      {"progression", "Mode_ParkingModeqz_level_4"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An assertion rather than an expectation, because indexing a constant JSON value by name
    // throws when it is not an object.
    ASSERT_TRUE(lines[i].is_object()) << lines[i];
    EXPECT_EQ(lines[i]["kind"], expected[i].first) << i;
    EXPECT_EQ(lines[i]["name"], expected[i].second) << i;
    EXPECT_TRUE(lines[i]["parameters"].is_object()) << i;
    EXPECT_EQ(lines[i]["session"], session) << i;
    // Requires the full time of day as eight digits or colons, exactly three digits of
    // milliseconds and a closing Z for UTC.
    EXPECT_THAT(lines[i]["time"].get<std::string>(),
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}\\.[0-9]{3}Z"));
  }
  EXPECT_EQ(lines[0]["parameters"]["status"], "start");
  EXPECT_EQ(lines[1]["parameters"]["ParkingMode_level_4start"], "started");
  EXPECT_EQ(lines[3]["parameters"]["ad_unit"], "u1");
  EXPECT_EQ(lines[4]["parameters"]["status"], "complete");

  startRun();  // a new run: a new session, lines appended
  ASSERT_TRUE(tickUntil([]() -> bool { return FirebaseAnalytics::isReady; }));
  FirebaseAnalytics::Instance->Event("mainmenustarted_", "mainmenustarted_", "mainmenustarted");
  endRun();
  const auto more = readJsonLines(folder.path() / services::kAnalyticsFileName);
  // Five lines from the first run plus one from the second make six, so index 5 is the new line
  // and its session must differ from the saved one.
  ASSERT_EQ(more.size(), 6u);
  EXPECT_NE(more[5]["session"], session);
}

TEST_F(InstallServicesTest, TheServicesSurviveSceneLoadsAndAreInstalledOnce) {
  LocalHttpServer server;
  server.serve("/config.json", "{}");
  startRun(fetchingFrom(server.url("/config.json")));
  addGameScenes();
  ASSERT_TRUE(tickUntilApplied());
  LogCapture capture;
  // The second call must not build a second set of services: it warns and hands back the objects
  // already running, which comparing the addresses proves.
  const InstalledServices again =
      installServices(*engine, fetchingFrom(server.url("/config.json")));
  EXPECT_TRUE(capture.contains("already running", LogLevel::Warning));
  EXPECT_EQ(again.remoteConfig.get(), installed.remoteConfig.get());
  EXPECT_EQ(again.host.get(), installed.host.get());

  // Two loads in a row, with frames between them, give the engine the chance to tear down
  // everything that belongs to an ordinary scene.
  engine->loadScene("MainMenu");
  engine->runFrames(3);
  engine->loadScene("SplashScreen");
  engine->runFrames(3);
  EXPECT_TRUE(installed.host);
  EXPECT_TRUE(installed.remoteConfig);
  EXPECT_TRUE(installed.analytics);
  EXPECT_TRUE(installed.experiments);
  // Checks where the objects live as well as that they exist: an object outside the survivor scene
  // could pass now and still be lost at a later load.
  EXPECT_EQ(installed.host->gameObject().scene(), &engine->survivorScene());
  EXPECT_EQ(installed.remoteConfig->gameObject().scene(), &engine->survivorScene());
  EXPECT_EQ(installed.analytics->gameObject().scene(), &engine->survivorScene());
  // The count covers the whole test, so neither the repeated installation nor the scene loads
  // asked the server again.
  EXPECT_EQ(server.requests("/config.json"), 1);
}

// One row holds the three inputs that compete and the two addresses they should give. The
// "<bundled>" mark stands in for a path that depends on the assets folder.
struct AddressChoice {
  const char* name;
  const char* option;
  const char* setting;
  const char* experimentSetting;
  const char* placement;    // "<bundled>" for the bundled document
  const char* experiments;  // "<bundled>" for the bundled document
};
// Test names and failures show the case, not its bytes.
void PrintTo(const AddressChoice& c, std::ostream* os) { *os << c.name; }

class AddressChoiceTest : public ::testing::TestWithParam<AddressChoice> {};

TEST_P(AddressChoiceTest, FollowsTheOptionThenTheSettingThenTheBundledDocument) {
  const AddressChoice& c = GetParam();
  ServiceOptions options;
  options.assetsDir = "/game/assets";
  options.remoteConfigAddress = c.option;
  ServiceSettings settings;
  settings.RemoteConfigAddress = c.setting;
  settings.ExperimentConfigAddress = c.experimentSetting;
  const ServiceAddresses chosen = chooseServiceAddresses(options, settings);
  // Turns the mark into a path under the assets folder given above and passes other text through
  // unchanged, so the table stays free of the bundled file names.
  auto expand = [](std::string text, const char* file) {
    return text == "<bundled>" ? "/game/assets/config/" + std::string(file) : text;
  };
  EXPECT_EQ(chosen.placement, expand(c.placement, kBundledPlacementConfig));
  EXPECT_EQ(chosen.experiments, expand(c.experiments, kBundledExperimentConfig));
}

// When no experiment address is set, the last path segment of the placement address is replaced
// and its query dropped: ".../cfg/config.json?v=1" gives ".../cfg/experiments.json". The same rule
// serves local paths, so "/srv/offroad/config.json" leads to "/srv/offroad/experiments.json". An
// experiment setting of its own wins over this, as "setting_for_both" shows.
INSTANTIATE_TEST_SUITE_P(
    Choices, AddressChoiceTest,
    ::testing::Values(AddressChoice{"nothing_set", "", "", "", "<bundled>", "<bundled>"},
                      AddressChoice{"option", "http://127.0.0.1:8080/cfg/config.json?v=1",
                                    "http://other/x.json", "",
                                    "http://127.0.0.1:8080/cfg/config.json?v=1",
                                    "http://127.0.0.1:8080/cfg/experiments.json"},
                      AddressChoice{"setting", "", "https://config.example/game.json", "",
                                    "https://config.example/game.json",
                                    "https://config.example/experiments.json"},
                      AddressChoice{"setting_for_both", "", "https://config.example/game.json",
                                    "https://ab.example/ab.json",
                                    "https://config.example/game.json",
                                    "https://ab.example/ab.json"},
                      AddressChoice{"local_file", "/srv/offroad/config.json", "", "",
                                    "/srv/offroad/config.json", "/srv/offroad/experiments.json"}),
    [](const auto& info) { return std::string(info.param.name); });

// The logged text is the part of the message after the file name. A row without one demands that
// nothing is logged at all.
struct SettingsCase {
  const char* name;
  const char* text;
  const char* logged;
  const char* remoteConfigAddress;
  const char* storeLinkPrefix;
};
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class ServiceSettingsTest : public ::testing::TestWithParam<SettingsCase> {
 protected:
  engine::test_support::TempFolder folder;
};

// Loading goes on after a refused value: the error names the file and the member, and the caller
// still gets complete settings with a default in that member's place.
TEST_P(ServiceSettingsTest, BadValuesAreLoggedAndReplaced) {
  const SettingsCase& c = GetParam();
  const auto file = folder.path() / kServiceSettingsFile;
  services::test::writeText(file, c.text);
  LogCapture capture;
  const ServiceSettings settings = loadServiceSettings(file);
  EXPECT_EQ(settings.RemoteConfigAddress, c.remoteConfigAddress);
  EXPECT_EQ(settings.StoreLinkPrefix, c.storeLinkPrefix);
  // The message must begin with the file's full path, so that a maintainer can find the bad file
  // from the log alone.
  if (*c.logged) {
    EXPECT_TRUE(capture.contains(file.string() + ": " + c.logged, LogLevel::Error));
  } else {
    EXPECT_TRUE(capture.lines().empty());
  }
}

// Each bad row breaks a single member. "prefix_without_scheme" gets the default store link back,
// while "privacy_link_with_blank" shows that an error in one member leaves the others at their
// usual values.
INSTANTIATE_TEST_SUITE_P(
    Files, ServiceSettingsTest,
    ::testing::Values(
        SettingsCase{
            "good",
            R"({"RemoteConfigAddress": "http://h/c.json", "StoreLinkPrefix": "market://x?id="})",
            "", "http://h/c.json", "market://x?id="},
        SettingsCase{"refused_address", R"({"RemoteConfigAddress": "ftp://h/c.json"})",
                     "member 'RemoteConfigAddress': unsupported scheme", "",
                     "https://play.google.com/store/apps/details?id="},
        SettingsCase{"prefix_without_scheme", R"({"StoreLinkPrefix": "store page"})",
                     "member 'StoreLinkPrefix'", "",
                     "https://play.google.com/store/apps/details?id="},
        SettingsCase{
            "privacy_link_with_blank", R"({"PrivacyPolicyAddress": "https://x.example/a b"})",
            "member 'PrivacyPolicyAddress'", "", "https://play.google.com/store/apps/details?id="},
        SettingsCase{"wrong_type", R"({"RemoteConfigAddress": 5})", "member 'RemoteConfigAddress'",
                     "", "https://play.google.com/store/apps/details?id="}),
    [](const auto& info) { return std::string(info.param.name); });

// Loads the settings file from the real assets folder, so an edit that makes one of its values
// unacceptable fails here through the logged error.
TEST(BundledServiceSettingsTest, PointAtTheBundledDocuments) {
  LogCapture capture;
  const ServiceSettings settings =
      loadServiceSettings(content::assetsDir() / "config" / kServiceSettingsFile);
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(settings.RemoteConfigAddress, "");
  EXPECT_EQ(settings.ExperimentConfigAddress, "");
}

}  // namespace
}  // namespace config
