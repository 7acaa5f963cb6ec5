/*
 * Replaces the drive with a garage inside the running level and back again, using an opening and a
 * closing routine. Both share step_, so starting one stops the other before they can switch the
 * same objects. open_ changes at the button press, not at the end of a routine, which makes
 * repeated presses harmless. The two indices decide about a swap: opening sets them equal,
 * stepping moves only the selected one, and an accepted swap makes them equal again.
 */
#include "openworld/garage_handler.h"

#include "ads/vkt_ads_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "gameplay/vkt_game_controller.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/vehicle_swap_in_place.h"
#include "state/current_mode.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace game {

namespace {

void show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->setActive(active);
}

void showAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
  for (const auto& object : objects) show(object, active);
}

// The open world's map and its interface; the corner map goes with them
// and comes back only if it was shown.
void showOpenWorld(bool active, bool& minimapShown) {
  OpenWorld_GameplayManager* world = OpenWorld_GameplayManager::Instance.get();
  if (!world) return;
  show(world->parentCanvas, active);
  show(world->parentEnvironment, active);
  if (!active) {
    // Has to be read before the map is hidden; afterwards it would be false and the map would not
    // return on closing.
    minimapShown = world->minimapCanvas && world->minimapCanvas->activeSelf();
    show(world->minimapCanvas, false);
  } else if (minimapShown) {
    show(world->minimapCanvas, true);
  }
}

void showPlayer(bool active) {
  if (VKT_GameController* level = VKT_GameController::instance.get()) show(level->player, active);
}

}  // namespace

GarageHandler::GarageHandler() {
  using C = GarageHandler;
  // Buttons reach the methods through these strings, so a changed string breaks the buttons that
  // use it.
  registerOperation("EnableGarage", &C::EnableGarage);
  registerOperation("DisableGarage", &C::DisableGarage);
  registerOperation("NextJeep", &C::NextJeep);
  registerOperation("PreviousJeep", &C::PreviousJeep);
  registerOperation("WatchVideoToTryJeep", &C::WatchVideoToTryJeep);
  registerOperation("TryJeep", &C::TryJeep);
  registerOperation("DisableObjectsWhenGarageOpens", &C::DisableObjectsWhenGarageOpens);
  registerOperation("EnableObjectsWhenGarageCloses", &C::EnableObjectsWhenGarageCloses);
}

void GarageHandler::start() {
  if (!inOpenWorld()) show(openButton, false);
}

bool GarageHandler::inOpenWorld() {
  return GameManager::Instance().currentmode == CurrentMode::OpenWorld;
}

int GarageHandler::vehicleCount() const {
  const SaveData* data = SaveData::Instance.get();
  // A missing or empty record falls back to the constant, which keeps the count above zero for the
  // wrap-around in NextJeep and PreviousJeep.
  return data && !data->players.empty() ? static_cast<int>(data->players.size()) : kVehicles;
}

void GarageHandler::EnableGarage() {
  if (!inOpenWorld()) {
    engine::log::warning("GarageHandler: the garage opens in the open world only");
    return;
  }
  if (open_) return;
  open_ = true;
  GameManager::Instance().isReturnedToGarageFromGameplay = true;
  if (const SaveData* data = SaveData::Instance.get()) {
    // Both start at the saved vehicle, so closing without stepping swaps nothing.
    currentJeepIndex = data->CurrentPlayer;
    selectedJeepIndex = data->CurrentPlayer;
  }
  if (const VKT_GameController* level = VKT_GameController::instance.get()) {
    currentJeepRCC = level->player;
  }
  stopRoutine(step_);
  step_ = startRoutine(OpenRoutine());
}

