// The race's side of the open world: the racing kit's race manager takes the
// player's car, the mission's track and the opponents' registry, and its end
// pays the reward (a won race) and leads to the race panel's reload.

#include "engine/engine.h"
#include "engine/log.h"
#include "kits/minimap/minimap.h"
#include "kits/racing/race_manager.h"
#include "kits/racing/racer_progress.h"
#include "openworld/car_handler.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/player_manager.h"
#include "state/save_data.h"

namespace game {

void OpenWorld_GameplayManager::raceSetPlayerCar(engine::GameObject& car) {
  if (kits::RaceManager* race = raceManager.get()) race->SetPlayerCar(car);
}

void OpenWorld_GameplayManager::startRace(MissionHandler& mission) {
  kits::RaceManager* race = raceManager.get();
  if (!race) {
    engine::log::error("OpenWorld_GameplayManager: no race manager for the race");
    return;
  }
  race->laps = mission.raceLaps;
  race->opponentCount = mission.raceOpponents;
  race->skill = mission.raceSkill;
  race->SetRaceContainers(mission.levelPathContainer.get(), mission.levelSpawnPointContainer.get(),
                          mission.levelCheckPointContainer.get());
  const engine::Ref<OpenWorld_GameplayManager> self(*this);
  if (kits::Minimap* map = minimap.get()) map->RemoveMarkers(kits::MinimapMarkerKind::Opponent);
  race->onOpponentSpawned = [self](engine::GameObject& opponent) {
    // An opponent splashes no mud and keeps no fuel gauge: those are the player's.
    if (engine::GameObject* mud = opponent.findChild("MudTrigger")) mud->setActive(false);
    if (auto* car = opponent.getComponent<CarHandler>()) car->setEnabled(false);
    if (PlayerManager* players = PlayerManager::Instance.get()) {
      players->aiRaceCars.emplace_back(opponent);
    }
    // The rivals show on the corner map while they race.
    OpenWorld_GameplayManager* manager = self.get();
    if (kits::Minimap* map = manager ? manager->minimap.get() : nullptr) {
      map->AddMarker(kits::MinimapMarkerKind::Opponent, opponent);
    }
  };
  race->onRaceFinished = [self](const kits::RaceResults& results) {
    OpenWorld_GameplayManager* manager = self.get();
    if (!manager) return;
    if (kits::Minimap* map = manager->minimap.get()) {
      map->RemoveMarkers(kits::MinimapMarkerKind::Opponent);
    }
    if (PlayerManager* players = PlayerManager::Instance.get()) {
      for (std::size_t i = 3; i < players->aiRaceCars.size(); ++i) {
        if (engine::GameObject* car = players->aiRaceCars[i].get()) manager->engine().destroy(*car);
      }
    }
    if (results.playerWon()) {
      manager->missionEvent("_Completed");
      manager->UpdateWinTexts();
    } else {
      manager->missionEvent("_failed");
      if (engine::Text* text = manager->totalcoinsTxTRace.get()) {
        text->text = SaveData::Instance ? std::to_string(SaveData::Instance->Coins) : "0";
      }
    }
  };
  race->onResultsContinue = [self] {
    if (OpenWorld_GameplayManager* manager = self.get()) manager->Next_Btn_RacePanel();
  };
}

void OpenWorld_GameplayManager::HandleRaceScripts(bool status) {
  engine::GameObject* vehicle = playerVehicle();
  if (!vehicle) return;
  if (auto* stats = vehicle->getComponent<kits::RacerProgress>()) stats->setEnabled(status);
}

void OpenWorld_GameplayManager::endRaceScripts() { HandleRaceScripts(false); }

void OpenWorld_GameplayManager::toggleRacePause() {
  if (kits::RaceManager* race = raceManager.get()) race->TogglePause();
}

void OpenWorld_GameplayManager::markGoal(const MissionHandler* mission) {
  kits::Minimap* map = minimap.get();
  if (!map) return;
  map->RemoveMarkers(kits::MinimapMarkerKind::Goal);
  if (!mission) return;
  // The end point, else the first target or flag, else the race's last waypoint.
  engine::GameObject* goal = mission->missionEndPoint.get();
  for (int i = 0; !goal && i < mission->gameObject().childCount(); ++i) {
    engine::GameObject& child = mission->gameObject().child(i);
    if (child.name().ends_with("Triggers") && child.childCount() > 0) goal = &child.child(0);
  }
  if (!goal && mission->levelPathContainer && mission->levelPathContainer->childCount() > 0) {
    engine::GameObject& path = *mission->levelPathContainer;
    goal = &path.child(path.childCount() - 1);
  }
  if (goal) map->AddMarker(kits::MinimapMarkerKind::Goal, *goal, true);
}


}  // namespace game
