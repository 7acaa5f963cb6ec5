/*
 * Keeps typed preferences in memory and saves them as one JSON file from a background thread. The
 * constructor loads the file; setters change only the map and mark it dirty; flush() turns the
 * whole map into text and hands that to the Writer. The map has no lock, so the store's methods
 * must not run at the same time on several threads; the Writer's changing fields are shared under
 * its mutex. A file that cannot be read or parsed is renamed out of the way, and if that fails,
 * saving stays off.
 */
#include "engine/storage/prefs.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_record.h"

namespace engine {
namespace {

// Reordering these would file values under another type's name. parse() also spells the names out,
// so a new section has to be added there too.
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
  // First byte not yet copied; plain runs are appended in one piece. For a"b the quote at i = 1
  // appends a and sets this to 2, and the append after the loop adds b.
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up count as plain; as negative chars they would pass
    // for control characters.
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
  // A 32-bit int needs at most 11 characters (-2147483648), so the conversion cannot run out of
  // room.
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Shortest form that reads back as the same float; "2.0" rather than "2".
void appendJsonValue(std::string& out, float value) {
  char digits[32];
  const std::string_view text(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  out += text;
  // Text with an exponent, such as 1e+10, already reads as a float, and a suffix would make it
  // invalid JSON.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void appendJsonValue(std::string& out, const std::string& value) { appendJsonString(out, value); }

}  // namespace

// The one background thread that saves snapshots; a newer snapshot replaces a
// pending one.
class PreferenceStore::Writer {
 public:
  explicit Writer(std::filesystem::path file) : file_(std::move(file)) {}

  // Writes what is still pending before the thread ends.
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex, so that run() cannot miss it between testing its condition and going
      // to sleep.
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void submit(std::string text) {
    {
      std::lock_guard lock(mutex_);
      // Dropping an older text loses nothing, since each snapshot holds the whole map.
      pending_ = std::move(text);
    }
    wake_.notify_one();
  }

  void waitIdle() {
    std::unique_lock lock(mutex_);
    // Both tests are needed: run() empties pending_ before it starts the write, so pending_ alone
    // would look idle while the disk is still busy.
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
  }

  // True when the latest finished write failed and no newer one is pending.
  bool needsRetry() const {
    std::lock_guard lock(mutex_);
    return failed_ && !pending_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || stopping_; });
      // The wait ended with nothing pending, so it was a stop request. With a snapshot still
      // waiting, the loop writes it first and returns on the next round.
      if (!pending_) return;
      const std::string text = std::move(*pending_);
      // Moving the string out leaves the optional engaged; without the reset the next round would
      // take the moved-from string for a new snapshot.
      pending_.reset();
      writing_ = true;
      // Released for the slow disk work, so that submit() and needsRetry() on the caller's thread
      // do not wait for an fsync.
      lock.unlock();

      std::string error;
      const bool ok = writeFileDurably(file_, text, &error);
      if (!ok) log::error("could not save preferences to " + quoted(file_) + ": " + error);

      lock.lock();
      writing_ = false;
      failed_ = !ok;
      idle_.notify_all();
    }
  }

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::string> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  bool failed_ = false;
  std::thread thread_{[this] { run(); }};  // Last, so it starts after the fields above.
};

PreferenceStore::PreferenceStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "prefs.json") {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    log::error("cannot create preferences folder " + quoted(folder_) + ": " + ec.message());
  } else {
    load();
  }
  // Created after load(), which may rename the file, so no background write can overlap that move.
  writer_ = std::make_unique<Writer>(file_);
}

PreferenceStore::~PreferenceStore() {
  // This only queues the text; destroying the writer then finishes the write and joins the thread,
  // so the destructor may block on the disk.
  flush();
  writer_.reset();
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // A key stored with another type counts as absent: after setInt("a", 1), getFloat("a", 0.5f)
  // returns 0.5 and converts nothing.
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(defaultValue);
}

void PreferenceStore::setInt(std::string_view key, int value) { set(key, value); }

void PreferenceStore::setFloat(std::string_view key, float value) {
  // appendJsonValue() would write infinity as inf, which is not JSON, and the whole file would be
  // refused at the next load.
  if (!std::isfinite(value)) {
    log::warning("preferences: refusing non-finite float for key '" + std::string(key) + "'");
    return;
  }
  set(key, value);
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
  if (!isValidUtf8(value)) {
    log::warning("preferences: refusing string that is not valid UTF-8 for key '" +
                 std::string(key) + "'");
    return;
  }
  set(key, std::string(value));
}

bool PreferenceStore::hasKey(std::string_view key) const { return values_.contains(key); }

void PreferenceStore::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  // A missing key leaves dirty_ alone, so the call causes no needless write.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PreferenceStore::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void PreferenceStore::flush() {
  // The unreadable file still has the real name then, and a save would replace it.
  if (savingBlocked_) return;
  // dirty_ is cleared when the text is queued, not when it is on disk, so a failed write has to be
  // asked for separately; otherwise unchanged values would not be tried again.
  if (!dirty_ && !writer_->needsRetry()) return;
  writer_->submit(toJsonText());
  dirty_ = false;
}

