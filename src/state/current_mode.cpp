/*
 * Turns mode and scene numbers into names by indexing two tables through one shared,
 * bounds-checked lookup.
 */
#include "state/current_mode.h"

#include <array>

namespace game {

namespace {
// The value is the index, so the order must follow the numbers of CurrentMode: ParkingMode is 2
// and reads the third entry.
constexpr std::array<std::string_view, 5> kModeNames = {"CarrerMode", "CargoMode", "ParkingMode",
                                                        "Stunt", "OpenWorld"};
constexpr std::array<std::string_view, 5> kSceneNames = {"SplashScreen", "MainMenu",
                                                         "LevelSelection", "PlayerSelection",
                                                         "GamePlay"};

// A value outside the table gets the first name instead of reading past the end: scene 5 yields
// "SplashScreen".
template <std::size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, int value) {
  return value >= 0 && value < static_cast<int>(N) ? names[static_cast<std::size_t>(value)]
                                                   : names[0];
}
}  // namespace

std::string_view toString(CurrentMode mode) { return nameOf(kModeNames, static_cast<int>(mode)); }

std::string_view toString(Scenes scene) { return nameOf(kSceneNames, static_cast<int>(scene)); }

}  // namespace game
