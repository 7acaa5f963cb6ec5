/*
 * Builds the whole open-world scene from an OpenWorldSpec and fills in the gameplay manager's
 * references to it. The map, places, missions and canvas are made in turn by local helpers, which
 * set heights through one shared LevelGround; the race and minimap builders then attach to the
 * results. Missions start inactive and are filed under their kind in the manager, which also
 * receives the panels and the handlers of the buttons. Order matters: the canvas must exist before
 * the race HUD, and the places before the minimap.
 */
#include "content/openworld/open_world_scene.h"

#include <string>

#include "content/levels/level_ground.h"
#include "content/levels/level_palette.h"
#include "content/levels/level_parts.h"
#include "content/menus/menu_style.h"
#include "content/openworld/open_world_race_parts.h"
#include "content/ui_builder.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui.h"
#include "kits/vehicle/vehicle_controller.h"
#include "openworld/car_handler.h"
#include "openworld/mission_fail_trigger.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/open_world_missions_trigger.h"
#include "openworld/player_manager.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveShape;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using game::OpenWorldMissionType;
namespace style = menu_style;

// Reuses the vehicle's autopilot if it has one, so repeated calls do not stack components. All
// settings are written before Restart, so the pilot begins again with this route and not with the
// one it had. It stops at the last waypoint, as a mission route is driven once from start to end.
kits::Autopilot& MissionRoute::drive(GameObject& vehicle) const {
  auto* pilot = vehicle.getComponent<kits::Autopilot>();
  if (!pilot) pilot = &vehicle.addComponent<kits::Autopilot>();
  pilot->route = waypoints;
  pilot->cruiseSpeed = cruiseSpeed;
  pilot->stopAtEnd = true;
  pilot->loop = false;
  pilot->Restart();
  return *pilot;
}

