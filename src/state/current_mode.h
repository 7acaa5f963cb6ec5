#pragma once
// The game modes and the menu scenes. Their numbers enter scene arithmetic and
// stored values; their names enter analytics event names and scene loads.

#include <string_view>

namespace game {

enum class CurrentMode { CarrerMode = 0, CargoMode = 1, ParkingMode = 2, Stunt = 3, OpenWorld = 4 };

// "CarrerMode", "CargoMode", ... exactly as the value names read.
std::string_view toString(CurrentMode mode);

enum class Scenes { SplashScreen = 0, MainMenu = 1, LevelSelection = 2, PlayerSelection = 3, GamePlay = 4 };

// The scene's name, which is also the value's name: "SplashScreen", "MainMenu", ...
std::string_view toString(Scenes scene);

}  // namespace game
