/*
 * Lets scripts start a level, hand its vehicle to the autopilot and ask which vehicle is in play.
 * setLevelAutopilot, driveRoute and vehicleInPlay reach the vehicle through the VKT_GameController
 * instance and give up when it or its player is null, so a level must have spawned one first. A
 * route comes from the running mission, the loaded scene, a stunt level's asset or the caller's
 * points; outside the open world it ends in LevelRoute::drive, which configures the vehicle's one
 * Autopilot. playLevel writes the choice into GameManager before it loads the scene.
 */
#include "content/levels/level_route.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "content/drawline/drawline_scene.h"
#include "content/game_content.h"
#include "content/openworld/open_world_scene.h"
#include "content/stunt/stunt_levels.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "state/save_data.h"

namespace content {

LevelRoute* LevelRoute::find(const engine::Engine& engine) {
  return engine.findObjectOfType<LevelRoute>(true);
}

kits::Autopilot& LevelRoute::drive(engine::GameObject& vehicle) const {
  auto* pilot = vehicle.getComponent<kits::Autopilot>();
  // An autopilot already on the vehicle is reused, so a second call replaces its route instead of
  // adding a rival component.
  if (!pilot) pilot = &vehicle.addComponent<kits::Autopilot>();
  pilot->route = waypoints;
  pilot->cruiseSpeed = cruiseSpeed;
  pilot->stopAtEnd = true;
  pilot->loop = false;
  // Restart follows the assignments so that it runs with the new route and speed.
  pilot->Restart();
  return *pilot;
}

std::string setLevelAutopilot(engine::Engine& engine, bool on) {
  game::VKT_GameController* controller = game::VKT_GameController::instance.get();
  engine::GameObject* vehicle = controller ? controller->player.get() : nullptr;
  if (!vehicle) return "no vehicle is driving a level";
  if (!on) {
    if (auto* pilot = vehicle->getComponent<kits::Autopilot>()) engine.destroy(*pilot);
    return {};
  }
  // The open world returns from this block either way, so it never falls back to a level's route.
  if (game::GameManager::Instance().currentmode == game::CurrentMode::OpenWorld) {
    const game::OpenWorld_GameplayManager* world = game::OpenWorld_GameplayManager::Instance.get();
    const game::MissionHandler* mission = world ? world->currentMission.get() : nullptr;
    const MissionRoute* route =
        mission && world->isMissionStarted ? mission->gameObject().getComponent<MissionRoute>()
                                           : nullptr;
    if (!route) return "no mission is running in the open world";
    route->drive(*vehicle);
    return {};
  }
  // An empty route counts as none and falls through to the stunt lookup below.
  if (const LevelRoute* route = LevelRoute::find(engine); route && !route->waypoints.empty()) {
    route->drive(*vehicle);
    return {};
  }
  // Stunt levels are assembled from assets, which keep their route beside them;
  // its waypoints set the pace.
  if (game::GameManager::Instance().currentmode == game::CurrentMode::Stunt) {
    LevelRoute stunt;
    stunt.waypoints =
        loadStuntRoute(stuntLevelFile(assetsDir(), game::GameManager::Instance().CurrentLevel));
    // Without a VehicleController the cruise speed stays at the class default of 45 km/h.
    if (auto* car = vehicle->getComponent<kits::VehicleController>())
      stunt.cruiseSpeed = car->maxspeed;
    if (!stunt.waypoints.empty()) {
      stunt.drive(*vehicle);
      return {};
    }
  }
  return "this level has no route";
}

std::string driveRoute(engine::Engine& /*engine*/, const std::vector<double>& points) {
  game::VKT_GameController* controller = game::VKT_GameController::instance.get();
  engine::GameObject* vehicle = controller ? controller->player.get() : nullptr;
  if (!vehicle) return "no vehicle is driving";
  if (points.size() < 2 || points.size() % 2 != 0) return "the route needs x z pairs";
  constexpr double kStep = 15;  // metres between waypoints
  LevelRoute route;
  engine::Vec3 from = vehicle->transform().position();
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
    const engine::Vec3 to{static_cast<float>(points[i]), from.y, static_cast<float>(points[i + 1])};
    const engine::Vec3 along = to - from;
    // Whole steps of at least 15 m: a 50 m leg gives 3 steps of about 16.7 m. A leg under 15 m, or
    // a repeated point, would give 0, so it is raised to 1 and its end still becomes a waypoint.
    const int steps = std::max(1, static_cast<int>(along.length() / kStep));
    for (int k = 1; k <= steps; ++k) {
      // The cast matters: k / steps in integers would be 0 until the last step.
      route.waypoints.push_back({from + along * (static_cast<float>(k) / steps)});
    }
    from = to;
  }
  route.drive(*vehicle);
  return {};
}

std::string playLevel(engine::Engine& engine, std::string_view mode, int level) {
  static constexpr std::pair<std::string_view, game::CurrentMode> kModes[] = {
      {"career", game::CurrentMode::CarrerMode},
      {"cargo", game::CurrentMode::CargoMode},
      {"parking", game::CurrentMode::ParkingMode},
      {"stunt", game::CurrentMode::Stunt},
      {"openworld", game::CurrentMode::OpenWorld}};
  const auto* found = std::find_if(std::begin(kModes), std::end(kModes),
                                   [&](const auto& entry) { return entry.first == mode; });
  if (level < 1 || level > game::SaveData::kLevelsPerMode)
    return "no level " + std::to_string(level);
  // Draw-line levels have no row in kModes and keep their own level number, so this must come
  // before the unknown-mode test.
  if (mode == "drawline") {
    game::GameManager::Instance().currentDrawLineLevel = level;
    engine.loadScene(kDrawLineScene);
    return {};
  }
  if (found == std::end(kModes)) return "no mode called '" + std::string(mode) + "'";
  game::GameManager& state = game::GameManager::Instance();
  state.currentmode = found->second;
  state.CurrentLevel = level;
  state.LevelPlayedWithRewarded = false;
  engine.loadScene(toString(game::Scenes::GamePlay));
  return {};
}

int vehicleInPlay() {
  const game::VKT_GameController* level = game::VKT_GameController::instance.get();
  const engine::GameObject* vehicle = level ? level->player.get() : nullptr;
  if (!vehicle) return -1;
  for (const auto* templates :
       {&level->openWorldPlayers, &level->allPlayers, &level->stuntPlayers}) {
    for (std::size_t i = 0; i < templates->size(); ++i) {
      const engine::GameObject* origin = (*templates)[i];
      // A spawned vehicle is matched by its template's name plus "(Clone)", so renaming the
      // spawned object makes this return -1. The lists are searched in order and the first match
      // gives the index.
      if (origin && vehicle->name() == origin->name() + "(Clone)") return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace content
