/*
 * Checks the stages an experiment value goes through: defaults set by the game, values fetched
 * from a server, and values made current by activation. Each stage is an asynchronous call that
 * ends during engine ticks, so the tests pass its pending result to tickUntilDone before they look
 * at the outcome. getBool falls back to the default when no usable value is active, and a key
 * known to neither reads as false. A finished fetch and a successful one are separate facts:
 * result().completed tells the first, info().lastFetchStatus the second.
 */
#include "services/experiment_config_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log.h"
#include "services/hub_fixture.h"
#include "services/local_http_server.h"

namespace services {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using test::LocalHttpServer;
using namespace std::chrono_literals;

class ExperimentConfigServiceTest : public test::HubTest {
 protected:
  // A short time limit only for the fetches meant to run out of time.
  ExperimentConfigService& startWith(const std::string& address,
                                     std::chrono::milliseconds timeout = 10s) {
    HubOptions options;
    options.experimentAddress = address;
    options.limits.timeout = timeout;
    return startRun(options).experiments();
  }
  void setDefaults(ExperimentConfigService& service, bool garage) {
    // When the assertion below fails it ends only this helper, and the calling test goes on.
    auto set = service.setDefaultsAsync({{"GarageABTest", garage}, {"RepairJeepABTest", false}});
    ASSERT_TRUE(tickUntilDone(set));
  }

  // Destroyed before the base fixture ends the run, since members of a derived class go first.
  // Stopping the server releases the responses it holds back.
  LocalHttpServer server;
};

TEST_F(ExperimentConfigServiceTest, FetchedValuesCountOnlyOnceActivated) {
  server.serve("/experiments.json", R"({"GarageABTest": false, "RepairJeepABTest": true})");
  ExperimentConfigService& service = startWith(server.url("/experiments.json"));
  // The defaults are the opposite of what the server sends for both keys, so each getBool shows
  // which of the two sets it read.
  setDefaults(service, true);
  auto fetched = service.fetchAsync(0s);
  ASSERT_TRUE(tickUntilDone(fetched));
  EXPECT_TRUE(fetched->result().completed);
  EXPECT_EQ(service.info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_TRUE(service.getBool("GarageABTest"));  // still the default
  EXPECT_FALSE(service.getBool("RepairJeepABTest"));

  auto activated = service.activateAsync();
  ASSERT_TRUE(tickUntilDone(activated));
  EXPECT_TRUE(activated->result());
  EXPECT_FALSE(service.getBool("GarageABTest"));
  EXPECT_TRUE(service.getBool("RepairJeepABTest"));
  EXPECT_FALSE(service.getBool("UnknownKey"));
}

TEST_F(ExperimentConfigServiceTest, AValueThatIsNotABooleanReadsAsItsDefault) {
  server.serve("/experiments.json", R"({"GarageABTest": "no", "RepairJeepABTest": 1})");
  ExperimentConfigService& service = startWith(server.url("/experiments.json"));
  setDefaults(service, true);
  auto fetched = service.fetchAsync(0s);
  ASSERT_TRUE(tickUntilDone(fetched));
  // Starts after the fetch, so the two messages, one for each key, come from activating or
  // reading. The number 1 must not be converted: it would read as true, while the default of
  // RepairJeepABTest is false.
  LogCapture capture;
  auto activated = service.activateAsync();
  ASSERT_TRUE(tickUntilDone(activated));
  EXPECT_TRUE(service.getBool("GarageABTest"));
  EXPECT_FALSE(service.getBool("RepairJeepABTest"));
  EXPECT_EQ(capture.count("is not a Boolean"), 2);
}

struct TaskCase {
  const char* name;
  std::function<std::string(LocalHttpServer&)> setUp;
  bool completed;
  LastFetchStatus status;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const TaskCase& c, std::ostream* os) { *os << c.name; }

class ExperimentFetchTaskTest : public ExperimentConfigServiceTest,
                                public ::testing::WithParamInterface<TaskCase> {};

TEST_P(ExperimentFetchTaskTest, EndsAsCompletedOrNot) {
  const TaskCase& c = GetParam();
  ExperimentConfigService& service =
      startWith(c.setUp(server), c.completed ? 10s : std::chrono::milliseconds(300));
  auto fetched = service.fetchAsync(0s);
  ASSERT_TRUE(tickUntilDone(fetched));
  EXPECT_EQ(fetched->result().completed, c.completed);
  EXPECT_EQ(service.info().lastFetchStatus, c.status);
  auto activated = service.activateAsync();
  ASSERT_TRUE(tickUntilDone(activated));
  // Activation reports true only when the fetch before it brought values. In the not_found case
  // the 404 still counts as completed, but as a Failure with nothing to activate, while a fetch
  // that timed out leaves the status at NoFetchYet.
  EXPECT_EQ(activated->result(), c.status == LastFetchStatus::Success);
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, ExperimentFetchTaskTest,
    ::testing::Values(TaskCase{"served",
                               [](LocalHttpServer& s) {
                                 s.serve("/e.json", R"({"GarageABTest": true})");
                                 return s.url("/e.json");
                               },
                               true, LastFetchStatus::Success},
                      TaskCase{"not_found", [](LocalHttpServer& s) { return s.url("/none.json"); },
                               true, LastFetchStatus::Failure},
                      TaskCase{"timed_out",
                               [](LocalHttpServer& s) {
                                 s.serveWhenReleased("/e.json", "{}");
                                 return s.url("/e.json");
                               },
                               false, LastFetchStatus::NoFetchYet}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExperimentConfigServiceTest, ARecentFetchIsReusedWithinTheCacheExpiry) {
  server.serve("/e.json", R"({"GarageABTest": true})");
  ExperimentConfigService& service = startWith(server.url("/e.json"));
  auto first = service.fetchAsync(0s);
  ASSERT_TRUE(tickUntilDone(first));
  // The first result is far younger than 3600 s, so it is reused and the request count stays 1. An
  // expiry of 0 s accepts no earlier result, so the last fetch brings the count to 2.
  auto cached = service.fetchAsync(3600s);
  ASSERT_TRUE(tickUntilDone(cached));
  EXPECT_EQ(server.requests("/e.json"), 1);
  auto fresh = service.fetchAsync(0s);
  ASSERT_TRUE(tickUntilDone(fresh));
  EXPECT_EQ(server.requests("/e.json"), 2);
}

}  // namespace
}  // namespace services
