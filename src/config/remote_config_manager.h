#pragma once
// The remote configuration store that every screen reads.
//
// It holds one typed entry per key (remoteConfigVariables, from the scene
// data), overlays the values the previous run cached in the preference store,
// fetches fresh values at start-up from the placement configuration service
// and caches them again. Reads are synchronous and never wait for the
// network: until the first fetch of the run is applied, they give the cached
// values, or the scene's when nothing was cached.
//
// Cache format: one preference per entry, named after its key; Booleans as
// int 0 or 1, integers as int, floats as float, strings as string.
//
// Applying a fetch: every entry takes the fetched value of its key; a key the
// document lacks, or whose value has the wrong JSON type (a Boolean entry
// takes only true or false, an integer entry only an integral number within
// 32 bits, a float entry any number within float range, a string entry only a
// string), reads false, 0, 0.0 or empty, and that is cached for the next run.
// A fetch that does not complete (see services/remote_config_service.h)
// changes nothing, not even the cache.
//
// A read of a key that has no entry gives false, 0, 0.0 or empty and logs a
// warning once per key.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "config/ad_placeholders.h"
#include "config/remote_config_variable.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"

namespace services {
class ConfigDocument;
class ServicesHost;
}  // namespace services

namespace config {

class RemoteConfigManager : public engine::Behaviour<RemoteConfigManager> {
 public:
  // The live store; empty until the first one is created. A later one
  // destroys its own object.
  static inline engine::EngineRef<RemoteConfigManager> Instance;

  // False until the first fetch of the run has been applied.
  bool isInitialized = false;
  // The entries; the first entry with a given key is the one that counts.
  std::vector<RemoteConfigVariable> remoteConfigVariables;

  RemoteConfigManager();

  void awake() override;
  void start() override;
  void onDestroy() override;

  // The matching value field of the key's first entry, whatever its type.
  bool GetRemoteConfigBoolValue(AD_Placeholders placeholder) const;
  std::int32_t GetRemoteConfigIntegerValue(AD_Placeholders placeholder) const;
  float GetRemoteConfigFloatValue(AD_Placeholders placeholder) const;
  std::string GetRemoteConfigStringValue(AD_Placeholders placeholder) const;

  // Overrides a Boolean locally: stores `value` (as 0 or 1) under the key's
  // preference, then reloads every entry from the preference store.
  void SetCustomBoolPlaceholder(AD_Placeholders aD_Placeholders, bool value);

  // Runs the start-up sequence again while no fetch has been applied (the
  // network came back). Does nothing while a start-up sequence is running.
  void InitializeAfterInternet();

 private:
  engine::Routine StartUp();
  void LoadFromCache();
  void Apply(const services::ConfigDocument& config);
  void WriteCache();
  void Subscribe();
  const RemoteConfigVariable* entry(AD_Placeholders placeholder) const;

  bool startupRunning_ = false;
  int subscription_ = 0;
  engine::Ref<services::ServicesHost> subscribedTo_;
  mutable std::bitset<kAdPlaceholderCount> warnedMissing_;
};

}  // namespace config
