#pragma once
// The experiment configuration service: A/B-test switches (Booleans), fetched
// from their own document (one JSON object) and used only once activated.
//
// A fetch task that ends within the time limit has completed, successfully or
// not (lastFetchStatus says which); a fetch that runs out of time, or is
// cancelled at shutdown, has not completed. A read of a key gives its
// activated value when that is a Boolean, else the default handed to
// setDefaultsAsync, else false.
//
// Main thread only; results arrive in a later frame.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/date_clock.h"
#include "services/document_fetcher.h"
#include "services/main_thread.h"
#include "services/remote_config_service.h"
#include "services/service_context.h"

namespace services {

enum class LastFetchStatus { NoFetchYet, Success, Failure };

struct ExperimentFetchInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  engine::DateClock::TimePoint fetchTime{};  // of the last successful fetch
};

struct FetchTaskOutcome {
  bool completed = false;
};

class ExperimentConfigService {
 public:
  using Defaults = std::map<std::string, bool, std::less<>>;

  ExperimentConfigService(ServiceContext& context, std::optional<DocumentAddress> address,
                          FetchLimits limits);

  PendingPtr<bool> setDefaultsAsync(Defaults defaults);
  // Fetches unless a successful fetch is younger than `cacheExpiration`.
  PendingPtr<FetchTaskOutcome> fetchAsync(std::chrono::seconds cacheExpiration);
  const ExperimentFetchInfo& info() const { return info_; }
  // Makes the last fetched values the active ones; completes with true when
  // there were fetched values to activate.
  PendingPtr<bool> activateAsync();

  bool getBool(std::string_view key) const;

 private:
  void deliver(const PendingPtr<FetchTaskOutcome>& pending, FetchedDocument fetched);

  ServiceContext& context_;
  std::optional<DocumentAddress> address_;
  FetchLimits limits_;
  Defaults defaults_;
  std::optional<ConfigDocument> fetched_;  // fetched, not yet activated
  ConfigDocument active_;
  ExperimentFetchInfo info_;
};

}  // namespace services
