/*
 * Checks how the analytics, progression and attribution parts of a ServiceHub turn calls into
 * records in a JSON-lines file, and which calls leave nothing behind. A test starts a run through
 * the HubTest fixture, calls the services through hub() and reads the file back through lines(),
 * so the assertions are about what reached the disk. startRun has to come first, because hub()
 * refers to the host of the current run.
 */
#include "services/analytics_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/log.h"
#include "services/hub_fixture.h"

namespace services {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class AnalyticsSdkTest : public test::HubTest {
 protected:
  // Flushes before reading, since records still held in the log's buffer would be absent from the
  // file. The path lies in the fixture's scratch folder, which startRun hands to the engine as its
  // data folder.
  std::vector<nlohmann::json> lines() {
    hub().analyticsLog().flush();
    return test::readJsonLines(folder.path() / kAnalyticsFileName);
  }
};

TEST_F(AnalyticsSdkTest, TheDependencyCheckAnswersInALaterFrame) {
  for (const bool unavailable : {false, true}) {
    HubOptions options;
    options.analyticsUnavailable = unavailable;
    startRun(options);
    auto check = hub().analytics().checkAndFixDependenciesAsync();
    // The single tick between the two done() checks is what completes the task, so a check that
    // answered inside the call itself would fail here.
    EXPECT_FALSE(check->done());
    engine->tick(1.0 / 60);
    ASSERT_TRUE(check->done());
    EXPECT_EQ(check->result(),
              unavailable ? DependencyStatus::UnavailableMissing : DependencyStatus::Available);
  }
}

TEST_F(AnalyticsSdkTest, NothingIsLoggedUntilCollectionIsEnabled) {
  startRun();
  AnalyticsSdk& sdk = hub().analytics();
  // These two calls come before collection is enabled and must be dropped, not queued: if they
  // were held back and written later, the file would have three lines and not one.
  sdk.logEvent("early");
  sdk.setUserProperty("early_property", "x");
  sdk.setAnalyticsCollectionEnabled(true);
  sdk.logEvent("late", "late", "yes");
  const auto written = lines();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0]["name"], "late");
  EXPECT_EQ(written[0]["parameters"], nlohmann::json::parse(R"({"late": "yes"})"));
}

TEST_F(AnalyticsSdkTest, EventsPropertiesProgressionAndRevenueBecomeLines) {
  startRun();
  hub().analytics().setAnalyticsCollectionEnabled(true);
  hub().analytics().logEvent("max_int_ad_show");
  hub().analytics().logEvent("ad_impression",
                             {{"ad_platform", std::string("AppLovin")}, {"value", 0.002}});
  hub().analytics().setUserProperty("vehicle", "Jeep3");
  hub().progression().addProgressionEvent(ProgressionStatus::Fail, "Mode_Stuntqz_level_7");
  AdRevenueRecord revenue;
  revenue.mediationNetwork = "mediation";
  revenue.revenue = 0.004;
  revenue.additionalParameters = {{"ad_unit", "unit-1"}, {"ad_type", "INTER"}};
  hub().attribution().logAdRevenue(revenue);

  const auto written = lines();
  // Records are expected in call order, which lets the checks below use fixed indexes: 0 and 1 are
  // the events, 2 the user property, 3 the progression and 4 the revenue.
  ASSERT_EQ(written.size(), 5u);
  EXPECT_EQ(written[0]["kind"], "event");
  EXPECT_EQ(written[0]["parameters"], nlohmann::json::object());
  EXPECT_EQ(written[1]["parameters"]["ad_platform"], "AppLovin");
  EXPECT_DOUBLE_EQ(written[1]["parameters"]["value"].get<double>(), 0.002);
  EXPECT_EQ(written[2]["kind"], "user_property");
  EXPECT_EQ(written[2]["parameters"]["value"], "Jeep3");
  EXPECT_EQ(written[3]["kind"], "progression");
  EXPECT_EQ(written[3]["name"], "Mode_Stuntqz_level_7");
  EXPECT_EQ(written[3]["parameters"]["status"], "fail");
  EXPECT_EQ(written[4]["kind"], "ad_revenue");
  EXPECT_EQ(written[4]["name"], "af_ad_revenue");
  EXPECT_EQ(written[4]["parameters"]["currency"], "USD");
  EXPECT_EQ(written[4]["parameters"]["ad_unit"], "unit-1");
  EXPECT_EQ(written[4]["parameters"]["mediation_network"], "mediation");
}

struct BadEvent {
  const char* name;
  std::string event;
  std::string parameter;
  std::string value;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const BadEvent& c, std::ostream* os) { *os << c.name; }

class BadEventTest : public AnalyticsSdkTest, public ::testing::WithParamInterface<BadEvent> {};

TEST_P(BadEventTest, IsRefusedWithAnErrorAndNotWritten) {
  startRun();
  hub().analytics().setAnalyticsCollectionEnabled(true);
  const BadEvent& c = GetParam();
  EXPECT_THROW(hub().analytics().logEvent(c.event, c.parameter, c.value), AnalyticsError);
  EXPECT_TRUE(lines().empty());
}

// Each case spoils one argument and keeps the other two short and non-empty, so the refusal can
// only come from that one.
INSTANTIATE_TEST_SUITE_P(Refused, BadEventTest,
                         ::testing::Values(BadEvent{"empty_name", "", "p", "v"},
                                           BadEvent{"long_name", std::string(101, 'e'), "p", "v"},
                                           BadEvent{"empty_parameter", "e", "", "v"},
                                           BadEvent{"long_value", "e", "p",
                                                    std::string(1025, 'v')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsSdkTest, ARevenueThatIsNotANumberIsDropped) {
  startRun();
  LogCapture capture;
  for (const double revenue : {std::nan(""), -1.0, std::numeric_limits<double>::infinity()}) {
    AdRevenueRecord record;
    record.revenue = revenue;
    hub().attribution().logAdRevenue(record);
  }
  EXPECT_TRUE(lines().empty());
  // Three bad values must give three messages, one per record, so a repeated refusal is still
  // reported. Unlike a bad event, a bad revenue does not throw.
  EXPECT_EQ(capture.count("ad-revenue record"), 3);
}

}  // namespace
}  // namespace services
