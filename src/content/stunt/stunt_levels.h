#pragma once
// The thirty stunt levels: data files under assets/levels/stunt/ (1.json to
// 30.json, format in the README there) read into the level data the gameplay
// controller assembles at run time, the spawn point all of them share, and
// the same assembly for tools and tests that run without the controller.
//
// Files are checked as they are read. An entry with an unknown template,
// lists of unequal length or a value that is not a usable number is logged
// with the file and the field and left out; the rest of the level loads. A
// file that is missing or is not a JSON object gives a level with only the
// start and finish markers, the finish a short drive ahead on the start pad.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "gameplay/level_data.h"
#include "kits/vehicle/autopilot.h"

namespace content {

class StuntLibrary;

inline constexpr int kStuntLevelCount = 30;

// Where every stunt level starts: the vehicle's body 1.25 m above the start
// pad at the origin, facing +Z (high enough for the tallest vehicle's wheels
// to hang clear of the pad before they settle).
inline constexpr engine::Vec3 kStuntSpawnPosition{0, 1.25f, 0};
inline constexpr engine::Quat kStuntSpawnRotation = engine::Quat::identity();
// Where the finish goes in a level whose file could not be used.
inline constexpr engine::Vec3 kStuntFallbackFinish{0, 0, 14};

// The spawn point object for the controller's StuntLevel.playerSpawnPoint:
// a root "StuntSpawnPoint" of `scene` at kStuntSpawnPosition.
engine::GameObject& createStuntSpawnPoint(engine::Scene& scene);

// assets/levels/stunt/<levelNumber>.json
std::filesystem::path stuntLevelFile(const std::filesystem::path& assetsDir, int levelNumber);

// One level file. `levelNumber` names the level ("StuntLevel<N>") when the
// file gives no name. Never fails (see the top of this file).
game::LevelDataHandler loadStuntLevel(const std::filesystem::path& file, int levelNumber,
                                      const StuntLibrary& library);
game::LevelDataHandler loadStuntLevel(const std::filesystem::path& file, int levelNumber);

// The thirty levels in order (level N at index N - 1), for the gameplay
// scene's VKT_GameController::StuntLevels.
std::vector<game::LevelDataHandler> loadStuntLevels(const std::filesystem::path& assetsDir);

// The drive a fair driver takes through a level: its file's "route" (the game
// itself does not read it). Bad waypoints are logged and left out; a file
// without a route gives an empty one.
std::vector<kits::Waypoint> loadStuntRoute(const std::filesystem::path& file);

// Writes `level` as a level file (the format the loader reads: markers by
// position and Euler rotation, one object entry per piece by its template's
// name), keeping the "route" of the file it replaces. The write is durable:
// a failure leaves the old file whole and returns false with *error set.
bool saveStuntLevel(const game::LevelDataHandler& level, const std::filesystem::path& file,
                    std::string* error = nullptr);

// Builds the level in `scene` as the gameplay controller does, all at once:
// a root "StuntLevel<N>" holding the start and finish markers and, per
// entry, a child named like its template with one instance per index at its
// position and rotation, scaled by its scale. Returns the root.
engine::GameObject& assembleStuntLevel(engine::Scene& scene, const game::LevelDataHandler& level,
                                       int levelNumber);

}  // namespace content
