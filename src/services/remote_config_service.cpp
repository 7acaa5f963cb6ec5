/*
 * Keeps one configuration in force, first from the stored copy and then from each completed fetch.
 * fetchConfigs() runs the download and the rewriting of the copy on a worker, which posts the
 * result to the inbox; the early refusals are posted there too. Results thus reach deliver() on
 * the draining thread, which replaces config_, runs the handlers and completes the pending.
 */
#include "services/remote_config_service.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/storage/durable_file.h"

namespace services {

namespace {
constexpr const char* kLogPrefix = "remote configuration: ";
}

ConfigDocument::ConfigDocument(DocumentJson object) : object_(std::move(object)) {
  // Anything but an object becomes an empty one, so find() simply misses and size() is 0.
  if (!object_.is_object()) object_ = DocumentJson::object();
}

const DocumentJson* ConfigDocument::find(std::string_view key) const {
  const auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

RemoteConfigService::RemoteConfigService(ServiceContext& context,
                                         const GameServicesPlatform& platform,
                                         std::optional<DocumentAddress> address, FetchLimits limits,
                                         std::filesystem::path copyFile)
    : context_(context),
      platform_(platform),
      address_(std::move(address)),
      limits_(limits),
      copyFile_(std::move(copyFile)) {
  loadCopy();
}

void RemoteConfigService::loadCopy() {
  std::string text;
  std::string error;
  const auto status = engine::readFileBytes(copyFile_, text, &error);
  // Having no copy yet is normal on a first start, so it is silent; an unreadable or unparsable
  // one is logged. Either way config_ stays empty and origin_ stays None.
  if (status == engine::ReadStatus::Missing) return;
  FetchedDocument copy;
  if (status == engine::ReadStatus::Failed) {
    copy.error = error;
  } else {
    copy = parseDocument(std::move(text), limits_);
  }
  if (!copy.ok()) {
    engine::log::warning(std::string(kLogPrefix) + "the stored copy '" + copyFile_.string() +
                         "' is not used: " + copy.error);
    return;
  }
  config_ = ConfigDocument(std::move(copy.document));
  origin_ = ConfigOrigin::Cached;
}

int RemoteConfigService::addFetchCompleted(FetchCompleted handler) {
  // Ids count up from 1 and are not reused: after 1 is removed the next handler gets 2, so a stale
  // id cannot remove it.
  const int id = nextHandlerId_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void RemoteConfigService::removeFetchCompleted(int id) {
  std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

PendingPtr<FetchOutcome> RemoteConfigService::fetchConfigs(const UserAttributes&,
                                                           const AppAttributes&) {
  auto pending = makePending<FetchOutcome>();
  // Posts the failure rather than completing the pending here, so the caller sees the same order
  // of events whether or not a worker ran.
  auto notCompleted = [&](FetchStatus status, std::string error) {
    FetchedDocument fetched;
    fetched.status = status;
    fetched.error = std::move(error);
    context_.inbox.post([this, pending, fetched = std::move(fetched)]() mutable {
      deliver(pending, std::move(fetched));
    });
  };
  if (!address_) {
    notCompleted(FetchStatus::TransportFailed, "no configuration address");
    return pending;
  }
  if (address_->isNetwork() && !hasConnection()) {
    notCompleted(FetchStatus::Offline, "no network");
    return pending;
  }
  RequestHeaders headers;
  if (platform_.isSignedIn()) headers.emplace_back(kPlayerIdHeader, platform_.playerId());
  // The worker gets copies of the address, limits, headers and path; through this it reaches only
  // the inbox.
  const bool started = context_.jobs.start([this, pending, address = *address_, limits = limits_,
                                            headers, copyFile = copyFile_](std::stop_token stop) {
    FetchedDocument fetched = fetchDocument(address, limits, headers, stop);
    // Stored before posting, since the post moves fetched away. A failed write costs only the
    // copy: the document is still delivered.
    if (fetched.ok()) {
      std::string error;
      if (!engine::writeFileDurably(copyFile, fetched.text, &error)) {
        engine::log::warning(std::string(kLogPrefix) + "the copy of the configuration " +
                             "could not be stored: " + error);
      }
    }
    context_.inbox.post([this, pending, fetched = std::move(fetched)]() mutable {
      deliver(pending, std::move(fetched));
    });
  });
  if (!started) notCompleted(FetchStatus::Cancelled, "the services are shutting down");
  return pending;
}

void RemoteConfigService::deliver(const PendingPtr<FetchOutcome>& pending,
                                  FetchedDocument fetched) {
  const std::string from = address_ ? "'" + address_->display + "'" : "nowhere";
  FetchOutcome outcome;
  outcome.status = fetched.status;
  if (!fetched.ok()) {
    outcome.error = fetched.error;
    engine::log::warning(std::string(kLogPrefix) + "the fetch from " + from +
                         " did not complete (" + std::string(toString(fetched.status)) + ": " +
                         fetched.error + "); the values in force are kept");
    pending->complete(std::move(outcome));
    return;
  }
  outcome.completed = true;
  config_ = ConfigDocument(std::move(fetched.document));
  origin_ = ConfigOrigin::Remote;
  ++completedFetches_;
  engine::log::info(std::string(kLogPrefix) + "fetched " + std::to_string(config_.size()) +
                    " values from " + from);
  // A handler may add or remove handlers: run a copy.
  const auto handlers = handlers_;
  // Because of the copy, a handler removed during this loop still runs in it, and one added waits
  // for the next completed fetch.
  for (const auto& [id, handler] : handlers) handler(config_);
  // Completed last, so a routine waiting on it finds the handlers' work done.
  pending->complete(std::move(outcome));
}

}  // namespace services
