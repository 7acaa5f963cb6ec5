/*
 * Supplies the menu data of the twelve vehicles from a built-in table that a JSON file can
 * override. Loading begins with a full copy of the table and replaces entries one by one, so a
 * fault in the file costs only the part it touches and the result has twelve entries on every
 * path. EntryReader applies the same idea to single fields: it overwrites a value only after
 * checking it, and otherwise logs the value that stays.
 */
#include "content/menus/showroom_data.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_file.h"

namespace content {

namespace {

using Json = nlohmann::json;

// Sizes the table and the loop over the file. A table with too few rows would still compile, and
// the remaining vehicles would silently get the default values of ShowroomEntry.
constexpr int kVehicles = 12;

// Speed, Handling, Acceleration, cashPrice, LevelRequired, Locked; by vehicle
// index. Two vehicles come with career progress instead of coins.
constexpr std::array<ShowroomEntry, kVehicles> kBuiltIn{{
    {180, 62, 78, 0, 0, false},
    {195, 66, 84, 1500, 0, true},
    {210, 70, 90, 2500, 0, true},
    {220, 68, 98, 3500, 0, true},
    {230, 74, 104, 0, 3, true},
    {245, 72, 110, 5000, 0, true},
    {255, 78, 116, 6500, 0, true},
    {265, 80, 122, 0, 5, true},
    {280, 84, 128, 8000, 0, true},
    {295, 86, 134, 10000, 0, true},
    {315, 90, 140, 12500, 0, true},
    {335, 94, 146, 15000, 0, true},
}};

// Each out argument arrives holding the built-in value, which is both what stays after a refusal
// and what the message reports. The reader keeps references to the file name and the JSON entry,
// so it must not outlive them.
class EntryReader {
 public:
  EntryReader(const std::string& file, int index, const Json& entry)
      : file_(file), index_(index), entry_(entry) {}

  void integer(const char* field, int& out, int min, int max) {
    auto it = entry_.find(field);
    if (it == entry_.end()) {
      refuse(field, "is missing", std::to_string(out));
      return;
    }
    // The type is tested first, because get would throw on a string. The range is tested as long
    // long before narrowing to int, so 5000000000 is refused instead of wrapped. Both limits are
    // allowed: Speed 360 passes, 361 does not, and 200.0 is refused as a floating-point number.
    if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
      refuse(field,
             "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max),
             std::to_string(out));
      return;
    }
    out = it->get<int>();
  }

  void boolean(const char* field, bool& out) {
    auto it = entry_.find(field);
    if (it == entry_.end() || !it->is_boolean()) {
      refuse(field, it == entry_.end() ? "is missing" : "must be true or false",
             out ? "true" : "false");
      return;
    }
    out = it->get<bool>();
  }

  // Only logs; keeping or changing the value is up to the caller.
  void refuse(const std::string& field, const std::string& problem, const std::string& using_) {
    engine::log::error(file_ + ": vehicle " + std::to_string(index_) + ": field '" + field + "' " +
                       problem + "; using " + using_);
  }

 private:
  const std::string& file_;
  int index_;
  const Json& entry_;
};

ShowroomEntry readEntry(const std::string& file, int index, const Json& json) {
  ShowroomEntry entry = builtInShowroomEntry(index);
  EntryReader read(file, index, json);
  read.integer("Speed", entry.Speed, 0, ShowroomEntry::kMaxSpeed);
  read.integer("Handling", entry.Handling, 0, ShowroomEntry::kMaxHandling);
  read.integer("Acceleration", entry.Acceleration, 0, ShowroomEntry::kMaxAcceleration);
  read.integer("cashPrice", entry.cashPrice, 0, ShowroomEntry::kMaxPrice);
  read.integer("LevelRequired", entry.LevelRequired, 0, ShowroomEntry::kMaxLevelRequired);
  read.boolean("Locked", entry.Locked);
  // Tests two fields, so it has to follow both reads.
  if (index == 0 && entry.Locked && entry.LevelRequired == 0) {
    read.refuse("Locked", "must be false for the first vehicle (the player must own one)", "false");
    entry.Locked = false;
  }
  return entry;
}

}  // namespace

ShowroomEntry builtInShowroomEntry(int index) {
  // An index of -1 or 12 gives vehicle 0, so the table is never read out of bounds.
  if (index < 0 || index >= kVehicles) index = 0;
  return kBuiltIn[static_cast<std::size_t>(index)];
}

std::vector<ShowroomEntry> loadShowroomData(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::vector<ShowroomEntry> entries(kBuiltIn.begin(), kBuiltIn.end());
  const std::optional<Json> read =
      engine::readJsonObjectFile(file, "using the built-in showroom data");
  if (!read) return entries;
  const Json& json = *read;
  auto list = json.find("vehicles");
  if (list == json.end() || !list->is_array()) {
    engine::log::error(name + ": field 'vehicles' must be a list of " + std::to_string(kVehicles) +
                       " vehicles; using the built-in showroom data");
    return entries;
  }
  if (list->size() > static_cast<std::size_t>(kVehicles)) {
    engine::log::warning(name + ": " + std::to_string(list->size()) + " vehicles; only the first " +
                         std::to_string(kVehicles) + " are used");
  }
  for (int i = 0; i < kVehicles; ++i) {
    if (static_cast<std::size_t>(i) >= list->size()) {
      // Goes on instead of stopping, so each absent vehicle is logged: a list of ten reports 10
      // and 11.
      engine::log::error(name + ": vehicle " + std::to_string(i) +
                         " is missing; using its built-in values");
      continue;
    }
    const Json& entry = (*list)[static_cast<std::size_t>(i)];
    // Gives one message for the whole entry instead of one for each field.
    if (!entry.is_object()) {
      engine::log::error(name + ": vehicle " + std::to_string(i) +
                         " is not an object; using its built-in values");
      continue;
    }
    entries[static_cast<std::size_t>(i)] = readEntry(name, i, entry);
  }
  return entries;
}

}  // namespace content
