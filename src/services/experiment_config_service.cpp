/*
 * Moves a document of switches through two slots: a fetch fills the waiting slot, and activation
 * moves that document into the slot reads use. The blocking fetch runs in a job on copies of the
 * address and limits, then posts its result to the inbox, where `deliver` updates the state. Calls
 * answered without a fetch go through the inbox too, so callers handle one kind of completion.
 */
#include "services/experiment_config_service.h"

#include "engine/log.h"

namespace services {

namespace {
constexpr const char* kLogPrefix = "experiment configuration: ";
}

ExperimentConfigService::ExperimentConfigService(ServiceContext& context,
                                                 std::optional<DocumentAddress> address,
                                                 FetchLimits limits)
    : context_(context), address_(std::move(address)), limits_(limits) {}

PendingPtr<bool> ExperimentConfigService::setDefaultsAsync(Defaults defaults) {
  defaults_ = std::move(defaults);
  auto pending = makePending<bool>();
  completeLater(context_.inbox, pending, true);
  return pending;
}

PendingPtr<FetchTaskOutcome> ExperimentConfigService::fetchAsync(
    std::chrono::seconds cacheExpiration) {
  auto pending = makePending<FetchTaskOutcome>();
  auto finishWith = [&](FetchStatus status, std::string error) {
    FetchedDocument fetched;
    fetched.status = status;
    fetched.error = std::move(error);
    context_.inbox.post([this, pending, fetched = std::move(fetched)]() mutable {
      deliver(pending, std::move(fetched));
    });
  };
  // The cache counts only while the last recorded outcome is a success: with an expiration of 3600
  // s and a success 600 s ago no fetch starts, but a failure recorded since then makes the next
  // call fetch again. Zero always fetches.
  if (cacheExpiration.count() > 0 && info_.lastFetchStatus == LastFetchStatus::Success &&
      context_.date.now() - info_.fetchTime < cacheExpiration) {
    completeLater(context_.inbox, pending, FetchTaskOutcome{true});
    return pending;
  }
  if (!address_) {
    finishWith(FetchStatus::TransportFailed, "no experiment address");
    return pending;
  }
  if (address_->isNetwork() && !context_.app.isOnline()) {
    finishWith(FetchStatus::Offline, "no network");
    return pending;
  }
  const bool started = context_.jobs.start(
      [this, pending, address = *address_, limits = limits_](std::stop_token stop) {
        FetchedDocument fetched = fetchDocument(address, limits, {}, stop);
        context_.inbox.post([this, pending, fetched = std::move(fetched)]() mutable {
          deliver(pending, std::move(fetched));
        });
      });
  // With no job running, nothing else would complete `pending`.
  if (!started) finishWith(FetchStatus::Cancelled, "the services are shutting down");
  return pending;
}

void ExperimentConfigService::deliver(const PendingPtr<FetchTaskOutcome>& pending,
                                      FetchedDocument fetched) {
  // Leaves `info_` and `fetched_` untouched, so an earlier success still serves the cache check
  // and can still be activated.
  if (fetched.status == FetchStatus::TimedOut || fetched.status == FetchStatus::Cancelled) {
    pending->complete(FetchTaskOutcome{false});
    return;
  }
  if (fetched.ok()) {
    // Replaces a document still waiting for activation; a failed fetch keeps it.
    fetched_ = ConfigDocument(std::move(fetched.document));
    info_.lastFetchStatus = LastFetchStatus::Success;
    info_.fetchTime = context_.date.now();
  } else {
    const std::string from = address_ ? "'" + address_->display + "'" : "nowhere";
    engine::log::warning(std::string(kLogPrefix) + "the fetch from " + from + " failed (" +
                         std::string(toString(fetched.status)) + ": " + fetched.error + ")");
    info_.lastFetchStatus = LastFetchStatus::Failure;
  }
  // True even after a failure, so callers must check `lastFetchStatus` as well.
  pending->complete(FetchTaskOutcome{true});
}

PendingPtr<bool> ExperimentConfigService::activateAsync() {
  auto pending = makePending<bool>();
  const bool activated = fetched_.has_value();
  if (activated) {
    for (const auto& [key, value] : fetched_->json().items()) {
      if (!value.is_boolean()) {
        engine::log::warning(std::string(kLogPrefix) + quoteForLog(key) +
                             " is not a Boolean (found " + value.type_name() +
                             "); its default is used");
      }
    }
    // Replaces the active document whole, without merging: a key missing from the new one falls
    // back to its default. The reset is needed because a moved-from optional still holds a value,
    // and a second activation would report true.
    active_ = std::move(*fetched_);
    fetched_.reset();
  }
  completeLater(context_.inbox, pending, activated);
  return pending;
}

bool ExperimentConfigService::getBool(std::string_view key) const {
  if (const auto* value = active_.find(key); value && value->is_boolean()) {
    return value->get<bool>();
  }
  const auto fallback = defaults_.find(key);
  return fallback != defaults_.end() && fallback->second;
}

}  // namespace services
