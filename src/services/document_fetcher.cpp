/*
 * Turns the text of an address into a checked file, http or https target, fetches it within a time
 * and size limit, and hands back either a parsed JSON object or a status with a message. Control
 * runs from parseDocumentAddress to fetchDocument, which picks the file or the network path; both
 * end in parseDocument, so the same limits on size, nesting and shape apply to either source.
 * Failures are returned as values rather than thrown. No state is kept between calls, and a
 * network fetch starts one helper thread that is joined before the result is chosen.
 */
#include "services/document_fetcher.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"

namespace services {
namespace {

using Json = DocumentJson;

// Only `text` is folded to lower case, so `prefix` must already be lower case or it can't match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Always returns false, so a parser can store its message and leave in one statement. A null
// `error` just discards the message.
bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// "scheme:" at the start of an address, lowercased; empty when there is none.
std::string schemeOf(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return {};
  for (std::size_t i = 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ':') {
      std::string scheme(text.substr(0, i));
      for (char& s : scheme) s = static_cast<char>(std::tolower(static_cast<unsigned char>(s)));
      return scheme;
    }
    // A character that can't be part of a scheme ends the scan, so "data/a:b.json" stops at the
    // slash and counts as having no scheme.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

bool parseNetworkAddress(std::string_view text, std::string_view scheme, DocumentAddress& out,
                         std::string* error) {
  std::string_view rest = text.substr(scheme.size() + 3);  // after "scheme://"
  // Without a path, query or fragment the search returns npos, and min() turns that into the whole
  // length.
  const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view target = rest.substr(authorityEnd);
  // A fragment is meaningful only to the client, so it is cut off and not sent.
  if (const std::size_t hash = target.find('#'); hash != std::string_view::npos) {
    target = target.substr(0, hash);
  }
  if (authority.find('@') != std::string_view::npos) {
    return fail(error, "user names and passwords are not accepted in addresses");
  }
  std::string_view host = authority;
  std::string_view port;
  // A bracketed IPv6 host holds colons of its own, so the port is looked for only after the ']'.
  // "[::1]:8080" splits into host "[::1]" and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail(error, "unclosed '[' in the host");
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail(error, "unexpected text after the host");
      port = after.substr(1);
    }
  } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty() || host == "[]") return fail(error, "the address has no host");
  // The ends_with test catches "host:", where the port is empty though a colon was given;
  // from_chars then fails on the empty text and the address is refused.
  if (!port.empty() || authority.ends_with(':')) {
    int number = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (ec != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535) {
      return fail(error, "the port must be a number from 1 to 65535");
    }
  }
  out.kind = scheme == "https" ? DocumentAddress::Kind::Https : DocumentAddress::Kind::Http;
  out.origin = std::string(scheme) + "://" + std::string(authority);
  out.target = target.empty() ? "/" : std::string(target);
  // A query straight after the host leaves a target of "?x=1", but an HTTP request target needs a
  // leading slash, so it becomes "/?x=1".
  if (out.target.front() != '/') out.target.insert(out.target.begin(), '/');
  const std::size_t query = out.target.find('?');
  // The display form leaves out the query, which may carry values that don't belong in messages.
  // With no '?' the position is npos and the whole target is kept.
  out.display = out.origin + out.target.substr(0, query);
  return true;
}

