/*
 * Checks how the progress record is created, stored, fingerprinted, migrated and recovered when it
 * cannot be read. Each test starts an engine on a temporary folder, lets InitializeGame load or
 * create the record, then compares SaveData::Instance with the text in the preference "Json" or in
 * SavedGame.json. A restart is played by ending one engine and starting another on the same
 * folder, so only what reached the disk carries over. Input for a load has to be in place before
 * InitializeGame runs, because that call decides where the record comes from.
 */
#include "state/save_load.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"

namespace game {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using ::testing::HasSubstr;

// A fresh process: empty game state, an engine on its own data folder.
class SaveLoadTest : public ::testing::Test {
 protected:
  // Every call uses the same folder, so a second engine finds what the first one left there. The
  // caller keeps the returned pointer for as long as it uses game state, and ends the earlier
  // engine before starting the next.
  std::unique_ptr<engine::Engine> startProcess() {
    engine::EngineOptions options;
    options.dataDir = folder.path();
    return std::make_unique<engine::Engine>(options);
  }
  std::string storedJson(engine::Engine& e) { return prefs::get(e.prefs(), PrefKeys::Json); }
  void writeFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps the bytes as given, which matters where a test later compares a kept copy
    // with the original. The temporary stream closes at the end of the statement, so the text is
    // in the file before an engine starts.
    std::ofstream(path, std::ios::binary) << text;
  }
  std::filesystem::path savePath() const { return folder.path() / "SavedGame.json"; }

  // Test bodies hold their engines in local variables, which end before the fixture's members do,
  // so the folder outlasts each engine that writes to it.
  engine::test_support::TempFolder folder;
};

