/*
 * Follows remote values through the store: the scene's default, then the cached preference, then
 * the fetched JSON document, which is written back to the preferences. Most tests start a run
 * against a local HTTP server and tick frames until a request arrives or the document is applied.
 * An answer held back with serveWhenReleased keeps the fetch in flight until release(), so reads
 * can be checked on both sides of it. Log lines show whether a fetch was applied or failed. The
 * hand-made store tests leave the services out and work on a single component.
 */
#include "config/remote_config_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "config/config_fixture.h"
#include "engine/log.h"

namespace config {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using services::test::LocalHttpServer;
using K = AD_Placeholders;

class RemoteConfigManagerTest : public test::ConfigRunTest {
 protected:
  // Frames until the start-up fetch is in flight at `server`.
  bool tickUntilRequested(LocalHttpServer& server, const std::string& path = "/config.json") {
    // A counted request proves that the server was reached, not that an answer was handled. With
    // serveWhenReleased this stops the test between request and response.
    return tickUntil([&] { return server.requests(path) > 0; });
  }
};

// One key through a run: its cached value (if any), the scene's, the fetched one.
struct KeyCase {
  K key;
  // At most one of the two cached values is set, and it also picks the preference type. With both
  // empty nothing is seeded, so the scene's value must show.
  std::optional<int> cachedInt;  // Booleans and integers
  std::optional<float> cachedFloat;
  int sceneInt;      // the bundled default (Booleans as 0/1)
  float sceneFloat;  // for float keys
  // JSON text pasted after the key without added quotes, so false and 20.5 arrive as a Boolean and
  // a number.
  const char* fetched;
};

// Three keys have a cached value and three do not, so the reads during the fetch show both
// sources: InterstitialCapTime gives the cached 12 rather than the scene's 30, and RateUsLevel
// gives the scene's 3. After the release they must read 45 and 8.
TEST_F(RemoteConfigManagerTest, BeforeTheFirstAppliedFetchReadsGiveTheCachedOrTheSceneValues) {
  // In each row the fetched value differs from the one expected before it, and a cached value
  // differs from the scene's. A read from the wrong source therefore fails.
  const std::vector<KeyCase> keys = {
      {K::InterstitialCapTime, 12, std::nullopt, 30, 0, "45"},
      {K::HideAllAds, 1, std::nullopt, 0, 0, "false"},
      {K::RandomJeepTime, std::nullopt, 7.5f, 0, 60, "20.5"},
      {K::RateUsLevel, std::nullopt, std::nullopt, 3, 0, "8"},
      {K::IsGarageBtn, std::nullopt, std::nullopt, 1, 0, "false"},
      {K::CurrentVersion, std::nullopt, std::nullopt, 0, 0.1f, "1.5"},
  };
  // Seeded before startRun, so the values stand for what an earlier run left behind.
  seedPreferences([&](engine::PreferenceStore& prefs) {
    for (const KeyCase& c : keys) {
      // Preferences are keyed by the text of the enum value, and Booleans are stored as the
      // integers 0 and 1.
      if (c.cachedInt) prefs.setInt(toString(c.key), *c.cachedInt);
      if (c.cachedFloat) prefs.setFloat(toString(c.key), *c.cachedFloat);
    }
  });
  std::string document = "{";
  for (const KeyCase& c : keys) {
    // The text starts as a lone brace of size 1, so the first member gets no comma before it:
    // {"InterstitialCapTime": 45, "HideAllAds": false and so on.
    document +=
        (document.size() > 1 ? ", \"" : "\"") + std::string(toString(c.key)) + "\": " + c.fetched;
  }
  document += "}";
  LocalHttpServer server;
  server.serveWhenReleased("/config.json", document);
  startRun(fetchingFrom(server.url("/config.json")));
  LogCapture capture;

  ASSERT_TRUE(tickUntilRequested(server));
  // More frames with the answer still held back: the passing of time alone must not mark the store
  // as initialized or change a value.
  engine->runFrames(5);
  EXPECT_FALSE(store().isInitialized);
  EXPECT_FALSE(capture.contains("RemoteConfigInIt"));
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::InterstitialCapTime), 12);
  EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::HideAllAds));
  EXPECT_FLOAT_EQ(store().GetRemoteConfigFloatValue(K::RandomJeepTime), 7.5f);
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::RateUsLevel), 3);
  EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::IsGarageBtn));
  EXPECT_FLOAT_EQ(store().GetRemoteConfigFloatValue(K::CurrentVersion), 0.1f);

  // Up to here the server has held its answer. From the release on, the same getters must follow
  // the document.
  server.release();
  ASSERT_TRUE(tickUntilApplied());
  // Counted rather than just looked for, so applying the document twice would fail.
  EXPECT_EQ(capture.count("RemoteConfigInIt"), 1);
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::InterstitialCapTime), 45);
  EXPECT_FALSE(store().GetRemoteConfigBoolValue(K::HideAllAds));
  EXPECT_FLOAT_EQ(store().GetRemoteConfigFloatValue(K::RandomJeepTime), 20.5f);
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::RateUsLevel), 8);
  EXPECT_FALSE(store().GetRemoteConfigBoolValue(K::IsGarageBtn));
  EXPECT_FLOAT_EQ(store().GetRemoteConfigFloatValue(K::CurrentVersion), 1.5f);
  // The fetched values are cached in the entries' own types.
  const engine::PreferenceStore& prefs = engine->prefs();
  // The fallback -1 differs from every expected value. A 0 for HideAllAds therefore proves that
  // false was written, not that the key is missing.
  EXPECT_EQ(prefs.getInt("InterstitialCapTime", -1), 45);
  EXPECT_EQ(prefs.getInt("HideAllAds", -1), 0);
  EXPECT_FLOAT_EQ(prefs.getFloat("RandomJeepTime", -1), 20.5f);
  EXPECT_EQ(prefs.getInt("IsGarageBtn", -1), 0);
  // A key the document did not hold now reads its type's default, also when cached.
  EXPECT_FALSE(store().GetRemoteConfigBoolValue(K::BannerShow));
  EXPECT_EQ(prefs.getInt("BannerShow", -1), 0);
}

