#pragma once
// Reading and writing the progress record (SaveData::Instance).
//
// The record is kept as indented JSON text in the preference key "Json" and
// flushed to disk on every save. An older version kept it in the file
// "SavedGame.json" of the data folder; on a first start (no "Json" yet) that
// file is moved into the store, and deleted only once the record is on disk.
// Beside an existing record it is never applied: it is renamed to
// "SavedGame.old-N.json". Every save writes a SHA-256 fingerprint of the
// record's progress fields; nothing ever checks it.
//
// Stored text that cannot be read wholly (not JSON) or in part (members of
// the wrong type or range) is kept in the data folder as
// "SavedGame.unreadable-N.json" (kept_aside.h) and logged; the game keeps
// every member that reads and defaults the others. Counters out of range are
// brought into range (save_data.h).

#include <filesystem>
#include <string>
#include <string_view>

#include "state/save_data.h"

namespace game {

class VKT_SaveLoad {
 public:
  static void SaveProgress();
  static void LoadProgress();
  // The hash view: a fresh record holding only the progress fields of the live one.
  static SaveData SaveObjectCreator();
  // SHA-256 of the text's UTF-8 bytes as 64 lowercase hexadecimal digits.
  static std::string HashGenerator(std::string_view text);
  // The data folder joined with "SavedGame.json".
  static std::string GetSavePath();
  static void DeleteProgress();
};

// What every scene controller's InitializeGame does: a fresh record, loaded,
// and the game state marked initialised.
void InitializeGame();

}  // namespace game