TEST_F(SaveLoadTest, FirstRunLogsTheNewGameAndStoresTheDefaultRecord) {
  auto e = startProcess();
  LogCapture capture;
  // Neither the preference nor the save file exists yet, so this takes the new game path and saves
  // the defaults at once.
  InitializeGame();
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_TRUE(
      capture.contains("New Game Creation Successful --> " + savePath().string(), LogLevel::Info));
  auto json = nlohmann::ordered_json::parse(storedJson(*e));
  for (const char* counter : {"Level", "LevelMode2", "LevelMode6", "LevelMode4"}) {
    // A member missing from the text would be added here as null by operator[], and so fail the
    // comparison instead of throwing.
    EXPECT_EQ(json[counter], 1) << counter;
  }
  EXPECT_EQ(json["Coins"], 0);
  EXPECT_EQ(json["playerName"], "Player");
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(json["isReset" + std::to_string(n)], true) << n;
  for (const char* levels :
       {"LevelCompleted", "LevelMode2Completed", "LevelMode4Completed", "LevelMode6Completed"}) {
    EXPECT_EQ(json[levels], nlohmann::json(std::vector<bool>(30, false))) << levels;
  }
  // regex_match has to match the whole string: 64 lowercase hex digits, two for each of the 32
  // bytes of a SHA-256 digest.
  EXPECT_TRUE(
      std::regex_match(json["hashOfSaveData"].get<std::string>(), std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(json["dailyRewardsData"]["lastRewardClaimTime"], "1/1/0001 12:00:00 AM");
  EXPECT_EQ(json["players"], nlohmann::json::array());
}

TEST_F(SaveLoadTest, MembersKeepTheStoredOrder) {
  auto e = startProcess();
  InitializeGame();
  // ordered_json keeps members in the order of the text. Plain nlohmann::json sorts them by name,
  // which would hide the order under test.
  auto json = nlohmann::ordered_json::parse(storedJson(*e));
  std::vector<std::string> names;
  for (auto& [name, value] : json.items()) names.push_back(name);
  // The order is not numeric: LevelMode6 comes before LevelMode4 among the counters. Since the
  // fingerprint is taken over JSON text, moving a member that enters it would change the
  // fingerprint even with equal values.
  const std::vector<std::string> expected = {"onceTimeAnim",
                                             "ProfileOneTime",
                                             "Level",
                                             "LevelMode2",
                                             "LevelMode6",
                                             "LevelMode4",
                                             "Coins",
                                             "UnlockCar",
                                             "playerAvatarIndex",
                                             "playerName",
                                             "players",
                                             "dailyRewardsData",
                                             "hashOfSaveData",
                                             "isReset1",
                                             "isReset2",
                                             "isReset3",
                                             "isReset4",
                                             "isReset5",
                                             "isReset6",
                                             "isReset7",
                                             "isReset8",
                                             "isReset9",
                                             "isReset10",
                                             "isReset11",
                                             "isReset12",
                                             "CurrentPlayer",
                                             "Achievement1",
                                             "Achievement2",
                                             "Achievement3",
                                             "Achievement4",
                                             "Achievement5",
                                             "Achievement6",
                                             "Achievement7",
                                             "AchievementComplete",
                                             "LevelCompleted",
                                             "LevelMode2Completed",
                                             "LevelMode4Completed",
                                             "LevelMode6Completed",
                                             "LevelDrawLine",
                                             "LevelDrawLineCompleted"};
  EXPECT_EQ(names, expected);
}

struct FingerprintCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the case list capture nothing.
  void (*change)(SaveData&);
  bool changesFingerprint;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const FingerprintCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because SaveLoadTest already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class FingerprintTest : public SaveLoadTest,
                        public ::testing::WithParamInterface<FingerprintCase> {};

TEST_P(FingerprintTest, OnlyProgressFieldsEnterTheFingerprint) {
  auto e = startProcess();
  InitializeGame();
  // Has to be a copy, since SaveProgress writes the new fingerprint into the same member.
  const std::string before = SaveData::Instance->hashOfSaveData;
  GetParam().change(*SaveData::Instance);
  VKT_SaveLoad::SaveProgress();
  const std::string after = SaveData::Instance->hashOfSaveData;
  // Compares two booleans, so a case marked false also fails if its field starts to affect the
  // fingerprint. Coins going from 0 to 100 must give a new value; UnlockCar set to 5 must leave it
  // as it was.
  EXPECT_EQ(after != before, GetParam().changesFingerprint);
  EXPECT_EQ(nlohmann::json::parse(storedJson(*e))["hashOfSaveData"], after);
}

// The first four cases change fields left out of the fingerprint, the others fields that enter it.
// A field moved into or out of the hash view needs its flag here changed to match.
INSTANTIATE_TEST_SUITE_P(
    SaveLoad, FingerprintTest,
    ::testing::Values(
        FingerprintCase{"playerName", [](SaveData& s) { s.playerName = "Ada"; }, false},
        FingerprintCase{"UnlockCar", [](SaveData& s) { s.UnlockCar = 5; }, false},
        FingerprintCase{"playerAvatarIndex", [](SaveData& s) { s.playerAvatarIndex = 2; }, false},
        FingerprintCase{"ProfileOneTime", [](SaveData& s) { s.ProfileOneTime = true; }, false},
        FingerprintCase{"Coins", [](SaveData& s) { s.Coins = 100; }, true},
        FingerprintCase{"stuntLevel", [](SaveData& s) { s.LevelMode6 = 4; }, true},
        FingerprintCase{"paint", [](SaveData& s) { s.isReset7 = false; }, true},
        FingerprintCase{"achievement", [](SaveData& s) { s.Achievement3 = true; }, true},
        FingerprintCase{"completion", [](SaveData& s) { s.LevelMode4Completed[29] = true; }, true},
        FingerprintCase{"players",
                        [](SaveData& s) {
                          // The list is empty after a first run, so one entry is enough to change
                          // the hashed text.
                          s.players.push_back({"Jeep", true});
                        },
                        true},
        FingerprintCase{"dailyRewards",
                        [](SaveData& s) {
                          s.dailyRewardsData.rewards.push_back({"Day1", true});
                        },
                        true}),
    [](const auto& info) { return info.param.name; });

TEST_F(SaveLoadTest, FingerprintIsTheSha256OfTheHashView) {
  auto e = startProcess();
  InitializeGame();
  SaveData::Instance->Coins = 42;
  SaveData::Instance->playerName = "Not in the view";
  VKT_SaveLoad::SaveProgress();
  // Built again after the save, the view must give the same text as the one hashed during it. It
  // takes progress such as Coins from the live record and leaves playerName at its default, which
  // is why renaming the player does not alter the fingerprint.
  SaveData view = VKT_SaveLoad::SaveObjectCreator();
  EXPECT_EQ(view.Coins, 42);
  EXPECT_EQ(view.playerName, "Player");
  EXPECT_EQ(view.hashOfSaveData, "");
  EXPECT_EQ(SaveData::Instance->hashOfSaveData,
            VKT_SaveLoad::HashGenerator(engine::toJsonText(view)));
}

TEST_F(SaveLoadTest, ProgressSurvivesARestartAndTheFingerprintIsNeverChecked) {
  {
    auto e = startProcess();
    InitializeGame();
    SaveData::Instance->Coins = 777;
    SaveData::Instance->LevelCompleted[4] = true;
    VKT_SaveLoad::SaveProgress();
    // Tamper with the stored fingerprint: loading must not care.
    auto json = nlohmann::ordered_json::parse(storedJson(*e));
    json["hashOfSaveData"] = "not a fingerprint";
    // Replaces the whole stored record, with Coins and the completed level untouched, so the next
    // start differs from a normal one only in the fingerprint.
    e->prefs().setString("Json", json.dump(4));
  }
  auto e = startProcess();
  LogCapture capture;
  InitializeGame();
  EXPECT_EQ(SaveData::Instance->Coins, 777);
  EXPECT_TRUE(SaveData::Instance->LevelCompleted[4]);
  // The stored text comes back as it was: loading neither compares the fingerprint nor computes it
  // anew.
  EXPECT_EQ(SaveData::Instance->hashOfSaveData, "not a fingerprint");
  EXPECT_FALSE(capture.contains("New Game"));
  // Stricter than the check above: a normal load logs nothing at all.
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SaveLoadTest, OldSaveFileIsMigratedOnceAndDeleted) {
  // Holds just three members; the rest of the record keeps its defaults, so an old file need not
  // be complete.
  writeFile(savePath(), R"({"Coins": 1234, "playerName": "Old", "Level": 9})");
  {
    auto e = startProcess();
    InitializeGame();
    EXPECT_EQ(SaveData::Instance->Coins, 1234);
    EXPECT_EQ(SaveData::Instance->Level, 9);
    // The file goes away within the first start, and the next line shows that the record has moved
    // to the preference.
    EXPECT_FALSE(std::filesystem::exists(savePath()));
    EXPECT_THAT(storedJson(*e), HasSubstr("1234"));
  }
  auto e = startProcess();
  LogCapture capture;
  InitializeGame();
  // With the file gone, these values can only come from the preference written by the first start.
  EXPECT_EQ(SaveData::Instance->Coins, 1234);
  EXPECT_EQ(SaveData::Instance->playerName, "Old");
  EXPECT_FALSE(capture.contains("New Game"));
}

TEST_F(SaveLoadTest, DevelopmentSwitchKeepsTheRecordInTheSaveFile) {
  auto e = startProcess();
  // Has to be set before InitializeGame, which already saves the new record and picks the file or
  // the preference by this switch.
  GameManager::Instance().isSaveDataTesting = true;
  InitializeGame();
  ASSERT_TRUE(std::filesystem::exists(savePath()));
  EXPECT_FALSE(prefs::has(e->prefs(), PrefKeys::Json));
  SaveData::Instance->Coins = 5;
  VKT_SaveLoad::SaveProgress();
  // Drops the record in memory for one with 0 coins, so the 5 expected below can only have been
  // read from the file.
  SaveData::Instance = std::make_shared<SaveData>();
  VKT_SaveLoad::LoadProgress();
  EXPECT_EQ(SaveData::Instance->Coins, 5);
  VKT_SaveLoad::DeleteProgress();
  EXPECT_FALSE(std::filesystem::exists(savePath()));
}

struct ArrayCase {
  const char* name;
  const char* json;
  // The test knows two names: "LevelCompleted" picks that array, and anything else picks
  // LevelMode6Completed. A case for another array needs the choice in the test extended first.
  const char* member;
  int trueEntries;  // how many entries of `member` must be true after loading
};
void PrintTo(const ArrayCase& c, std::ostream* os) { *os << c.name; }

class StoredArrayTest : public SaveLoadTest, public ::testing::WithParamInterface<ArrayCase> {};

TEST_P(StoredArrayTest, CompletionArraysAlwaysHoldThirtyEntries) {
  {
    auto e = startProcess();
    // This engine only stores the text and never initialises the game. It ends with the block, and
    // the next engine loads the text as an ordinary start would.
    e->prefs().setString("Json", GetParam().json);
  }
  auto e = startProcess();
  InitializeGame();
  SaveData& s = *SaveData::Instance;
  for (auto* levels : {&s.LevelCompleted, &s.LevelMode2Completed, &s.LevelMode4Completed,
                       &s.LevelMode6Completed}) {
    // All four arrays are checked, although a case names at most one of them: those absent from
    // the text must have full length too.
    EXPECT_EQ(levels->size(), 30u);
  }
  auto json = nlohmann::json::parse(GetParam().json);
  std::vector<bool>* member = GetParam().member == std::string("LevelCompleted")
                                  ? &s.LevelCompleted
                                  : &s.LevelMode6Completed;
  // Tells padding from cutting. Two true entries and one false are filled up with false, so the
  // count stays 2; a list of more than thirty true entries is cut, so the count is 30.
  EXPECT_EQ(std::count(member->begin(), member->end(), true), GetParam().trueEntries);
}

INSTANTIATE_TEST_SUITE_P(
    SaveLoad, StoredArrayTest,
    ::testing::Values(
        ArrayCase{"missingMember", R"({"Coins": 3})", "LevelMode6Completed", 0},
        ArrayCase{"tooShort", R"({"LevelCompleted": [true, true, false]})", "LevelCompleted", 2},
        ArrayCase{"tooLong",
                  R"({"LevelCompleted": [true,true,true,true,true,true,true,true,true,true,
                      true,true,true,true,true,true,true,true,true,true,
                      true,true,true,true,true,true,true,true,true,true,true,true]})",
                  "LevelCompleted", 30},
        ArrayCase{"empty", R"({"LevelMode6Completed": []})", "LevelMode6Completed", 0}),
    [](const auto& info) { return info.param.name; });

