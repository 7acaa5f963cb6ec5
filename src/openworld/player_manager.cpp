/*
 * Registers the vehicle in play and puts it back on the road when asked. SetPlayerCar connects a
 * car to physics, fuel use, the race, the chase camera and the minimap marker. ReSpawnPlayerCar
 * then works on two references: the controller's `player` takes the pose, the registered
 * currentPlayerCar gets its motion and engine reset. The game controller is looked up anew on each
 * call, and a step whose object is absent is skipped.
 */
#include "openworld/player_manager.h"

#include "effects/ui_fader.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "openworld/car_cam_change_angle.h"
#include "openworld/open_world_gameplay_manager.h"
#include "state/game_manager.h"

namespace game {

void PlayerManager::awake() {
  // The first live instance wins. The newcomer returns before it writes Instance, so its own
  // onDestroy finds another object there and leaves the registration alone.
  if (Instance && Instance.get() != this) {
    engine::log::warning("PlayerManager: a second one destroys its object");
    engine().destroy(gameObject());
    return;
  }
  Instance = this;
}

void PlayerManager::onDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void PlayerManager::SetPlayerCar(engine::GameObject& currentCar) {
  currentPlayerCar = &currentCar;
  if (auto* body = currentCar.getComponent<engine::Rigidbody>()) body->setKinematic(false);
  auto* vehicle = currentCar.getComponent<kits::VehicleController>();
  // The open world runs on fuel: the kit drains the tank from now on.
  if (vehicle) vehicle->useFuelConsumption = true;
  if (OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get()) {
    manager->raceSetPlayerCar(currentCar);
  }
  VKT_GameController* level = VKT_GameController::instance.get();
  // A missing controller yields a null camera, so one test covers both; a car without a
  // VehicleController is not followed.
  if (kits::ChaseCamera* camera = level ? level->MainCamera.get() : nullptr; camera && vehicle) {
    camera->SetTarget(*vehicle);
  }
  startRoutine(MiniMapTargetChange(engine::Ref<engine::GameObject>(&currentCar)));
}

engine::Routine PlayerManager::MiniMapTargetChange(engine::Ref<engine::GameObject> parentToBe) {
  engine::GameObject* marker = miniMapPlayerIndicator.get();
  if (!marker || !parentToBe) co_return;
  marker->setParent(parentToBe.get(), true);
  co_await engine::WaitSeconds{kMarkerDelay};
  // Either object may be destroyed during the wait, so both references are asked again and the raw
  // `marker` pointer from before is not reused.
  if (!miniMapPlayerIndicator || !parentToBe) co_return;
  // These are values local to the car: the marker sits one unit above its origin and turns with
  // it.
  miniMapPlayerIndicator->transform().setLocalPosition({0, 1, 0});
  miniMapPlayerIndicator->transform().setLocalRotation(engine::Quat::identity());
}

void PlayerManager::ReSpawnPlayerCar(const engine::GameObject& spawnPoint) {
  VKT_GameController* level = VKT_GameController::instance.get();
  engine::GameObject* player = level ? level->player.get() : nullptr;
  if (!player) {
    engine::log::warning("PlayerManager: no vehicle to respawn");
    return;
  }
  // Off during the move and on again at the end, so the vehicle reappears with its new pose, drag
  // and velocities already set.
  player->setActive(false);
  // Whatever braked the vehicle to a stop (a challenge's end point) lets go.
  GameManager::Instance().dragIncrease = false;
  player->transform().setPosition(spawnPoint.transform().position());
  player->transform().setRotation(spawnPoint.transform().rotation());
  if (kits::ChaseCamera* camera = level->MainCamera.get()) camera->setEnabled(true);
  if (engine::GameObject* car = currentPlayerCar.get()) {
    if (auto* view = car->getComponent<CarCamChangeAngle>()) view->EndView();
    if (auto* vehicle = car->getComponent<kits::VehicleController>()) {
      vehicle->speed = 0;
      vehicle->engineRunning = true;
    }
    // Leftover speed or spin would carry the car off the spawn point, and a body held by
    // constraints or made kinematic could not drive away.
    if (auto* body = car->getComponent<engine::Rigidbody>()) {
      body->setDrag(0.01f);
      body->setKinematic(false);
      body->setConstraints(engine::RigidbodyConstraints::None);
      body->setVelocity({});
      body->setAngularVelocity({});
    }
  }
  player->setActive(true);
  effects::UIFader::FadeIfPresent(effects::UIFader::FADE::FadeIn, 1, 0);
}

// Copies the pose into the controller's existing point object, so holders of that object see the
// new place. `position` itself is not kept.
void PlayerManager::UpdateCurrentMissionSpawnPoint(const engine::GameObject& position) {
  VKT_GameController* level = VKT_GameController::instance.get();
  engine::GameObject* point = level ? level->currentMissionSpawnPoint.get() : nullptr;
  if (!point) return;
  point->transform().setPosition(position.transform().position());
  point->transform().setRotation(position.transform().rotation());
}

void PlayerManager::UpdateCurrentSpawnPoint(const engine::GameObject& carPosition) {
  VKT_GameController* level = VKT_GameController::instance.get();
  engine::GameObject* point = level ? level->lastSpawnPoint.get() : nullptr;
  if (!point) return;
  point->transform().setPosition(carPosition.transform().position());
  point->transform().setRotation(carPosition.transform().rotation());
}

}  // namespace game
