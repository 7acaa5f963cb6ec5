/*
 * Chooses the part for a mode and holds the behaviour the modes share. A constant table ties each
 * mode to its factory and scene offset, and both lookups go through it. Init then drives the
 * level's start on the controller, calling the virtual hooks at fixed points, while the other
 * defaults cover loss, retry, pause and reposition.
 */
#include "gameplay/modes/mode_part.h"

#include <string>

#include "ads/vkt_ads_manager.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/modes/career_mode.h"
#include "gameplay/modes/cargo_mode.h"
#include "gameplay/modes/open_world_mode.h"
#include "gameplay/modes/parking_mode.h"
#include "gameplay/modes/stunt_mode.h"
#include "gameplay/vkt_game_controller.h"
#include "state/game_manager.h"

namespace game {

namespace {

// Gives each part class a factory with the same signature, so that the table can hold plain
// function pointers.
template <class Part>
std::unique_ptr<ModePart> make(VKT_GameController& controller) {
  return std::make_unique<Part>(controller);
}

struct ModeRow {
  CurrentMode mode;
  std::unique_ptr<ModePart> (*make)(VKT_GameController&);
  int sceneOffset;  // level N's scene is at build position N + sceneOffset; -1: no scenes
};

// One row per mode.
constexpr ModeRow kModes[] = {
    {CurrentMode::CarrerMode, &make<CareerMode>, CareerMode::kSceneOffset},
    {CurrentMode::CargoMode, &make<CargoMode>, CargoMode::kSceneOffset},
    {CurrentMode::ParkingMode, &make<ParkingMode>, ParkingMode::kSceneOffset},
    {CurrentMode::Stunt, &make<StuntMode>, -1},
    {CurrentMode::OpenWorld, &make<OpenWorldMode>, -1},
};

// Returns null for a mode without a row; the two callers treat that differently.
const ModeRow* rowOf(CurrentMode mode) {
  for (const ModeRow& row : kModes) {
    if (row.mode == mode) return &row;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<ModePart> makeModePart(CurrentMode mode, VKT_GameController& controller) {
  const ModeRow* row = rowOf(mode);
  if (!row) {
    engine::log::error("VKT_GameController: mode " + std::to_string(static_cast<int>(mode)) +
                       " has no part; playing it as the career");
    // The career row is in the table, so the pointer is valid below. The part made here reports
    // CarrerMode from mode(), whatever value was asked for.
    row = rowOf(CurrentMode::CarrerMode);
  }
  return row->make(controller);
}

// Needs no part or controller. Level 3 of the career gives 3 + 4 = 7; a stunt level gives -1, and
// so does a mode without a row, as there is no career fallback here.
int levelSceneBuildIndex(CurrentMode mode, int level) {
  const ModeRow* row = rowOf(mode);
  return row && row->sceneOffset >= 0 ? level + row->sceneOffset : -1;
}

// The level number is settled first because the later steps depend on it. Spawning and the
// tutorial check are started as separate routines and not awaited, so only the initDelay pauses
// space the steps out; a step must not assume that the one before has finished.
engine::Routine ModePart::Init() {
  VKT_GameController& c = controller();
  c.SpecifyCurrentLevel();
  co_await c.initDelay;
  prepareLevel();
  co_await c.initDelay;
  c.startRoutine(c.SpawnPlayer());
  co_await c.initDelay;
  c.LevelSpecificDecisions();
  ads::VKT_AdsManager::ShowBanner();
  // The instance is tested first, so without remote configuration the threshold is not read and no
  // prompt appears. With a threshold of 5, level 5 already shows it.
  if (config::RemoteConfigManager::Instance &&
      c.currentLevel >= VKT_GameController::remoteInt(config::AD_Placeholders::RateUsLevel)) {
    VKT_GameController::show(c._rateUsManager, true);
  }
  VKT_GameController::levelEvent("start", "started");
  co_await c.initDelay;
  c.startRoutine(c.DelayTutPanel());
}

int ModePart::levelCount() const {
  const std::vector<Level_Data>* levels = table();
  // No table gives -1, meaning unbounded, while an empty table gives 0, so the two cases stay
  // distinct.
  return levels ? static_cast<int>(levels->size()) : -1;
}

std::optional<SpawnPlace> ModePart::placeAt(engine::GameObject* point) const {
  if (!point) {
    engine::log::error(std::string("VKT_GameController: no spawn point for ") +
                       std::string(toString(mode())) + " level " +
                       std::to_string(controller().currentLevel) + "; nothing is spawned");
    return std::nullopt;
  }
  return SpawnPlace{point->transform().position(), point->transform().rotation(),
                    engine::Ref<engine::GameObject>(point)};
}

// Overrides that only add settings call this first, as the career and cargo parts do; without it a
// vehicle held kinematic would not be released.
void ModePart::tuneVehicle(kits::VehicleController* /*vehicle*/, kits::ChaseCamera* /*camera*/) {
  if (engine::Rigidbody* body = controller().rb.get()) body->setKinematic(false);
  controller().setChaseCameraActive(true);
}

engine::Routine ModePart::Lost() {
  VKT_GameController& c = controller();
  co_await engine::WaitSeconds{c.GameLooseDelay};
  // DelayFail runs on the controller by itself, so this routine ends without waiting for the
  // panel.
  c.startRoutine(c.DelayFail());
}

void ModePart::loadsLost() {
  VKT_GameController::show(controller().Controlls, false);
  controller().LoseLevel(LossCause::LoadLost);
}

void ModePart::retry() {
  VKT_GameController& c = controller();
  // Loading the active scene by its own name starts it afresh.
  c.LoadScene(c.engine().activeScene().name());
}

void ModePart::showPausePanel(bool shown) {
  VKT_GameController::show(controller().Game_Elements.PauseMenu, shown);
}

// May be null when the controller holds no last spawn point, so callers have to check.
engine::GameObject* ModePart::repositionPoint() { return controller().lastSpawnPoint.get(); }

}  // namespace game
