// A level file as a whole: where it lives, its JSON text read and refused
// with a log line when it is no object, its sections read in order
// (level_sections.cpp), and the practice track for what cannot be read.

#include "content/levels/level_file.h"

#include "content/levels/level_reader.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"

namespace content {

using namespace levelio;

// Other modes, stunt and the open world included, read as career here and in modeTitle, so callers
// must rule them out first if that is not wanted.
std::string_view modeFolder(game::CurrentMode mode) {
  switch (mode) {
    case game::CurrentMode::CargoMode:
      return "cargo";
    case game::CurrentMode::ParkingMode:
      return "parking";
    default:
      return "career";
  }
}

std::string_view modeTitle(game::CurrentMode mode) {
  switch (mode) {
    case game::CurrentMode::CargoMode:
      return "Cargo";
    case game::CurrentMode::ParkingMode:
      return "Parking";
    default:
      return "Career";
  }
}

std::filesystem::path levelFile(const std::filesystem::path& assetsDir, game::CurrentMode mode,
                                int number) {
  return assetsDir / "levels" / std::string(modeFolder(mode)) / (std::to_string(number) + ".json");
}

// With 30 levels a mode the ranges meet without overlapping: career 5 to 34, cargo 35 to 64,
// parking 65 to 94. Raising kLevelsPerMode would make them collide unless the offsets move too.
int levelBuildIndex(game::CurrentMode mode, int number) {
  switch (mode) {
    case game::CurrentMode::CargoMode:
      return number + 34;
    case game::CurrentMode::ParkingMode:
      return number + 64;
    default:
      return number + 4;
  }
}

std::string levelSceneName(game::CurrentMode mode, int number) {
  return std::string(modeTitle(mode)) + "Level" + std::to_string(number);
}

LevelSpec parseLevel(const std::string& text, const std::string& file, game::CurrentMode mode,
                     int number) {
  Json root;
  if (!engine::parseJsonText(text, root) || !root.is_object()) {
    engine::log::error(file + ": is not a JSON object; using the practice track");
    // The placeholder carries no file name, so the name is put back for later log lines.
    LevelSpec level = placeholderLevel(mode, number);
    level.file = file;
    return level;
  }
  LevelSpec level;
  level.file = file;
  level.mode = mode;
  level.number = number;
  // Defaults go in before the reads, so a cargo file 12 without a name is still called "Cargo
  // Level 12".
  level.name = std::string(modeTitle(mode)) + " Level " + std::to_string(number);
  level.objective = "Drive to the finish.";
  Reader read(level.file);
  // A new top-level field must be added to this list as well as read, or it counts as unknown.
  read.onlyKnown(root, "",
                 {"name", "objective", "time", "weather", "trolley", "spawn", "route", "terrain",
                  "roads", "props", "triggers", "speedBumps", "tutorial"});
  read.text(root, "", "name", level.name);
  read.text(root, "", "objective", level.objective);
  readLevelSections(read, root, level);
  return level;
}

LevelSpec loadLevelFile(const std::filesystem::path& file, game::CurrentMode mode, int number) {
  std::string text, error;
  if (engine::readFileBytes(file, text, &error) != engine::ReadStatus::Ok) {
    // An empty error text is taken to mean that the file does not exist.
    engine::log::error(file.string() + ": cannot be read (" + (error.empty() ? "missing" : error) +
                       "); using the practice track");
    LevelSpec level = placeholderLevel(mode, number);
    level.file = file.string();
    return level;
  }
  return parseLevel(text, file.string(), mode, number);
}

LevelSpec loadLevel(const std::filesystem::path& assetsDir, game::CurrentMode mode, int number) {
  const std::filesystem::path file = levelFile(assetsDir, mode, number);
  // Levels 7 to 30 may lack a file, so they get the placeholder with no error logged. A missing
  // file for 1 to 6 goes on to loadLevelFile, which logs it before giving the same practice track.
  if (number > kDesignedLevelsPerMode && !std::filesystem::exists(file)) {
    return placeholderLevel(mode, number);
  }
  return loadLevelFile(file, mode, number);
}

}  // namespace content