// The overlay goes up first because the drive vanishes at once while the garage appears piece by
// piece. With five garage objects it stays for six frames plus 3 s.
engine::Routine GarageHandler::OpenRoutine() {
  show(Loading, true);
  showAll(ObjectsToDisableInOrder, false);
  showPlayer(false);
  showOpenWorld(false, minimapShown_);
  co_await engine::NextFrame{};
  // Walks the member list itself across frames, so the list must not change while the routine
  // runs.
  for (const auto& object : GarageObjects) {
    show(object, true);
    co_await engine::NextFrame{};
  }
  co_await engine::WaitSeconds{kOpeningSeconds};
  show(Loading, false);
}

void GarageHandler::DisableGarage() {
  if (!open_) return;
  open_ = false;
  stopRoutine(step_);
  step_ = startRoutine(CloseRoutine());
}

// Takes the garage away before the drive returns, so the two are not shown together. The world is
// back before a swap is tried. With vehicle 2 in use and 5 selected, SpawnNewJeep runs; with 2 and
// 2 it is skipped and the old vehicle is shown.
engine::Routine GarageHandler::CloseRoutine() {
  GameManager::Instance().isReturnedToGarageFromGameplay = false;
  show(Loading, true);
  co_await engine::NextFrame{};
  for (const auto& object : GarageObjects) {
    show(object, false);
    co_await engine::NextFrame{};
  }
  co_await engine::NextFrame{};
  showAll(ObjectsToEnableInOrder, true);
  showOpenWorld(true, minimapShown_);
  // The old vehicle comes back when it stays (the same one chosen, or the
  // swap refused).
  if (currentJeepIndex == selectedJeepIndex || !SpawnNewJeep()) showPlayer(true);
  co_await engine::NextFrame{};
  show(Loading, false);
}

void GarageHandler::NextJeep() {
  // With 12 vehicles, the step after 11 is 0.
  selectedJeepIndex = selectedJeepIndex + 1 >= vehicleCount() ? 0 : selectedJeepIndex + 1;
}

void GarageHandler::PreviousJeep() {
  // With 12 vehicles, the step back from 0 is 11.
  selectedJeepIndex = selectedJeepIndex <= 0 ? vehicleCount() - 1 : selectedJeepIndex - 1;
}

void GarageHandler::WatchVideoToTryJeep() {
  if (!ads::VKT_AdsManager::IsRewardedVideoAvailable()) return;
  // The callback holds a reference instead of the bare pointer, because the garage may be
  // destroyed while the video plays.
  ads::VKT_AdsManager::ShowRewardedVideo([self = engine::Ref<GarageHandler>(this)] {
    if (GarageHandler* garage = self.get()) garage->TryJeep();
  });
}

// Swaps before closing, so CloseRoutine finds equal indices and only shows the player's vehicle.
// After a refused swap they still differ, and closing tries once more before it falls back to the
// old vehicle.
void GarageHandler::TryJeep() {
  SpawnNewJeep();
  DisableGarage();
}

bool GarageHandler::SpawnNewJeep() {
  // The index is taken at once, so closing after a try swaps no second time.
  const int index = selectedJeepIndex;
  // currentJeepRCC changes only when the callback runs, whereas the index follows the return
  // value.
  if (!SwapVehicleInPlace(index, [self = engine::Ref<GarageHandler>(this)](engine::GameObject& v) {
        if (GarageHandler* garage = self.get()) garage->currentJeepRCC = v;
      })) {
    return false;
  }
  currentJeepIndex = index;
  return true;
}

void GarageHandler::DisableObjectsWhenGarageOpens() {
  // Not kept in step_, so neither opening nor closing stops this routine.
  startRoutine(oneAFrame(ObjectsToDisableInOrder, false));
}

void GarageHandler::EnableObjectsWhenGarageCloses() {
  startRoutine(oneAFrame(ObjectsToEnableInOrder, true));
}

// Takes the list by value: the routine outlives the call, and its own copy stays valid if the
// member list changes between frames.
engine::Routine GarageHandler::oneAFrame(std::vector<engine::Ref<engine::GameObject>> objects,
                                         bool active) {
  for (const auto& object : objects) {
    show(object, active);
    co_await engine::NextFrame{};
  }
}

}  // namespace game
