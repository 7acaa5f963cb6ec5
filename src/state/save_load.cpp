#include "state/save_load.h"

#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/kept_aside.h"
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

// How the stored text read.
enum class ReadOutcome { Loaded, Repaired, Unreadable };

// "a; b; c and 4 more": a long list of problems stays one readable line.
std::string summary(const std::vector<std::string>& lines) {
  constexpr std::size_t kShown = 5;
  std::string text;
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) {
    if (i > 0) text += "; ";
    text += lines[i];
  }
  if (lines.size() > kShown) text += " and " + std::to_string(lines.size() - kShown) + " more";
  return text;
}

// Keeps text that could not be read (wholly or in part) beside the save, in a
// new file; `what` says what the game does about it.
void keepAside(const std::string& text, std::string_view from, const std::string& problem,
               std::string_view what) {
  const std::filesystem::path kept =
      engine::nextKeptAsidePath(dataFolder(), "SavedGame.unreadable-", ".json");
  std::string error;
  if (engine::writeFileDurably(kept, text, &error)) {
    engine::log::error("progress record in " + std::string(from) + " is " + problem +
                       "; kept its text in " + kept.string() + " and " + std::string(what));
  } else {
    engine::log::error("progress record in " + std::string(from) + " is " + problem +
                       " and its text could not be kept (" + error + "); " + std::string(what));
  }
}

// Overwrites the live record from `text`, keeping every member that reads.
ReadOutcome readInto(const std::string& text, std::string_view from) {
  SaveData& record = instance();
  std::vector<std::string> problems;
  std::vector<std::string> fixes;
  std::string error;
  if (!readSaveRecord(text, record, problems, fixes, &error)) {
    keepAside(text, from, "unreadable (" + error + ")", "starting from a new record");
    return ReadOutcome::Unreadable;
  }
  for (const std::string& fix : fixes) {
    engine::log::warning("progress record in " + std::string(from) + ": " + fix + "; fixed");
  }
  if (problems.empty()) return ReadOutcome::Loaded;
  keepAside(text, from, "partly unreadable (" + summary(problems) + ")", "kept every other member");
  return ReadOutcome::Repaired;
}

// Moves the save file of an older version out of the way without reading it.
void moveSaveFileAside(std::string_view prefix, const std::string& why) {
  const std::string path = VKT_SaveLoad::GetSavePath();
  const std::filesystem::path aside = engine::nextKeptAsidePath(dataFolder(), prefix, ".json");
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    engine::log::error(path + " " + why + " and could not be moved to " + aside.string() + " (" +
                       ec.message() + "); it is left where it is");
  } else {
    engine::log::warning(path + " " + why + "; moved it to " + aside.string());
  }
}

// Moves the save file of an older version into the preference store. The
// file goes only once the record is on disk in the store (or its unreadable
// text is kept aside), so a kill at any moment leaves the progress somewhere.
void migrate(engine::PreferenceStore& prefs, const std::string& text) {
  const std::string path = VKT_SaveLoad::GetSavePath();
  readInto(text, path);
  VKT_SaveLoad::SaveProgress();
  const bool stored = prefs::get(prefs, PrefKeys::Json) == engine::toJsonText(instance());
  if (!stored || !prefs.flushAndWait()) {
    engine::log::error("the progress record from " + path +
                       " is not on disk yet; the file stays until it is");
    return;
  }
  VKT_SaveLoad::DeleteProgress();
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
  const engine::ReadStatus file =
      engine::readFileBytes(path, text, &error, engine::PreferenceStore::kMaxValueBytes);

  if (GameManager::Instance().isSaveDataTesting) {
    if (file == engine::ReadStatus::Ok) {
      if (readInto(text, path) != ReadOutcome::Loaded) SaveProgress();
    } else if (file == engine::ReadStatus::Missing) {
      SaveProgress();
    } else {
      // Leave the file where it is: it may be all the player has.
      engine::log::error("could not read " + path + ": " + error);
    }
    return;
  }
  const bool hasRecord = prefs::has(*prefs, PrefKeys::Json);
  if (file == engine::ReadStatus::Failed) {
    moveSaveFileAside("SavedGame.unreadable-", "cannot be read (" + error + ")");
  } else if (file == engine::ReadStatus::Ok && hasRecord) {
    // Only a first start migrates; an old file never takes progress back.
    moveSaveFileAside("SavedGame.old-", "lies beside the progress record and is not applied");
  } else if (file == engine::ReadStatus::Ok) {
    migrate(*prefs, text);
    return;
  }
  if (hasRecord) {
    if (readInto(prefs::get(*prefs, PrefKeys::Json), "the preference \"Json\"") !=
        ReadOutcome::Loaded) {
      SaveProgress();
    }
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
