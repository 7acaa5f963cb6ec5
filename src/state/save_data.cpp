#include "state/save_data.h"

namespace game {

bool* SaveData::paintReset(int vehicleIndex) {
  bool* flags[kVehicleCount] = {&isReset1, &isReset2, &isReset3,  &isReset4,
                                &isReset5, &isReset6, &isReset7,  &isReset8,
                                &isReset9, &isReset10, &isReset11, &isReset12};
  return vehicleIndex >= 0 && vehicleIndex < kVehicleCount ? flags[vehicleIndex] : nullptr;
}

bool* SaveData::achievement(int number) {
  bool* flags[kAchievementCount] = {&Achievement1, &Achievement2, &Achievement3, &Achievement4,
                                    &Achievement5, &Achievement6, &Achievement7};
  return number >= 1 && number <= kAchievementCount ? flags[number - 1] : nullptr;
}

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

}  // namespace game