void PreferenceStore::waitIdle() { writer_->waitIdle(); }

void PreferenceStore::set(std::string_view key, Value value) {
  if (!isValidUtf8(key)) {
    log::warning("preferences: refusing key that is not valid UTF-8");
    return;
  }
  // The comparison covers type and value: 1 over 1 changes nothing, while 1.0f over the int 1
  // replaces the entry and marks the map dirty.
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else if (it->second != value) {
    it->second = std::move(value);
  } else {
    return;
  }
  dirty_ = true;
}

// Written by hand rather than through nlohmann::json: this runs on the frame's
// thread, and building a json value first costs several times as much. The
// layout matches nlohmann's 4-space pretty print.
std::string PreferenceStore::toJsonText() const {
  std::string out;
  // Only a size hint; longer contents still fit, at the cost of a reallocation.
  out.reserve(64 * values_.size() + 64);
  out += '{';
  // kSections[i] holds the values whose variant index is i.
  for (size_t section = 0; section < std::size(kSections); ++section) {
    out += section == 0 ? "\n    \"" : ",\n    \"";
    out += kSections[section];
    out += "\": {";
    // Stays true when no value has this type, which gives "float": {} on one line.
    bool empty = true;
    for (const auto& [key, value] : values_) {
      if (value.index() != section) continue;
      out += empty ? "\n        " : ",\n        ";
      empty = false;
      appendJsonString(out, key);
      out += ": ";
      std::visit([&out](const auto& v) { appendJsonValue(out, v); }, value);
    }
    out += empty ? "}" : "\n    }";
  }
  out += "\n}\n";
  return out;
}

void PreferenceStore::load() {
  std::string text;
  std::string error;
  switch (readFileBytes(file_, text, &error)) {
    case ReadStatus::Missing:
      return;
    case ReadStatus::Failed:
      // Moved rather than left in place, because the next save would rename the new file over it.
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
  // A section of the wrong shape rejects the whole file, whereas a bad entry further down costs
  // only its own key.
  for (const char* section : kSections) {
    const auto it = json.find(section);
    if (it != json.end() && !it->is_object()) {
      moveAside("member '" + std::string(section) + "' is " + it->type_name() +
                ", expected object");
      return;
    }
  }
  for (const auto& [name, member] : json.items()) {
    // Unknown members are not kept in values_, so the next save drops them from the file.
    if (name != "int" && name != "float" && name != "string") {
      log::warning("preferences file " + quoted(file_) + ": ignoring unknown member '" + name +
                   "'");
    }
  }

  // Reads one section's entries as T, skipping (with a warning) entries of
  // another type and keys already loaded from an earlier section.
  auto loadSection = [&]<class T>(const char* section, T) {
    const auto it = json.find(section);
    if (it == json.end()) return;
    for (const auto& [key, entry] : it->items()) {
      // Numbers are matched by value: under "int", 3.0 loads as 3 but 2.5 is skipped, and under
      // "float" a plain 2 is accepted.
      T value{};
      std::string entryError;
      if (!json_detail::fromJsonValue(entry, value, std::string(section) + "." + key,
                                      &entryError)) {
        log::warning("preferences file " + quoted(file_) + ": skipping key '" + key +
                     "': " + entryError);
      } else if (!values_.emplace(key, std::move(value)).second) {
        log::warning("preferences file " + quoted(file_) + ": skipping key '" + key + "' in \"" +
                     section + "\": already loaded with another type");
      }
    }
  };
  // The second argument only selects T. The order decides which entry wins when a key stands in
  // several sections: int before float before string.
  loadSection("int", int{});
  loadSection("float", float{});
  loadSection("string", std::string{});
}

void PreferenceStore::moveAside(std::string_view reason) {
  values_.clear();
  for (int n = 1; n <= 10000; ++n) {
    std::filesystem::path aside = file_;
    aside += ".corrupt-" + std::to_string(n);
    std::error_code ec;
    // Earlier copies are kept: with .corrupt-1 present, the file becomes .corrupt-2. Links are not
    // followed, so a dangling one counts as taken, and so does a name whose status cannot be read.
    if (std::filesystem::symlink_status(aside, ec).type() !=
        std::filesystem::file_type::not_found) {
      continue;
    }
    if (std::rename(file_.c_str(), aside.c_str()) != 0) {
      // errno is read at once, before building the message or logging can change it.
      const std::string why = std::generic_category().message(errno);
      savingBlocked_ = true;
      log::error("preferences file " + quoted(file_) + " is unreadable (" + std::string(reason) +
                 ") and could not be moved to " + quoted(aside) + " (" + why +
                 "); preferences will not be saved this session");
      return;
    }
    log::error("preferences file " + quoted(file_) + " is unreadable (" + std::string(reason) +
               "); moved it to " + quoted(aside) + " and starting with empty preferences");
    return;
  }
  // Reached only when none of the 10000 suffixes turned out to be free.
  savingBlocked_ = true;
  log::error("preferences file " + quoted(file_) + " is unreadable (" + std::string(reason) +
             ") and there is no free name to move it to; preferences will not be saved this "
             "session");
}

}  // namespace engine
