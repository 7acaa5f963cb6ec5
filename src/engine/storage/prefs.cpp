/*
 * Keeps preferences in memory and saves them as one JSON file from a background thread. The
 * constructor loads the file before it starts the writer; setters then change the maps, a running
 * byte total and a dirty flag. flush() turns the whole state into text and hands it over, so disk
 * work stays off the calling thread, while flushAndWait(), waitIdle() and the destructor do wait
 * for it. A failed write is repeated by a later flush, after a growing delay. An unreadable file
 * is moved aside, and if that fails saving is blocked for the session.
 */
#include "engine/storage/prefs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>

#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_record.h"
#include "engine/storage/kept_aside.h"

namespace engine {
namespace {

// toJsonText() pairs these names with the variant index of a value, so their order must follow the
// alternatives of Value; otherwise entries would be written under the wrong section.
constexpr const char* kSections[] = {"int", "float", "string"};

// JSON text holds only valid UTF-8, so keys and strings are checked when set
// (nlohmann's serialiser throws on anything else).
bool isValidUtf8(std::string_view text) {
  try {
    (void)json_detail::Json(std::string(text)).dump();
    return true;
  } catch (const json_detail::Json::type_error&) {
    return false;
  }
}

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Appends `text` (valid UTF-8) as a JSON string literal.
void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // plainStart is the first byte not yet copied. Unescaped runs are appended whole: for a"b the
  // loop appends a, then the escaped quote, and the line after the loop appends b.
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that the bytes of multi-byte UTF-8 characters (0x80 and up) compare as above
    // 0x20 and are copied unchanged.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out += text.substr(plainStart, i - plainStart);
    plainStart = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        out += escape;
      }
    }
  }
  out += text.substr(plainStart);
  out += '"';
}

void appendJsonValue(std::string& out, int value) {
  // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Shortest form that reads back as the same float; "2.0" rather than "2".
void appendJsonValue(std::string& out, float value) {
  char digits[32];
  const std::string_view text(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  out += text;
  // 2 becomes "2.0", while "0.5" and "1e+10" stay as they are. The value must be finite, since
  // "inf" would also get the suffix; setFloat() and the loader both refuse such values.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void appendJsonValue(std::string& out, const std::string& value) { appendJsonString(out, value); }

// The length of appendJsonString's output for `text`.
std::size_t jsonStringBytes(std::string_view text) {
  // Starts with the two quotes. The cases below must stay in step with the escapes in
  // appendJsonString(), or bytes_ would no longer match the text.
  std::size_t bytes = 2;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != '"' && c != '\\') {
      bytes += 1;
    } else if (c == '"' || c == '\\' || c == '\n' || c == '\t' || c == '\r' || c == '\b' ||
               c == '\f') {
      bytes += 2;
    } else {
      bytes += 6;
    }
  }
  return bytes;
}

// What one entry adds to the file: its key, its value, the indent, ": " and
// ",\n" (numbers counted at their longest).
template <class Value>
std::size_t entryBytes(std::string_view key, const Value& value) {
  // 8 spaces of indent, 2 bytes for ": " and 2 for ",\n". A number under the key Volume thus
  // counts 8 + 16 + 12 = 36 bytes. Numbers have one fixed size, so removing an entry takes off
  // exactly what adding it put on.
  constexpr std::size_t kPunctuation = 12;
  constexpr std::size_t kLongestNumber = 16;
  const std::size_t valueBytes = std::holds_alternative<std::string>(value)
                                     ? jsonStringBytes(std::get<std::string>(value))
                                     : kLongestNumber;
  return jsonStringBytes(key) + valueBytes + kPunctuation;
}

// The file's braces and section names.
constexpr std::size_t kFrameBytes = 64;

// Seconds before retrying after `failures` failed writes in a row.
double retryDelay(int failures) {
  constexpr double kFirst = 1;
  constexpr double kLongest = 60;
  double delay = kFirst;
  // Doubles once per failure after the first: 1, 2, 4, 8, 16, 32 seconds, then 60, since the 64 of
  // the seventh failure is cut to the limit.
  for (int i = 1; i < failures && delay < kLongest; ++i) delay *= 2;
  return std::min(delay, kLongest);
}

// A steady clock, so that changing the system time neither shortens nor stretches a retry delay.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The one background thread that saves snapshots; a newer snapshot replaces a
// pending one.
class PreferenceStore::Writer {
 public:
  explicit Writer(std::filesystem::path file) : file_(std::move(file)) {}

  // Writes what is still pending before the thread ends.
  ~Writer() {
    {
      // Set under the lock, so the writer cannot miss it between testing its wait condition and
      // going to sleep.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void submit(std::string text) {
    {
      std::lock_guard lock(mutex_);
      pending_ = std::move(text);
    }
    wake_.notify_one();
  }

  // Waits until the latest snapshot is written; returns whether it was.
  bool waitIdle() {
    std::unique_lock lock(mutex_);
    // run() empties pending_ before it starts writing, so writing_ is needed to cover the time
    // until the write has finished.
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
    return failures_ == 0;
  }

  // Failed writes in a row, the latest included; 0 once one succeeds.
  int failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || stopping_; });
      // Nothing pending here means stopping_ is set. Testing pending_ rather than stopping_ is
      // what lets a last snapshot be written before the thread ends.
      if (!pending_) break;
      const std::string text = std::move(*pending_);
      pending_.reset();
      writing_ = true;
      // The lock is released during the disk write, so submit() and failures() do not wait for it.
      // A snapshot submitted meanwhile is picked up on the next round.
      lock.unlock();

      std::string error;
      const bool ok = writeFileDurably(file_, text, &error);
      // Reads failures_ without the lock, which is fine because this thread alone changes it. It
      // still holds the count before this attempt, as report() expects.
      report(ok, error, failures_);

      lock.lock();
      writing_ = false;
      // The failed text is not kept for another try here; the count tells the store to submit a
      // fresh snapshot.
      failures_ = ok ? 0 : failures_ + 1;
      idle_.notify_all();
    }
    if (failures_ > 0) {
      log::error("preferences were not saved to " + quoted(file_) + ": " +
                 std::to_string(failures_) + " attempt(s) failed, the last with: " + lastError_);
    }
  }

  // A failure is logged when it first happens (or its reason changes), not at
  // every retry; the count follows once saving works again.
  void report(bool ok, const std::string& error, int failuresBefore) {
    if (ok) {
      if (failuresBefore > 0) {
        log::info("preferences saved to " + quoted(file_) + " again, after " +
                  std::to_string(failuresBefore) + " failed attempt(s)");
      }
      // Cleared so that the same reason is logged again if saving breaks anew later.
      lastError_.clear();
      return;
    }
    if (error == lastError_) return;
    log::error("could not save preferences to " + quoted(file_) + ": " + error +
               "; retrying less and less often");
    lastError_ = error;
  }

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::string> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  int failures_ = 0;
  // Only the writer thread touches it.
  std::string lastError_;
  std::thread thread_{[this] { run(); }};  // Last, so it starts after the fields above.
};