struct UnreadableCase {
  const char* name;
  // Not owned. The deep cases point into kDeepRecord, which lives until the program ends; a
  // pointer into a temporary string would dangle by the time the test runs.
  const char* text;
  bool inSaveFile;  // else in the preference "Json"
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

// Arrays 30000 deep (within the size of a record), then another member.
const std::string kDeepRecord =
    "{\"players\": " + std::string(30000, '[') + std::string(30000, ']') + ", \"Coins\": 5}";

class UnreadableRecordTest : public SaveLoadTest,
                             public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableRecordTest, IsKeptAsideLoggedAndTheGameStartsFromDefaults) {
  const UnreadableCase& c = GetParam();
  if (c.inSaveFile) {
    writeFile(savePath(), c.text);
  } else {
    // Limited to this branch, so the engine has ended before the one under test starts on the same
    // folder.
    auto e = startProcess();
    e->prefs().setString("Json", c.text);
  }
  auto e = startProcess();
  LogCapture capture;
  InitializeGame();
  // Has to be logged as an error, unlike a first run, which reports its new game as information.
  EXPECT_TRUE(capture.contains("unreadable", LogLevel::Error));
  EXPECT_EQ(SaveData::Instance->Coins, 0);
  EXPECT_EQ(SaveData::Instance->Level, 1);
  EXPECT_TRUE(GameManager::Instance().Initialized);
  // The defaults are saved, and the bad text is kept where nothing overwrites it.
  EXPECT_EQ(nlohmann::json::parse(storedJson(*e))["Coins"], 0);
  // Number 1 because the folder is new for each test and holds no earlier kept record. Text from
  // the preference and text from the save file end up under the same name.
  std::ifstream kept(folder.path() / "SavedGame.unreadable-1.json");
  std::string keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(keptText, c.text);
}

