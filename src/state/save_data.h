#pragma once
// The player's progress record. Its fields, in this order, are the members of
// the stored JSON text; both the order of the per-mode counters (2, 6, 4) and
// that of the completion arrays (2, 4, 6) are part of the format.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/process_state.h"
#include "engine/storage/json_record.h"
#include "state/current_mode.h"

namespace game {

// Lock state of one vehicle, indexed by vehicle index.
struct PlayerSaveableAttributes {
  std::string Name;
  bool Locked = false;
  OFFROAD_RECORD(PlayerSaveableAttributes, Name, Locked)
};

struct VKT_DailyRewardSaveableAttributes {
  std::string name;
  bool isClaimed = false;
  OFFROAD_RECORD(VKT_DailyRewardSaveableAttributes, name, isClaimed)
};

// The earliest date and time (year 1, January 1, midnight) in the one text
// form the game writes and reads for claim times: "M/d/yyyy h:mm:ss AM|PM",
// independent of the device's language.
inline constexpr const char* kEarliestClaimTime = "1/1/0001 12:00:00 AM";

struct VKT_DailyRewardsSaveableData {
  std::vector<VKT_DailyRewardSaveableAttributes> rewards;
  std::string lastRewardClaimTime = kEarliestClaimTime;
  OFFROAD_RECORD(VKT_DailyRewardsSaveableData, rewards, lastRewardClaimTime)
};

struct SaveData {
  // Each completion array holds one entry per level; level N is entry N-1.
  static constexpr int kLevelsPerMode = 30;
  static constexpr int kVehicleCount = 12;
  static constexpr int kAchievementCount = 7;

  bool onceTimeAnim = false;
  bool ProfileOneTime = false;
  int Level = 1;       // career: highest unlocked level, 1-based
  int LevelMode2 = 1;  // cargo
  int LevelMode6 = 1;  // stunt
  int LevelMode4 = 1;  // parking
  int Coins = 0;
  int UnlockCar = 0;
  int playerAvatarIndex = 0;
  std::string playerName = "Player";
  std::vector<PlayerSaveableAttributes> players;
  VKT_DailyRewardsSaveableData dailyRewardsData;
  std::string hashOfSaveData;
  // isResetN: vehicle N (index N-1) shows its default body colour.
  bool isReset1 = true, isReset2 = true, isReset3 = true, isReset4 = true, isReset5 = true,
       isReset6 = true, isReset7 = true, isReset8 = true, isReset9 = true, isReset10 = true,
       isReset11 = true, isReset12 = true;
  int CurrentPlayer = 0;
  bool Achievement1 = false, Achievement2 = false, Achievement3 = false, Achievement4 = false,
       Achievement5 = false, Achievement6 = false, Achievement7 = false;
  bool AchievementComplete = false;
  std::vector<bool> LevelCompleted = std::vector<bool>(kLevelsPerMode, false);       // career
  std::vector<bool> LevelMode2Completed = std::vector<bool>(kLevelsPerMode, false);  // cargo
  std::vector<bool> LevelMode4Completed = std::vector<bool>(kLevelsPerMode, false);  // parking
  std::vector<bool> LevelMode6Completed = std::vector<bool>(kLevelsPerMode, false);  // stunt
  // Draw-line: the highest open level, 1-based, and the levels completed.
  int LevelDrawLine = 1;
  std::vector<bool> LevelDrawLineCompleted = std::vector<bool>(kLevelsPerMode, false);

  OFFROAD_RECORD(SaveData, onceTimeAnim, ProfileOneTime, Level, LevelMode2, LevelMode6, LevelMode4,
                 Coins, UnlockCar, playerAvatarIndex, playerName, players, dailyRewardsData,
                 hashOfSaveData, isReset1, isReset2, isReset3, isReset4, isReset5, isReset6,
                 isReset7, isReset8, isReset9, isReset10, isReset11, isReset12, CurrentPlayer,
                 Achievement1, Achievement2, Achievement3, Achievement4, Achievement5,
                 Achievement6, Achievement7, AchievementComplete, LevelCompleted,
                 LevelMode2Completed, LevelMode4Completed, LevelMode6Completed, LevelDrawLine,
                 LevelDrawLineCompleted)

  // The one record of this engine, loaded by the first scene that finds the
  // game state uninitialised and shared by every later scene.
  static inline engine::EngineShared<SaveData> Instance;

  // The paint flag isResetN of vehicle index N-1 (0..11); nullptr out of range.
  bool* paintReset(int vehicleIndex);
  // Achievement N's claim flag (1..7); nullptr out of range.
  bool* achievement(int number);
  // Highest unlocked level and completion array of a level mode (not open world).
  int* unlockedLevel(CurrentMode mode);
  std::vector<bool>* completedLevels(CurrentMode mode);

  // Pads with false or cuts each completion array to kLevelsPerMode entries;
  // returns whether anything had to change.
  bool normalizeLevelArrays();
  // Brings every counter into its range: coins at least 0, each mode's
  // highest unlocked level from 1 to kLevelsPerMode + 1 (all completed), the
  // vehicle indices to a vehicle. Adds a line per change to `fixes`.
  void clampToRanges(std::vector<std::string>& fixes);
};

// Reads stored text over `record` (members the text lacks keep their values),
// keeping every member that reads: one of the wrong type or range keeps the
// record's value and is described in `problems`. Then the completion arrays
// are made kLevelsPerMode long and the counters brought into range, each
// change described in `fixes`. Returns false, leaving the record unchanged,
// only when the text is not a JSON object (*error says why).
bool readSaveRecord(std::string_view text, SaveData& record, std::vector<std::string>& problems,
                    std::vector<std::string>& fixes, std::string* error = nullptr);

}  // namespace game
