#include "openworld/car_handler.h"

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"
#include "openworld/open_world_gameplay_manager.h"
#include "state/game_manager.h"

namespace game {

namespace {

engine::GameObject* effect(engine::GameObject& vehicle, std::string_view name) {
  engine::GameObject* effects = vehicle.findChild("Effects");
  return effects ? effects->findChild(name) : nullptr;
}

}  // namespace

CarHandler::CarHandler() { registerOperation("HideHitParticles", &CarHandler::HideHitParticles); }

kits::VehicleController* CarHandler::vehicle() const {
  return gameObject().getComponent<kits::VehicleController>();
}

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
  if (!GameManager::Instance().resetCarFuel) return;
  if (kits::VehicleController* drive = vehicle()) drive->fuelTank = GameManager::Instance().carFuelLeft;
  GameManager::Instance().resetCarFuel = false;
}

void CarHandler::update() {
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  kits::VehicleController* drive = vehicle();
  if (!manager || !drive || !drive->useFuelConsumption || !inPlay()) return;
  const float capacity = drive->fuelTankCapacity > 0 ? drive->fuelTankCapacity : 1;
  carFuelPercentage = drive->fuelTank / capacity * 100;
  manager->UpdateFuelMeter(static_cast<int>(carFuelPercentage));
  const VKT_GameController* level = VKT_GameController::instance.get();
  const Game_Dialogues& hud = level->Game_Elements;
  const bool warningShown = hud.fuelWarningPanel && hud.fuelWarningPanel->activeSelf();
  if (carFuelPercentage >= kWarningFrom && carFuelPercentage < kWarningBelow && !warningShown) {
    manager->HandleFuelWarningPanel(true);
    return;
  }
  const bool emptyShown = hud.fuelRefillByADPanel && hud.fuelRefillByADPanel->activeSelf();
  if (carFuelPercentage < kEmptyBelow && !emptyShown && !IsFreeFuel) {
    IsFreeFuel = true;
    manager->HandleFuelRefillByADPanel(true);
    manager->HandleFuelWarningPanel(false);
  }
}

void CarHandler::onTriggerEnter(engine::Collider& other) {
  if (!other.compareTag(kCompleteTag) || !inPlay()) return;
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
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
  drive->fuelTank += freeFuelAmount / 100 * drive->fuelTankCapacity;
  drive->fuelInput = 1;
  drive->engineRunning = true;
  IsFreeFuel = false;
}

void CarHandler::HideWaterAndMud() {
  for (const char* name : {"WaterParticles", "MudParticles"}) {
    if (engine::GameObject* spray = effect(gameObject(), name)) spray->setActive(false);
  }
}

void CarHandler::ShowHitParticle() {
  const int index = engine().random().range(0, kHitParticles);
  if (engine::GameObject* hit = effect(gameObject(), "Hit" + std::to_string(index))) {
    hit->setActive(true);
  }
  invoke("HideHitParticles", kHitSeconds);
}

void CarHandler::HideHitParticles() {
  for (int i = 0; i < kHitParticles; ++i) {
    if (engine::GameObject* hit = effect(gameObject(), "Hit" + std::to_string(i))) {
      hit->setActive(false);
    }
  }
}

}  // namespace game
