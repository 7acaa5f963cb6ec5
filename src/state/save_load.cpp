/*
 * Loads and saves the shared progress record, normally as JSON in the preference store, or in the
 * save file when isSaveDataTesting is set. Loading looks at the file first, then at the
 * preference, and with neither saves the live record as a new game. For unreadable text it tries
 * to keep a copy aside before a save replaces it. InitializeGame puts a fresh record in place
 * before loading, since LoadProgress reads into whichever record is live.
 */
#include "state/save_load.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/prefs.h"
#include "engine/storage/sha256.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"

namespace game {

namespace {

constexpr const char* kSaveFileName = "SavedGame.json";

engine::PreferenceStore* store() {
  engine::Engine* engine = engine::Engine::current();
  if (!engine) {
    engine::log::error("progress record: no game running");
    return nullptr;
  }
  return &engine->prefs();
}

// Empty when no engine is running; the save path is then the bare file name.
std::filesystem::path dataFolder() {
  engine::PreferenceStore* prefs = store();
  return prefs ? prefs->filePath().parent_path() : std::filesystem::path();
}

// Creates a default record on first use, so a save works even before any load.
SaveData& instance() {
  if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
  return *SaveData::Instance;
}

// Keeps text that could not be read beside the save, under the first free name.
void keepAside(const std::string& text, std::string_view from, const std::string& why) {
  std::filesystem::path folder = dataFolder();
  std::filesystem::path kept;
  for (int n = 1; n < 10000; ++n) {
    kept = folder / ("SavedGame.unreadable-" + std::to_string(n) + ".json");
    std::error_code ec;
    // A failed existence check does not count as a free name, so the search moves on to the next
    // number.
    if (!std::filesystem::exists(kept, ec) && !ec) break;
  }
  std::string error;
  if (engine::writeFileDurably(kept, text, &error)) {
    engine::log::error("progress record in " + std::string(from) + " is unreadable (" + why +
                       "); kept it in " + kept.string() + " and starting from a new record");
  } else {
    engine::log::error("progress record in " + std::string(from) + " is unreadable (" + why +
                       ") and could not be kept (" + error + "); starting from a new record");
  }
}

// Overwrites the live record from `text`; false when the text is unreadable.
bool readInto(const std::string& text, std::string_view from) {
  SaveData& record = instance();
  std::string error;
  if (!engine::readJsonText(text, record, &error)) {
    keepAside(text, from, error);
    return false;
  }
  if (record.normalizeLevelArrays()) {
    engine::log::warning("progress record in " + std::string(from) +
                         ": a completion array did not have " +
                         std::to_string(SaveData::kLevelsPerMode) + " entries; fixed");
  }
  return true;
}

}  // namespace

SaveData VKT_SaveLoad::SaveObjectCreator() {
  const SaveData& live = instance();
  // Fields not copied below, such as playerName and hashOfSaveData, keep their defaults, so the
  // fingerprint depends neither on them nor on the previous fingerprint.
  SaveData view;
  view.Level = live.Level;
  view.LevelMode2 = live.LevelMode2;
  view.LevelMode6 = live.LevelMode6;
  view.LevelMode4 = live.LevelMode4;
  view.Coins = live.Coins;
  view.players = live.players;
  view.dailyRewardsData = live.dailyRewardsData;
  // paintReset is not const, so the source is reached through instance() instead of the const
  // reference.
  for (int i = 0; i < SaveData::kVehicleCount; ++i) *view.paintReset(i) = *instance().paintReset(i);
  view.CurrentPlayer = live.CurrentPlayer;
  for (int n = 1; n <= SaveData::kAchievementCount; ++n) {
    *view.achievement(n) = *instance().achievement(n);
  }
  view.LevelCompleted = live.LevelCompleted;
  view.LevelMode2Completed = live.LevelMode2Completed;
  view.LevelMode4Completed = live.LevelMode4Completed;
  view.LevelMode6Completed = live.LevelMode6Completed;
  return view;
}

std::string VKT_SaveLoad::HashGenerator(std::string_view text) { return engine::sha256Hex(text); }

std::string VKT_SaveLoad::GetSavePath() { return (dataFolder() / kSaveFileName).string(); }

void VKT_SaveLoad::DeleteProgress() {
  std::error_code ec;
  // Removing a file that does not exist sets no error, so that case stays silent.
  std::filesystem::remove(GetSavePath(), ec);
  if (ec) engine::log::error("could not delete " + GetSavePath() + ": " + ec.message());
}

void VKT_SaveLoad::SaveProgress() {
  engine::PreferenceStore* prefs = store();
  if (!prefs) return;
  SaveData& record = instance();
  // The fingerprint must be in the record before the record becomes text, or the stored text would
  // carry the one from the previous save.
  record.hashOfSaveData = HashGenerator(engine::toJsonText(SaveObjectCreator()));
  std::string text = engine::toJsonText(record);
  if (GameManager::Instance().isSaveDataTesting) {
    std::string error;
    if (!engine::writeFileDurably(GetSavePath(), text, &error)) {
      engine::log::error("could not write " + GetSavePath() + ": " + error);
    }
    return;
  }
  prefs::set(*prefs, PrefKeys::Json, text);
  prefs->flush();
}

void VKT_SaveLoad::LoadProgress() {
  engine::PreferenceStore* prefs = store();
  if (!prefs) return;
  const std::string path = GetSavePath();
  std::string text;
  std::string error;
  const engine::ReadStatus file = engine::readFileBytes(path, text, &error);
  if (file == engine::ReadStatus::Failed) {
    // Leave the file where it is: it may be all the player has.
    engine::log::error("could not read " + path + ": " + error);
  }

  if (GameManager::Instance().isSaveDataTesting) {
    if (file == engine::ReadStatus::Ok) {
      if (!readInto(text, path)) SaveProgress();
    } else if (file == engine::ReadStatus::Missing) {
      // Only a missing file is created here; after a failed read nothing is written, so the file
      // on disk stays as it was.
      SaveProgress();
    }
    return;
  }
  if (file == engine::ReadStatus::Ok) {
    // A record left by an older version: move it into the preference store once.
    prefs::set(*prefs, PrefKeys::Json, text);
    // Comes before the file is deleted below, so the text is handed to disk in its new place
    // before the old copy goes.
    prefs->flush();
    bool readable = readInto(text, path);
    DeleteProgress();
    // The store still holds the unreadable text at this point; saving replaces it with the live
    // record.
    if (!readable) SaveProgress();
    return;
  }
  if (prefs::has(*prefs, PrefKeys::Json)) {
    if (!readInto(prefs::get(*prefs, PrefKeys::Json), "the preference \"Json\"")) SaveProgress();
    return;
  }
  engine::log::info("New Game Creation Successful --> " + path);
  SaveProgress();
}

void InitializeGame() {
  // Replaces the pointer instead of clearing the object: whoever shares the old record keeps it
  // unchanged, and none of its values carry over into the load.
  SaveData::Instance = std::make_shared<SaveData>();
  VKT_SaveLoad::LoadProgress();
  GameManager::Instance().Initialized = true;
}

}  // namespace game
