/*
 * Brings the analytics SDK up in the background and forwards events to it once it is usable. The
 * start routine waits for the dependency check, sets the process-wide flags, then starts the
 * experiment client and push messaging in that order. The logging calls test those flags and look
 * the service hub up anew each time, so they quietly do nothing before readiness or without a hub.
 * Progression events take a separate path that does not consult the flags.
 */
#include "config/firebase_analytics.h"

#include "config/firebase_remote_config.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/survivor.h"
#include "services/service_hub.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"

namespace config {

void FirebaseAnalytics::start() {
  // A second instance fails the claim and returns here, so the dependency check is not run twice.
  if (!engine::claimSurvivor(Instance, *this)) return;
  startRoutine(ResolveDependencies());
}

engine::Routine FirebaseAnalytics::ResolveDependencies() {
  services::ServiceHub* hub = services::ServicesHost::current();
  services::PendingPtr<services::DependencyStatus> check;
  try {
    if (!hub) throw std::runtime_error("no analytics service is running");
    check = hub->analytics().checkAndFixDependenciesAsync();
  } catch (const std::exception& e) {
    resolutionFailed = true;
    engine::log::error(std::string("analytics: the dependency check could not start: ") + e.what());
    co_return;
  }
  co_await services::untilDone(check);
  const services::DependencyStatus status = check->result();
  if (status != services::DependencyStatus::Available) {
    resolutionFailed = true;
    engine::log::error("Could not resolve all Firebase dependencies: " +
                       std::string(services::toString(status)));
    co_return;
  }
  // The services can go away while the check is pending, so the hub is looked up again instead of
  // reusing the pointer from before the wait. Leaving here sets neither the ready flags nor
  // resolutionFailed.
  if (!(hub = services::ServicesHost::current())) co_return;
  hub->analytics().setAnalyticsCollectionEnabled(true);
  // Both flags are raised together, after collection is enabled, so one-argument and
  // three-argument events open at the same moment.
  isReady = true;
  isInitialized = true;
  engine::log::info("Firebase Initialized");
  if (auto* experiments = FireBaseRemoteConfig::Instance.get()) {
    experiments->InitilizeFirebaseRemote();
  }
  InitilizeMessaging();
}

void FirebaseAnalytics::InitilizeMessaging() {
  // The limit itself is allowed: 2560 MB returns here, 2561 MB goes on.
  if (engine().app().systemMemorySizeMb() < kMessagingMinimumMemoryMb) return;
  engine::PreferenceStore& prefs = engine().prefs();
  if (game::prefs::get(prefs, game::PrefKeys::FirebaseNotifications) != 0) return;
  // The stored mark makes later runs return at the check above, so the subscription is requested
  // once per preference store.
  game::prefs::set(prefs, game::PrefKeys::FirebaseNotifications, 1);
  if (services::ServiceHub* hub = services::ServicesHost::current()) {
    hub->messaging().subscribe([](const std::string&) {}, [](const std::string&) {});
  }
}

void FirebaseAnalytics::Event(std::string_view name) {
  if (!isInitialized) return;
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) return;
  try {
    hub->analytics().logEvent(name);
  } catch (const std::exception&) {
    engine::log::info("Failed to log event");
  }
}

void FirebaseAnalytics::Event(std::string_view name, std::string_view parameterName,
                              std::string_view parameterValue) {
  // Goes through Instance, not this object, and the debug line below is written whatever happened
  // to the event. Event("a", "b", "c") logs "a__c"; the parameter name is left out.
  if (FirebaseAnalytics* instance = Instance.get()) {
    instance->EventDelay(name, parameterName, parameterValue);
  }
  std::string line;
  line.reserve(name.size() + 2 + parameterValue.size());
  line.append(name).append("__").append(parameterValue);
  engine::log::info(line);
}

void FirebaseAnalytics::EventDelay(std::string_view name, std::string_view parameterName,
                                   std::string_view parameterValue) {
  if (!isReady) return;
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) return;
  try {
    hub->analytics().logEvent(name, parameterName, parameterValue);
  } catch (const std::exception&) {
    engine::log::info("Failed to log event");
  }
}

void FirebaseAnalytics::SetUserProperty(std::string_view name, std::string_view property) {
  if (!isReady) return;
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) return;
  try {
    hub->analytics().setUserProperty(name, property);
  } catch (const std::exception& e) {
    // Unlike the event calls, which log a fixed text, this one logs the SDK's reason.
    engine::log::warning(std::string("analytics: user property not set: ") + e.what());
  }
}

std::string FirebaseAnalytics::ProgressionText() {
  const game::GameManager& state = game::GameManager::Instance();
  return "Mode_" + std::string(game::toString(state.currentmode)) + "qz_level_" +
         std::to_string(state.CurrentLevel);
}

void LogProgressionEvent(services::ProgressionStatus status) {
  // The text is built at the moment of the call, so the mode and level must still be those the
  // status refers to.
  if (services::ServiceHub* hub = services::ServicesHost::current()) {
    hub->progression().addProgressionEvent(status, FirebaseAnalytics::ProgressionText());
  }
}

}  // namespace config
