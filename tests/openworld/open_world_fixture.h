#pragma once
// The game's own build list on a fresh data folder with the open world
// chosen: "GamePlay" loads "OpenWorld_OffRoad", the manager takes the
// vehicle over, and the tests drive it into the map's triggers and through
// its missions with the autopilot, as a player would.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/levels/gameplay_scene.h"
#include "content/openworld/open_world_scene.h"
#include "engine/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/autopilot.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/open_world_missions_trigger.h"
#include "openworld/player_manager.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"

namespace game::test {

class OpenWorldRun {
 public:
  static constexpr double kFrame = 1.0 / 30;

  OpenWorldRun() : engine_(options(folder_.path())) {
    content::registerScenes(engine_, content::assetsDir());
  }

  engine::Engine& engine() { return engine_; }
  VKT_GameController& controller() { return *VKT_GameController::instance.get(); }
  OpenWorld_GameplayManager& manager() { return *OpenWorld_GameplayManager::Instance.get(); }
  engine::GameObject& vehicle() { return *controller().player; }
  kits::VehicleController& drive() { return *vehicle().getComponent<kits::VehicleController>(); }
  int coins() const { return SaveData::Instance ? SaveData::Instance->Coins : 0; }

  // Opens the open world with `vehicleIndex` and runs until the manager
  // has released the vehicle and the loading screen is gone.
  bool start(int vehicleIndex = 1) {
    GameManager& state = GameManager::Instance();
    state.currentmode = CurrentMode::OpenWorld;
    state.CurrentPlayer = vehicleIndex;
    prefs::set(engine_.prefs(), PrefKeys::Tutorial, 1);
    engine_.loadScene(toString(Scenes::GamePlay));
    return runUntil([this] { return ready(); }, 20);
  }

  bool ready() {
    VKT_GameController* c = VKT_GameController::instance.get();
    PlayerManager* players = PlayerManager::Instance.get();
    return c && c->player && OpenWorld_GameplayManager::Instance && players &&
           players->currentPlayerCar.get() == c->player.get() && c->rb &&
           !c->rb->isKinematic() && !c->Game_Elements.LoadingScreen->activeSelf();
  }

  // The place of `kind` (the first one), its trigger.
  OpenWorldMissionsTrigger* place(OpenWorldMissionType kind) {
    for (auto* trigger : engine_.findObjectsOfType<OpenWorldMissionsTrigger>(true)) {
      if (trigger->triggeredMissionType == kind) return trigger;
    }
    return nullptr;
  }

  // Puts the vehicle into the trigger, as driving in does.
  void enter(OpenWorldMissionsTrigger& trigger) {
    PlayerManager::Instance->ReSpawnPlayerCar(trigger.gameObject());
  }

  // Drives into a challenge trigger of the mission's kind, takes `mission`
  // as the offer's pick, and accepts it.
  bool acceptMission(MissionHandler& mission) {
    OpenWorldMissionsTrigger* trigger = place(mission.missionType);
    if (!trigger) return false;
    enter(*trigger);
    if (!runUntil([this] { return manager().objectivePanel->activeSelf(); }, 5)) return false;
    manager().currentMission = mission;
    return manager().objectivePanel->findChild("Window/Accept")
        ->getComponent<engine::Button>()
        ->click();
  }

  // The mission's route for the autopilot, once the vehicle stands at its start.
  kits::Autopilot* driveRoute(MissionHandler& mission) {
    if (!runUntil([&] { return atStart(mission); }, 6)) return nullptr;
    auto* route = mission.gameObject().getComponent<content::MissionRoute>();
    return route ? &route->drive(vehicle()) : nullptr;
  }

  bool atStart(MissionHandler& mission) {
    VKT_GameController* c = VKT_GameController::instance.get();
    if (!c || !c->player || !c->rb || c->rb->isKinematic() || !mission.missionStartPoint) {
      return false;
    }
    const engine::Vec3 d =
        c->player->transform().position() - mission.missionStartPoint->transform().position();
    return manager().isMissionStarted && d.length() < 3;
  }

  std::vector<MissionHandler*> missions() {
    std::vector<MissionHandler*> found;
    for (auto* m : engine_.findObjectsOfType<MissionHandler>(true)) found.push_back(m);
    return found;
  }

  bool runUntil(const std::function<bool()>& done, double seconds,
                const std::function<void()>& eachFrame = {}) {
    for (double t = 0; t < seconds; t += kFrame) {
      engine_.tick(kFrame);
      if (eachFrame) eachFrame();
      if (done()) return true;
    }
    return false;
  }
  void run(double seconds) {
    runUntil([] { return false; }, seconds);
  }

 private:
  static engine::EngineOptions options(const std::filesystem::path& dataDir) {
    engine::EngineOptions o;
    o.dataDir = dataDir;
    return o;
  }

  engine::test_support::TempFolder folder_;
  engine::Engine engine_;
};

}  // namespace game::test