FetchedDocument failure(FetchStatus status, std::string error) {
  FetchedDocument result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

FetchedDocument outOfTime(const FetchLimits& limits) {
  return failure(FetchStatus::TimedOut,
                 "no complete answer within " + std::to_string(limits.timeout.count()) + " ms");
}

std::string sizeText(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

// Runs its checks from cheap to costly, so that an oversized or unsuitable file is turned down
// before its bytes are loaded.
FetchedDocument fetchFile(const DocumentAddress& address, const FetchLimits& limits) {
  std::error_code ec;
  const auto status = std::filesystem::status(address.file, ec);
  if (ec || !std::filesystem::exists(status)) {
    return failure(FetchStatus::TransportFailed, "no such file");
  }
  // A pipe or a device could block the worker for ever or never end.
  if (!std::filesystem::is_regular_file(status)) {
    return failure(FetchStatus::Unreadable, "not a regular file");
  }
  // An error from file_size is not fatal here: the read goes ahead, and parseDocument measures the
  // text again. That second check also covers a file that grew in between.
  const auto size = std::filesystem::file_size(address.file, ec);
  if (!ec && size > limits.maxBytes) {
    return failure(FetchStatus::TooLarge, "larger than " + sizeText(limits.maxBytes));
  }
  std::string text;
  std::string error;
  if (engine::readFileBytes(address.file, text, &error) != engine::ReadStatus::Ok) {
    return failure(FetchStatus::TransportFailed, error.empty() ? "cannot be read" : error);
  }
  return parseDocument(std::move(text), limits);
}

// Runs the request on the calling thread while a watchdog thread enforces the overall deadline.
// The callbacks only set flags and return false to break off; the flags are turned into a status
// once the watchdog has been joined.
FetchedDocument fetchHttp(const DocumentAddress& address, const FetchLimits& limits,
                          const RequestHeaders& headers, std::stop_token stop) {
  httplib::Client client(address.origin);
  if (!client.is_valid()) return failure(FetchStatus::TransportFailed, "unusable address");
  client.set_connection_timeout(limits.timeout);
  client.set_read_timeout(limits.timeout);
  client.set_write_timeout(limits.timeout);
  client.set_keep_alive(false);
  // Redirects are not followed, so a 302 ends as HttpError with "HTTP status 302" and the request
  // headers go to no other host.
  client.set_follow_location(false);

  httplib::Headers requestHeaders{{"Accept", "application/json"}};
  for (const auto& [name, value] : headers) requestHeaders.emplace(name, value);

  // The socket's own timeouts bound each read, not the whole exchange: a
  // watchdog stops the request at the deadline (or at shutdown).
  std::mutex mutex;
  std::condition_variable_any wake;
  bool finished = false;
  // Atomic because the watchdog sets it while the callbacks read it without the mutex. `timedOut`
  // can be a plain bool, as it is read only after the join.
  std::atomic<bool> abandoned{false};
  bool timedOut = false;
  const auto started = std::chrono::steady_clock::now();
  std::jthread watchdog([&](std::stop_token) {
    const auto deadline = started + limits.timeout;
    std::unique_lock lock(mutex);
    // Returns true only if the request finished; otherwise the deadline passed or a stop was
    // requested, and the next line tells the two apart.
    if (wake.wait_until(lock, stop, deadline, [&] { return finished; })) return;
    timedOut = !stop.stop_requested();
    abandoned = true;
    // stop() only reaches a request that has its socket; repeat until done.
    while (!finished) {
      // The lock is released around stop() so that the requesting thread can set `finished` in the
      // meantime, which is what ends this loop.
      lock.unlock();
      client.stop();
      lock.lock();
      wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished; });
    }
  });

  int httpStatus = 0;
  bool tooLarge = false;
  bool badLength = false;
  std::string body;
  const auto result = client.Get(
      address.target, requestHeaders,
      [&](const httplib::Response& response) {
        httpStatus = response.status;
        if (response.status != 200) return false;
        if (response.has_header("Content-Length")) {
          const std::string length = response.get_header_value("Content-Length");
          std::uint64_t bytes = 0;
          const auto [end, ec] =
              std::from_chars(length.data(), length.data() + length.size(), bytes);
          // A length too big for 64 bits is reported as too large, not as malformed. "12x" parses
          // as 12 but leaves text over, so it falls through to the badLength check below.
          if (ec == std::errc::result_out_of_range ||
              (ec == std::errc() && bytes > limits.maxBytes)) {
            tooLarge = true;
            return false;
          }
          if (ec != std::errc() || end != length.data() + length.size()) {
            badLength = true;
            return false;
          }
        }
        return !abandoned.load();
      },
      [&](const char* data, std::size_t length) {
        if (abandoned.load()) return false;
        // Still needed after the header check, since a response may come without a Content-Length.
        // With a limit of 1000 and 900 bytes held, a chunk of 100 fits and one of 101 ends the
        // transfer.
        if (body.size() + length > limits.maxBytes) {
          tooLarge = true;
          return false;
        }
        body.append(data, length);
        return true;
      });
  {
    // Set under the mutex so that the watchdog can't test the flag, miss the change and then sleep
    // through the notification.
    std::lock_guard lock(mutex);
    finished = true;
  }
  wake.notify_all();
  watchdog.join();

  // The flags are tested before `result`, because a callback that returns false also makes the
  // request itself fail, and the generic connection message would hide the real cause. Timeout
  // comes first: once the deadline has fired, even a body that arrived in full is discarded.
  if (timedOut) return outOfTime(limits);
  if (abandoned) return failure(FetchStatus::Cancelled, "cancelled");
  if (tooLarge) return failure(FetchStatus::TooLarge, "larger than " + sizeText(limits.maxBytes));
  if (badLength) return failure(FetchStatus::Unreadable, "invalid Content-Length");
  if (httpStatus != 0 && httpStatus != 200) {
    return failure(FetchStatus::HttpError, "HTTP status " + std::to_string(httpStatus));
  }
  if (!result) {
    // The socket's own timeouts may fire before the watchdog does.
    if (result.error() == httplib::Error::ConnectionTimeout ||
        std::chrono::steady_clock::now() - started >= limits.timeout) {
      return outOfTime(limits);
    }
    return failure(FetchStatus::TransportFailed,
                   "connection failed (" + httplib::to_string(result.error()) + ")");
  }
  return parseDocument(std::move(body), limits);
}

}  // namespace

std::string_view toString(FetchStatus status) {
  switch (status) {
    case FetchStatus::Ok:
      return "ok";
    case FetchStatus::Offline:
      return "offline";
    case FetchStatus::TransportFailed:
      return "transport failed";
    case FetchStatus::TimedOut:
      return "timed out";
    case FetchStatus::Cancelled:
      return "cancelled";
    case FetchStatus::TooLarge:
      return "too large";
    case FetchStatus::HttpError:
      return "HTTP error";
    case FetchStatus::Unreadable:
      return "unreadable";
  }
  return "unknown";
}

