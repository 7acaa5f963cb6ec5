// The progress record as stored in the preference "Json" (or an old
// SavedGame.json). Whatever the text, reading keeps the record whole and in
// range, and the record written back reads again without a problem.

#include <string>
#include <vector>

#include "engine/storage/json_record.h"
#include "fuzz_support.h"
#include "state/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::quietLog(), true);
  (void)quiet;
  game::SaveData record;
  std::vector<std::string> problems, fixes;
  if (!game::readSaveRecord(fuzz::asText(data, size), record, problems, fixes)) return 0;
  for (const auto* levels : {&record.LevelCompleted, &record.LevelMode2Completed,
                             &record.LevelMode4Completed, &record.LevelMode6Completed}) {
    fuzz::check(levels->size() == game::SaveData::kLevelsPerMode, "completion arrays hold 30");
  }
  fuzz::check(record.Coins >= 0, "coins are never negative");
  fuzz::check(record.Level >= 1 && record.Level <= game::SaveData::kLevelsPerMode + 1,
              "the career level is in range");

  const std::string text = engine::toJsonText(record);
  game::SaveData again;
  problems.clear();
  fixes.clear();
  fuzz::check(game::readSaveRecord(text, again, problems, fixes), "a written record reads");
  fuzz::check(problems.empty() && fixes.empty(), "a written record reads without a problem");
  fuzz::check(engine::toJsonText(again) == text, "a written record reads back the same");
  return 0;
}
