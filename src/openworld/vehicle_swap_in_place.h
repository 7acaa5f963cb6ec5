#pragma once
// The swap of the in-scene garage's try and of the random-vehicle offer:
// the open-world vehicle `index` replaces the one in play where it stands,
// 2 m above it and turned as it was, and the fuel panels are put away.

#include <functional>

#include "engine/game_object.h"

namespace game {

inline constexpr float kSwapRaise = 2;  // metres above the old vehicle

// Starts the swap (VKT_GameController::SwapPlayerVehicle); `done` runs with
// the new vehicle once the old one is gone. False, with a log line, when no
// controller lives or the controller refuses (no vehicle in play, a swap
// under way, no template for `index`).
bool SwapVehicleInPlace(int index, std::function<void(engine::GameObject&)> done);

}  // namespace game
