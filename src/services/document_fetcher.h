#pragma once
// Fetches a configuration document: one JSON object, from an HTTP(S) server
// or from a local file, within a size and a time limit.
//
// Addresses come from the command line or the game's settings, never from a
// fetched document. A fetch either delivers a JSON object or says why not;
// it never throws. Fetching blocks: call it from a worker thread only.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

// Documents keep their members in the order received.
using DocumentJson = nlohmann::ordered_json;

struct FetchLimits {
  // A larger document (after decompression) is refused.
  std::size_t maxBytes = std::size_t{1} << 20;
  // Wall-clock time for the whole fetch, from connecting to the last byte.
  std::chrono::milliseconds timeout{4000};
};

// Documents are plain key-value objects; deeper nesting is refused unread.
inline constexpr int kMaxDocumentDepth = 32;

struct DocumentAddress {
  enum class Kind { Http, Https, File };
  Kind kind = Kind::File;
  std::string origin;          // "http://127.0.0.1:8080" (Http, Https)
  std::string target;          // "/config.json?v=2" (Http, Https)
  std::filesystem::path file;  // (File)
  // The address for logs: scheme, host, port and path only (no query, which
  // may carry a key).
  std::string display;

  bool isNetwork() const { return kind != Kind::File; }
};

// Reads "http://host[:port][/path][?query]", "https://...", "file:///path"
// or a plain file path. User names and passwords in addresses are refused
// (they would end up in logs), and so are other schemes. On failure returns
// nothing and fills *error (when given).
std::optional<DocumentAddress> parseDocumentAddress(std::string_view text,
                                                    std::string* error = nullptr);

// The address of a sibling document: the same folder (or URL path) with the
// last path segment replaced by `fileName`, e.g. .../config.json -> .../experiments.json.
DocumentAddress siblingAddress(const DocumentAddress& address, std::string_view fileName);

enum class FetchStatus {
  Ok,
  Offline,          // not tried: the device has no network
  TransportFailed,  // no connection, refused, reset, missing file
  TimedOut,
  Cancelled,   // the game is shutting down
  TooLarge,    // more than FetchLimits::maxBytes
  HttpError,   // a status other than 200 (redirects are not followed)
  Unreadable,  // not a JSON object, too deep, or not UTF-8
};

std::string_view toString(FetchStatus status);

struct FetchedDocument {
  FetchStatus status = FetchStatus::TransportFailed;
  DocumentJson document;  // a JSON object when ok()
  std::string text;       // the document's bytes when ok()
  std::string error;      // why not, for the log
  bool ok() const { return status == FetchStatus::Ok; }
};

using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

// Fetches and checks the document at `address`. `stop` cancels a fetch in
// flight (shutdown). Blocking; never throws.
FetchedDocument fetchDocument(const DocumentAddress& address, const FetchLimits& limits,
                              const RequestHeaders& headers, std::stop_token stop);

// Checks that `text` is one JSON object within the limits.
FetchedDocument parseDocument(std::string text, const FetchLimits& limits);

// Outside text (a key or value of a fetched document) made safe for a log
// line: in single quotes, control characters escaped, cut after `maxBytes`.
std::string quoteForLog(std::string_view text, std::size_t maxBytes = 64);

}  // namespace services