PreferenceStore::PreferenceStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "prefs.json"), clock_(steadySeconds) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    log::error("cannot create preferences folder " + quoted(folder_) + ": " + ec.message());
  } else {
    // Runs before the writer exists, so nothing can write the file while it is being read or
    // moved.
    load();
  }
  // Created even when the folder could not be, because the other methods use writer_ without
  // testing it.
  writer_ = std::make_unique<Writer>(file_);
}

PreferenceStore::~PreferenceStore() {
  // A failed last write leaves dirty_ false, so the failure count is tested too; this gives the
  // snapshot one more try, without regard to the retry delay.
  if (!savingBlocked_ && (dirty_ || writer_->failures() > 0)) submit();
  // Joins the writer thread, and so returns after the final write has been tried.
  writer_.reset();
}

// Returns the value stored under the key with exactly type T, or null; types are not converted, so
// getFloat() on a key that holds just an int gives the default. otherTypes_ holds further values
// only for keys that are also in values_, which is why a miss there ends the search.
template <class T>
const T* PreferenceStore::find(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  if (const T* value = std::get_if<T>(&it->second)) return value;
  for (auto [other, end] = otherTypes_.equal_range(key); other != end; ++other) {
    if (const T* value = std::get_if<T>(&other->second)) return value;
  }
  return nullptr;
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
  const int* value = find<int>(key);
  return value ? *value : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
  const float* value = find<float>(key);
  return value ? *value : defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
  const std::string* value = find<std::string>(key);
  return value ? *value : std::string(defaultValue);
}

void PreferenceStore::setInt(std::string_view key, int value) { set(key, value); }

void PreferenceStore::setFloat(std::string_view key, float value) {
  // to_chars would spell these inf or nan, which is not JSON, and the whole file would then fail
  // to parse at the next start.
  if (!std::isfinite(value)) {
    log::warning("preferences: refusing non-finite float for key '" + std::string(key) + "'");
    return;
  }
  set(key, value);
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
  // Tested before the UTF-8 check, which copies and serialises the whole string.
  if (value.size() > kMaxValueBytes) {
    log::warning("preferences: refusing a value of " + std::to_string(value.size()) +
                 " bytes for key '" + std::string(key.substr(0, kMaxKeyBytes)) + "' (at most " +
                 std::to_string(kMaxValueBytes) + ")");
    return;
  }
  if (!isValidUtf8(value)) {
    log::warning("preferences: refusing string that is not valid UTF-8 for key '" +
                 std::string(key) + "'");
    return;
  }
  set(key, std::string(value));
}