// Two runs fetch and a third cannot. A key left out of an applied document counts as false, so the
// true cached by the first run must not outlive the second document.
TEST_F(RemoteConfigManagerTest, HideAllAdsLeftOutAfterTrueIsFalseNowAndInTheNextRun) {
  {
    // The block destroys this server before the next run starts, so the second run talks to a
    // server of its own.
    LocalHttpServer server;
    server.serve("/config.json", R"({"HideAllAds": true})");
    startRun(fetchingFrom(server.url("/config.json")));
    ASSERT_TRUE(tickUntilApplied());
    EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::HideAllAds));
  }
  {
    LocalHttpServer server;
    // Held back so that the cached true can be read before the document without HideAllAds takes
    // effect.
    server.serveWhenReleased("/config.json", R"({"BannerShow": true})");
    startRun(fetchingFrom(server.url("/config.json")));
    ASSERT_TRUE(tickUntilRequested(server));
    EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::HideAllAds));  // cached from the last run
    server.release();
    ASSERT_TRUE(tickUntilApplied());
    EXPECT_FALSE(store().GetRemoteConfigBoolValue(K::HideAllAds));
    EXPECT_EQ(engine->prefs().getInt("HideAllAds", -1), 0);
  }
  // The next run never reaches a server: it starts with false.
  startRun(fetchingFrom("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) +
                        "/config.json"));
  engine->runFrames(2);
  // No document was applied in this run, so the false read next cannot come from a fetch.
  EXPECT_FALSE(store().isInitialized);
  EXPECT_FALSE(store().GetRemoteConfigBoolValue(K::HideAllAds));
}

// One way for a fetch to fail. A case sets up the server and names the address; the test body is
// the same for all of them.
struct NeverCompletes {
  const char* name;
  std::function<std::string(LocalHttpServer&)> setUp;  // returns the address
  // Applied right after startRun, because the engine whose network state it changes is created for
  // the run.
  bool offline;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const NeverCompletes& c, std::ostream* os) { *os << c.name; }

