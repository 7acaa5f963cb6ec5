/*
 * Drives the analytics wrapper through engine runs and checks what reaches the captured log, the
 * JSON-lines analytics file in the test folder and the messaging service. Tests start a run
 * through the fixture and, where readiness matters, tick frames until a static flag reports
 * success or failure before sending anything. Results are read back from disk after the analytics
 * log is flushed, so an assertion sees what was written rather than what was asked for.
 * Parameterised suites add the memory limit for subscribing and the progression text of each
 * tested mode.
 */
#include "config/firebase_analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/config_fixture.h"
#include "engine/log.h"
#include "state/pref_keys.h"

namespace config {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using services::test::readJsonLines;

class FirebaseAnalyticsTest : public test::ConfigRunTest {
 protected:
  // The memory size is set after startRun but before the caller ticks a frame, so the check made
  // on the way to readiness sees the test's value.
  engine::Engine& startRunWithMemory(int megabytes, bool unavailable = false) {
    ServiceOptions options;
    options.analyticsUnavailable = unavailable;
    startRun(options);
    engine->app().setSystemMemorySizeMb(megabytes);
    return *engine;
  }
  // The explicit return type makes the predicate yield a plain bool whatever type the static flag
  // has; deduction would give back a copy of the flag itself.
  bool tickUntilReady() {
    return tickUntil([]() -> bool { return FirebaseAnalytics::isReady; });
  }
  FirebaseAnalytics& analytics() { return *FirebaseAnalytics::Instance; }
  // Flushes first, so that lines still held in memory are in the file before it is read. Lines of
  // other kinds, such as "progression" or "user_property", are filtered out, so an empty result
  // does not mean an empty file.
  std::vector<nlohmann::json> eventLines() {
    services::ServicesHost::current()->analyticsLog().flush();
    std::vector<nlohmann::json> events;
    for (auto& line : readJsonLines(folder.path() / services::kAnalyticsFileName)) {
      if (line["kind"] == "event") events.push_back(line);
    }
    return events;
  }
  int subscriptions() { return services::ServicesHost::current()->messaging().subscriptions(); }
};

TEST_F(FirebaseAnalyticsTest, BeforeReadyAnEventWritesOnlyTheDebugLine) {
  startRun();
  LogCapture capture;
  FirebaseAnalytics& wrapper = *installed.analytics;  // its first frame has not run yet
  wrapper.Event("playbutton_", "playbutton_", "clicked");
  wrapper.Event("max_int_ad_show");
  wrapper.SetUserProperty("vehicle", "Jeep3");
  // The debug text puts two underscores before the value: "playbutton_" + "__" + "clicked" gives
  // the three in a row. It is written even though the event itself is dropped.
  EXPECT_TRUE(capture.contains("playbutton___clicked", LogLevel::Info));
  EXPECT_TRUE(eventLines().empty());

  ASSERT_TRUE(tickUntilReady());
  EXPECT_TRUE(FirebaseAnalytics::isInitialized);
  EXPECT_TRUE(capture.contains("Firebase Initialized", LogLevel::Info));
  analytics().Event("storebutton_", "storebutton_", "clicked");
  analytics().Event("max_int_ad_show");
  const auto events = eventLines();
  ASSERT_EQ(events.size(), 2u);  // nothing of the time before was queued
  EXPECT_EQ(events[0]["name"], "storebutton_");
  // The second argument becomes the JSON key and the third its value, while the one-argument form
  // used for the other event sends a name alone.
  EXPECT_EQ(events[0]["parameters"], nlohmann::json::parse(R"({"storebutton_": "clicked"})"));
  EXPECT_EQ(events[1]["name"], "max_int_ad_show");
  EXPECT_EQ(capture.count("storebutton___clicked"), 1);
}

TEST_F(FirebaseAnalyticsTest, UserPropertiesAreSetOnceReady) {
  startRun();
  ASSERT_TRUE(tickUntilReady());
  analytics().SetUserProperty("favourite_mode", "Stunt");
  services::ServicesHost::current()->analyticsLog().flush();
  const auto lines = readJsonLines(folder.path() / services::kAnalyticsFileName);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["kind"], "user_property");
  EXPECT_EQ(lines[0]["parameters"]["value"], "Stunt");
}

