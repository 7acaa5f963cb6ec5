#pragma once
// The game's scenes, registered in build-list order.

#include <filesystem>
#include <string_view>

#include "engine/engine.h"

namespace content {

// Where the game's data files live: $OFFROAD_ASSETS_DIR; else, for the
// programs of the build tree, the source tree's assets/; else, installed,
// share/games/offroad/assets beside the running program's folder (so that the
// installed tree can be moved), or under the install prefix.
std::filesystem::path assetsDir();

// Fills the build list. Positions are fixed: SplashScreen 0, MainMenu 1,
// LevelSelection 2, PlayerSelection 3, GamePlay 4, career level N at N + 4,
// cargo N at N + 34, parking N at N + 64 (N = 1..30), and "Consent" last.
void registerScenes(engine::Engine& engine, const std::filesystem::path& assets);

// The scene a start opens first.
std::string_view firstScene();

}  // namespace content
