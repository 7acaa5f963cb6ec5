// The progress record survives the game being killed at any moment.
//
// A helper process (tests/helpers/progress_save_child.cpp) saves the record
// without pause, a different one each time, and is killed with SIGKILL after a
// random delay. After every kill the test checks what is on disk and starts the
// game on it in this process, as the next launch would. All rounds share one
// data folder, so every round starts from what the previous kill left.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_record.h"
#include "engine/storage/temp_folder.h"
#include "state/game_manager.h"
#include "state/progress_counter.h"
#include "state/save_data.h"
#include "state/save_load.h"
#include "support/kill_after_ready.h"
#include "support/slow_rounds.h"

extern char** environ;

namespace game {
namespace {

namespace fs = std::filesystem;

// How many times the saving game is killed (the sanitizer pass runs a share
// of them, see slow_rounds.h).
constexpr int kKills = 300;
// Each kill comes this long after the helper reported its first save: from at
// once to more than a whole durable write.
constexpr std::chrono::microseconds kMaxKillDelay{30000};
constexpr std::uint32_t kDelaySeed = 0x5eed2024;

// The record the helper saves for counter `n` (n >= 1): every field it changes
// is a function of the counter, all others keep their defaults.
SaveData recordForCounter(int n) {
  SaveData record;
  progress_test::applyProgressCounter(record, n);
  return record;
}

// Empty when the texts are equal, else the first line where they differ; a
// record is 180 lines long, too long to print whole.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  std::istringstream a(expected);
  std::istringstream b(actual);
  std::string lineA;
  std::string lineB;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "texts differ only in their line ends";
    if (!moreA || !moreB || lineA != lineB) {
      return "line " + std::to_string(line) + ": expected " +
             (moreA ? "'" + lineA + "'" : "the end") + ", found " +
             (moreB ? "'" + lineB + "'" : "the end");
    }
  }
}

class ProgressCrashTest : public ::testing::Test {
 protected:
  // Starts the helper on the data folder with counter `start`, waits for its
  // first save to reach the disk, lets it save on for `delay` and kills it.
  void runAndKill(int start, std::chrono::microseconds delay) {
    ::test_support::runUntilReadyThenKill(
        {OFFROAD_HELPER_progress_save_child, folder.path().string(), std::to_string(start)}, delay);
  }

  // Reads prefs.json as it is on disk and checks that its record is a whole
  // one the helper wrote, newer than `lastSeen`. Returns the stored text.
  std::string checkStoredRecord(int lastSeen, SaveData& stored) {
    std::string bytes;
    std::string error;
    const fs::path file = folder.path() / "prefs.json";
    EXPECT_EQ(engine::readFileBytes(file, bytes, &error), engine::ReadStatus::Ok) << error;
    const auto prefs = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (prefs.is_discarded() || !prefs.is_object()) {
      ADD_FAILURE() << "prefs.json is not a JSON object (" << bytes.size() << " bytes):\n"
                    << bytes.substr(0, 200);
      return {};
    }
    const auto strings = prefs.find("string");
    if (strings == prefs.end() || !strings->is_object() || !strings->contains("Json") ||
        !(*strings)["Json"].is_string()) {
      ADD_FAILURE() << "prefs.json holds no progress record:\n" << bytes.substr(0, 200);
      return {};
    }
    const std::string text = (*strings)["Json"].get<std::string>();

    if (!engine::readJsonText(text, stored, &error)) {
      ADD_FAILURE() << "stored record does not read: " << error << "\n" << text.substr(0, 200);
      return {};
    }
    // Written again it must give the same text: every member present, in
    // order, and nothing else.
    EXPECT_EQ(firstDifference(engine::toJsonText(stored), text), "")
        << "stored record is not a complete record";
    EXPECT_GT(stored.Coins, lastSeen)
        << "the record on disk is older than one the helper had already saved";
    SaveData expected = recordForCounter(stored.Coins);
    expected.hashOfSaveData = stored.hashOfSaveData;
    EXPECT_EQ(firstDifference(engine::toJsonText(expected), text), "")
        << "stored record does not match its own counter " << stored.Coins;
    return text;
  }

  // Starts the game on the data folder as the next launch would and checks
  // that it goes on from `storedText`, quietly.
  void loadAsNextLaunch(const std::string& storedText) {
    engine::LogCapture capture;
    {
      engine::EngineOptions options;
      options.dataDir = folder.path();
      engine::Engine gameEngine(options);
      InitializeGame();
      ASSERT_TRUE(SaveData::Instance);
      EXPECT_EQ(firstDifference(storedText, engine::toJsonText(*SaveData::Instance)), "")
          << "the game did not load the record on disk";
      EXPECT_EQ(VKT_SaveLoad::HashGenerator(engine::toJsonText(VKT_SaveLoad::SaveObjectCreator())),
                SaveData::Instance->hashOfSaveData)
          << "fingerprint does not belong to the stored record";
    }
    for (const auto& line : capture.lines()) {
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
      EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
    }
    EXPECT_FALSE(capture.contains("unreadable"));
    EXPECT_FALSE(capture.contains("New Game Creation"));
  }

  // Nothing was moved aside as unreadable; returns whether a half-written
  // temporary file was left behind (the kill came during a write).
  bool checkFolder() {
    bool tempLeft = false;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "prefs.json") continue;
      if (name == "prefs.json.tmp") {
        tempLeft = true;
        continue;
      }
      ADD_FAILURE() << "unexpected file in the data folder: " << name;
    }
    return tempLeft;
  }

  engine::test_support::TempFolder folder;
};

TEST_F(ProgressCrashTest, KilledWhileSavingAlwaysLeavesTheLatestWholeRecord) {
  const int kills = ::test_support::slowTestRounds(kKills);
  std::mt19937 random(kDelaySeed);
  std::uniform_int_distribution<std::int64_t> delayUs(0, kMaxKillDelay.count());

  int lastSeen = 0;  // counter of the newest record found on disk so far
  int killsDuringWrite = 0;
  for (int round = 0; round < kills; ++round) {
    const std::chrono::microseconds delay(delayUs(random));
    SCOPED_TRACE("round " + std::to_string(round) + ", kill after " +
                 std::to_string(delay.count()) + " us, last record seen " +
                 std::to_string(lastSeen));
    runAndKill(lastSeen + 1, delay);
    if (HasFatalFailure()) return;

    SaveData stored;
    const std::string text = checkStoredRecord(lastSeen, stored);
    if (HasFailure()) return;
    loadAsNextLaunch(text);
    if (checkFolder()) ++killsDuringWrite;
    if (HasFailure()) return;
    lastSeen = stored.Coins;
  }
  // For the log only: how much the rounds covered.
  std::cout << "[ progress ] " << kills << " kills, "
            << "newest record on disk: counter " << lastSeen << ", " << killsDuringWrite
            << " kills left a half-written file\n";
}

}  // namespace
}  // namespace game
