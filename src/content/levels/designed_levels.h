#pragma once
// How many levels of each mode are designed: the files 1.json, 2.json, ...
// of the mode's folder under assets/levels/ (career, cargo, parking, stunt),
// counted up to the first one missing. A mode's level grid and its "Next"
// buttons go that far and no further, so a mode grows by adding files.

#include <array>
#include <filesystem>

#include "state/current_mode.h"

namespace content {

// By CurrentMode value: career, cargo, parking, stunt.
using LevelCounts = std::array<int, 4>;

// 0 to 30; 0 for a mode without levels (the open world) or without a first file.
int designedLevelCount(const std::filesystem::path& assetsDir, game::CurrentMode mode);
LevelCounts designedLevelCounts(const std::filesystem::path& assetsDir);

}  // namespace content
