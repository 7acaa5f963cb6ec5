#pragma once
// The player's preferences (volume, name, coins, ...): typed key-value pairs
// kept in memory and saved to `<folder>/prefs.json` in the background.
//
// File format: one JSON object with the objects "int", "float" and "string",
// each mapping keys to values:
//   {"int": {"Coins": 5}, "float": {"Volume": 0.5}, "string": {"Name": "Bob"}}
//
// A key has one type: setting it as an int removes any float or string of the
// same name, and getInt() of a key stored as a float returns the default.
//
// Not thread-safe: use one store from the main thread. flush() only builds the
// file text and hands it to the store's writer thread, so it is cheap enough
// for a frame; the writer saves with writeFileDurably() (durable_file.h). Only
// the latest snapshot not yet written is kept. A failed save is logged, the
// values stay in memory, and the next flush() tries again.
//
// An unreadable prefs.json (not JSON, or not of the form above) is renamed to
// `prefs.json.corrupt-N` (first free N, from 1), never deleted, and the store
// starts empty. Single entries of the wrong type are skipped with a warning.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PreferenceStore {
 public:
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
  // the last flush and the last write succeeded.
  void flush();
  // Blocks until the writer has written (or failed to write) the latest
  // flushed snapshot. For tests and quitting; never call it in a frame.
  void waitIdle();

  // The current values as prefs.json text (what the next flush would write).
  std::string toJsonText() const;

  const std::filesystem::path& filePath() const { return file_; }

 private:
  using Value = std::variant<int, float, std::string>;
  class Writer;

  void load();
  void parse(const std::string& text);
  void moveAside(std::string_view reason);
  void set(std::string_view key, Value value);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  // Set when an unreadable file could not be moved aside: saving would
  // overwrite it, so this session keeps its preferences in memory only.
  bool savingBlocked_ = false;
  std::unique_ptr<Writer> writer_;
};

}  // namespace engine