// values_ alone is enough, since a key in otherTypes_ is in values_ as well.
bool PreferenceStore::hasKey(std::string_view key) const { return values_.contains(key); }

void PreferenceStore::erase(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  // The size has to be taken off while the entry still exists.
  bytes_ -= entryBytes(it->first, it->second);
  values_.erase(it);
  for (auto [other, end] = otherTypes_.equal_range(key); other != end;) {
    bytes_ -= entryBytes(other->first, other->second);
    other = otherTypes_.erase(other);
  }
  dirty_ = true;
}

void PreferenceStore::deleteKey(std::string_view key) { erase(key); }

void PreferenceStore::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  otherTypes_.clear();
  bytes_ = 0;
  dirty_ = true;
}

void PreferenceStore::flush() {
  if (savingBlocked_) return;
  const int failures = writer_->failures();
  // Forgets the old streak, so that the first failure of a new one sets its own deadline.
  if (failures == 0) failuresSeen_ = 0;
  if (!dirty_ && failures == 0) return;
  if (failures > 0) {
    const double now = clock_();
    // The deadline is set once per new failure count. Setting it on every call would keep pushing
    // it ahead and the retry would never come due. If the third failure is first seen at second
    // 100, the retry waits until 104.
    if (failures != failuresSeen_) {
      failuresSeen_ = failures;
      retryAt_ = now + retryDelay(failures);
    }
    // New changes wait as well; dirty_ stays set, so they go out with the retry.
    if (now < retryAt_) return;
  }
  submit();
}

bool PreferenceStore::flushAndWait() {
  if (savingBlocked_) return false;
  // Does not wait for the retry delay, as the caller wants an answer now.
  if (dirty_ || writer_->failures() > 0) submit();
  return writer_->waitIdle();
}

void PreferenceStore::submit() {
  writer_->submit(toJsonText());
  // Cleared at the handover, not after a successful write; from here on failures() is what shows
  // that the text did not reach the disk.
  dirty_ = false;
}

void PreferenceStore::waitIdle() { writer_->waitIdle(); }

int PreferenceStore::failedWrites() const { return writer_->failures(); }

// The common end of all setters. Every refusal comes before the first change, so a refused call
// leaves the maps, bytes_ and dirty_ as they were.
void PreferenceStore::set(std::string_view key, Value value) {
  if (key.size() > kMaxKeyBytes) {
    log::warning("preferences: refusing a key of " + std::to_string(key.size()) +
                 " bytes (at most " + std::to_string(kMaxKeyBytes) + ")");
    return;
  }
  if (!isValidUtf8(key)) {
    log::warning("preferences: refusing key that is not valid UTF-8");
    return;
  }
  const auto it = values_.find(key);
  // An unchanged value causes no write. If the key also has values of other types, the call goes
  // on, so that they are dropped.
  if (it != values_.end() && it->second == value && !otherTypes_.contains(key)) return;
  // Computes the total as if the key were absent, then adds the new entry. Replacing a number
  // under Volume by the string loud takes off 36 bytes and adds 8 + 6 + 12 = 26.
  std::size_t without = bytes_;
  if (it != values_.end()) {
    without -= entryBytes(it->first, it->second);
    for (auto [other, end] = otherTypes_.equal_range(key); other != end; ++other) {
      without -= entryBytes(other->first, other->second);
    }
  }
  const std::size_t with = without + entryBytes(key, value);
  // The same limit that load() passes when it reads the file.
  if (with + kFrameBytes > kMaxFileBytes) {
    log::warning("preferences: refusing key '" + std::string(key) + "': the file would pass " +
                 std::to_string(kMaxFileBytes) + " bytes");
    return;
  }
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
    // After a set the key has one type; a value left here would still be found by the getter of
    // its old type.
    otherTypes_.erase(std::string(key));
  }
  bytes_ = with;
  dirty_ = true;
}

