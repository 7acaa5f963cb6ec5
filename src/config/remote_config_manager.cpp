/*
 * Keeps the remote configuration values in memory and mirrors them in the preference store.
 * Start-up first loads cached values over the scene defaults, then signs in if there is a
 * connection, subscribes to completed fetches and requests one. A fetched document arrives through
 * the subscription, replaces the entries' values and is written back to the cache for the next
 * run. Getters read the in-memory list, so they answer at any time with the latest default, cached
 * or fetched value.
 */
#include "config/remote_config_manager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/survivor.h"
#include "services/service_hub.h"

namespace config {
namespace {

constexpr const char* kAppliedLogLine = "RemoteConfigInIt";

// Clears the running mark when the start-up routine ends or is stopped.
struct RunningMark {
  bool& flag;
  explicit RunningMark(bool& f) : flag(f) { flag = true; }
  ~RunningMark() { flag = false; }
  // Not copyable, because a copy's destructor would clear the flag while the routine is still
  // running.
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
};

}  // namespace

RemoteConfigManager::RemoteConfigManager() {
  // Makes the retry callable by its name as a string, so the text must stay in step with whoever
  // invokes it.
  registerOperation("InitializeAfterInternet", &RemoteConfigManager::InitializeAfterInternet);
}

void RemoteConfigManager::awake() {
  engine::claimSurvivor(Instance, *this);
}

void RemoteConfigManager::start() {
  if (Instance.get() != this) return;  // a duplicate on its way out
  startRoutine(StartUp());
}

void RemoteConfigManager::onDestroy() {
  // The host may be gone before this object; then there is nothing left to unsubscribe from.
  if (auto* host = subscribedTo_.get(); host && host->hub) {
    host->hub->placementConfig().removeFetchCompleted(subscription_);
  }
  subscribedTo_.reset();
}

// Returns the first match in list order, or null. A missing key is warned about once per manager,
// since getters may be called often; the bit set remembers which keys were reported.
const RemoteConfigVariable* RemoteConfigManager::entry(AD_Placeholders placeholder) const {
  for (const RemoteConfigVariable& variable : remoteConfigVariables) {
    if (variable.placeholderName == placeholder) return &variable;
  }
  const auto index = static_cast<std::size_t>(placeholder);
  if (index < warnedMissing_.size() && !warnedMissing_.test(index)) {
    warnedMissing_.set(index);
    engine::log::warning("remote configuration: no entry for '" +
                         std::string(toString(placeholder)) + "'; it reads as false, 0 or empty");
  }
  return nullptr;
}

// The getters do not check variableType: each returns its own field of the entry, so callers must
// use the getter that fits the key's type.
bool RemoteConfigManager::GetRemoteConfigBoolValue(AD_Placeholders placeholder) const {
  const auto* found = entry(placeholder);
  return found && found->boolValue;
}

std::int32_t RemoteConfigManager::GetRemoteConfigIntegerValue(AD_Placeholders placeholder) const {
  const auto* found = entry(placeholder);
  return found ? found->integerValue : 0;
}

float RemoteConfigManager::GetRemoteConfigFloatValue(AD_Placeholders placeholder) const {
  const auto* found = entry(placeholder);
  return found ? found->floatValue : 0.f;
}

std::string RemoteConfigManager::GetRemoteConfigStringValue(AD_Placeholders placeholder) const {
  const auto* found = entry(placeholder);
  return found ? found->stringValue : std::string();
}

void RemoteConfigManager::SetCustomBoolPlaceholder(AD_Placeholders aD_Placeholders, bool value) {
  // The value goes through the preference store and the reload brings it into memory, so it
  // survives a restart. A later applied document overwrites it. A key without an entry is stored
  // but still reads as false.
  engine().prefs().setInt(toString(aD_Placeholders), value ? 1 : 0);
  LoadFromCache();
}

void RemoteConfigManager::InitializeAfterInternet() {
  // Does nothing once a document has been applied or while a start-up is in progress. After a
  // start-up that ended without a document, it starts another.
  if (isInitialized || startupRunning_) return;
  startRoutine(StartUp());
}

void RemoteConfigManager::LoadFromCache() {
  const engine::PreferenceStore& prefs = engine().prefs();
  for (RemoteConfigVariable& variable : remoteConfigVariables) {
    const std::string_view key = toString(variable.placeholderName);
    switch (variable.variableType) {
      case RemoteConfigVariableType::BoolType:
        // The current value serves as the fallback for each type. An integer default of 30 stays
        // 30 when nothing is stored, and becomes 45 when 45 is stored. Booleans are stored as 0 or
        // 1.
        variable.boolValue = prefs.getInt(key, variable.boolValue ? 1 : 0) != 0;
        break;
      case RemoteConfigVariableType::IntegerType:
        variable.integerValue = prefs.getInt(key, variable.integerValue);
        break;
      case RemoteConfigVariableType::FloatType:
        variable.floatValue = prefs.getFloat(key, variable.floatValue);
        break;
      case RemoteConfigVariableType::StringType:
        variable.stringValue = prefs.getString(key, variable.stringValue);
        break;
    }
  }
}

void RemoteConfigManager::WriteCache() {
  engine::PreferenceStore& prefs = engine().prefs();
  for (const RemoteConfigVariable& variable : remoteConfigVariables) {
    const std::string_view key = toString(variable.placeholderName);
    // Types and keys must match those in LoadFromCache, or a stored value would not be found
    // again.
    switch (variable.variableType) {
      case RemoteConfigVariableType::BoolType:
        prefs.setInt(key, variable.boolValue ? 1 : 0);
        break;
      case RemoteConfigVariableType::IntegerType:
        prefs.setInt(key, variable.integerValue);
        break;
      case RemoteConfigVariableType::FloatType:
        prefs.setFloat(key, variable.floatValue);
        break;
      case RemoteConfigVariableType::StringType:
        prefs.setString(key, variable.stringValue);
        break;
    }
  }
}

void RemoteConfigManager::Apply(const services::ConfigDocument& config) {
  isInitialized = true;
  for (RemoteConfigVariable& variable : remoteConfigVariables) {
    const std::string key(toString(variable.placeholderName));
    const services::DocumentJson* value = config.find(key);
    std::string error;
    // A key absent from the document is cleared, not left at its cached value: a cached 45 becomes
    // 0, and WriteCache then stores that 0 for the next run. Absence leaves error empty and so is
    // silent; a value of the wrong kind is logged.
    if (!value || !readRemoteConfigValue(*value, key, variable, &error)) {
      clearRemoteConfigValue(variable);
    }
    if (!error.empty()) {
      engine::log::warning("remote configuration: " + error + "; it reads as false, 0 or empty");
    }
  }
  WriteCache();
  engine::log::info(kAppliedLogLine);
}

void RemoteConfigManager::Subscribe() {
  auto* host = services::ServicesHost::Instance.get();
  // Subscribes once per host, so a repeated start-up does not make Apply run twice for one fetch.
  if (!host || !host->hub || subscribedTo_.get() == host) return;
  subscribedTo_ = host;
  subscription_ = host->hub->placementConfig().addFetchCompleted(
      [self = engine::Ref<RemoteConfigManager>(this)](const services::ConfigDocument& config) {
        if (auto* manager = self.get()) manager->Apply(config);
      });
}

engine::Routine RemoteConfigManager::StartUp() {
  // Lives as long as the routine, so every co_return, a caught exception or a stopped routine
  // clears startupRunning_ and lets a retry through.
  RunningMark running(startupRunning_);
  try {
    LoadFromCache();
    services::ServiceHub* hub = services::ServicesHost::current();
    if (!hub) {
      engine::log::warning(
          "remote configuration: no configuration service is running; the cached values stay");
      co_return;
    }
    // Without a connection, initialisation and sign-in are skipped, but the fetch below is still
    // requested.
    if (hub->placementConfig().hasConnection()) {
      auto initialized = hub->platform().initializeAsync();
      co_await services::untilDone(initialized);
      // After each of these waits the hub is looked up again, because the services may have been
      // shut down in the meantime.
      if (!(hub = services::ServicesHost::current())) co_return;
      if (!hub->platform().isSignedIn()) {
        auto signedIn = hub->platform().signInAnonymouslyAsync();
        co_await services::untilDone(signedIn);
        if (!(hub = services::ServicesHost::current())) co_return;
      }
    }
    // Subscribing comes before the request so that the handler is in place when the fetch
    // completes.
    Subscribe();
    auto fetched =
        hub->placementConfig().fetchConfigs(services::UserAttributes{}, services::AppAttributes{});
    // The wait only keeps the routine, and with it the running mark, alive until the fetch ends;
    // the values themselves come in through Apply.
    co_await services::untilDone(fetched);
  } catch (const std::exception& e) {
    engine::log::warning(std::string("remote configuration: start-up stopped (") + e.what() +
                         "); the cached values stay");
  }
}

}  // namespace config
