#include "content/levels/level_scene.h"

#include <algorithm>

#include "content/levels/level_ground.h"
#include "content/levels/level_parts.h"
#include "content/levels/level_route.h"
#include "content/levels/tutorial_cue.h"
#include "content/ui_builder.h"
#include "engine/audio.h"
#include "engine/physics/collider.h"
#include "engine/ui.h"
#include "gameplay/game_tutorial.h"
#include "gameplay/trigger_work.h"

namespace content {

namespace {

// The tutorial's messages sit at the left, clear of the HUD's notices and controls.
constexpr engine::Vec2 kMessagePosition{-580, -30};
// How far below the lowest ground the catcher waits, metres.
constexpr float kCatcherDepth = 30;

void buildFallCatcher(engine::Scene& scene, const LevelGround& ground) {
  const TerrainSpec& t = ground.terrain();
  float lowest = t.height;
  for (const HillSpec& hill : t.hills) lowest = std::min(lowest, t.height + hill.height);
  engine::GameObject& catcher = scene.createObject("FallCatcher");
  const float margin = 200;
  catcher.transform().setPosition(
      {(t.minX + t.maxX) / 2, lowest - t.roughness - kCatcherDepth, (t.minZ + t.maxZ) / 2});
  auto& volume = catcher.addComponent<engine::BoxCollider>();
  volume.setTrigger(true);
  volume.setSize({t.maxX - t.minX + 2 * margin, 10, t.maxZ - t.minZ + 2 * margin});
  catcher.addComponent<engine::AudioSource>();
  auto& work = catcher.addComponent<game::TriggerWork>();
  work.triggerType = game::TriggerType::ResetPos;
  work.WaterSplashSound = LevelSounds::instance().waterSplash;
}

void buildRoute(engine::Scene& scene, const LevelSpec& level, const LevelGround& ground) {
  auto& route = scene.createObject("LevelRoute").addComponent<LevelRoute>();
  route.cruiseSpeed = level.cruiseSpeed;
  for (kits::Waypoint point : level.route) {
    point.position = ground.onSurface({point.position.x, 0, point.position.z});
    route.waypoints.push_back(point);
  }
}

// The tutorial's messages on a canvas of their own, under the gameplay HUD
// (so the loading screen covers them until the level is ready): each with an
// OK button, and a cue on the road where the level gives one.
void buildTutorial(engine::Scene& scene, const LevelSpec& level, const LevelGround& ground) {
  engine::GameObject& canvas = makeCanvas(scene, "TutorialCanvas", kTutorialSortingOrder);
  auto& tutorial = canvas.addComponent<game::GameTutorial>();
  engine::GameObject& panel = makePanel(canvas, "MsgPanel", kMessagePosition, {700, 300}, false);
  panel.addComponent<engine::Image>().color = {0.05f, 0.08f, 0.05f, 0.85f};
  tutorial.MsgPanel = &panel;
  engine::GameObject& cues = scene.createObject("TutorialCues");
  for (std::size_t i = 0; i < level.tutorial.size(); ++i) {
    const TutorialStep& step = level.tutorial[i];
    const int number = static_cast<int>(i) + 1;
    engine::GameObject& message = makePanel(canvas, "Instruction" + std::to_string(number),
                                            kMessagePosition, {680, 280}, false);
    makeText(message, "Text", step.text, {0, 40}, {640, 170}, 34);
    // Shown while driving: the arrow keys and the pad steer, not move to it.
    makeButton(message, "OK", "OK", {0, -90}, {240, 80}, tutorial,
               "ShowInstruction" + std::to_string(number))
        .navigable = false;
    tutorial.Instruction.emplace_back(message);
    if (!step.cue) continue;
    engine::GameObject& cue = cues.createChild("Cue" + std::to_string(number));
    cue.transform().setPosition(ground.onSurface(step.cue->position));
    cue.transform().setRotation(engine::Quat::euler(0, step.cue->yaw, 0));
    auto& volume = cue.addComponent<engine::BoxCollider>();
    volume.setTrigger(true);
    volume.setSize(step.cue->size);
    volume.setCenter({0, step.cue->size.y / 2, 0});
    auto& acknowledge = cue.addComponent<TutorialCue>();
    acknowledge.tutorial = &tutorial;
    acknowledge.instruction = number;
  }
}

}  // namespace

void buildLevelScene(engine::Scene& scene, const LevelSpec& level) {
  const LevelGround ground(level);
  buildGround(scene, level, ground);
  parts::buildProps(scene, level, ground);
  parts::buildTriggers(scene, level, ground);
  parts::buildSpeedBumps(scene, level, ground);
  buildFallCatcher(scene, ground);
  buildRoute(scene, level, ground);
  if (!level.tutorial.empty()) buildTutorial(scene, level, ground);
}

}  // namespace content