TEST_F(FirebaseAnalyticsTest, AFailedDependencyCheckDropsEveryEventAndStartsNothingElse) {
  startRunWithMemory(4096, /*unavailable=*/true);
  LogCapture capture;
  // Waits on resolutionFailed because isReady stays false in this run. The ten frames that follow
  // give any later start-up step time to show itself before its absence is checked.
  ASSERT_TRUE(tickUntil([]() -> bool { return FirebaseAnalytics::resolutionFailed; }));
  engine->runFrames(10);
  EXPECT_FALSE(FirebaseAnalytics::isReady);
  EXPECT_FALSE(FirebaseAnalytics::isInitialized);
  EXPECT_TRUE(capture.contains("Could not resolve all Firebase dependencies: UnavailableMissing",
                               LogLevel::Error));
  EXPECT_FALSE(capture.contains("Firebase Initialized"));
  EXPECT_FALSE(capture.contains("Fetching data..."));
  EXPECT_EQ(subscriptions(), 0);
  // Asks whether the key exists at all, since reading a 0 could not tell a skipped messaging step
  // from one that ran and stored 0.
  EXPECT_FALSE(game::prefs::has(engine->prefs(), game::PrefKeys::FirebaseNotifications));

  analytics().Event("playbutton_", "playbutton_", "clicked");
  analytics().Event("max_int_ad_show");
  EXPECT_TRUE(eventLines().empty());
  EXPECT_TRUE(capture.contains("playbutton___clicked"));
}

TEST_F(FirebaseAnalyticsTest, AnSdkFailureIsCaughtAndLogged) {
  startRun();
  ASSERT_TRUE(tickUntilReady());
  // Capturing starts after readiness, so the lines checked below come from this one call and not
  // from start-up.
  LogCapture capture;
  analytics().Event("", "p", "v");  // the SDK refuses an event without a name
  EXPECT_TRUE(capture.contains("Failed to log event", LogLevel::Info));
  EXPECT_TRUE(capture.contains("__v", LogLevel::Info));
  EXPECT_TRUE(eventLines().empty());
}

TEST_F(FirebaseAnalyticsTest, TheExperimentClientStartsOnceAnalyticsIsReady) {
  startRun();
  LogCapture capture;
  // This text is the last of the three compared below, so once it appears the earlier two should
  // already be captured and the copy of the lines can be taken.
  ASSERT_TRUE(tickUntil([&] { return capture.contains("Complete fetching........"); }));
  const auto lines = capture.lines();
  // Gives the index of the first line equal to the text, or lines.size() when there is none. A
  // missing earlier line therefore fails its comparison, because the size is not less than any
  // index.
  const auto at = [&](std::string_view text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const auto& line) { return line.text == text; }) -
           lines.begin();
  };
  EXPECT_LT(at("Firebase Initialized"), at("Fetching data..."));
  EXPECT_LT(at("Fetching data..."), at("Complete fetching........"));
}

struct MemoryCase {
  int megabytes;
  bool subscribes;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.megabytes << " MB"; }

class MessagingTest : public FirebaseAnalyticsTest,
                      public ::testing::WithParamInterface<MemoryCase> {};

// Starts two runs in one test to show that the stored preference outlives the first. With 3072 MB
// the first run subscribes once and stores 1; the second finds the 1, so its own count stays 0 and
// the preference is unchanged. With 2048 MB both runs leave both numbers at 0.
TEST_P(MessagingTest, SubscribesOnlyInTheFirstRunOnADeviceWithEnoughMemory) {
  const MemoryCase& c = GetParam();
  startRunWithMemory(c.megabytes);
  ASSERT_TRUE(tickUntilReady());
  EXPECT_EQ(subscriptions(), c.subscribes ? 1 : 0);
  EXPECT_EQ(game::prefs::get(engine->prefs(), game::PrefKeys::FirebaseNotifications),
            c.subscribes ? 1 : 0);

  startRunWithMemory(c.megabytes);
  ASSERT_TRUE(tickUntilReady());
  EXPECT_EQ(subscriptions(), 0);
  EXPECT_EQ(game::prefs::get(engine->prefs(), game::PrefKeys::FirebaseNotifications),
            c.subscribes ? 1 : 0);
}

