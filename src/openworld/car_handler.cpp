/*
 * Turns the vehicle's tank level into gauge and panel calls on the open-world manager, while the
 * refills write straight to the kit's controller. inPlay gates the fuel monitor and the end point,
 * so opponents carrying the same component do not drive the player's interface; the spray, hit and
 * sound effects have no such gate. IsFreeFuel links the two halves: the monitor sets it with the
 * empty-tank offer and either refill clears it.
 */
#include "openworld/car_handler.h"

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"
#include "openworld/open_world_gameplay_manager.h"
#include "state/game_manager.h"

namespace game {

// Looked up on each call, so the refills also work before start has filled carControllerV3.
kits::VehicleController* CarHandler::vehicle() const {
  return gameObject().getComponent<kits::VehicleController>();
}

// True also means that the manager and the level controller exist; monitorFuel and onTriggerEnter
// use them afterwards without a check of their own.
bool CarHandler::inPlay() const {
  const VKT_GameController* level = VKT_GameController::instance.get();
  return OpenWorld_GameplayManager::Instance && level && level->player.get() == &gameObject();
}

void CarHandler::onEnable() {
  if (OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get()) {
    manager->CloseFuelPanels();
  }
}

void CarHandler::start() {
  carControllerV3 = vehicle();
  // The stored level is handed over once: the first vehicle to start while the flag is set takes
  // it and clears the flag, and later ones keep their own tank.
  if (!GameManager::Instance().resetCarFuel) return;
  if (kits::VehicleController* drive = vehicle())
    drive->fuelTank = GameManager::Instance().carFuelLeft;
  GameManager::Instance().resetCarFuel = false;
}

void CarHandler::update() {
  monitorFuel();
  followMud();
}

void CarHandler::monitorFuel() {
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  kits::VehicleController* drive = vehicle();
  if (!manager || !drive || !drive->useFuelConsumption || !inPlay()) return;
  // A capacity of zero or less counts as 1, which avoids a division by zero.
  const float capacity = drive->fuelTankCapacity > 0 ? drive->fuelTankCapacity : 1;
  carFuelPercentage = drive->fuelTank / capacity * 100;
  // 15 units in a tank of 60 give 25 %. The cast drops the fraction, so the gauge reads 29 at 29.9
  // %.
  manager->UpdateFuelMeter(static_cast<int>(carFuelPercentage));
  const VKT_GameController* level = VKT_GameController::instance.get();
  const Game_Dialogues& hud = level->Game_Elements;
  const bool warningShown = hud.fuelWarningPanel && hud.fuelWarningPanel->activeSelf();
  // 25 % falls in this band and raises the warning. From 1 % up to 5 % neither branch acts, so a
  // warning already on screen is left there.
  if (carFuelPercentage >= kWarningFrom && carFuelPercentage < kWarningBelow && !warningShown) {
    manager->HandleFuelWarningPanel(true);
    return;
  }
  const bool emptyShown = hud.fuelRefillByADPanel && hud.fuelRefillByADPanel->activeSelf();
  // The panel test alone would bring the offer back on the next frame if it were closed without a
  // refill; the flag holds it back until the tank is filled.
  if (carFuelPercentage < kEmptyBelow && !emptyShown && !IsFreeFuel) {
    IsFreeFuel = true;
    manager->HandleFuelRefillByADPanel(true);
    manager->HandleFuelWarningPanel(false);
  }
}

void CarHandler::onTriggerEnter(engine::Collider& other) {
  if (!other.compareTag(kCompleteTag) || !inPlay()) return;
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  // Reaching the end point in free driving, or once the mission is over, has no effect.
  if (manager->isMissionStarted && !manager->isMissionOver) manager->ChallangeCompleted();
}

void CarHandler::RefillFuel() {
  kits::VehicleController* drive = vehicle();
  if (!drive) return;
  drive->fuelTank = drive->fuelTankCapacity;
  drive->fuelInput = 1;
  drive->engineRunning = true;
  IsFreeFuel = false;
}

void CarHandler::GiveLittleFuel() {
  kits::VehicleController* drive = vehicle();
  if (!drive) return;
  // With 10 percent and a capacity of 60 this adds 6 units, whatever the tank held before.
  drive->fuelTank += freeFuelAmount / 100 * drive->fuelTankCapacity;
  drive->fuelInput = 1;
  drive->engineRunning = true;
  IsFreeFuel = false;
}

void CarHandler::followMud() {
  const engine::GameObject* mud = mudParticals.get();
  if (!mud || !mud->activeSelf() || mudSplashes.empty()) return;
  const kits::VehicleController* drive = carControllerV3.get();
  const bool moving = drive && drive->speed > kSplashSpeed;
  for (const auto& splash : mudSplashes) {
    // Switches a splash only when its state differs, so a steady speed causes no repeated
    // setActive calls.
    if (engine::GameObject* s = splash.get(); s && s->activeSelf() != moving) s->setActive(moving);
  }
}

void CarHandler::HideWaterAndMud() {
  for (const auto* spray : {&waterParticals, &mudParticals}) {
    if (engine::GameObject* object = spray->get()) object->setActive(false);
  }
}

void CarHandler::PlayHitParticals() {
  if (hitingParticles.empty()) return;
  const int index = engine().random().range(0, static_cast<int>(hitingParticles.size()));
  const engine::Ref<engine::GameObject>& hit = hitingParticles[static_cast<std::size_t>(index)];
  if (!hit) return;
  hit->setActive(true);
  startRoutine(hideAfterHit(hit));
}

engine::Routine CarHandler::hideAfterHit(engine::Ref<engine::GameObject> effect) {
  // Real time keeps the effect's length the same when the game is slowed. The reference is
  // resolved again after the wait, as the effect may be gone by then.
  co_await engine::WaitRealtime{kHitSeconds};
  if (engine::GameObject* object = effect.get(); object && object->activeSelf()) {
    object->setActive(false);
  }
}

void CarHandler::HandleCarSound(bool status) {
  // A search that finds nothing is repeated on the next call.
  if (!AllAudioClips) AllAudioClips = gameObject().findChild(kAudioChild);
  if (engine::GameObject* sounds = AllAudioClips.get()) sounds->setActive(status);
}

}  // namespace game