class FetchNeverCompletesTest : public RemoteConfigManagerTest,
                                public ::testing::WithParamInterface<NeverCompletes> {};

// Whatever stops the fetch, the cached values stay readable and the preference text stays the
// same, both in memory and in the file.
TEST_P(FetchNeverCompletesTest, LeavesThePreferenceStoreUnchanged) {
  seedPreferences([](engine::PreferenceStore& prefs) {
    prefs.setInt("InterstitialCapTime", 12);
    prefs.setInt("HideAllAds", 1);
    prefs.setInt("FirebaseNotifications", 1);
  });
  // Taken after seeding and before the run. It is compared with the live store's JSON text and,
  // after endRun, with the file.
  const std::string before = services::test::readText(prefsFile());
  LocalHttpServer server;
  // The slow case never releases its answer, so its fetch has to end through this limit of 300 ms.
  startRun(fetchingFrom(GetParam().setUp(server), std::chrono::milliseconds(300)));
  if (GetParam().offline) engine->app().setOnline(false);
  LogCapture capture;

  // Waits for the logged failure instead of a fixed number of frames, as the cases fail at
  // different speeds.
  ASSERT_TRUE(tickUntil([&] { return capture.contains("did not complete"); }));
  engine->run(3);  // the store's own flushes happen meanwhile
  EXPECT_FALSE(store().isInitialized);
  EXPECT_FALSE(capture.contains("RemoteConfigInIt"));
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::InterstitialCapTime), 12);
  EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::HideAllAds));
  EXPECT_EQ(engine->prefs().toJsonText(), before);
  // The run ends before the file is read again, so a write made during shutdown would be noticed
  // too.
  endRun();
  EXPECT_EQ(services::test::readText(prefsFile()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Fetches, FetchNeverCompletesTest,
    ::testing::Values(NeverCompletes{"offline",
                                     [](LocalHttpServer& s) {
                                       // The server has a usable document that would turn
                                       // HideAllAds off. The cached true can only stay because the
                                       // app is offline.
                                       s.serve("/config.json", R"({"HideAllAds": false})");
                                       return s.url("/config.json");
                                     },
                                     true},
                      NeverCompletes{"refused",
                                     [](LocalHttpServer&) {
                                       // Nothing listens on the closed port, so the connection
                                       // itself fails and no response is ever parsed.
                                       return "http://127.0.0.1:" +
                                              std::to_string(LocalHttpServer::closedPort()) + "/c";
                                     },
                                     false},
                      NeverCompletes{"slow",
                                     [](LocalHttpServer& s) {
                                       // An empty object would be a valid document. Only the
                                       // missing release keeps it from being applied.
                                       s.serveWhenReleased("/config.json", "{}");
                                       return s.url("/config.json");
                                     },
                                     false},
                      NeverCompletes{"malformed",
                                     [](LocalHttpServer& s) {
                                       // The closing brace is missing. The member before it is
                                       // complete, yet it must not be applied from a broken
                                       // document.
                                       s.serve("/config.json", R"({"HideAllAds": false)");
                                       return s.url("/config.json");
                                     },
                                     false},
                      NeverCompletes{"not_an_object",
                                     [](LocalHttpServer& s) {
                                       // Valid JSON, but with an array at the root where the store
                                       // needs an object.
                                       s.serve("/config.json", R"(["HideAllAds", false])");
                                       return s.url("/config.json");
                                     },
                                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// A single member whose JSON type or range may not fit its entry, with the value the getter must
// then give.
struct WrongType {
  const char* name;
  K key;
  const char* value;  // JSON
  // A double can hold the expectation for all three types. For Booleans, 0 means false and
  // anything else true.
  double expected;    // what the getter of the entry's type reads
};
void PrintTo(const WrongType& c, std::ostream* os) { *os << c.name; }

class WrongTypeTest : public RemoteConfigManagerTest,
                      public ::testing::WithParamInterface<WrongType> {};

// A bad member may spoil only its own key, so BannerShow from the same document must still read
// true.
TEST_P(WrongTypeTest, ReadsAsTheGettersDefault) {
  const WrongType& c = GetParam();
  LocalHttpServer server;
  // For bool_as_text the document becomes {"HideAllAds": "true", "BannerShow": true}.
  server.serve("/config.json",
               "{\"" + std::string(toString(c.key)) + "\": " + c.value + ", \"BannerShow\": true}");
  startRun(fetchingFrom(server.url("/config.json")));
  LogCapture capture;
  ASSERT_TRUE(tickUntilApplied());
  EXPECT_TRUE(store().GetRemoteConfigBoolValue(K::BannerShow));  // the rest still applies
  // The search result is dereferenced directly, so a key used in the table must have an entry in
  // the run's store.
  const RemoteConfigVariable& entry =
      *std::find_if(store().remoteConfigVariables.begin(), store().remoteConfigVariables.end(),
                    [&](const RemoteConfigVariable& v) { return v.placeholderName == c.key; });
  // The table names only the key, so the entry's own type picks the getter. Float entries take the
  // default branch.
  switch (entry.variableType) {
    case RemoteConfigVariableType::BoolType:
      EXPECT_EQ(store().GetRemoteConfigBoolValue(c.key), c.expected != 0);
      break;
    case RemoteConfigVariableType::IntegerType:
      EXPECT_EQ(store().GetRemoteConfigIntegerValue(c.key), static_cast<int>(c.expected));
      break;
    default:
      EXPECT_FLOAT_EQ(store().GetRemoteConfigFloatValue(c.key), static_cast<float>(c.expected));
  }
  // The case name carries the expectation: names starting with "accepted" must log no warning for
  // the key, and the others must log one. New rows have to keep to this.
  const bool accepted = std::string_view(c.name).starts_with("accepted");
  EXPECT_EQ(capture.contains("member '" + std::string(toString(c.key)) + "'", LogLevel::Warning),
            !accepted);
}

// Refused values read as 0 or false. 2.5 has a fraction, 1e12 exceeds a 32-bit integer and 1e300
// exceeds a float, while 30.0 is whole and passes as the integer 30.
INSTANTIATE_TEST_SUITE_P(
    Values, WrongTypeTest,
    ::testing::Values(WrongType{"bool_as_text", K::HideAllAds, "\"true\"", 0},
                      WrongType{"bool_as_number", K::IsGarageBtn, "1", 0},
                      WrongType{"integer_with_fraction", K::InterstitialCapTime, "2.5", 0},
                      WrongType{"integer_as_text", K::InterstitialCapTime, "\"30\"", 0},
                      WrongType{"integer_too_large", K::RateUsLevel, "1e12", 0},
                      WrongType{"integer_as_object", K::RateUsLevel, "{\"v\": 3}", 0},
                      WrongType{"float_as_bool", K::RandomJeepTime, "true", 0},
                      WrongType{"float_too_large", K::RandomJeepTime, "1e300", 0},
                      WrongType{"accepted_whole_float_for_integer", K::InterstitialCapTime, "30.0",
                                30},
                      WrongType{"accepted_integer_for_float", K::CurrentVersion, "2", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A store made by hand, without the services (as a scene would make it).
class HandMadeStoreTest : public RemoteConfigManagerTest {
 protected:
  // Builds an engine with one store component. The entries are set before any frame runs, so
  // start-up finds them in place. The returned reference is valid only while this engine lives.
  RemoteConfigManager& makeStore(std::vector<RemoteConfigVariable> entries) {
    engine::EngineOptions options;
    // The same folder that seedPreferences fills, so seeded values are this engine's cached
    // values.
    options.dataDir = folder.path();
    engine = std::make_unique<engine::Engine>(options);
    auto& manager = engine->createObject("Store").addComponent<RemoteConfigManager>();
    manager.remoteConfigVariables = std::move(entries);
    return manager;
  }
};

// Both entries share the key OnPause, and the lookup must stop at the first, giving 5 and not 6.
// Each getter reads the field of its own type, even though the entry is marked as an integer.
TEST_F(HandMadeStoreTest, GettersReadTheFirstEntryOfAKeyWhateverItsType) {
  RemoteConfigVariable first;
  first.placeholderName = K::OnPause;
  first.variableType = RemoteConfigVariableType::IntegerType;
  first.integerValue = 5;
  first.stringValue = "five";
  // Copied, so the string is the same in both entries. The integer and the Boolean are what tell
  // them apart.
  RemoteConfigVariable second = first;
  second.variableType = RemoteConfigVariableType::BoolType;
  second.boolValue = false;
  second.integerValue = 6;
  RemoteConfigManager& manager = makeStore({first, second});
  EXPECT_TRUE(manager.GetRemoteConfigBoolValue(K::OnPause));  // the first entry's untouched default
  EXPECT_EQ(manager.GetRemoteConfigIntegerValue(K::OnPause), 5);
  EXPECT_EQ(manager.GetRemoteConfigStringValue(K::OnPause), "five");
  EXPECT_FLOAT_EQ(manager.GetRemoteConfigFloatValue(K::OnPause), 0);
}

// Three getters ask for the same missing key. Each returns its type's empty value, and together
// they leave one log line.
TEST_F(HandMadeStoreTest, AKeyWithoutAnEntryReadsEmptyAndIsReportedOnce) {
  RemoteConfigManager& manager = makeStore({});
  LogCapture capture;
  EXPECT_FALSE(manager.GetRemoteConfigBoolValue(K::BannerShow));
  EXPECT_EQ(manager.GetRemoteConfigIntegerValue(K::BannerShow), 0);
  EXPECT_EQ(manager.GetRemoteConfigStringValue(K::BannerShow), "");
  EXPECT_EQ(capture.count("no entry for 'BannerShow'"), 1);
}

// Cached values are loaded during the first frames, not when the component is made: the entry
// reads "Forest" until then and "Desert" afterwards.
TEST_F(HandMadeStoreTest, WithoutServicesTheCachedValuesStay) {
  seedPreferences([](engine::PreferenceStore& prefs) { prefs.setString("LevelSelect", "Desert"); });
  RemoteConfigVariable entry;
  entry.placeholderName = K::LevelSelect;
  entry.variableType = RemoteConfigVariableType::StringType;
  entry.stringValue = "Forest";
  RemoteConfigManager& manager = makeStore({entry});
  EXPECT_EQ(manager.GetRemoteConfigStringValue(K::LevelSelect),
            "Forest");  // before the first frame
  LogCapture capture;
  engine->runFrames(3);
  EXPECT_EQ(manager.GetRemoteConfigStringValue(K::LevelSelect), "Desert");
  EXPECT_FALSE(manager.isInitialized);
  EXPECT_TRUE(capture.contains("no configuration service", LogLevel::Warning));
}

// Setting a custom Boolean writes 0 or 1 to the preferences and then reads the entries again from
// there.
TEST_F(HandMadeStoreTest, ACustomBooleanIsStoredAndEveryEntryIsReloaded) {
  RemoteConfigVariable banner;
  // The type keeps its default, which the store handles as a Boolean here.
  banner.placeholderName = K::BannerShow;
  RemoteConfigVariable cap;
  cap.placeholderName = K::InterstitialCapTime;
  cap.variableType = RemoteConfigVariableType::IntegerType;
  cap.integerValue = 30;
  RemoteConfigManager& manager = makeStore({banner, cap});
  engine->runFrames(2);
  // Written past the store, straight into the preferences. Reading 77 after the call shows that it
  // reloaded an entry other than its own.
  engine->prefs().setInt("InterstitialCapTime", 77);
  manager.SetCustomBoolPlaceholder(K::BannerShow, false);
  EXPECT_EQ(engine->prefs().getInt("BannerShow", -1), 0);
  EXPECT_FALSE(manager.GetRemoteConfigBoolValue(K::BannerShow));
  EXPECT_EQ(manager.GetRemoteConfigIntegerValue(K::InterstitialCapTime), 77);
  manager.SetCustomBoolPlaceholder(K::BannerShow, true);
  EXPECT_EQ(engine->prefs().getInt("BannerShow", -1), 1);
  EXPECT_TRUE(manager.GetRemoteConfigBoolValue(K::BannerShow));
}

// A failed start-up is not final. InitializeAfterInternet starts a new one, and once a document is
// applied further calls do nothing.
TEST_F(RemoteConfigManagerTest, TheStartUpRunsAgainWhenTheNetworkComesBack) {
  LocalHttpServer server;
  server.serve("/config.json", R"({"InterstitialCapTime": 50})");
  startRun(fetchingFrom(server.url("/config.json")));
  // Goes offline before the test ticks a frame, so the first attempt ends without a request, as
  // the count of 0 below confirms.
  engine->app().setOnline(false);
  LogCapture capture;
  ASSERT_TRUE(tickUntil([&] { return capture.contains("did not complete"); }));
  engine->runFrames(3);
  EXPECT_FALSE(store().isInitialized);
  EXPECT_EQ(server.requests("/config.json"), 0);

  engine->app().setOnline(true);
  store().InitializeAfterInternet();
  ASSERT_TRUE(tickUntilApplied());
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::InterstitialCapTime), 50);
  // One request in total, because the offline attempt never reached the server.
  EXPECT_EQ(server.requests("/config.json"), 1);
  // Connected this time: the player was signed in before the fetch.
  EXPECT_EQ(server.lastHeader("/config.json", services::kPlayerIdHeader).size(), 32u);

  store().InitializeAfterInternet();  // already applied: nothing more
  // Ten frames give an unwanted second fetch time to reach the server before the count is checked.
  engine->runFrames(10);
  EXPECT_EQ(server.requests("/config.json"), 1);
  EXPECT_EQ(capture.count("RemoteConfigInIt"), 1);
}

// The second call comes while the first request waits for its answer, so a store that checked only
// isInitialized would fetch twice.
TEST_F(RemoteConfigManagerTest, WhileAStartUpRunsAnotherIsNotStarted) {
  LocalHttpServer server;
  server.serveWhenReleased("/config.json", "{}");
  startRun(fetchingFrom(server.url("/config.json")));
  ASSERT_TRUE(tickUntilRequested(server));
  store().InitializeAfterInternet();
  server.release();
  ASSERT_TRUE(tickUntilApplied());
  engine->runFrames(10);
  EXPECT_EQ(server.requests("/config.json"), 1);
}

// The scene with its own store is loaded twice. Each time the new component must give way to the
// one already running.
TEST_F(RemoteConfigManagerTest, TheStoreSurvivesSceneLoadsAndALaterOneDestroysItself) {
  LocalHttpServer server;
  server.serve("/config.json", R"({"RateUsLevel": 9})");
  startRun(fetchingFrom(server.url("/config.json")));
  engine->addSceneToBuild("WithItsOwnStore", [](engine::Scene& scene) {
    scene.createObject("LateStore").addComponent<RemoteConfigManager>();
  });
  ASSERT_TRUE(tickUntilApplied());
  // Kept only to compare identity at the end; it is never dereferenced.
  RemoteConfigManager* first = RemoteConfigManager::Instance.get();
  engine->loadScene("WithItsOwnStore");
  engine->runFrames(2);
  engine->loadScene("WithItsOwnStore");
  // The frames let the late store remove itself before objects are counted.
  engine->runFrames(2);
  EXPECT_EQ(RemoteConfigManager::Instance.get(), first);
  EXPECT_EQ(engine->findObjectsOfType<RemoteConfigManager>().size(), 1u);
  EXPECT_EQ(engine->find("LateStore"), nullptr);
  // The fetched 9 is still there, so the surviving store kept its values along with its identity.
  EXPECT_EQ(store().GetRemoteConfigIntegerValue(K::RateUsLevel), 9);
}

}  // namespace
}  // namespace config
