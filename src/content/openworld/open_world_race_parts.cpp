/*
 * Turns parsed world data into the objects a race and the corner map work with. A race mission's
 * route, grid and checkpoints become three groups of child transforms handed to its
 * MissionHandler, while the race manager, its HUD and the minimap are built once per scene and
 * handed to the gameplay manager. The later two builders lean on what is already in the scene: the
 * race HUD needs the manager's parentCanvas, and the map's markers need the filled "Places" and
 * "TestDrivePoints" groups.
 */
#include "content/openworld/open_world_race_parts.h"

#include "content/ui_builder.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "kits/minimap/minimap.h"
#include "kits/racing/race_hud.h"
#include "kits/racing/race_manager.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/player_manager.h"

namespace content {

namespace {

// Under the gameplay HUD's canvas, so its pause menu and panels cover the map.
constexpr int kMinimapSortingOrder = 95;

}  // namespace

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// Needs `spec.race` to hold a value, since it is dereferenced unchecked; buildMission calls this
// only when it does. Children are created in file order, so grid slot 0 stays the front and the
// last checkpoint stays the one that ends a lap.
void buildRaceTrack(GameObject& missionObject, game::MissionHandler& mission,
                    const MissionSpec& spec, const LevelGround& ground) {
  GameObject& path = missionObject.createChild("RacePath");
  for (std::size_t i = 0; i < spec.content.route.size(); ++i) {
    const Vec3 at = spec.content.route[i].position;
    path.createChild("Waypoint" + std::to_string(i))
        .transform()
        .setPosition(ground.onSurface({at.x, 0, at.z}));
  }
  GameObject& grid = missionObject.createChild("RaceGrid");
  for (std::size_t i = 0; i < spec.race->grid.size(); ++i) {
    const PoseSpec& slot = spec.race->grid[i];
    GameObject& point = grid.createChild("Slot" + std::to_string(i));
    // The slot's height from the file is dropped and 1 m above the surface used instead, the same
    // lift buildMission gives a start point. Waypoints and checkpoints are put at height 0, on the
    // surface itself.
    point.transform().setPosition(ground.onSurface({slot.position.x, 1.0f, slot.position.z}));
    point.transform().setRotation(Quat::euler(0, slot.yaw, 0));
  }
  GameObject& checkpoints = missionObject.createChild("RaceCheckpoints");
  for (std::size_t i = 0; i < spec.race->checkpoints.size(); ++i) {
    const PoseSpec& gate = spec.race->checkpoints[i];
    GameObject& point = checkpoints.createChild("Checkpoint" + std::to_string(i));
    point.transform().setPosition(ground.onSurface({gate.position.x, 0, gate.position.z}));
    point.transform().setRotation(Quat::euler(0, gate.yaw, 0));
  }
  mission.levelPathContainer = &path;
  mission.levelSpawnPointContainer = &grid;
  mission.levelCheckPointContainer = &checkpoints;
  mission.raceLaps = spec.race->laps;
  mission.raceOpponents = spec.race->opponents;
  mission.raceSkill = spec.race->skill;
}

void buildRaceAssets(engine::Scene& scene, game::OpenWorld_GameplayManager& manager,
                     const std::vector<const GameObject*>& vehicles) {
  GameObject& assets = scene.createObject("RSGK_Assets");
  auto& race = assets.addComponent<kits::RaceManager>();
  race.opponentTemplates = vehicles;
  // Works together with the setActive(false) at the end: activating RSGK_Assets is what sets the
  // race going.
  race.startOnEnable = true;
  manager.raceManager = &race;
  manager.RSGK_Assets = &assets;
  // With no canvas set, the race gets no HUD and totalcoinsTxTRace is left as it was, but the race
  // manager is still built.
  if (GameObject* canvas = manager.parentCanvas.get()) {
    kits::buildRaceHud(*canvas, race);
    // The balance after the race's reward, in its results, between the order and the button.
    if (GameObject* window = canvas->findChild("RaceHud/Results/Window")) {
      makeText(*window, "BalanceLabel", "Balance", {-100, -160}, {240, 44}, 34);
      engine::Text& balance = makeText(*window, "Balance", "", {110, -160}, {200, 44}, 34);
      balance.color = {1, 0.84f, 0.3f, 1};
      manager.totalcoinsTxTRace = &balance;
    }
  }
  assets.setActive(false);
}

void buildMinimap(engine::Scene& scene, game::OpenWorld_GameplayManager& manager,
                  game::PlayerManager& players, const OpenWorldSpec& world) {
  kits::Minimap& map = kits::buildMinimap(scene.engine(), nullptr, {560, 270}, {280, 280},
                                         kMinimapSortingOrder);
  map.gameObject().setName("MinimapCanvas");
  manager.minimapCanvas = &map.gameObject();
  manager.minimap = &map;
  // The marker PlayerManager carries on the vehicle in play; the map follows it.
  GameObject& marker = scene.createObject("MiniMapPlayerIndicator");
  // One marker object serves both sides: PlayerManager moves it with the vehicle in play and the
  // map reads it as the player, so changing vehicles needs no change to the map.
  players.miniMapPlayerIndicator = &marker;
  map.player = &marker;
  // Without terrain in the file the map keeps its own default bounds.
  if (const auto& t = world.map.terrain) {
    map.worldMin = {t->minX, 0, t->minZ};
    map.worldMax = {t->maxX, 0, t->maxZ};
  }
  std::vector<kits::MinimapRoad> roads;
  for (const RoadSpec& road : world.map.roads) {
    // The last value is true for every surface other than asphalt.
    roads.push_back({road.points, road.width, road.surface != RoadSurface::Asphalt});
  }
  map.SetRoads(std::move(roads));
  std::vector<kits::MinimapArea> areas;
  for (const PropSpec& prop : world.map.props) {
    if (prop.kind != PropKind::Water) continue;
    // Half the size on x and z gives two opposite corners: water of 20 by 10 at x 100, z 50 runs
    // from (90, 45) to (110, 55).
    const Vec3 half{prop.size.x / 2, 0, prop.size.z / 2};
    areas.push_back({prop.position - half, prop.position + half, kits::Minimap::kWaterColor});
  }
  map.SetAreas(std::move(areas));
  // Markers follow the places' beacons, so an armed trigger shows and a used one does not.
  for (const char* group : {"Places", "TestDrivePoints"}) {
    // A group that is not found gives null, which ends the loop below before its first pass.
    GameObject* root = scene.engine().findIncludingInactive(group);
    for (int i = 0; root && i < root->childCount(); ++i) {
      GameObject& place = root->child(i);
      // Child 1 is the beacon, because buildPlace makes the ring first and the beacon second. The
      // check keeps child(1) from being asked of an object with fewer children.
      if (place.childCount() < 2) continue;
      // A prefix test, since buildPlace appends the place's index to the name of its kind.
      // Everything else, test-drive points included, gets the challenge marker.
      const bool station = place.name().rfind("Fuel_Station", 0) == 0;
      map.AddMarker(station ? kits::MinimapMarkerKind::FuelStation
                            : kits::MinimapMarkerKind::Challenge,
                    place.child(1));
    }
  }
}


}  // namespace content