// Written by hand rather than through nlohmann::json: this runs on the frame's
// thread, and building a json value first costs several times as much. The
// layout matches nlohmann's 4-space pretty print.
std::string PreferenceStore::toJsonText() const {
  std::string out;
  // bytes_ counts numbers at their longest, so this leaves room enough for the appends below.
  out.reserve(bytes_ + kFrameBytes);
  out += '{';
  // kSections[i] holds the values whose variant index is i.
  for (size_t section = 0; section < std::size(kSections); ++section) {
    out += section == 0 ? "\n    \"" : ",\n    \"";
    out += kSections[section];
    out += "\": {";
    bool empty = true;
    auto append = [&](const std::string& key, const Value& value) {
      // Both maps are walked once per section and entries of other sections are skipped. A key
      // with two types therefore appears in two sections, not twice in one.
      if (value.index() != section) return;
      out += empty ? "\n        " : ",\n        ";
      empty = false;
      appendJsonString(out, key);
      out += ": ";
      std::visit([&out](const auto& v) { appendJsonValue(out, v); }, value);
    };
    for (const auto& [key, value] : values_) append(key, value);
    for (const auto& [key, value] : otherTypes_) append(key, value);
    out += empty ? "}" : "\n    }";
  }
  out += "\n}\n";
  return out;
}

void PreferenceStore::load() {
  std::string text;
  std::string error;
  switch (readFileBytes(file_, text, &error, kMaxFileBytes)) {
    case ReadStatus::Missing:
      // No file yet is the normal first start: the store stays empty and nothing is logged.
      return;
    case ReadStatus::Failed:
      moveAside(error);
      return;
    case ReadStatus::Ok:
      parse(text);
      return;
  }
}

void PreferenceStore::parse(const std::string& text) {
  json_detail::Json json;
  std::string error;
  if (!json_detail::parseJsonObject(text, json, &error)) {
    moveAside(error);
    return;
  }
  // All sections are checked before any is loaded, so a malformed file is moved aside whole. A
  // section that is absent is accepted and loads nothing.
  for (const char* section : kSections) {
    const auto it = json.find(section);
    if (it != json.end() && !it->is_object()) {
      moveAside("member '" + std::string(section) + "' is " + it->type_name() +
                ", expected object");
      return;
    }
  }
  for (const auto& [name, member] : json.items()) {
    if (name != "int" && name != "float" && name != "string") {
      log::warning("preferences file " + quoted(file_) + ": ignoring unknown member '" + name +
                   "'");
    }
  }

  // Reads one section's entries as T, skipping (with a warning) entries of
  // another type or too large. A key already loaded from an earlier section
  // keeps both values (see the top of prefs.h).
  auto loadSection = [&]<class T>(const char* section, T) {
    const auto it = json.find(section);
    if (it == json.end()) return;
    for (const auto& [key, entry] : it->items()) {
      T value{};
      std::string why;
      if (key.size() > kMaxKeyBytes) {
        why = "the key is longer than " + std::to_string(kMaxKeyBytes) + " bytes";
      } else if (json_detail::fromJsonValue(entry, value, std::string(section) + "." + key, &why)) {
        if constexpr (std::is_same_v<T, std::string>) {
          if (value.size() > kMaxValueBytes) {
            why = "the value is longer than " + std::to_string(kMaxValueBytes) + " bytes";
          }
        }
      }
      // An empty reason means the entry was accepted. A skipped entry costs just itself, and the
      // rest of the section still loads.
      if (!why.empty()) {
        log::warning("preferences file " + quoted(file_) + ": skipping key '" +
                     key.substr(0, kMaxKeyBytes) + "': " + why);
        continue;
      }
      bytes_ += entryBytes(key, Value(value));
      // emplace() does not overwrite, so the first type loaded keeps its place. It is given a
      // copy, which leaves value intact for the move into otherTypes_.
      if (!values_.emplace(key, value).second) {
        log::warning("preferences file " + quoted(file_) + ": key '" + key +
                     "' is stored with two types; keeping both");
        otherTypes_.emplace(key, std::move(value));
      }
    }
  };
  // This order decides which type lands in values_: a key found under both int and string has its
  // int there and its string in otherTypes_.
  loadSection("int", int{});
  loadSection("float", float{});
  loadSection("string", std::string{});
}

void PreferenceStore::moveAside(std::string_view reason) {
  values_.clear();
  otherTypes_.clear();
  bytes_ = 0;
  const std::filesystem::path aside = nextKeptAsidePath(folder_, "prefs.json.corrupt-", "");
  if (std::rename(file_.c_str(), aside.c_str()) != 0) {
    // Read at once, before another call can change errno.
    const std::string why = std::generic_category().message(errno);
    // Saving now would overwrite the player's file, which could not be kept. Setters and getters
    // go on working in memory.
    savingBlocked_ = true;
    log::error("preferences file " + quoted(file_) + " is unreadable (" + std::string(reason) +
               ") and could not be moved to " + quoted(aside) + " (" + why +
               "); preferences will not be saved this session");
    return;
  }
  log::error("preferences file " + quoted(file_) + " is unreadable (" + std::string(reason) +
             "); moved it to " + quoted(aside) + " and starting with empty preferences");
}

}  // namespace engine
