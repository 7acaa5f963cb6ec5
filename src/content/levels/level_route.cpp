#include "content/levels/level_route.h"

#include "gameplay/vkt_game_controller.h"

namespace content {

LevelRoute* LevelRoute::find(const engine::Engine& engine) {
  return engine.findObjectOfType<LevelRoute>(true);
}

kits::Autopilot& LevelRoute::drive(engine::GameObject& vehicle) const {
  auto* pilot = vehicle.getComponent<kits::Autopilot>();
  if (!pilot) pilot = &vehicle.addComponent<kits::Autopilot>();
  pilot->route = waypoints;
  pilot->cruiseSpeed = cruiseSpeed;
  pilot->stopAtEnd = true;
  pilot->loop = false;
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
  const LevelRoute* route = LevelRoute::find(engine);
  if (!route || route->waypoints.empty()) return "this level has no route";
  route->drive(*vehicle);
  return {};
}

}  // namespace content