// Not all of these are broken JSON. Some parse but do not fit the record, such as a string for
// Coins or numbers in a list of booleans, and the whole record is then refused rather than loaded
// in part. 1e400 is beyond the range of a double, whose largest value is about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    SaveLoad, UnreadableRecordTest,
    ::testing::Values(UnreadableCase{"notJsonInPrefs", "{\"Coins\": 12", false},
                      UnreadableCase{"wrongTypeInPrefs", R"({"Coins": "lots"})", false},
                      UnreadableCase{"arrayOfWrongType", R"({"LevelCompleted": [1, 2]})", false},
                      UnreadableCase{"notAnObject", "[1, 2, 3]", false},
                      UnreadableCase{"notJsonInFile", "garbage", true},
                      UnreadableCase{"hugeNumberInPrefs", R"({"Coins": 1e400})", false},
                      UnreadableCase{"deepNestingInPrefs", kDeepRecord.c_str(), false},
                      UnreadableCase{"deepNestingInFile", kDeepRecord.c_str(), true}),
    [](const auto& info) { return info.param.name; });

TEST_F(SaveLoadTest, ASecondUnreadableRecordDoesNotOverwriteTheFirstKeptOne) {
  for (const char* text : {"first bad", "second bad"}) {
    {
      auto e = startProcess();
      // On the second pass this overwrites the default record that the first pass saved, so the
      // game again meets text it cannot read.
      e->prefs().setString("Json", text);
    }
    auto e = startProcess();
    // The second time, the file numbered 1 already exists, so the text goes to number 2 and the
    // first stays as it was.
    InitializeGame();
  }
  std::ifstream first(folder.path() / "SavedGame.unreadable-1.json");
  std::ifstream second(folder.path() / "SavedGame.unreadable-2.json");
  std::string a((std::istreambuf_iterator<char>(first)), {});
  std::string b((std::istreambuf_iterator<char>(second)), {});
  EXPECT_EQ(a, "first bad");
  EXPECT_EQ(b, "second bad");
}

}  // namespace
}  // namespace game
