/*
 * Checks how the placement configuration travels from a server or file to the game: a worker job
 * fetches it, a later engine tick delivers it on the main thread, and the service then calls its
 * handlers, offers the values through appConfig and keeps a copy in the data folder. A fetch that
 * does not complete changes none of this and leaves a warning. The copy links one run to the next,
 * because startRun builds a new engine on the same folder. References to a service belong to the
 * run that returned them and must not be used after the next startWith.
 */
#include "services/remote_config_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/log.h"
#include "services/hub_fixture.h"
#include "services/local_http_server.h"

namespace services {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using test::LocalHttpServer;
using ::testing::HasSubstr;

class RemoteConfigServiceTest : public test::HubTest {
 protected:
  // A short time limit only for the fetches meant to run out of time.
  ServiceHub& startWith(const std::string& address,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    HubOptions options;
    options.placementAddress = address;
    options.limits.timeout = timeout;
    return startRun(options);
  }
  std::filesystem::path copyFile() const { return folder.path() / kConfigCopyFileName; }

  LocalHttpServer server;
};

TEST_F(RemoteConfigServiceTest, ACompletedFetchReachesTheMainThreadInALaterFrame) {
  server.serve("/config.json", R"({"HideAllAds": true, "InterstitialCapTime": 45})");
  RemoteConfigService& service = startWith(server.url("/config.json")).placementConfig();
  std::vector<std::thread::id> handledOn;
  std::vector<nlohmann::json> received;
  // The handler writes to plain vectors without a lock, which works because it runs on the test's
  // own thread; the recorded thread id is there to prove that.
  service.addFetchCompleted([&](const ConfigDocument& config) {
    handledOn.push_back(std::this_thread::get_id());
    received.push_back(config.json());
  });

  auto fetched = service.fetchConfigs({}, {});
  // Waits without ticking the engine, so the worker can finish while its result stays undelivered.
  // With tickUntilDone in its place the gap between the two could not be seen.
  ASSERT_TRUE(test::waitUntil([&] { return hub().jobs().running() == 0; }));
  // The worker is done, but nothing is delivered until the next frame.
  EXPECT_FALSE(fetched->done());
  EXPECT_TRUE(received.empty());
  engine->tick(1.0 / 60);

  ASSERT_TRUE(fetched->done());
  EXPECT_TRUE(fetched->result().completed);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0],
            nlohmann::json::parse(R"({"HideAllAds": true, "InterstitialCapTime": 45})"));
  EXPECT_EQ(handledOn[0], std::this_thread::get_id());
  EXPECT_EQ(service.origin(), ConfigOrigin::Remote);
  EXPECT_EQ(service.completedFetches(), 1);
  ASSERT_NE(service.appConfig().find("InterstitialCapTime"), nullptr);
  EXPECT_EQ(*service.appConfig().find("InterstitialCapTime"), 45);
}

struct NotCompletedCase {
  const char* name;
  std::function<std::string(LocalHttpServer&)> setUp;  // returns the address
  bool offline;
  FetchStatus status;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const NotCompletedCase& c, std::ostream* os) { *os << c.name; }

class FetchNotCompletedTest : public RemoteConfigServiceTest,
                              public ::testing::WithParamInterface<NotCompletedCase> {};

TEST_P(FetchNotCompletedTest, SendsNoNotificationAndKeepsTheLastDocument) {
  const NotCompletedCase& c = GetParam();
  const std::string address = c.setUp(server);
  RemoteConfigService& service =
      startWith(address, std::chrono::milliseconds(300)).placementConfig();
  if (c.offline) engine->app().setOnline(false);
  int notifications = 0;
  service.addFetchCompleted([&](const ConfigDocument&) { ++notifications; });
  LogCapture capture;

  auto fetched = service.fetchConfigs({}, {});
  ASSERT_TRUE(tickUntilDone(fetched));
  EXPECT_FALSE(fetched->result().completed);
  EXPECT_EQ(fetched->result().status, c.status);
  EXPECT_EQ(notifications, 0);
  // The scratch folder starts without a stored copy, so the origin stays None; with one it would
  // be Cached. The file check below shows that a failed fetch does not write a copy either.
  EXPECT_EQ(service.origin(), ConfigOrigin::None);
  EXPECT_EQ(service.completedFetches(), 0);
  EXPECT_FALSE(std::filesystem::exists(copyFile()));
  EXPECT_TRUE(capture.contains("did not complete", LogLevel::Warning));
}

