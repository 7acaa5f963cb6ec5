/*
 * Counts a mode's levels by probing its numbered files upward from 1 until one is missing or
 * kLevelsPerMode is reached, so a folder holding 1, 2 and 4 counts as 2.
 */
#include "content/levels/designed_levels.h"

#include <system_error>

#include "content/levels/level_file.h"
#include "content/stunt/stunt_levels.h"

namespace content {

namespace {

bool hasLevels(game::CurrentMode mode) {
  return mode == game::CurrentMode::CarrerMode || mode == game::CurrentMode::CargoMode ||
         mode == game::CurrentMode::ParkingMode || mode == game::CurrentMode::Stunt;
}

std::filesystem::path fileOf(const std::filesystem::path& assetsDir, game::CurrentMode mode,
                             int number) {
  return mode == game::CurrentMode::Stunt ? stuntLevelFile(assetsDir, number)
                                          : levelFile(assetsDir, mode, number);
}

}  // namespace

int designedLevelCount(const std::filesystem::path& assetsDir, game::CurrentMode mode) {
  if (!hasLevels(mode)) return 0;
  int count = 0;
  std::error_code error;  // a folder that cannot be read has no levels
  // The cap is tested first, so after 30 files no 31st is probed. This overload reports failure
  // through the error code and returns false, which ends the count instead of throwing.
  while (count < kLevelsPerMode &&
         std::filesystem::is_regular_file(fileOf(assetsDir, mode, count + 1), error)) {
    ++count;
  }
  return count;
}

LevelCounts designedLevelCounts(const std::filesystem::path& assetsDir) {
  LevelCounts counts{};
  for (std::size_t mode = 0; mode < counts.size(); ++mode) {
    counts[mode] = designedLevelCount(assetsDir, static_cast<game::CurrentMode>(mode));
  }
  return counts;
}

}  // namespace content
