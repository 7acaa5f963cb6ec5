/*
 * Runs the experiment client against a local HTTP server and checks the order of its log lines and
 * the three Boolean fields it leaves behind. Each case brings a function that prepares the
 * server's answer for the experiments document, while the placement document is served as an empty
 * object in every case, so only the experiment fetch varies. The test ticks until the last
 * expected line appears, runs a few frames more and then compares.
 */
#include "config/firebase_remote_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/config_fixture.h"
#include "engine/log.h"

namespace config {
namespace {

using engine::LogCapture;
using services::test::LocalHttpServer;

// The list in logged must not be empty, because the test waits for its last element. The timeout
// has a default so that only a case which needs a slow server to be given up on, after 300 ms, has
// to name one.
struct ExperimentCase {
  const char* name;
  std::function<void(LocalHttpServer&)> setUp;  // serves (or not) "/experiments.json"
  std::vector<std::string> logged;              // in this order
  std::vector<std::string> notLogged;
  bool rewardedJeeps, garage, repair;  // the fields afterwards
  std::chrono::milliseconds timeout = std::chrono::seconds(10);
};
// Test names and failures show the case, not its bytes.
void PrintTo(const ExperimentCase& c, std::ostream* os) { *os << c.name; }

class ExperimentClientTest : public test::ConfigRunTest,
                             public ::testing::WithParamInterface<ExperimentCase> {};

TEST_P(ExperimentClientTest, FetchesActivatesAndLogs) {
  const ExperimentCase& c = GetParam();
  LocalHttpServer server;
  server.serve("/config.json", "{}");
  c.setUp(server);
  ServiceOptions options = fetchingFrom(server.url("/config.json"), c.timeout);
  startRun(options);                           // experiments.json is looked up beside config.json
  // Set after the run is installed and before its first tick, so it is in place when the answer
  // arrives. A true here separates the outcomes: the "served" case turns it to false, and the
  // other cases must leave it true.
  installed.experiments->GarageABTest = true;  // a scene value: the default
  LogCapture capture;
  const std::string last = c.logged.back();
  ASSERT_TRUE(tickUntil([&] { return capture.contains(last); }));
  // Extra frames give an unwanted line, such as a late "Remote data loaded", the chance to appear
  // before its absence is checked.
  engine->runFrames(5);

  std::vector<std::string> seen;
  // Walks the captured lines in order and records each expected prefix that matches. Comparing the
  // result with the whole list catches a missing line, a wrong order and also a repeated line.
  // Prefixes are used because one line goes on with a fetch time that differs between runs.
  for (const auto& line : capture.lines()) {
    for (const std::string& expected : c.logged) {
      if (line.text.starts_with(expected)) seen.push_back(expected);
    }
  }
  EXPECT_EQ(seen, c.logged);
  for (const std::string& absent : c.notLogged) EXPECT_FALSE(capture.contains(absent)) << absent;
  const FireBaseRemoteConfig& client = *FireBaseRemoteConfig::Instance;
  EXPECT_EQ(client.RewardedJeepsABTest, c.rewardedJeeps);
  EXPECT_EQ(client.GarageABTest, c.garage);
  EXPECT_EQ(client.RepairJeepABTest, c.repair);
}

INSTANTIATE_TEST_SUITE_P(
    Fetches, ExperimentClientTest,
    ::testing::Values(
        ExperimentCase{
            "served",
            [](LocalHttpServer& s) {
              s.serve("/experiments.json",
                      R"({"RewardedJeepsABTest": true, "GarageABTest": false,
                                     "RepairJeepABTest": true})");
            },
            {"Fetching data...", "Complete fetching........",
             "Remote data loaded and ready (last fetch time ", "RewardedJeepsABTest fetched: true"},
            {"Retrieval hasn't finished."},
            true,
            false,
            true},
        ExperimentCase{
            "wrong_types_keep_the_defaults",
            [](LocalHttpServer& s) {
              // A string and the number 0 are not Booleans, so neither is converted:
              // RewardedJeepsABTest stays false and GarageABTest stays true, though the fetch
              // itself still counts as complete.
              s.serve("/experiments.json", R"({"RewardedJeepsABTest": "yes", "GarageABTest": 0})");
            },
            {"Fetching data...", "Complete fetching........", "RewardedJeepsABTest fetched: false"},
            {},
            false,
            true,
            false},
        ExperimentCase{"not_served",
                       [](LocalHttpServer&) {},
                       {"Fetching data...", "Complete fetching........"},
                       {"Remote data loaded", "RewardedJeepsABTest fetched", "Retrieval hasn't"},
                       false,
                       true,
                       false},
        ExperimentCase{"too_slow",
                       [](LocalHttpServer& s) { s.serveWhenReleased("/experiments.json", "{}"); },
                       {"Fetching data...", "Retrieval hasn't finished."},
                       {"Complete fetching", "Remote data loaded"},
                       false,
                       true,
                       false,
                       std::chrono::milliseconds(300)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace config
