// The one-time migration of an older version's SavedGame.json loses nothing,
// however it is interrupted.
//
// A helper process (tests/helpers/migration_child.cpp) starts the game on a
// folder holding only the old file and is killed with SIGKILL after a random
// delay, from before the migration starts to after it ends. After every kill
// the test checks that the progress is on disk (the old file untouched, or
// the record in prefs.json, or both) and that the next start goes on from it.
//
// OFFROAD_MIGRATION_KILLS sets the number of kills (default 20, or the share
// of them that OFFROAD_SLOW_TEST_SHARE asks for; a run of 500 is the thorough
// check).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_record.h"
#include "engine/storage/temp_folder.h"
#include "state/game_manager.h"
#include "state/save_data.h"
#include "state/save_load.h"
#include "support/kill_after_ready.h"
#include "support/slow_rounds.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr int kDefaultKills = 20;
// From at once to well past a migration (a start and two durable writes).
constexpr std::chrono::microseconds kMaxKillDelay{15000};
constexpr std::uint32_t kDelaySeed = 0x6d16a7e;

int killCount() {
  const char* text = std::getenv("OFFROAD_MIGRATION_KILLS");
  const int kills = text ? std::atoi(text) : 0;
  return kills > 0 ? kills : ::test_support::slowTestRounds(kDefaultKills);
}

// The old version's record: progress worth keeping.
SaveData oldRecord() {
  SaveData record;
  record.Coins = 4321;
  record.Level = 12;
  record.LevelMode2 = 3;
  record.playerName = "Veteran";
  record.players = {{"Scout", false}, {"Ranger", false}, {"Hauler", true}};
  for (int i = 0; i < 11; ++i) record.LevelCompleted[i] = true;
  record.Achievement3 = true;
  return record;
}

// The record's progress, without the fingerprint (a save writes a new one).
std::string progressOf(SaveData record) {
  record.hashOfSaveData.clear();
  return engine::toJsonText(record);
}

// The record in prefs.json as the kill left it, if a whole one is there.
std::optional<SaveData> storedRecord(const fs::path& folder) {
  std::string bytes;
  if (engine::readFileBytes(folder / "prefs.json", bytes) != engine::ReadStatus::Ok) return {};
  const auto prefs = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  EXPECT_TRUE(prefs.is_object()) << "prefs.json is torn:\n" << bytes.substr(0, 200);
  if (!prefs.is_object() || !prefs.contains("string") || !prefs["string"].contains("Json")) {
    return {};
  }
  SaveData record;
  std::string error;
  EXPECT_TRUE(engine::readJsonText(prefs["string"]["Json"].get<std::string>(), record, &error))
      << error;
  return record;
}

TEST(MigrationCrashTest, AKillAtAnyMomentOfTheMigrationLosesNothing) {
  const int kills = killCount();
  const std::string oldText = engine::toJsonText(oldRecord());
  const std::string expected = progressOf(oldRecord());
  std::mt19937 random(kDelaySeed);
  std::uniform_int_distribution<std::int64_t> delayUs(0, kMaxKillDelay.count());

  int untouched = 0, both = 0, migrated = 0;
  for (int round = 0; round < kills; ++round) {
    const std::chrono::microseconds delay(delayUs(random));
    SCOPED_TRACE("round " + std::to_string(round) + ", kill after " +
                 std::to_string(delay.count()) + " us");
    engine::test_support::TempFolder folder;
    const fs::path oldFile = folder.path() / "SavedGame.json";
    ASSERT_TRUE(engine::writeFileDurably(oldFile, oldText));

    ::test_support::runUntilReadyThenKill({OFFROAD_HELPER_migration_child, folder.path().string()},
                                          delay);
    if (HasFatalFailure()) return;

    // What is on disk: the old file as it was, or the whole record, or both.
    const std::optional<SaveData> stored = storedRecord(folder.path());
    const bool oldThere = fs::exists(oldFile);
    if (oldThere) {
      std::string bytes;
      ASSERT_EQ(engine::readFileBytes(oldFile, bytes), engine::ReadStatus::Ok);
      EXPECT_EQ(bytes, oldText) << "the old file was changed";
    }
    if (stored) {
      EXPECT_EQ(progressOf(*stored), expected) << "the stored record lost progress";
    }
    ASSERT_TRUE(oldThere || stored) << "the progress is nowhere on disk";
    (oldThere ? (stored ? both : untouched) : migrated) += 1;

    // The next start goes on from it.
    {
      engine::EngineOptions options;
      options.dataDir = folder.path();
      engine::Engine gameEngine(options);
      engine::LogCapture quiet;
      InitializeGame();
      EXPECT_EQ(progressOf(*SaveData::Instance), expected) << "the next start lost progress";
    }
    EXPECT_FALSE(fs::exists(oldFile)) << "the next start did not finish the migration";
    if (HasFailure()) return;
  }
  // For the log only: where the kills landed.
  std::cout << "[ migration ] " << kills << " kills: " << untouched
            << " before the record was stored, " << both << " with the record stored and the old "
            << "file still there, " << migrated << " after the migration\n";
}

}  // namespace
}  // namespace game
