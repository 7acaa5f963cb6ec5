#include "state/current_mode.h"

namespace game {

std::string_view toString(CurrentMode mode) {
  switch (mode) {
    case CurrentMode::CarrerMode:
      return "CarrerMode";
    case CurrentMode::CargoMode:
      return "CargoMode";
    case CurrentMode::ParkingMode:
      return "ParkingMode";
    case CurrentMode::Stunt:
      return "Stunt";
    case CurrentMode::OpenWorld:
      return "OpenWorld";
  }
  return "CarrerMode";
}

std::string_view toString(Scenes scene) {
  switch (scene) {
    case Scenes::SplashScreen:
      return "SplashScreen";
    case Scenes::MainMenu:
      return "MainMenu";
    case Scenes::LevelSelection:
      return "LevelSelection";
    case Scenes::PlayerSelection:
      return "PlayerSelection";
    case Scenes::GamePlay:
      return "GamePlay";
  }
  return "SplashScreen";
}

}  // namespace game