// 2560 and 2561 pin the limit from both sides: exactly 2560 MB is not enough, one more megabyte
// is.
INSTANTIATE_TEST_SUITE_P(Devices, MessagingTest,
                         ::testing::Values(MemoryCase{2048, false}, MemoryCase{2560, false},
                                           MemoryCase{2561, true}, MemoryCase{3072, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.megabytes) + "MB";
                         });

struct ProgressionCase {
  game::CurrentMode mode;
  int level;
  const char* text;
};
void PrintTo(const ProgressionCase& c, std::ostream* os) { *os << c.text; }

class ProgressionTextTest : public FirebaseAnalyticsTest,
                            public ::testing::WithParamInterface<ProgressionCase> {};

// No frame is ticked before logging, so this also shows that progression lines do not wait for
// isReady, unlike events.
TEST_P(ProgressionTextTest, NamesTheModeAndLevel) {
  startRun();
  // The text is built from the shared GameManager state, so mode and level must both be set before
  // ProgressionText or LogProgressionEvent is called.
  game::GameManager::Instance().currentmode = GetParam().mode;
  game::GameManager::Instance().CurrentLevel = GetParam().level;
  EXPECT_EQ(FirebaseAnalytics::ProgressionText(), GetParam().text);

  LogProgressionEvent(services::ProgressionStatus::Complete);
  services::ServicesHost::current()->analyticsLog().flush();
  const auto lines = readJsonLines(folder.path() / services::kAnalyticsFileName);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["kind"], "progression");
  EXPECT_EQ(lines[0]["name"], GetParam().text);
  EXPECT_EQ(lines[0]["parameters"]["status"], "complete");
}

// The text is "Mode_", the mode's name, "qz_level_" and the level without padding: CargoMode at
// level 12 gives "Mode_CargoModeqz_level_12". The spelling "CarrerMode" is part of the reported
// name, so renaming the enumerator could change the data.
INSTANTIATE_TEST_SUITE_P(
    Modes, ProgressionTextTest,
    ::testing::Values(
        ProgressionCase{game::CurrentMode::CarrerMode, 3, "Mode_CarrerModeqz_level_3"},
        ProgressionCase{game::CurrentMode::CargoMode, 12, "Mode_CargoModeqz_level_12"},
        ProgressionCase{game::CurrentMode::ParkingMode, 1, "Mode_ParkingModeqz_level_1"},
        ProgressionCase{game::CurrentMode::Stunt, 30, "Mode_Stuntqz_level_30"},
        ProgressionCase{game::CurrentMode::OpenWorld, 1, "Mode_OpenWorldqz_level_1"}));

TEST_F(FirebaseAnalyticsTest, ALaterWrapperDestroysItselfAndTheFirstSurvivesLoads) {
  startRun();
  // Builds a scene holding a second wrapper, which wakes while the first is already the Instance.
  engine->addSceneToBuild("Menu", [](engine::Scene& scene) {
    scene.createObject("LateAnalytics").addComponent<FirebaseAnalytics>();
  });
  ASSERT_TRUE(tickUntilReady());
  // The address is kept so the later check proves it is the same object, not a replacement. Three
  // frames after the load leave time for the duplicate's removal to take effect.
  FirebaseAnalytics* first = FirebaseAnalytics::Instance.get();
  engine->loadScene("Menu");
  engine->runFrames(3);
  EXPECT_EQ(FirebaseAnalytics::Instance.get(), first);
  EXPECT_EQ(engine->find("LateAnalytics"), nullptr);
  EXPECT_EQ(engine->findObjectsOfType<FirebaseAnalytics>().size(), 1u);
}

}  // namespace
}  // namespace config
