// Saves the progress record without pause so that a test can kill it at any
// moment of a save. Starts the game on DATA_FOLDER as the game does
// (InitializeGame), checks that the record it loaded is the one of counter
// START - 1 (a fresh record when START is 1), then for START, START + 1, ...
// turns the record into the one of that counter and saves it. Once the first
// save is on disk it writes one byte to standard output; it runs until killed.
//
// Every field the loop touches is a function of the counter alone, so a test
// that finds a record on disk can tell from its Coins what every other field
// must hold; the names, array lengths and flags change from one counter to the
// next, so consecutive records differ in size and almost everywhere in content.
//
// Usage: progress_save_child DATA_FOLDER START
// Exit status (before the byte is written): 2 bad usage, 3 the loaded record is
// not the expected one, 4 the first save did not reach the disk, 5 standard
// output is closed.

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/prefs.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace {

// Keep in step with recordForCounter() in tests/state/progress_crash_test.cpp.
void applyCounter(game::SaveData& record, int n) {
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

bool parseCounter(const char* text, int& out) {
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && out >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  int start = 0;
  if (argc != 3 || !parseCounter(argv[2], start)) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER START (START >= 1)\n", argv[0]);
    return 2;
  }

  engine::EngineOptions options;
  options.dataDir = argv[1];
  engine::Engine gameEngine(options);
  game::InitializeGame();

  game::SaveData expected;
  if (start > 1) applyCounter(expected, start - 1);
  expected.hashOfSaveData = game::SaveData::Instance->hashOfSaveData;
  if (engine::toJsonText(*game::SaveData::Instance) != engine::toJsonText(expected)) {
    std::fprintf(stderr,
                 "progress_save_child: loaded record (Coins %d) is not that of counter %d\n",
                 game::SaveData::Instance->Coins, start - 1);
    return 3;
  }

  for (int n = start;; ++n) {
    applyCounter(*game::SaveData::Instance, n);
    game::VKT_SaveLoad::SaveProgress();
    if (n == start) {
      gameEngine.prefs().waitIdle();
      std::string onDisk;
      if (engine::readFileBytes(gameEngine.prefs().filePath(), onDisk) != engine::ReadStatus::Ok ||
          onDisk != gameEngine.prefs().toJsonText()) {
        std::fprintf(stderr, "progress_save_child: the first save is not on disk\n");
        return 4;
      }
      if (::write(STDOUT_FILENO, "r", 1) != 1) return 5;
    }
  }
}