namespace {

// The canvas's sorting order: over the gameplay HUD, under its loading screen's ads.
constexpr int kCanvasOrder = 110;
// Where a placed vehicle's root stands above the ground.
constexpr float kVehicleLift = 1.0f;

// The colour of a place's markers by kind.
Color markerColor(OpenWorldMissionType kind) {
  // There is no default case, so a compiler can warn when a new kind has no colour; a value
  // outside the enum falls through to the white below.
  switch (kind) {
    case OpenWorldMissionType::Racing_Challange:
      return {0.90f, 0.20f, 0.15f, 0.8f};
    case OpenWorldMissionType::Stunt_Challange:
      return {0.95f, 0.55f, 0.10f, 0.8f};
    case OpenWorldMissionType::TimeTrial_Challange:
      return {0.20f, 0.55f, 0.95f, 0.8f};
    case OpenWorldMissionType::HiddenFlag_Challange:
      return {0.85f, 0.85f, 0.20f, 0.8f};
    case OpenWorldMissionType::Transport_Challange:
      return {0.55f, 0.35f, 0.20f, 0.8f};
    case OpenWorldMissionType::Hunting_Challange:
      return {0.25f, 0.70f, 0.30f, 0.8f};
    case OpenWorldMissionType::CoinsCollect_Challange:
      return {1.00f, 0.80f, 0.15f, 0.8f};
    case OpenWorldMissionType::Fuel_Station:
      return {0.15f, 0.75f, 0.85f, 0.8f};
    case OpenWorldMissionType::RewardedCar:
      return {0.70f, 0.30f, 0.85f, 0.8f};
  }
  return {1, 1, 1, 0.8f};
}

// `position.y` is a height above the surface at that x and z, not a world height. Only yaw is
// applied, so objects stay upright on slopes.
void place(GameObject& object, const LevelGround& ground, Vec3 position, float yaw) {
  object.transform().setPosition(ground.onSurface(position));
  object.transform().setRotation(Quat::euler(0, yaw, 0));
}

// Makes an empty child that serves only as a position and heading, such as a start point or the
// spot where a car comes back.
GameObject& pose(GameObject& parent, std::string name, const LevelGround& ground,
                 const PoseSpec& spec) {
  GameObject& point = parent.createChild(std::move(name));
  place(point, ground, {spec.position.x, spec.position.y, spec.position.z}, spec.yaw);
  return point;
}

// Shared by places, end points and fail zones. It adds only the trigger box and no visible shape;
// callers add the looks and the component or tag that gives the volume its meaning.
GameObject& volume(GameObject& parent, std::string name, const LevelGround& ground,
                   const VolumeSpec& spec) {
  GameObject& object = parent.createChild(std::move(name));
  place(object, ground, spec.position, spec.yaw);
  auto& box = object.addComponent<engine::BoxCollider>();
  box.setTrigger(true);
  box.setSize(spec.size);
  // The object stands at the middle of the box's bottom face, so the collider is raised by half
  // its height: a height of 4 gives a centre at 2 and a box from 0 to 4.
  box.setCenter({0, spec.size.y / 2, 0});
  return object;
}

// A place: a trigger volume whose first two children are its markers (a
// glowing ring on the ground and a beacon above it), and where the vehicle
// comes back after the challenge.
void buildPlace(GameObject& parent, const PlaceSpec& spec, const LevelGround& ground, int index,
                game::OpenWorld_GameplayManager& manager) {
  // The index is the place's position in the whole file list, shared by the "Places" and
  // "TestDrivePoints" groups, so no two places get the same name.
  const std::string name = std::string(toString(spec.kind)) + std::to_string(index);
  GameObject& object = volume(parent, name, ground, {spec.position, {8, 4, 8}, spec.yaw});
  const Color color = markerColor(spec.kind);
  // The ring must stay the first child and the beacon the second, because buildMinimap attaches
  // the map marker to child 1. Further parts have to be added after these two.
  parts::look(object, "Ring", PrimitiveShape::Cylinder, {8, 0.08f, 8}, {0, 0.06f, 0}, color);
  GameObject& beacon = object.createChild("Beacon");
  parts::look(beacon, "Column", PrimitiveShape::Cylinder, {0.5f, 9, 0.5f}, {0, 4.5f, 0}, color);
  parts::look(beacon, "Top", PrimitiveShape::Sphere, {1.6f, 1.6f, 1.6f}, {0, 9.5f, 0}, color);
  if (spec.kind == OpenWorldMissionType::Fuel_Station) {
    // A pump island under a roof.
    parts::look(object, "Pump", PrimitiveShape::Box, {0.8f, 1.8f, 0.6f}, {5, 0.9f, 0},
                {0.85f, 0.15f, 0.12f, 1});
    parts::look(object, "Roof", PrimitiveShape::Box, {12, 0.4f, 8}, {0, 5.2f, 0},
                {0.92f, 0.92f, 0.90f, 1});
    for (float x : {-5.5f, 5.5f}) {
      parts::look(object, "Pillar", PrimitiveShape::Box, {0.4f, 5, 0.4f}, {x, 2.5f, -3.5f},
                  palette::kSteel);
    }
  }
  auto& trigger = object.addComponent<game::OpenWorldMissionsTrigger>();
  trigger.triggeredMissionType = spec.kind;
  trigger.testDriveVehicleIndex = spec.vehicle;
  trigger.triggerReActivateDistance = spec.reArmDistance;
  // Without a spawn pose in the file, the trigger's carSpawnPos keeps its default.
  if (spec.carSpawn) trigger.carSpawnPos = &pose(object, "CarSpawn", ground, *spec.carSpawn);
  (void)manager;
}

// A movable crate (a mission prop that is put back at every start).
GameObject& buildCrate(GameObject& parent, const VolumeSpec& spec, const LevelGround& ground,
                       int index) {
  GameObject& crate = parent.createChild("Crate" + std::to_string(index));
  // Starts the crate 2 cm above its place, so that its box does not begin sunk into the surface.
  place(crate, ground, spec.position + Vec3{0, 0.02f, 0}, spec.yaw);
  parts::lookOn(crate, PrimitiveShape::Box, spec.size, {0.64f, 0.45f, 0.24f, 1}, "Crate");
  auto& box = crate.addComponent<engine::BoxCollider>();
  box.setSize(spec.size);
  box.setCenter({0, spec.size.y / 2, 0});
  auto& body = crate.addComponent<engine::Rigidbody>();
  // Mass grows with volume at 40 per cubic metre: a crate of 2 x 1 x 1.5 m weighs 120, one of 1 m
  // each way 40.
  body.setMass(40 * spec.size.x * spec.size.y * spec.size.z);
  return crate;
}

// Moves the root a parts:: builder made under `parent`.
void adopt(GameObject& root, GameObject& parent) { root.setParent(&parent, true); }

// Builds one mission under `missions` and returns it for the caller to register by kind. Scenery,
// end point, fail zones, crates and race track become children of the mission object, so they are
// shown and hidden with it; the exception is the triggers of a coin challenge, which go under the
// shared `coins` object.
GameObject& buildMission(engine::Scene& scene, GameObject& missions, GameObject& coins,
                         const MissionSpec& spec, const LevelGround& ground, int index) {
  GameObject& object = missions.createChild(spec.name);
  // Switched off before any component or child is added, so the mission does not show or run while
  // it is being put together.
  object.setActive(false);
  auto& mission = object.addComponent<game::MissionHandler>();
  mission.missionType = spec.kind;
  mission.objective = spec.objective;
  mission.timeBasedTask = spec.time > 0;
  // A time of 0 means untimed, yet taskTime still gets 60 so that it holds a usable positive
  // number. A time of 90 gives a timed task of 90 seconds.
  mission.taskTime = spec.time > 0 ? spec.time : 60;
  mission.hideMinimap = spec.hideMinimap;
  mission.isTrollyLevel = spec.kind == OpenWorldMissionType::Transport_Challange;
  mission._TrollyPropsType = spec.load;
  // The start's height from the file is ignored; the vehicle's root goes to kVehicleLift above the
  // surface.
  mission.missionStartPoint =
      &pose(object, "StartPoint", ground, {{spec.start.position.x, kVehicleLift, spec.start.position.z},
                                           spec.start.yaw});

  // The mission's scenery and triggers (coins, flags, hunting targets).
  if (!spec.content.props.empty()) adopt(parts::buildProps(scene, spec.content, ground), object);
  if (!spec.content.triggers.empty()) {
    GameObject& triggers = parts::buildTriggers(scene, spec.content, ground);
    // The coins of a coin challenge are the manager's `coins`, shown with it.
    adopt(triggers, spec.kind == OpenWorldMissionType::CoinsCollect_Challange ? coins : object);
    // Named after the mission because the groups of several coin challenges sit side by side under
    // the one `coins` object.
    triggers.setName(spec.name + "Triggers");
  }
  // Counts the triggers that are both of the completing type and marked as hunt targets, so the
  // number to hunt follows from the file: three such triggers give a huntTarget of 3, and a
  // mission with none gets 0.
  int targets = 0;
  for (const TriggerSpec& t : spec.content.triggers) {
    if (t.kind == game::TriggerType::ChallangeCompleted && t.hunt) ++targets;
  }
  mission.huntTarget = targets;
  if (spec.finish) {
    GameObject& end = volume(object, "EndPoint", ground, *spec.finish);
    // The tag is what identifies this volume as the finish; unlike a fail zone, it gets no
    // component of its own.
    end.setTag(game::CarHandler::kCompleteTag);
    // The finish line is a flat plane as wide and deep as the trigger, raised 5 cm so that it does
    // not flicker against the ground it lies on.
    parts::lookOn(end, PrimitiveShape::Plane, {spec.finish->size.x, 0, spec.finish->size.z},
                  palette::kPaint, "FinishLine")
        .center = {0, 0.05f, 0};
    // The posts stand at the two ends of the finish's width: a width of 12 puts them at x -6 and 6
    // from the middle.
    for (float x : {-spec.finish->size.x / 2, spec.finish->size.x / 2}) {
      parts::look(end, "Post", PrimitiveShape::Box, {0.3f, 5, 0.3f}, {x, 2.5f, 0},
                  palette::kFinishRed);
    }
    parts::look(end, "Banner", PrimitiveShape::Box, {spec.finish->size.x, 0.8f, 0.12f},
                {0, 4.6f, 0}, palette::kFinishRed);
    mission.missionEndPoint = &end;
  }
  for (std::size_t i = 0; i < spec.failZones.size(); ++i) {
    GameObject& zone = volume(object, "FailZone" + std::to_string(i), ground, spec.failZones[i]);
    // This component makes the volume a failure zone. The half-transparent red plane added below
    // only shows where it is and has no part in detecting the vehicle.
    zone.addComponent<game::MissionFailTrigger>();
    const Vec3 size = spec.failZones[i].size;
    parts::lookOn(zone, PrimitiveShape::Plane, {size.x, 0, size.z}, {0.85f, 0.15f, 0.1f, 0.5f},
                  "DangerZone")
        .center = {0, 0.07f, 0};
  }
  for (std::size_t i = 0; i < spec.crates.size(); ++i) {
    // The crates are handed to the mission as well as parented to it, because levelProps is the
    // list of what has to be put back at a restart.
    mission.levelProps.emplace_back(
        buildCrate(object, spec.crates[i], ground, static_cast<int>(i)));
  }
  if (spec.race) buildRaceTrack(object, mission, spec, ground);

  auto& route = object.addComponent<MissionRoute>();
  route.cruiseSpeed = spec.content.cruiseSpeed;
  // Each waypoint is taken by value, so the spec stays untouched while the copy gets its world
  // height. Its other fields are carried over as they are.
  for (kits::Waypoint point : spec.content.route) {
    point.position = ground.onSurface({point.position.x, 0, point.position.z});
    route.waypoints.push_back(point);
  }
  (void)index;
  return object;
}

// Gathers the panels while the canvas is being built; buildCanvas hands them to the manager in one
// block at its end.
struct Panels {
  GameObject* objective = nullptr;
  GameObject* failed = nullptr;
  GameObject* pause = nullptr;
  GameObject* racePause = nullptr;
  GameObject* completed = nullptr;
  GameObject* adBreak = nullptr;
  GameObject* loading = nullptr;
};

// A full-screen tinted panel with one centred message, used for the loading and ad-break screens.
// It has no buttons, so the player cannot dismiss it and the code that shows it must also hide it.
GameObject& cover(GameObject& canvas, std::string name, std::string message, Color color) {
  GameObject& panel = makePanel(canvas, std::move(name), {0, 0}, engine::kReferenceScreenSize, false);
  style::addImage(panel, color);
  style::text(panel, "Message", std::move(message), {0, 0}, {1400, 120}, 64, style::palette::kGold);
  return panel;
}

// Buttons are bound to the manager by method name, given as a string. The compiler does not check
// these, so the spelling here, as in "ChallangeRejecetBtn", must match the manager's, and renaming
// a handler means changing it in both places.
void buildCanvas(engine::Scene& scene, game::OpenWorld_GameplayManager& m) {
  GameObject& canvas = makeCanvas(scene, "OpenWorldCanvas", kCanvasOrder);
  m.parentCanvas = &canvas;

  // The fuel gauge, where the level number sits in the other modes.
  GameObject& gauge = makePanel(canvas, "FuelGauge", {-770, 385}, {320, 64});
  style::addImage(gauge, style::palette::kBar, false);
  GameObject& bar = makePanel(gauge, "Bar", {40, 0}, {200, 24});
  style::addImage(bar, style::palette::kBarBack, false);
  auto& slider = bar.addComponent<engine::Slider>();
  // The gauge works in whole percent from 0 to 100 and starts full, matching the "100 %" text
  // beside it. It is not interactable because it only displays the fuel.
  slider.minValue = 0;
  slider.maxValue = 100;
  slider.wholeNumbers = true;
  slider.interactable = false;
  slider.value = 100;
  m.fuelSlider = &slider;
  style::text(gauge, "Label", "FUEL", {-110, 0}, {90, 50}, 28, style::palette::kSubtle);
  m.fuelText = &style::text(gauge, "Value", "100 %", {40, 0}, {200, 50}, 30);

  // The nitrous offer, where the nitrous button stands.
  engine::Button& nos = style::button(canvas, "NosReward", "NOS\n(video)", {830, -65}, {170, 170},
                                      m, "NosRewardVideo", style::palette::kVideo);
  nos.navigable = false;
  // Hidden from the start; the manager holds it as nosRewardBtn to show when there is an offer.
  nos.gameObject().setActive(false);
  m.nosRewardBtn = &nos.gameObject();

  Panels p;
  style::Window objective = style::makeWindow(canvas, "ObjectivePanel", "CHALLENGE", {1100, 640});
  // Left empty here, since the text depends on the challenge the player has driven into.
  m.objText = &style::text(*objective.window, "Objective", "", {0, 60}, {1000, 300}, 40);
  style::button(*objective.window, "Accept", "Accept", {-220, -220}, {360, 110}, m,
                "ChallangeAcceptBtn", style::palette::kGood);
  // The cancel flag marks the button that stands for backing out of a panel: declining here, Quit
  // on the failed panel and Resume on both pause panels.
  style::button(*objective.window, "Reject", "Not Now", {220, -220}, {360, 110}, m,
                "ChallangeRejecetBtn", style::palette::kOption)
      .cancel = true;
  p.objective = objective.panel;

  style::Window failed = style::makeWindow(canvas, "MissionFailedPanel", "CHALLENGE FAILED",
                                           {900, 560});
  style::text(*failed.window, "Message", "Don't give up. Try it again!", {0, 40}, {800, 120}, 40);
  style::button(*failed.window, "Retry", "Retry", {-200, -170}, {340, 110}, m, "Restart_BTN",
                style::palette::kPlay);
  style::button(*failed.window, "Quit", "Quit", {200, -170}, {340, 110}, m, "Quit_Mission",
                style::palette::kOption)
      .cancel = true;
  p.failed = failed.panel;

  style::Window pause = style::makeWindow(canvas, "MissionPausePanel", "PAUSED", {760, 700});
  style::button(*pause.window, "Resume", "Resume", {0, 120}, {480, 110}, m, "Resume_Mission",
                style::palette::kPlay)
      .cancel = true;
  style::button(*pause.window, "Restart", "Restart", {0, -10}, {480, 110}, m, "Restart_BTN",
                style::palette::kSide);
  style::button(*pause.window, "Quit", "Quit Challenge", {0, -140}, {480, 110}, m,
                "Quit_Mission", style::palette::kOption);
  p.pause = pause.panel;

  // Races have a pause panel of their own, which offers Resume and Quit but no Restart.
  style::Window racePause = style::makeWindow(canvas, "RacingPausePanel", "RACE PAUSED",
                                              {760, 560});
  style::button(*racePause.window, "Resume", "Resume", {0, 60}, {480, 110}, m, "Resume_Mission",
                style::palette::kPlay)
      .cancel = true;
  style::button(*racePause.window, "Quit", "Quit Race", {0, -80}, {480, 110}, m, "Quit_Mission",
                style::palette::kOption);
  p.racePause = racePause.panel;

  style::Window done = style::makeWindow(canvas, "MissionCompletedPanel", "CHALLENGE COMPLETE",
                                         {900, 520});
  style::text(*done.window, "RewardLabel", "Reward", {-180, 60}, {400, 80}, 44);
  m.lvlearnedcoins = &style::text(*done.window, "RewardValue", "0", {220, 60}, {300, 80}, 52,
                                  style::palette::kCoin);
  style::text(*done.window, "BalanceLabel", "Balance", {-180, -50}, {400, 80}, 44);
  // This balance belongs to the ordinary reward panel; the race results have a separate one,
  // totalcoinsTxTRace, made by buildRaceAssets.
  m.totalcoinsTxT = &style::text(*done.window, "BalanceValue", "0", {220, -50}, {300, 80}, 52,
                                 style::palette::kCoin);
  p.completed = done.panel;

  p.loading = &cover(canvas, "LoadingPanel", "Loading the cargo...", {0, 0, 0, 0.8f});
  p.adBreak = &cover(canvas, "AdBreakScreen", "Ad break", {0, 0, 0, 0.92f});

  m.objectivePanel = p.objective;
  m.missionFailedPanel = p.failed;
  m.missionPausePanel = p.pause;
  m.racingPausePanel = p.racePause;
  m.missionCompletedPanel = p.completed;
  m.loadingPanel = p.loading;
  m.AdBreakScreen = p.adBreak;
}

}  // namespace

