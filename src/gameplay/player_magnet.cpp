/*
 * Pulls coins towards the vehicle once it holds a magnet. The vehicle's component publishes itself
 * through a static reference and holds one flag; a coin reads that flag in its own physics step
 * and moves itself, so the vehicle needs no list of coins.
 */
#include "gameplay/player_magnet.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"
#include "gameplay/vkt_game_controller.h"

namespace game {

PlayerMagnetInstance::PlayerMagnetInstance() {
  registerOperation("Gotmagnet", &PlayerMagnetInstance::Gotmagnet);
}

void PlayerMagnetInstance::awake() { instance = this; }

void PlayerMagnetInstance::onEnable() { isMagnet = false; }

void PlayerMagnetInstance::Gotmagnet() { isMagnet = true; }

CheckMagnet::CheckMagnet() { registerOperation("GetPlayer", &CheckMagnet::GetPlayer); }

void CheckMagnet::start() { invoke("GetPlayer", kStartDelay); }

void CheckMagnet::GetPlayer() {
  if (const VKT_GameController* controller = VKT_GameController::instance.get()) {
    Player = controller->player;
  } else {
    engine::log::warning("coin '" + gameObject().name() +
                         "': no level controller to take the vehicle from");
  }
  // Set even when no controller was found, since fixedUpdate looks for the vehicle again while
  // Player is empty.
  isReady = true;
}

void CheckMagnet::fixedUpdate() {
  if (!isReady) return;
  const PlayerMagnetInstance* magnet = PlayerMagnetInstance::instance.get();
  if (!magnet || !magnet->isMagnet) return;
  if (!Player) {
    // A vehicle spawned again after the coin looked: follow the new one.
    if (const VKT_GameController* controller = VKT_GameController::instance.get()) {
      Player = controller->player;
    }
    if (!Player) return;
  }
  const engine::Vec3 target = Player->transform().position();
  const engine::Vec3 here = transform().position();
  dist = engine::Vec3::distance(here, target);
  if (dist >= kPullRange) return;
  // With a step of 0.02 s the share is 0.4: a coin 10 m away moves 4 m, then 2.4 m of the
  // remaining 6 m. The upper limit of 1 keeps it from overshooting.
  const float share =
      std::clamp(kPullRate * static_cast<float>(engine::Clock::kFixedDeltaTime), 0.0f, 1.0f);
  transform().setPosition(here + (target - here) * share);
}

}  // namespace game
