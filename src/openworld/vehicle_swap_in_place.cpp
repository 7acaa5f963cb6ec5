/*
 * Reads the pose of the vehicle in play, hands the exchange to the controller, and wraps `done` so
 * that the fuel panels close before the caller hears of the new vehicle.
 */
#include "openworld/vehicle_swap_in_place.h"

#include <utility>

#include "engine/log.h"
#include "gameplay/vkt_game_controller.h"
#include "openworld/open_world_gameplay_manager.h"

namespace game {

bool SwapVehicleInPlace(int index, std::function<void(engine::GameObject&)> done) {
  VKT_GameController* level = VKT_GameController::instance.get();
  if (!level) {
    engine::log::warning("vehicle swap: no gameplay controller; vehicle " + std::to_string(index) +
                         " is not swapped in");
    return false;
  }
  const engine::GameObject* old = level->player.get();
  // The pose is copied now because the old vehicle is gone when the callback runs. Without one,
  // the origin and no rotation are passed on.
  const engine::Vec3 position =
      old ? old->transform().position() + engine::Vec3{0, kSwapRaise, 0} : engine::Vec3{};
  const engine::Quat rotation = old ? old->transform().rotation() : engine::Quat::identity();
  return level->SwapPlayerVehicle(
      index, position, rotation, [done = std::move(done)](engine::GameObject& vehicle) {
        if (OpenWorld_GameplayManager* world = OpenWorld_GameplayManager::Instance.get()) {
          world->CloseFuelPanels();
        }
        if (done) done(vehicle);
      });
}

}  // namespace game
