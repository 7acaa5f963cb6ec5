#pragma once
// The player's preferences (volume, name, coins, ...): typed key-value pairs
// kept in memory and saved to `<folder>/prefs.json` in the background.
//
// File format: one JSON object with the objects "int", "float" and "string",
// each mapping keys to values:
//   {"int": {"Coins": 5}, "float": {"Volume": 0.5}, "string": {"Name": "Bob"}}
//
// A key has one type: setting it as an int removes any float or string of the
// same name, and getInt() of a key stored as a float returns the default. A
// file that holds a key in two sections keeps both values: each typed get
// finds the value of its type, and the next set of the key decides.
//
// Not thread-safe: use one store from the main thread. flush() only builds the
// file text and hands it to the store's writer thread, so it is cheap enough
// for a frame; the writer saves with writeFileDurably() (durable_file.h). Only
// the latest snapshot not yet written is kept. A failed save is logged once
// (with a count of the failures when saving works again or the store closes);
// the values stay in memory, and flush() tries again after 1, 2, 4 ... up to
// 60 seconds.
//
// Sizes are bounded: a key is at most kMaxKeyBytes, a string value at most
// kMaxValueBytes and the whole file at most kMaxFileBytes. A set that would
// pass a bound is refused with a warning; so is a file entry that passes one.
//
// An unreadable prefs.json (not JSON, nested too deep, too large, not a
// regular file, or not of the form above) is renamed to `prefs.json.corrupt-N`
// (kept_aside.h: the newest few are kept), and the store starts empty. Single
// entries of the wrong type are skipped with a warning.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PreferenceStore {
 public:
  static constexpr std::size_t kMaxKeyBytes = 256;
  static constexpr std::size_t kMaxValueBytes = 64 * 1024;
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
  // Seconds on some clock that only goes forward; it times the retries.
  using Clock = std::function<double()>;

  // Creates the folder if missing and loads prefs.json from it. Problems are
  // logged; the store then starts empty.
  explicit PreferenceStore(std::filesystem::path folder);
  // Flushes unsaved changes and waits until they are written.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  int getInt(std::string_view key, int defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string getString(std::string_view key, std::string_view defaultValue = "") const;

  // Keys and strings must be valid UTF-8, and floats finite; other values are
  // refused with a warning.
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // Hands the current values to the writer. Skipped when nothing changed since
  // the last flush and the last write succeeded, and while the store waits to
  // retry a failed write (the changes are written at the retry).
  void flush();
  // Hands the current values to the writer even while it waits to retry, and
  // waits until they are written. Returns whether they are on disk. Blocking:
  // for quitting and for the few moments that must know (never each frame).
  bool flushAndWait();
  // Blocks until the writer has written (or failed to write) the latest
  // flushed snapshot. For tests and quitting; never call it in a frame.
  void waitIdle();

  // The current values as prefs.json text (what the next flush would write).
  std::string toJsonText() const;

  const std::filesystem::path& filePath() const { return file_; }
  // The clock that times retries (the system's steady clock by default).
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // Writes that failed in a row so far; 0 once one succeeds.
  int failedWrites() const;

 private:
  using Value = std::variant<int, float, std::string>;
  class Writer;

  void load();
  void parse(const std::string& text);
  void moveAside(std::string_view reason);
  void set(std::string_view key, Value value);
  template <class T>
  const T* find(std::string_view key) const;
  void erase(std::string_view key);
  void submit();

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  // Values the file held for a key under a second type (see the top).
  std::multimap<std::string, Value, std::less<>> otherTypes_;
  // Roughly the file's size: keys, values and their punctuation.
  std::size_t bytes_ = 0;
  bool dirty_ = false;
  Clock clock_;
  int failuresSeen_ = 0;
  double retryAt_ = 0;
  // Set when an unreadable file could not be moved aside: saving would
  // overwrite it, so this session keeps its preferences in memory only.
  bool savingBlocked_ = false;
  std::unique_ptr<Writer> writer_;
};

}  // namespace engine
