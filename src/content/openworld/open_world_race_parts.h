#pragma once
// The open world's race and corner map: the race track of a race mission
// (containers the racing kit reads), the race's assets (RSGK_Assets with the
// kit's race manager and its HUD) and the minimap of the map.

#include <vector>

#include "content/levels/level_ground.h"
#include "content/openworld/open_world_file.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace game {
class MissionHandler;
class OpenWorld_GameplayManager;
class PlayerManager;
}  // namespace game

namespace content {

// Under the mission object: "RacePath" (a waypoint per route point),
// "RaceGrid" (the slots) and "RaceCheckpoints", given to the mission.
void buildRaceTrack(engine::GameObject& missionObject, game::MissionHandler& mission,
                    const MissionSpec& spec, const LevelGround& ground);

// RSGK_Assets: inactive, with the race manager (opponents from `vehicles`)
// and its HUD on the open world's canvas.
void buildRaceAssets(engine::Scene& scene, game::OpenWorld_GameplayManager& manager,
                     const std::vector<const engine::GameObject*>& vehicles);

// MinimapCanvas: the roads and water of the map, markers on the places, the
// player's marker (PlayerManager::miniMapPlayerIndicator).
void buildMinimap(engine::Scene& scene, game::OpenWorld_GameplayManager& manager,
                  game::PlayerManager& players, const OpenWorldSpec& world);

}  // namespace content
