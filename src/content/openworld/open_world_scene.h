#pragma once
// The scene "OpenWorld_OffRoad", loaded additively into the gameplay scene
// when the mode is the open world. Its roots:
//   OpenWorldManager  OpenWorld_GameplayManager and PlayerManager, filled
//   Environment       the map: ground, roads, props and its own triggers
//                     (the manager's envoirment and parentEnvironment)
//   CheckPoints       the free-roaming checkpoints (hidden during missions)
//   ChallengeCoins    the coins of the coin-collecting challenges (manager's coins)
//   Places            the challenge triggers and fuel stations
//   TestDrivePoints   the RewardedCar triggers
//   Missions          one inactive object per mission (MissionHandler), with
//                     its start point, end point, failure zones, movable
//                     props, triggers and race track, and a MissionRoute
//   RSGK_Assets       the race (inactive until a race starts)
//   OpenWorldCanvas   the fuel gauge, the nitrous offer, the objective,
//                     failed, pause and reward panels, the ad-break cover
//                     and the loading panel (the manager's parentCanvas)
//   MinimapCanvas     the corner map
//   ScreenFader       the fades around the missions
// The spawn points are in the gameplay scene (content::buildGameplayScene),
// so the vehicle can be placed while this scene is still loading.

#include <vector>

#include "content/openworld/open_world_file.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "kits/vehicle/autopilot.h"

namespace content {

// The drive a fair driver takes through a mission, from its start point:
// what tests, benchmarks and scripts hand to the autopilot. The game never
// reads it.
class MissionRoute : public engine::Behaviour<MissionRoute> {
 public:
  std::vector<kits::Waypoint> waypoints;  // world metres, on the surface
  float cruiseSpeed = 45;                 // km/h

  // Puts an autopilot on `vehicle` (or takes its own) on this route.
  kits::Autopilot& drive(engine::GameObject& vehicle) const;
};

void buildOpenWorldScene(engine::Scene& scene, const OpenWorldSpec& world,
                         const std::vector<const engine::GameObject*>& vehicles);

}  // namespace content