// The offline case has a valid document on the server, so only the device state can stop it, and
// the malformed body breaks off after the colon. An address whose scheme is not accepted has no
// status of its own: it ends as TransportFailed, like a refused connection.
INSTANTIATE_TEST_SUITE_P(
    Failures, FetchNotCompletedTest,
    ::testing::Values(NotCompletedCase{"offline",
                                       [](LocalHttpServer& s) {
                                         s.serve("/config.json", "{}");
                                         return s.url("/config.json");
                                       },
                                       true, FetchStatus::Offline},
                      NotCompletedCase{"refused",
                                       [](LocalHttpServer&) {
                                         return "http://127.0.0.1:" +
                                                std::to_string(LocalHttpServer::closedPort()) +
                                                "/config.json";
                                       },
                                       false, FetchStatus::TransportFailed},
                      NotCompletedCase{"slow",
                                       [](LocalHttpServer& s) {
                                         s.serveWhenReleased("/config.json", "{}");
                                         return s.url("/config.json");
                                       },
                                       false, FetchStatus::TimedOut},
                      NotCompletedCase{"malformed",
                                       [](LocalHttpServer& s) {
                                         s.serve("/config.json", "{\"HideAllAds\": ");
                                         return s.url("/config.json");
                                       },
                                       false, FetchStatus::Unreadable},
                      NotCompletedCase{"refused_address",
                                       [](LocalHttpServer&) { return "gopher://x/y"; }, false,
                                       FetchStatus::TransportFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigServiceTest, OfflineNoRequestLeavesTheDevice) {
  server.serve("/config.json", "{}");
  RemoteConfigService& service = startWith(server.url("/config.json")).placementConfig();
  engine->app().setOnline(false);
  EXPECT_FALSE(service.hasConnection());
  auto fetched = service.fetchConfigs({}, {});
  ASSERT_TRUE(tickUntilDone(fetched));
  // The result alone would not show that nothing was sent, as a request could have been made and
  // its answer ignored; the server's own count does.
  EXPECT_EQ(server.requests("/config.json"), 0);
}

TEST_F(RemoteConfigServiceTest, ALocalFileIsFetchedEvenOffline) {
  test::writeText(folder.path() / "local.json", R"({"BannerShow": false})");
  RemoteConfigService& service =
      startWith((folder.path() / "local.json").string()).placementConfig();
  engine->app().setOnline(false);
  auto fetched = service.fetchConfigs({}, {});
  ASSERT_TRUE(tickUntilDone(fetched));
  EXPECT_TRUE(fetched->result().completed);
  EXPECT_EQ(*service.appConfig().find("BannerShow"), false);
}

TEST_F(RemoteConfigServiceTest, KeepsACopyOfTheLastDocumentForTheNextRun) {
  server.serve("/config.json", R"({"RateUsLevel": 5})");
  {
    // The inner scope keeps this reference from being used after the second startWith, which ends
    // the run it belongs to.
    RemoteConfigService& service = startWith(server.url("/config.json")).placementConfig();
    EXPECT_EQ(service.origin(), ConfigOrigin::None);
    auto fetched = service.fetchConfigs({}, {});
    ASSERT_TRUE(tickUntilDone(fetched));
  }
  EXPECT_EQ(nlohmann::json::parse(test::readText(copyFile())),
            nlohmann::json::parse(R"({"RateUsLevel": 5})"));

  // The next run starts from the copy, before (and without) any fetch.
  RemoteConfigService& next = startWith("").placementConfig();
  // No fetch is called in this run, so both the origin and the value 5 can only come from the
  // stored file.
  EXPECT_EQ(next.origin(), ConfigOrigin::Cached);
  ASSERT_NE(next.appConfig().find("RateUsLevel"), nullptr);
  EXPECT_EQ(*next.appConfig().find("RateUsLevel"), 5);
}

TEST_F(RemoteConfigServiceTest, AnUnreadableCopyIsLoggedAndNotUsed) {
  // Written before the run starts, and the capture is set up before it too, because the stored
  // copy is read while the services are being created.
  test::writeText(copyFile(), "[not an object]");
  LogCapture capture;
  RemoteConfigService& service = startWith("").placementConfig();
  EXPECT_EQ(service.origin(), ConfigOrigin::None);
  EXPECT_EQ(service.appConfig().size(), 0u);
  EXPECT_TRUE(capture.contains("stored copy", LogLevel::Warning));
}

TEST_F(RemoteConfigServiceTest, TellsTheServerWhoIsSignedIn) {
  server.serve("/config.json", "{}");
  ServiceHub& services = startWith(server.url("/config.json"));
  auto first = services.placementConfig().fetchConfigs({}, {});
  ASSERT_TRUE(tickUntilDone(first));
  // lastHeader gives an empty string for a header that was not in the request, so this holds
  // whether the header was left out or sent empty.
  EXPECT_EQ(server.lastHeader("/config.json", kPlayerIdHeader), "");

  // Both platform tasks are ticked to their end before the second fetch, so that the player id
  // exists when the request is made.
  auto initialized = services.platform().initializeAsync();
  ASSERT_TRUE(tickUntilDone(initialized));
  auto signedIn = services.platform().signInAnonymouslyAsync();
  ASSERT_TRUE(tickUntilDone(signedIn));
  auto second = services.placementConfig().fetchConfigs({}, {});
  ASSERT_TRUE(tickUntilDone(second));
  EXPECT_EQ(server.lastHeader("/config.json", kPlayerIdHeader), services.platform().playerId());
}

TEST_F(RemoteConfigServiceTest, EndingTheRunStopsAFetchInFlight) {
  server.serveWhenReleased("/config.json", "{}");
  HubOptions options;
  options.placementAddress = server.url("/config.json");
  // Long enough that the fetch cannot end by timing out, which leaves the shutdown as the cause.
  options.limits.timeout = std::chrono::seconds(60);
  ServiceHub& services = startRun(options);
  auto fetched = services.placementConfig().fetchConfigs({}, {});
  ASSERT_TRUE(test::waitUntil([&] { return server.requests("/config.json") == 1; }));
  services.shutdown();
  // Checked with no wait, so shutdown must not return while the worker is still running. The test
  // holds its own pointer to the pending result and can still ask it after the services are down.
  EXPECT_EQ(services.jobs().running(), 0);
  EXPECT_FALSE(fetched->done());  // never delivered once the services are down
}

}  // namespace
}  // namespace services
