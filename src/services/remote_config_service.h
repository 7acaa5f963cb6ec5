#pragma once
// The placement configuration service: the remote configuration that the
// game's advertising and switches are steered by.
//
// The configuration is one JSON object from key to value, fetched from an
// address (HTTP, HTTPS or a local file; see document_fetcher.h). What counts
// as a completed fetch: a JSON object was received within the limits. Only
// then is the fetch-completed notification sent, and the document becomes
// the service's application configuration (appConfig). Anything else (no
// network, refused, timed out, an HTTP error, a document too large or not a
// JSON object) is not a completed fetch: it is logged, no notification is
// sent, and whatever the game holds stays in force.
//
// The service keeps its own copy of the last document it received in the
// data folder (kConfigCopyFileName), written on a worker thread; a new
// service starts from that copy (origin Cached) until it fetches.
//
// Main thread only; fetches run on the hub's worker threads and complete in
// a later frame.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/document_fetcher.h"
#include "services/game_services_platform.h"
#include "services/main_thread.h"
#include "services/service_context.h"

namespace services {

inline constexpr const char* kConfigCopyFileName = "remote-config.json";
// Request header naming the signed-in player to the configuration server.
inline constexpr const char* kPlayerIdHeader = "X-Player-Id";

// A received configuration: key to JSON value.
class ConfigDocument {
 public:
  ConfigDocument() = default;
  explicit ConfigDocument(DocumentJson object);
  // The value under `key`, or nullptr when absent.
  const DocumentJson* find(std::string_view key) const;
  std::size_t size() const { return object_.size(); }
  const DocumentJson& json() const { return object_; }

 private:
  DocumentJson object_ = DocumentJson::object();
};

enum class ConfigOrigin { None, Cached, Remote };

// Attributes sent with a fetch; the game sends none.
struct UserAttributes {};
struct AppAttributes {};

struct FetchOutcome {
  bool completed = false;
  FetchStatus status = FetchStatus::TransportFailed;
  std::string error;  // why it did not complete
};

class RemoteConfigService {
 public:
  using FetchCompleted = std::function<void(const ConfigDocument&)>;

  // No address: fetches never complete (the game keeps its cached values).
  RemoteConfigService(ServiceContext& context, const GameServicesPlatform& platform,
                      std::optional<DocumentAddress> address, FetchLimits limits,
                      std::filesystem::path copyFile);

  // The service's connectivity check: the platform reports a network.
  bool hasConnection() const { return context_.app.isOnline(); }

  // Handlers run on the main thread for every completed fetch, in the frame
  // that delivers it. Returns an id for removeFetchCompleted.
  int addFetchCompleted(FetchCompleted handler);
  void removeFetchCompleted(int id);

  // Starts a fetch; the result arrives in a later frame, after the
  // fetch-completed handlers have run.
  PendingPtr<FetchOutcome> fetchConfigs(const UserAttributes& user, const AppAttributes& app);

  const ConfigDocument& appConfig() const { return config_; }
  ConfigOrigin origin() const { return origin_; }
  const std::optional<DocumentAddress>& address() const { return address_; }
  int completedFetches() const { return completedFetches_; }
  const std::filesystem::path& copyFile() const { return copyFile_; }

 private:
  void loadCopy();
  void deliver(const PendingPtr<FetchOutcome>& pending, FetchedDocument fetched);

  ServiceContext& context_;
  const GameServicesPlatform& platform_;
  std::optional<DocumentAddress> address_;
  FetchLimits limits_;
  std::filesystem::path copyFile_;
  ConfigDocument config_;
  ConfigOrigin origin_ = ConfigOrigin::None;
  int completedFetches_ = 0;
  int nextHandlerId_ = 1;
  std::vector<std::pair<int, FetchCompleted>> handlers_;
};

}  // namespace services