std::optional<DocumentAddress> parseDocumentAddress(std::string_view text, std::string* error) {
  if (text.empty()) {
    fail(error, "the address is empty");
    return std::nullopt;
  }
  // Applies to file paths too, so a path with a space is refused. Line breaks are caught here
  // before the text can reach a request line.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') {
      fail(error, "the address holds spaces or control characters");
      return std::nullopt;
    }
  }
  DocumentAddress address;
  const std::string scheme = schemeOf(text);
  if (scheme == "http" || scheme == "https") {
    if (!startsWithNoCase(text, scheme + "://")) {
      fail(error, "expected '" + scheme + "://' before the host");
      return std::nullopt;
    }
    if (!parseNetworkAddress(text, scheme, address, error)) return std::nullopt;
    return address;
  }
  // Whatever has no "://" is taken as a plain path, so a drive letter as in "C:\a.json", which
  // schemeOf reads as "c", still ends up here as a file.
  std::string_view path = text;
  if (scheme == "file") {
    std::string_view rest = text.substr(5);
    if (rest.starts_with("//localhost/")) rest.remove_prefix(11);
    if (!rest.starts_with("///")) {
      fail(error, "a file address must be file:///absolute/path");
      return std::nullopt;
    }
    // Drops the two slashes of the empty host and keeps the third as the root: "///a/b.json"
    // becomes "/a/b.json".
    path = rest.substr(2);
  } else if (!scheme.empty() && text.substr(scheme.size()).starts_with("://")) {
    fail(error, "unsupported scheme '" + scheme + "' (use http, https, file or a path)");
    return std::nullopt;
  }
  address.kind = DocumentAddress::Kind::File;
  address.file = std::filesystem::path(path);
  address.display = address.file.string();
  return address;
}

// Replaces the last path segment and drops the query: target "/cfg/main.json?k=1" with "ads.json"
// becomes "/cfg/ads.json". Kind and origin carry over from the copy.
DocumentAddress siblingAddress(const DocumentAddress& address, std::string_view fileName) {
  DocumentAddress sibling = address;
  if (address.kind == DocumentAddress::Kind::File) {
    sibling.file = address.file.parent_path() / std::string(fileName);
    sibling.display = sibling.file.string();
    return sibling;
  }
  std::string path = address.target.substr(0, address.target.find('?'));
  path = path.substr(0, path.rfind('/') + 1) + std::string(fileName);
  sibling.target = path;
  sibling.display = address.origin + path;
  return sibling;
}

// Takes the text by value so that it can be moved into the result next to the parsed document,
// without a second copy.
FetchedDocument parseDocument(std::string text, const FetchLimits& limits) {
  if (text.size() > limits.maxBytes) {
    return failure(FetchStatus::TooLarge, "larger than " + sizeText(limits.maxBytes));
  }
  // Tested apart from the parse, which has the same depth limit, so that deep nesting gets its own
  // message instead of "not JSON".
  if (engine::jsonNestingDepth(text, kMaxDocumentDepth) > kMaxDocumentDepth) {
    return failure(FetchStatus::Unreadable,
                   "nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
  }
  Json document;
  if (!engine::parseJsonText(text, document, nullptr, kMaxDocumentDepth)) {
    return failure(FetchStatus::Unreadable, "not JSON (or not UTF-8)");
  }
  // Valid JSON with another top level, such as [1,2], is refused, so an Ok result always holds an
  // object.
  if (!document.is_object()) {
    return failure(FetchStatus::Unreadable,
                   std::string("not a JSON object (found ") + document.type_name() + ")");
  }
  FetchedDocument result;
  result.status = FetchStatus::Ok;
  result.document = std::move(document);
  result.text = std::move(text);
  return result;
}

// `maxBytes` counts input bytes, not output, and an escaped byte grows to four characters. With a
// limit of 3, the text a, b, newline, c becomes 'ab\x0a...'. Text of exactly `maxBytes` gets no
// dots, because the loop ends first.
std::string quoteForLog(std::string_view text, std::size_t maxBytes) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == maxBytes) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    // Quote and backslash are escaped along with control characters, so the closing quote stays
    // unambiguous and one value can't spread over several log lines.
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '\'') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += "'";
  return out;
}

FetchedDocument fetchDocument(const DocumentAddress& address, const FetchLimits& limits,
                              const RequestHeaders& headers, std::stop_token stop) {
  try {
    // For a file this is the only point where a stop is noticed; a network fetch goes on watching
    // the token while it runs.
    if (stop.stop_requested()) return failure(FetchStatus::Cancelled, "cancelled");
    if (address.kind == DocumentAddress::Kind::File) return fetchFile(address, limits);
    return fetchHttp(address, limits, headers, stop);
  } catch (const std::exception& e) {
    return failure(FetchStatus::TransportFailed, std::string("fetch failed: ") + e.what());
  }
}

}  // namespace services