void buildOpenWorldScene(engine::Scene& scene, const OpenWorldSpec& world,
                         const std::vector<const engine::GameObject*>& vehicles) {
  // Made from the complete map and used for every height in the scene, so that missions and places
  // stand on the same surface as the environment.
  const LevelGround ground(world.map);
  GameObject& managerObject = scene.createObject("OpenWorldManager");
  auto& m = managerObject.addComponent<game::OpenWorld_GameplayManager>();
  auto& players = managerObject.addComponent<game::PlayerManager>();
  m.rewardPerLevel = world.rewardPerLevel;
  m.fuelPricePerRefill = world.fuelPricePerRefill;
  // The texts keep the order of the array in the spec, so the manager's list must be indexed in
  // the same way.
  m.challangeObjectives.assign(world.objectives.begin(), world.objectives.end());

  // The map: its checkpoints in a group of their own, the rest its environment.
  LevelSpec free = world.map;
  // Works on copies, as the spec is const. The checkpoint spec holds triggers and nothing else,
  // which keeps terrain and props from being built twice, and its separate root lets the
  // checkpoints be hidden while the environment stays.
  LevelSpec checkpoints;
  free.triggers.clear();
  for (const TriggerSpec& t : world.map.triggers) {
    (t.kind == game::TriggerType::CheckPoint ? checkpoints.triggers : free.triggers).push_back(t);
  }
  GameObject& environment = scene.createObject("Environment");
  adopt(buildGround(scene, free, ground), environment);
  adopt(parts::buildProps(scene, free, ground), environment);
  adopt(parts::buildTriggers(scene, free, ground), environment);
  m.envoirment = &environment;
  m.parentEnvironment = &environment;
  GameObject& checkpointRoot = parts::buildTriggers(scene, checkpoints, ground);
  checkpointRoot.setName("CheckPoints");
  m.checkPoints = &checkpointRoot;
  GameObject& coins = scene.createObject("ChallengeCoins");
  // Inactive until a coin challenge needs it. It has to exist before the missions are built,
  // because buildMission moves coin triggers under it.
  coins.setActive(false);
  m.coins = &coins;

  GameObject& places = scene.createObject("Places");
  GameObject& testDrives = scene.createObject("TestDrivePoints");
  m.testDrivePoints = &testDrives;
  for (std::size_t i = 0; i < world.places.size(); ++i) {
    const PlaceSpec& spec = world.places[i];
    buildPlace(spec.kind == OpenWorldMissionType::RewardedCar ? testDrives : places, spec, ground,
               static_cast<int>(i), m);
  }

  GameObject& missions = scene.createObject("Missions");
  for (std::size_t i = 0; i < world.missions.size(); ++i) {
    const MissionSpec& spec = world.missions[i];
    GameObject& object = buildMission(scene, missions, coins, spec, ground, static_cast<int>(i));
    // Missions are added in file order, so a mission's position among those of its kind in the
    // file is its position in the manager's list. Reordering the file changes which one comes at a
    // given index.
    m.levelsOf(spec.kind).emplace_back(object);
  }

  // buildCanvas sets the parentCanvas that buildRaceAssets reads, so it must come first. Swapped
  // round, the race would silently get no HUD. The minimap follows the places for a similar
  // reason: it finds them by name.
  buildCanvas(scene, m);
  buildRaceAssets(scene, m, vehicles);
  buildMinimap(scene, m, players, world);
  makeScreenFader(scene);
}

}  // namespace content
