// The progress record is never lost to a bad file beside it, a type clash in
// the preference file, a bad member or a failed write during the migration.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_record.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

// The player's good record: 500 coins, career level 7, a name and a vehicle.
SaveData goodRecord() {
  SaveData record;
  record.Coins = 500;
  record.Level = 7;
  record.playerName = "Ann";
  record.players = {{"Scout", false}, {"Ranger", false}};
  record.Achievement2 = true;
  record.LevelCompleted[5] = true;
  return record;
}

// A failed read is recorded as a test failure without stopping the test, so the caller still gets
// whatever `text` holds and its own comparison runs too.
std::string readText(const fs::path& file) {
  std::string text;
  EXPECT_EQ(engine::readFileBytes(file, text), engine::ReadStatus::Ok) << file;
  return text;
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the next step can read it. An existing file is replaced, and binary mode keeps the bytes
// exactly as given.
void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

class SaveRecordFaultTest : public ::testing::Test {
 protected:
  // A new process on the data folder: a fresh game state and engine.
  std::unique_ptr<engine::Engine> startProcess() {
    engine::EngineOptions options;
    options.dataDir = folder.path();
    return std::make_unique<engine::Engine>(options);
  }
  // Stores `text` as the record in "Json", as an earlier run left it.
  void storeRecord(const std::string& text) {
    // This engine lives only until the function returns, so the one a test starts afterwards can
    // find the record only through the data folder.
    auto e = startProcess();
    e->prefs().setString("Json", text);
  }
  fs::path saveFile() const { return folder.path() / "SavedGame.json"; }
  fs::path inFolder(const std::string& name) const { return folder.path() / name; }

  // A failed ASSERT leaves only this helper, not the test that called it. It is here to keep the
  // lines below from dereferencing an empty Instance.
  void expectGoodRecordLoaded() {
    ASSERT_TRUE(SaveData::Instance);
    EXPECT_EQ(SaveData::Instance->Coins, 500);
    EXPECT_EQ(SaveData::Instance->Level, 7);
    EXPECT_EQ(SaveData::Instance->playerName, "Ann");
  }

  // Engines are locals of the test bodies, so they are destroyed before this member and never
  // outlive their data folder.
  engine::test_support::TempFolder folder;
};

// ---- A save file of an older version beside the record ----------------------

struct OldFileCase {
  const char* name;
  // Puts something at the save file's path: a regular file, a pipe or a link. `movedTo` is the
  // bare name it must have afterwards in the same folder.
  std::function<void(const fs::path&)> make;
  const char* movedTo;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages;
// without it, it would dump the struct's raw bytes.
void PrintTo(const OldFileCase& c, std::ostream* out) { *out << c.name; }

class OldSaveFileTest : public SaveRecordFaultTest,
                        public ::testing::WithParamInterface<OldFileCase> {};

TEST_P(OldSaveFileTest, BesideARecordIsMovedAsideAndNeverApplied) {
  storeRecord(engine::toJsonText(goodRecord()));
  GetParam().make(saveFile());
  {
    auto e = startProcess();
    LogCapture capture;
    InitializeGame();
    expectGoodRecordLoaded();
    // symlink_status looks at the directory entry itself. A plain exists would follow the link
    // case to /dev/zero and answer for the device instead of the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(saveFile())));
    EXPECT_TRUE(fs::exists(fs::symlink_status(inFolder(GetParam().movedTo))));
    EXPECT_TRUE(capture.contains(GetParam().movedTo));
  }
  auto e = startProcess();  // and the record on disk is still the good one
  InitializeGame();
  expectGoodRecordLoaded();
}

// With a record already stored, both regular files become "old", whether they parse or not: the
// valid one holds 10 coins, yet 500 must load. The pipe and the link become "unreadable". Simply
// reading those two would hang the test, since opening a pipe waits for a writer and /dev/zero
// never ends.
INSTANTIATE_TEST_SUITE_P(
    SaveLoad, OldSaveFileTest,
    ::testing::Values(
        OldFileCase{"unreadable", [](const fs::path& f) { writeText(f, "{\"Coins\": "); },
                    "SavedGame.old-1.json"},
        OldFileCase{"olderValid",
                    [](const fs::path& f) { writeText(f, R"({"Coins": 10, "Level": 2})"); },
                    "SavedGame.old-1.json"},
        OldFileCase{"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
                    "SavedGame.unreadable-1.json"},
        OldFileCase{"linkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                    "SavedGame.unreadable-1.json"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SaveRecordFaultTest, MigrationKeepsTheOldFileUntilTheRecordIsOnDisk) {
  // Nothing is stored under "Json" here, so this file is the only copy of the record.
  writeText(saveFile(), engine::toJsonText(goodRecord()));
  {
    auto e = startProcess();
    // Every save of the preferences fails while this folder is in the way.
    fs::create_directory(inFolder("prefs.json.tmp"));
    LogCapture capture;
    InitializeGame();
    expectGoodRecordLoaded();
    EXPECT_TRUE(fs::exists(saveFile())) << "the only copy is gone";
    EXPECT_TRUE(capture.contains("not on disk yet", LogLevel::Error));
    // The first process ends while the folder still blocks saving, so even a save made during
    // shutdown could not put the record on disk. The second start then has to migrate from the old
    // file.
    e.reset();
    fs::remove(inFolder("prefs.json.tmp"));
  }
  auto e = startProcess();  // the next start migrates it
  InitializeGame();
  expectGoodRecordLoaded();
  EXPECT_FALSE(fs::exists(saveFile()));
  // The record is read back from the preferences themselves, because a correct Instance alone
  // would not show that the migration stored it.
  SaveData stored;
  ASSERT_TRUE(engine::readJsonText(prefs::get(e->prefs(), PrefKeys::Json), stored));
  EXPECT_EQ(stored.Coins, 500);
}

// Unlike the cases above, no stored record exists here, so the broken text is all there is. It
// therefore goes under the "unreadable" name and must match byte for byte.
TEST_F(SaveRecordFaultTest, AUnreadableOldFileIsKeptAsideBeforeItIsDeleted) {
  writeText(saveFile(), "{\"Coins\": 12");
  auto e = startProcess();
  InitializeGame();
  EXPECT_FALSE(fs::exists(saveFile()));
  EXPECT_EQ(readText(inFolder("SavedGame.unreadable-1.json")), "{\"Coins\": 12");
}

// ---- The preference file holds "Json" under two types -----------------------

TEST_F(SaveRecordFaultTest, ATypeClashInThePreferenceFileNeverCostsTheRecord) {
  // The ordered type keeps insertion order, so the int and float entries for the key come before
  // the string that holds the record.
  nlohmann::ordered_json prefsFile;
  prefsFile["int"]["Json"] = 5;
  prefsFile["float"]["Json"] = 2.5;
  prefsFile["string"]["Json"] = engine::toJsonText(goodRecord());
  writeText(inFolder("prefs.json"), prefsFile.dump(4));
  {
    auto e = startProcess();
    LogCapture capture;
    InitializeGame();
    expectGoodRecordLoaded();
    EXPECT_FALSE(capture.contains("New Game"));
    // One coin more than the stored 500, so the second start can tell this save from the record it
    // began with.
    SaveData::Instance->Coins = 501;
    VKT_SaveLoad::SaveProgress();
  }
  auto e = startProcess();
  InitializeGame();
  EXPECT_EQ(SaveData::Instance->Coins, 501);
  // The pattern has a digit after the colon, so the string entry, whose value begins with a quote,
  // cannot match it.
  EXPECT_FALSE(e->prefs().toJsonText().find("\"Json\": 5") != std::string::npos)
      << "saving the record as a string settles the key's type";
}

// ---- Members of the wrong type or range -------------------------------------

struct MemberCase {
  const char* name;
  std::function<void(nlohmann::ordered_json&)> spoil;
  std::function<void(const SaveData&)> check;  // the spoilt member as loaded
  // True for a wrong type or a number the member cannot hold, false for a readable value that is
  // only out of range.
  bool keptAside;                              // the text is kept because a member did not read
};

void PrintTo(const MemberCase& c, std::ostream* out) { *out << c.name; }

class BadMemberTest : public SaveRecordFaultTest,
                      public ::testing::WithParamInterface<MemberCase> {};

TEST_P(BadMemberTest, OnlyThatMemberIsDefaultedOrClamped) {
  auto json = nlohmann::ordered_json::parse(engine::toJsonText(goodRecord()));
  GetParam().spoil(json);
  const std::string text = json.dump(4);
  storeRecord(text);
  auto e = startProcess();
  LogCapture capture;
  InitializeGame();
  const SaveData& loaded = *SaveData::Instance;
  GetParam().check(loaded);
  // Everything else is the good record.
  SaveData expected = goodRecord();
  SaveData comparable = loaded;
  // Levels out, in both records, the members that some case spoils, and the fingerprint. Whatever
  // still differs in the JSON text below is then damage to a member that should have been left
  // alone. The resize makes sure players[1] exists before it is written.
  for (SaveData* r : {&expected, &comparable}) {
    r->Coins = r->Level = r->LevelMode4 = 0;
    r->playerName = r->hashOfSaveData = "";
    r->Achievement1 = false;
    r->players.resize(2);
    r->players[1].Locked = false;
  }
  EXPECT_EQ(engine::toJsonText(comparable), engine::toJsonText(expected));
  EXPECT_FALSE(capture.contains("New Game"));
  // A member that did not read leaves a copy of the whole original text and an error; a clamped
  // one leaves no copy, only a warning.
  EXPECT_EQ(fs::exists(inFolder("SavedGame.unreadable-1.json")), GetParam().keptAside);
  if (GetParam().keptAside) {
    EXPECT_EQ(readText(inFolder("SavedGame.unreadable-1.json")), text);
    EXPECT_TRUE(capture.contains("partly unreadable", LogLevel::Error));
  } else {
    EXPECT_TRUE(capture.contains("fixed", LogLevel::Warning));
  }
}

// Coins of 1.5 and of -40 both load as 0, but only 1.5 keeps the text aside, because -40 is a
// readable int that gets clamped. 2147483648 is one more than a 32-bit int can hold, so it counts
// as unreadable. Level 0 becomes 1, and 99 becomes kLevelsPerMode + 1. For the fingerprint only
// the length is checked.
INSTANTIATE_TEST_SUITE_P(
    SaveLoad, BadMemberTest,
    ::testing::Values(
        MemberCase{"achievementAsNumber", [](auto& j) { j["Achievement1"] = 1; },
                   [](const SaveData& s) { EXPECT_FALSE(s.Achievement1); }, true},
        MemberCase{"nullFingerprint", [](auto& j) { j["hashOfSaveData"] = nullptr; },
                   [](const SaveData& s) { EXPECT_EQ(s.hashOfSaveData.size(), 64u); }, true},
        MemberCase{"nameAsNumber", [](auto& j) { j["playerName"] = 42; },
                   [](const SaveData& s) { EXPECT_EQ(s.playerName, "Player"); }, true},
        MemberCase{"stringLockFlag", [](auto& j) { j["players"][1]["Locked"] = "yes"; },
                   [](const SaveData& s) {
                     // Stops the check before players[1] is indexed if the list came back short.
                     // The name must survive beside the bad flag, so the default reaches only the
                     // nested member and not the whole vehicle.
                     ASSERT_EQ(s.players.size(), 2u);
                     EXPECT_EQ(s.players[1].Name, "Ranger");
                     EXPECT_FALSE(s.players[1].Locked);
                   },
                   true},
        MemberCase{"coinsPastInt", [](auto& j) { j["Coins"] = 2147483648LL; },
                   [](const SaveData& s) { EXPECT_EQ(s.Coins, 0); }, true},
        MemberCase{"coinsNotWhole", [](auto& j) { j["Coins"] = 1.5; },
                   [](const SaveData& s) { EXPECT_EQ(s.Coins, 0); }, true},
        MemberCase{"coinsBelowZero", [](auto& j) { j["Coins"] = -40; },
                   [](const SaveData& s) { EXPECT_EQ(s.Coins, 0); }, false},
        MemberCase{"levelZero", [](auto& j) { j["Level"] = 0; },
                   [](const SaveData& s) { EXPECT_EQ(s.Level, 1); }, false},
        MemberCase{"levelPastTheLast", [](auto& j) { j["Level"] = 99; },
                   [](const SaveData& s) { EXPECT_EQ(s.Level, SaveData::kLevelsPerMode + 1); },
                   false},
        MemberCase{"parkingLevelNegative", [](auto& j) { j["LevelMode4"] = -3; },
                   [](const SaveData& s) { EXPECT_EQ(s.LevelMode4, 1); }, false}),
    [](const auto& info) { return info.param.name; });

// ---- Kept-aside files stay few ----------------------------------------------

TEST_F(SaveRecordFaultTest, ManyKeptAsideRecordsNeverStopTheNextOne) {
  // Fills the numbers up to 9999 so that the next one has five digits. As text "10000" sorts
  // before "9999", so choosing the oldest by name order would pick the newest file.
  for (int n = 1; n <= 9999; ++n) {
    writeText(inFolder("SavedGame.unreadable-" + std::to_string(n) + ".json"), "old");
  }
  // This is not JSON, so loading fails and the text itself has to be put aside.
  storeRecord("not a record");
  auto e = startProcess();
  InitializeGame();
  EXPECT_EQ(readText(inFolder("SavedGame.unreadable-10000.json")), "not a record");
  EXPECT_EQ(readText(inFolder("SavedGame.unreadable-9999.json")), "old");
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    // The bool adds 1 for each matching name and 0 for any other file in the folder.
    kept += entry.path().filename().string().starts_with("SavedGame.unreadable-");
  }
  // The new file makes 10000 in all, of which 9990 must be gone; 10000 and 9999 are checked above
  // to be among the ten left.
  EXPECT_EQ(kept, 10);
}

}  // namespace
}  // namespace game
