#pragma once
// The sequence of progress records that the crash test's saving child writes,
// shared by the child (which writes them) and the test (which checks them).

#include <string>

#include "state/save_data.h"

namespace progress_test {

// Turns `record` into the one the saving child writes for counter `n` (n >= 1):
// every field it touches is a function of the counter alone, whatever the
// record held before; all other fields are left as they are.
inline void applyProgressCounter(game::SaveData& record, int n) {
  using game::SaveData;
  record.onceTimeAnim = n % 2 == 1;
  record.ProfileOneTime = n % 3 == 0;
  record.Level = 1 + n % SaveData::kLevelsPerMode;
  record.LevelMode2 = 1 + (n / 2) % SaveData::kLevelsPerMode;
  record.LevelMode6 = 1 + (n / 3) % SaveData::kLevelsPerMode;
  record.LevelMode4 = 1 + (n / 5) % SaveData::kLevelsPerMode;
  record.Coins = n;
  record.UnlockCar = n % SaveData::kVehicleCount;
  record.playerAvatarIndex = n % 7;
  record.playerName = "Driver " + std::to_string(n) + std::string(n % 41, '!');

  // The garage gains a vehicle per save until it holds all of them, then
  // empties again; every entry carries the counter.
  const int vehicles = n % (SaveData::kVehicleCount + 1);
  while (static_cast<int>(record.players.size()) > vehicles) record.players.pop_back();
  while (static_cast<int>(record.players.size()) < vehicles) record.players.emplace_back();
  for (int i = 0; i < vehicles; ++i) {
    record.players[i].Name = "Jeep " + std::to_string(i) + "/" + std::to_string(n);
    record.players[i].Locked = (n + i) % 2 == 0;
  }

  auto& daily = record.dailyRewardsData;
  daily.rewards.resize(n % 8);
  for (int i = 0; i < static_cast<int>(daily.rewards.size()); ++i) {
    daily.rewards[i].name = "Day" + std::to_string(i + 1);
    daily.rewards[i].isClaimed = i < n % 5;
  }
  daily.lastRewardClaimTime = std::to_string(1 + n % 12) + "/" + std::to_string(1 + n % 28) +
                              "/2024 " + std::to_string(1 + n % 12) + ":" +
                              std::to_string(10 + n % 50) + ":00 " + (n % 2 ? "PM" : "AM");

  for (int i = 0; i < SaveData::kVehicleCount; ++i) *record.paintReset(i) = ((n >> i) & 1) == 0;
  record.CurrentPlayer = (n / 7) % SaveData::kVehicleCount;
  for (int a = 1; a <= SaveData::kAchievementCount; ++a) {
    *record.achievement(a) = ((n >> (a + 2)) & 1) == 1;
  }
  record.AchievementComplete = n % 4 == 0;

  record.LevelCompleted.assign(SaveData::kLevelsPerMode, false);
  record.LevelMode2Completed.assign(SaveData::kLevelsPerMode, false);
  record.LevelMode4Completed.assign(SaveData::kLevelsPerMode, false);
  record.LevelMode6Completed.assign(SaveData::kLevelsPerMode, false);
  for (int i = 0; i < SaveData::kLevelsPerMode; ++i) {
    record.LevelCompleted[i] = (n + i) % 3 == 0;
    record.LevelMode2Completed[i] = i < n % (SaveData::kLevelsPerMode + 1);
    record.LevelMode4Completed[i] = ((n >> (i % 16)) & 1) == 1;
    record.LevelMode6Completed[i] = i % 7 == n % 7;
  }
}

}  // namespace progress_test
