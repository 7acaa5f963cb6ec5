/*
 * Maps vehicle, achievement and mode numbers onto the record's separately named fields, and
 * repairs a record after it is read from text. The lookups return pointers into the record itself,
 * so callers write through them and must handle nullptr. Loading salvages the members first, then
 * fixes array lengths, then clamps counters.
 */
#include "state/save_data.h"

#include <algorithm>
#include <limits>

namespace game {

bool* SaveData::paintReset(int vehicleIndex) {
  bool* flags[kVehicleCount] = {&isReset1, &isReset2, &isReset3,  &isReset4,
                                &isReset5, &isReset6, &isReset7,  &isReset8,
                                &isReset9, &isReset10, &isReset11, &isReset12};
  return vehicleIndex >= 0 && vehicleIndex < kVehicleCount ? flags[vehicleIndex] : nullptr;
}

// Achievement numbers are 1-based while the table is 0-based: 1 gives Achievement1, 7 gives
// Achievement7, and 0 or 8 gives nullptr.
bool* SaveData::achievement(int number) {
  bool* flags[kAchievementCount] = {&Achievement1, &Achievement2, &Achievement3, &Achievement4,
                                    &Achievement5, &Achievement6, &Achievement7};
  return number >= 1 && number <= kAchievementCount ? flags[number - 1] : nullptr;
}

// The digits in the field names are not CurrentMode values: ParkingMode is 2 but uses LevelMode4,
// and Stunt is 3 but uses LevelMode6. Keep this mapping in step with completedLevels().
int* SaveData::unlockedLevel(CurrentMode mode) {
  switch (mode) {
    case CurrentMode::CarrerMode:
      return &Level;
    case CurrentMode::CargoMode:
      return &LevelMode2;
    case CurrentMode::ParkingMode:
      return &LevelMode4;
    case CurrentMode::Stunt:
      return &LevelMode6;
    case CurrentMode::OpenWorld:
      return nullptr;
  }
  // Reached only by a value outside the enumerators, such as one cast from a bad number.
  return nullptr;
}

std::vector<bool>* SaveData::completedLevels(CurrentMode mode) {
  switch (mode) {
    case CurrentMode::CarrerMode:
      return &LevelCompleted;
    case CurrentMode::CargoMode:
      return &LevelMode2Completed;
    case CurrentMode::ParkingMode:
      return &LevelMode4Completed;
    case CurrentMode::Stunt:
      return &LevelMode6Completed;
    case CurrentMode::OpenWorld:
      return nullptr;
  }
  return nullptr;
}

// Resizing keeps the leading entries: an array of 28 gains two false entries, and one of 35 loses
// its last five.
bool SaveData::normalizeLevelArrays() {
  bool changed = false;
  for (auto* levels : {&LevelCompleted, &LevelMode2Completed, &LevelMode4Completed,
                       &LevelMode6Completed, &LevelDrawLineCompleted}) {
    if (levels->size() != kLevelsPerMode) {
      levels->resize(kLevelsPerMode, false);
      changed = true;
    }
  }
  return changed;
}

void SaveData::clampToRanges(std::vector<std::string>& fixes) {
  auto clamp = [&fixes](const char* name, int& value, int lowest, int highest) {
    const int clamped = std::clamp(value, lowest, highest);
    if (clamped == value) return;
    fixes.push_back(std::string(name) + " " + std::to_string(value) + " became " +
                    std::to_string(clamped));
    value = clamped;
  };
  clamp("Coins", Coins, 0, std::numeric_limits<int>::max());
  // The upper bound is one past the last level, 31, which stands for all 30 completed; a stored 40
  // becomes 31 and adds "Level 40 became 31" to the fixes.
  clamp("Level", Level, 1, kLevelsPerMode + 1);
  clamp("LevelMode2", LevelMode2, 1, kLevelsPerMode + 1);
  clamp("LevelMode6", LevelMode6, 1, kLevelsPerMode + 1);
  clamp("LevelMode4", LevelMode4, 1, kLevelsPerMode + 1);
  clamp("UnlockCar", UnlockCar, 0, kVehicleCount - 1);
  clamp("CurrentPlayer", CurrentPlayer, 0, kVehicleCount - 1);
  clamp("playerAvatarIndex", playerAvatarIndex, 0, std::numeric_limits<int>::max());
}

bool readSaveRecord(std::string_view text, SaveData& record, std::vector<std::string>& problems,
                    std::vector<std::string>& fixes, std::string* error) {
  // Returning here skips the repairs, so text that cannot be read as an object leaves both the
  // record and `fixes` untouched.
  if (!engine::salvageJsonText(text, record, problems, error)) return false;
  if (record.normalizeLevelArrays()) {
    fixes.push_back("a completion array did not have " + std::to_string(SaveData::kLevelsPerMode) +
                    " entries");
  }
  record.clampToRanges(fixes);
  return true;
}

}  // namespace game
