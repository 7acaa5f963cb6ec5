/*
 * Fetches the experiment document and copies three switches out of it in one routine: set
 * defaults, fetch, activate, read. Each step waits for the one before it, and the hub is looked up
 * again after each wait because the services can stop in the meantime. The fields are written only
 * at the very end, so an early exit leaves them as they were.
 */
#include "config/firebase_remote_config.h"

#include <chrono>
#include <ctime>

#include "engine/engine.h"
#include "engine/log.h"
#include "services/service_hub.h"

namespace config {
namespace {

std::string utcText(engine::DateClock::TimePoint time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  // The result goes into a local structure, not the static one gmtime shares between callers. Time
  // zero gives "1970-01-01 00:00:00 UTC", 23 characters, well within the buffer.
  gmtime_r(&seconds, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

}  // namespace

FireBaseRemoteConfig::FireBaseRemoteConfig() {
  registerOperation("InitilizeFirebaseRemote", &FireBaseRemoteConfig::InitilizeFirebaseRemote);
}

void FireBaseRemoteConfig::awake() { Instance = this; }

void FireBaseRemoteConfig::InitilizeFirebaseRemote() { startRoutine(FetchExperiments()); }

engine::Routine FireBaseRemoteConfig::FetchExperiments() {
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) {
    engine::log::warning("experiment configuration: no service is running; the defaults stay");
    co_return;
  }
  // The defaults are the fields' current values: the scene's on the first call, and whatever the
  // last activation left on a later one.
  auto defaultsSet =
      hub->experiments().setDefaultsAsync({{kRewardedJeepsABTestKey, RewardedJeepsABTest},
                                           {kGarageABTestKey, GarageABTest},
                                           {kRepairJeepABTestKey, RepairJeepABTest}});
  co_await services::untilDone(defaultsSet);

  engine::log::info("Fetching data...");
  if (!(hub = services::ServicesHost::current())) co_return;
  auto fetched = hub->experiments().fetchAsync(std::chrono::seconds(0));
  co_await services::untilDone(fetched);
  if (!fetched->result().completed) {
    engine::log::info("Retrieval hasn't finished.");
    co_return;
  }
  if (!(hub = services::ServicesHost::current())) co_return;
  const services::ExperimentFetchInfo info = hub->experiments().info();
  services::PendingPtr<bool> activated;
  if (info.lastFetchStatus == services::LastFetchStatus::Success) {
    activated = hub->experiments().activateAsync();
  }
  engine::log::info("Complete fetching........");
  // The pointer is still null when the fetch completed without success, so such a run logs the
  // completion line and stops before any switch is read.
  if (!activated) co_return;
  co_await services::untilDone(activated);
  if (!(hub = services::ServicesHost::current())) co_return;
  engine::log::info("Remote data loaded and ready (last fetch time " + utcText(info.fetchTime) +
                    ").");
  services::ExperimentConfigService& experiments = hub->experiments();
  RewardedJeepsABTest = experiments.getBool(kRewardedJeepsABTestKey);
  GarageABTest = experiments.getBool(kGarageABTestKey);
  RepairJeepABTest = experiments.getBool(kRepairJeepABTestKey);
  engine::log::info(std::string("RewardedJeepsABTest fetched: ") +
                    (RewardedJeepsABTest ? "true" : "false"));
}

}  // namespace config
