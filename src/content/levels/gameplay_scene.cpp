/*
 * Loads the data and vehicle templates that gameplay needs, then assembles the gameplay scene from
 * them. GameplayContent::get builds the content once per assets folder and keeps it; the
 * constructor loads the levels, open world and vehicles and turns spawn heights into world
 * positions. buildGameplayScene takes that content and the mode and level held by GameManager,
 * creates the controller first, and hands it to the builder functions, which create objects and
 * store pointers to them in its fields. The HUD must be built before setObjective, which looks for
 * the objective panel.
 */
#include "content/levels/gameplay_scene.h"

#include <cmath>
#include <map>
#include <numbers>

#include "content/gameplay_hud.h"
#include "content/levels/level_ground.h"
#include "content/levels/level_palette.h"
#include "content/levels/level_parts.h"
#include "content/menus/showroom_vehicle.h"
#include "content/openworld/garage_objects.h"
#include "content/stunt/stunt_levels.h"
#include "content/ui_builder.h"
#include "effects/auto_type.h"
#include "engine/audio.h"
#include "engine/audio_listener.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "gameplay/vehicle_extras.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/vehicle_templates.h"
#include "menus/color_customize.h"
#include "openworld/adjust_lights_for_open_world.h"
#include "openworld/countdown_cameras.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace content {

using engine::GameObject;
using engine::PrimitiveShape;
using engine::Quat;
using engine::Vec3;

namespace {

// Index into LevelCatalog::modes_. Modes other than cargo and parking fall into slot 0, so a stunt
// or open-world lookup gives the career level of that number.
int modeSlot(game::CurrentMode mode) {
  switch (mode) {
    case game::CurrentMode::CargoMode:
      return 1;
    case game::CurrentMode::ParkingMode:
      return 2;
    default:
      return 0;
  }
}

engine::AudioClipRef clip(const char* name, double seconds) {
  return std::make_shared<const engine::AudioClip>(engine::AudioClip{name, seconds});
}

// The reference returned lets the caller set the volume or keep a pointer to the source itself.
engine::AudioSource& loopingSource(GameObject& object, engine::AudioClipRef sound, bool playNow) {
  auto& source = object.addComponent<engine::AudioSource>();
  source.clip = std::move(sound);
  source.loop = true;
  source.playOnAwake = playNow;
  return source;
}

// Scatters `count` small pieces through a box in front of the camera, the
// same way every time (a fixed pattern, no random source).
void scatter(GameObject& group, int count, Vec3 size, engine::Color color, Vec3 half,
             float forward) {
  for (int i = 0; i < count; ++i) {
    // Multiplying the index by a different fraction for each axis and keeping what follows the
    // decimal point spreads the pieces without a visible grid. For i = 2, a is 1.236068 - 1 =
    // 0.236068, which with half.x = 10 gives x = -5.28.
    const float a = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
    const float b = std::fmod(static_cast<float>(i) * 0.414214f + 0.3f, 1.0f);
    const float c = std::fmod(static_cast<float>(i) * 0.732051f + 0.6f, 1.0f);
    GameObject& piece = parts::look(
        group, "Drop", PrimitiveShape::Box, size,
        {(a * 2 - 1) * half.x, (b * 2 - 1) * half.y, forward + (c * 2 - 1) * half.z}, color);
    // Unlit, so the pieces look the same whichever of the scene's lights is on.
    piece.getComponent<engine::MeshRenderer>()->material.unlit = true;
  }
}

// The camera that follows the vehicle, with the weather that rides along.
kits::ChaseCamera& buildCamera(engine::Scene& scene, game::VKT_GameController& controller,
                               const LevelEntry& level) {
  GameObject& object = scene.createObject("MainCamera");
  // The camera starts 8 m behind the vehicle and 3 m above its spawn point, looking the way the
  // vehicle faces. A spawn at (0, 1, 0) with yaw 0 puts it at (0, 4, -8).
  const Vec3 back = level.spawnRotation * Vec3{0, 0, -1};
  object.transform().setPosition(level.spawnPosition + back * 8.0f + Vec3{0, 3, 0});
  object.transform().setRotation(level.spawnRotation);
  auto& camera = object.addComponent<engine::Camera>();
  camera.fieldOfView = 60;
  camera.farClipPlane = 800;
  object.addComponent<engine::AudioListener>();
  auto& chase = object.addComponent<kits::ChaseCamera>();
  chase.TPSDistance = 6.5f;
  chase.TPSHeight = 2;

  // Rain falls from a cloud of drops that rides above and ahead of the camera.
  GameObject& rain = object.createChild("Rain");
  rain.transform().setLocalPosition({0, 8, 6});
  auto& drops = rain.addComponent<engine::ParticleSystem>();
  // 400 drops a second living at most 1 second keep about 400 alive, well under the cap of 800. At
  // 14 to 16 m/s for 0.8 to 1 second a drop covers 11 to 16 m, so one starting 8 m above the
  // camera passes below it before it vanishes.
  drops.emissionRate = 400;
  drops.maxParticles = 800;
  drops.startLifetime = {0.8f, 1.0f};
  drops.startSpeed = {14, 16};
  drops.direction = {0, -1, 0};
  drops.spreadAngle = 4;
  drops.emitterRadius = 12;
  drops.startSize = drops.endSize = 0.06f;
  drops.startColor = {0.75f, 0.82f, 0.92f, 0.6f};
  drops.endColor = {0.75f, 0.82f, 0.92f, 0.3f};
  rain.setActive(false);
  controller.Rain = &rain;
  GameObject& wind = object.createChild("WindParticle");
  // With a forward offset of 12 and a half depth of 8, the pieces lie between 4 and 20 m ahead of
  // the camera, none of them right at the lens.
  scatter(wind, 16, {0.12f, 0.02f, 0.08f}, palette::kCrown, {10, 4, 8}, 12);
  wind.setActive(false);
  controller.WindParticle = &wind;
  return chase;
}

// Creates the lights and the storm. The rainy light and the thunder group start inactive and are
// reached through the controller's fields.
void buildWeather(engine::Scene& scene, game::VKT_GameController& controller) {
  GameObject& sun = scene.createObject("DirectionalLight");
  sun.transform().setRotation(Quat::euler(50, -30, 0));
  auto& light = sun.addComponent<engine::Light>();
  light.color = {1, 0.96f, 0.88f, 1};
  light.intensity = 1.1f;
  controller.DirectionalLight = &sun;

  GameObject& dull = scene.createObject("RainyDirectionalLight");
  dull.transform().setRotation(Quat::euler(60, -20, 0));
  auto& rainLight = dull.addComponent<engine::Light>();
  rainLight.color = {0.75f, 0.78f, 0.85f, 1};
  rainLight.intensity = 0.6f;
  dull.setActive(false);
  controller.RainyDirectionalLight = &dull;

  // The valley's own sun: lower and warmer, an afternoon over the hills.
  GameObject& valleySun = scene.createObject("OpenWorldDirectionalLight");
  valleySun.transform().setRotation(Quat::euler(40, -15, 0));
  auto& valleyLight = valleySun.addComponent<engine::Light>();
  valleyLight.color = {1, 0.9f, 0.76f, 1};
  valleyLight.intensity = 1.15f;
  auto& lights = scene.createObject("ModeLights").addComponent<game::AdjustLightsForOpenWorld>();
  // Both suns are active at this point, and this component picks between them by mode. The rainy
  // light is in neither list; the controller alone holds it.
  lights.assetsForOpenWorld = {engine::Ref<GameObject>(valleySun)};
  lights.assetsForOtherModes = {engine::Ref<GameObject>(sun)};

  // Dark clouds high over the level, with a bolt under one of them.
  GameObject& thunder = scene.createObject("ThunderEffect");
  thunder.transform().setPosition({0, 90, 120});
  for (int i = 0; i < 6; ++i) {
    // Six clouds 48 m apart run from x = -120 to x = 120. Sine and cosine of the index vary their
    // height by up to 6 m and their depth by up to 40 m, the same way each time.
    const float x = -120.0f + 48.0f * static_cast<float>(i);
    parts::look(thunder, "Cloud", PrimitiveShape::Sphere, {60, 14, 40},
                {x, std::sin(static_cast<float>(i)) * 6, std::cos(static_cast<float>(i)) * 40},
                {0.25f, 0.26f, 0.30f, 1});
  }
  GameObject& bolt = parts::look(thunder, "Bolt", PrimitiveShape::Box, {0.6f, 70, 0.6f},
                                 {30, -35, 10}, {0.95f, 0.95f, 1, 1}, Quat::euler(0, 0, 12));
  bolt.getComponent<engine::MeshRenderer>()->material.unlit = true;
  thunder.setActive(false);
  controller.ThunderEffect = &thunder;
  controller.RainySky = rainySky();
}

// The rain, hurdle and countdown sources have playOnAwake set but sit on inactive objects, and the
// controller gets those objects. Water is the other way round: its object is active, playOnAwake
// is off, and the controller gets the source.
void buildSounds(engine::Scene& scene, game::VKT_GameController& controller) {
  GameObject& sfx = scene.createObject("SFXController");
  game::SFX_Objects& sounds = controller.SFX_Elements;
  // The order here fixes the indices in BGMusicLoops: 0 and 1 are the level music, 2 is the stunt
  // music, which starts inactive.
  const struct {
    const char* name;
    double seconds;
    bool active;
  } loops[] = {{"LevelMusic1", 96, true}, {"LevelMusic2", 112, true}, {"StuntMusic", 104, false}};
  for (int i = 0; i < 3; ++i) {
    GameObject& loop = sfx.createChild("BGMusicLoop" + std::to_string(i));
    loopingSource(loop, clip(loops[i].name, loops[i].seconds), true).volume = 0.6f;
    loop.setActive(loops[i].active);
    sounds.BGMusicLoops.emplace_back(loop);
  }
  GameObject& rain = sfx.createChild("RainBGMusicLoops");
  loopingSource(rain, clip("RainLoop", 30), true);
  rain.setActive(false);
  sounds.RainBGMusicLoops = &rain;
  GameObject& water = sfx.createChild("WaterBGMusicLoops");
  sounds.WaterBGMusicLoops = &loopingSource(water, clip("WaterLoop", 8), false);
  GameObject& hurdle = sfx.createChild("HurdleHitSound");
  auto& crash = hurdle.addComponent<engine::AudioSource>();
  crash.clip = clip("HurdleHit", 1.2);
  crash.playOnAwake = true;
  hurdle.setActive(false);
  sounds.HurdleHitSound = &hurdle;
  GameObject& countdown = sfx.createChild("CountDown");
  loopingSource(countdown, clip("CountDownTick", 1), true);
  countdown.setActive(false);
  sounds.CountDown = &countdown;
  sounds.LevelCompleteSFX = clip("LevelComplete", 3);
  sounds.LevelFailedSFX = clip("LevelFailed", 3);
}

void buildSpawnPoints(engine::Scene& scene, game::VKT_GameController& controller,
                      const LevelCatalog& levels) {
  GameObject& root = scene.createObject("SpawnPoints");
  for (game::CurrentMode mode : kLevelModes) {
    GameObject& group = root.createChild(std::string(modeTitle(mode)));
    // The career table is the fallback of this choice, so a mode added to kLevelModes without a
    // branch here would append its levels to the career ones.
    std::vector<game::Level_Data>& table =
        mode == game::CurrentMode::CargoMode     ? controller.CargoLevels
        : mode == game::CurrentMode::ParkingMode ? controller.ParkingLevels
                                                 : controller.Levels;
    // Levels are appended in number order, so level 7 sits at index 6. That holds only if the
    // tables are empty when this runs; a second call on the same controller would append another
    // thirty to each.
    for (int number = 1; number <= kLevelsPerMode; ++number) {
      const LevelEntry& entry = levels.entry(mode, number);
      GameObject& point = group.createChild(std::to_string(number));
      point.transform().setPosition(entry.spawnPosition);
      point.transform().setRotation(entry.spawnRotation);
      game::Level_Data data;
      data.playerSpawnPoint = &point;
      data.Minutes = entry.spec.minutes;
      data.Seconds = entry.spec.seconds;
      data.isRain = entry.spec.rain;
      data.isWind = entry.spec.wind;
      data.isThunderStorm = entry.spec.thunder;
      data.isTrollyLevel = entry.spec.trolley;
      data._TrollyPropsType = entry.spec.load;
      table.push_back(data);
    }
  }
  // One spawn point serves the stunt levels, so it is set once and not per level.
  controller.StuntLevel.playerSpawnPoint = &createStuntSpawnPoint(scene);
}

void buildStuntStart(engine::Scene& scene, game::VKT_GameController& controller) {
  // Sorted one below the HUD's canvas, so the HUD draws over the countdown texts.
  GameObject& canvas = makeCanvas(scene, "StuntStartCanvas", kGameplayHudSortingOrder - 1);
  GameObject& rig = scene.createObject("StuntStartAnim");
  // Switched off before the components are added, while the countdown's lists are still empty.
  rig.setActive(false);
  rig.addComponent<engine::AudioSource>();
  auto& countdown = rig.addComponent<game::CountdownCameras>();
  countdown.countDown = &rig;
  // One text and sound a camera, and the final "GO!".
  const char* steps[] = {"3", "2", "1", "GO!"};
  // Four steps but three cameras: the last step, "GO!", has a text and a longer sound and no
  // camera of its own.
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    GameObject& step = makePanel(canvas, "Step" + std::to_string(i), {0, 200}, {900, 200}, false);
    makeText(step, "Text", steps[i], {0, 0}, {900, 200}, 110).color = palette::kSignYellow;
    countdown.countdownTexts.emplace_back(step);
    const bool last = i + 1 == std::size(steps);
    countdown.countdownaAudios.push_back(std::make_shared<const engine::AudioClip>(
        engine::AudioClip{last ? "finish_go" : "countdown_step", last ? 1.2 : 0.4}));
  }
  // Three places round the start, in the vehicle's frame, each camera
  // looking at the vehicle from its own.
  const Vec3 offsets[] = {{-7, 1.8f, 9}, {-6, 2.6f, -9}, {-10, 1.1f, 1}};
  const Vec3 target = kStuntSpawnPosition + Vec3{0, 0.6f, 0};
  for (std::size_t i = 0; i < std::size(offsets); ++i) {
    // Rotating the offset by the spawn rotation keeps the camera on the same side of the vehicle
    // whichever way the start faces.
    const Vec3 at = kStuntSpawnPosition + kStuntSpawnRotation * offsets[i];
    // Written by index, not appended, so stepPositions must already have room for three entries.
    countdown.stepPositions[i] = at;
    GameObject& eye = rig.createChild("IntroCamera" + std::to_string(i));
    // The eye gets a rotation but no position; its place goes into stepPositions. The inverse
    // takes the world direction back into the spawn's frame, so the view is right only while the
    // rig itself has the spawn rotation. For a spawn turned only by yaw, the offset (-10, 1.1, 1)
    // gives the direction (10, -0.5, -1) before it is normalized.
    eye.transform().setLocalRotation(
        Quat::lookRotation((kStuntSpawnRotation.inverse() * (target - at)).normalized()));
    auto& camera = eye.addComponent<engine::Camera>();
    camera.fieldOfView = 50;
    camera.farClipPlane = 800;
    eye.setActive(false);
    countdown._cameras.emplace_back(camera);
  }
  controller.stuntStartAnim = &rig;
}

// The HUD's objective notice types the level's own objective (career and
// cargo levels) while the game waits for OK.
void setObjective(game::VKT_GameController& controller, const LevelSpec& level,
                  const LevelCatalog& levels) {
  // The panel is looked up, not created, so a HUD without a panel, its ObjectiveText or the text
  // component leaves the notice as it is.
  GameObject* panel = controller.Game_Elements.Objective.get();
  GameObject* text = panel ? panel->findChild("ObjectiveText") : nullptr;
  auto* label = text ? text->getComponent<engine::Text>() : nullptr;
  if (!label) return;
  label->text = level.objective;
  auto& typer = panel->addComponent<effects::AutoType>();
  typer.letterPause = 0.03f;
  typer.insTructionText = label;
  typer.sound = &panel->addComponent<engine::AudioSource>();
  typer.letterSound =
      std::make_shared<const engine::AudioClip>(engine::AudioClip{"letter_click", 0.05});
  // Both lists are filled for the whole mode, with level n at index n - 1. The bound is SaveData's
  // constant while the catalog holds content::kLevelsPerMode levels; if SaveData's were larger,
  // entry() would log an error and repeat level 1 for the extra numbers.
  for (int n = 1; n <= game::SaveData::kLevelsPerMode; ++n) {
    typer.Instruction.push_back(levels.entry(game::CurrentMode::CarrerMode, n).spec.objective);
    typer.CargoInstruction.push_back(levels.entry(game::CurrentMode::CargoMode, n).spec.objective);
  }
  if (GameObject* ok = panel->findChild("OK")) {
    typer.okBtn = ok;
    // The listener names its method by the string "ok", so renaming that method on AutoType means
    // changing it here too. The OK object must carry a Button, since the result is used without a
    // check.
    ok->getComponent<engine::Button>()->onClick.addPersistentListener(
        engine::Ref<engine::Component>(&typer), "ok");
  }
}

}  // namespace

// Spawn heights in the files are relative to the surface, so a LevelGround is built for each level
// just to turn them into world positions, and dropped again.
LevelCatalog::LevelCatalog(const std::filesystem::path& assetsDir) {
  for (game::CurrentMode mode : kLevelModes) {
    std::vector<LevelEntry>& entries = modes_[static_cast<std::size_t>(modeSlot(mode))];
    for (int number = 1; number <= kLevelsPerMode; ++number) {
      LevelEntry entry{loadLevel(assetsDir, mode, number), {}, {}};
      const LevelGround ground(entry.spec);
      entry.spawnPosition = ground.onSurface(entry.spec.spawn.position);
      entry.spawnRotation = Quat::euler(0, entry.spec.spawn.yaw, 0);
      entries.push_back(std::move(entry));
    }
  }
}

// The reference points into modes_, which does not change after construction, so it stays valid as
// long as the catalog. Numbers such as 0 or 31 fall back to level 1, which exists because the
// constructor fills each slot with kLevelsPerMode entries.
const LevelEntry& LevelCatalog::entry(game::CurrentMode mode, int number) const {
  const std::vector<LevelEntry>& entries = modes_[static_cast<std::size_t>(modeSlot(mode))];
  if (number < 1 || number > static_cast<int>(entries.size())) {
    engine::log::error("level " + std::to_string(number) + " of " + std::string(modeTitle(mode)) +
                       " is outside 1.." + std::to_string(entries.size()) + "; using level 1");
    number = 1;
  }
  return entries[static_cast<std::size_t>(number - 1)];
}

namespace {

// The vehicle drives in the paint the player chose in the showroom.
void wearSavedPaint(GameObject& vehicle, const kits::VehicleDefinition& definition, int index) {
  GameObject* shell = vehicle.findChild("Body");
  auto* body = shell ? shell->getComponent<engine::MeshRenderer>() : nullptr;
  if (!body) return;
  // The component goes on the template, so vehicles copied from it carry the paint logic and the
  // catalog index that identifies the vehicle.
  auto& paint = vehicle.addComponent<menus::ColorCustomize>();
  paint.mesh = &addBodyRenderer(vehicle, *body, definition, index);
  paint.currentPlayer = index;
  paint.Defcolor = definition.bodyColor;
}

}  // namespace

// The mode's value is the index into the counts. A mode whose value lies past the end of the array
// gives 0.
int GameplayContent::designedLevels(game::CurrentMode mode) const {
  const auto index = static_cast<std::size_t>(mode);
  return index < designed_.size() ? designed_[index] : 0;
}

// One instance per path, kept until the process ends, so references and template pointers taken
// from it outlive the scenes. Paths are compared as written: two spellings of one folder load the
// content twice. The map has no lock, so calls must not overlap across threads.
const GameplayContent& GameplayContent::get(const std::filesystem::path& assetsDir) {
  static std::map<std::filesystem::path, std::unique_ptr<GameplayContent>> loaded;
  auto& slot = loaded[assetsDir];
  if (!slot) slot = std::make_unique<GameplayContent>(assetsDir);
  return *slot;
}

// Members are initialized in the order the header declares them, not the order listed here. The
// body needs openWorld_ ready for the spawn points.
GameplayContent::GameplayContent(const std::filesystem::path& assetsDir)
    : levels_(assetsDir),
      designed_(designedLevelCounts(assetsDir)),
      stuntLevels_(loadStuntLevels(assetsDir)),
      openWorld_(loadOpenWorldFile(openWorldFile(assetsDir))) {
  const LevelGround openGround(openWorld_.map);
  for (const PoseSpec& spawn : openWorld_.spawnPoints) {
    openWorldSpawns_.emplace_back(openGround.onSurface(spawn.position),
                                  Quat::euler(0, spawn.yaw, 0));
  }
  definitions_ = kits::loadVehicleDefinitions(assetsDir / "vehicles" / "vehicles.json");
  for (std::size_t index = 0; index < definitions_.size(); ++index) {
    const kits::VehicleDefinition& definition = definitions_[index];
    for (kits::VehicleMode mode : {kits::VehicleMode::Road, kits::VehicleMode::Stunt}) {
      // Each vehicle yields a Road and a Stunt template, so three vehicles give six, while
      // vehicles_ and stuntVehicles_ hold three each and share the vehicle index. templates_ owns
      // the objects; the raw pointers stay valid as it grows because each object has its own
      // allocation.
      templates_.push_back(kits::createVehicleTemplate(definition, mode));
      game::addGameplayParts(*templates_.back());
      wearSavedPaint(*templates_.back(), definition, static_cast<int>(index));
      (mode == kits::VehicleMode::Stunt ? stuntVehicles_ : vehicles_)
          .push_back(templates_.back().get());
    }
  }
}

engine::RenderSettings rainySky() {
  // Settings not assigned below keep the defaults of RenderSettings.
  engine::RenderSettings sky;
  sky.skyTop = {0.30f, 0.32f, 0.36f, 1};
  sky.skyHorizon = {0.52f, 0.54f, 0.57f, 1};
  sky.ambient = {0.30f, 0.31f, 0.33f, 1};
  sky.fogColor = {0.50f, 0.52f, 0.55f, 1};
  sky.fogStart = 40;
  sky.fogEnd = 260;
  return sky;
}

void buildGameplayScene(engine::Scene& scene, const GameplayContent& content) {
  const game::GameManager& state = game::GameManager::Instance();
  // A level of a mode without level scenes (stunt, open world) frames the
  // camera on career level 1's start; the controller moves it anyway.
  const game::CurrentMode levelMode = state.currentmode == game::CurrentMode::CargoMode ||
                                              state.currentmode == game::CurrentMode::ParkingMode
                                          ? state.currentmode
                                          : game::CurrentMode::CarrerMode;
  // Clamped before the lookup, so a CurrentLevel of 0 becomes 1 and 45 becomes 30 without the
  // catalog logging an error.
  const int number = std::clamp(state.CurrentLevel, 1, kLevelsPerMode);
  const LevelEntry& current = content.levels().entry(levelMode, number);
  // The render settings belong to the engine, not the scene, so without this reset a rainy sky set
  // earlier would carry over.
  scene.engine().renderSettings() = engine::RenderSettings{};

  auto& controller = scene.createObject("GameController").addComponent<game::VKT_GameController>();
  controller.PreviousScene = game::Scenes::MainMenu;
  // NextScene is this same scene, because one scene serves the levels and reads the level number
  // from the game state when it is built.
  controller.NextScene = game::Scenes::GamePlay;
  controller.LevelSelection = game::Scenes::LevelSelection;
  controller.GameWinDelay = 2;
  controller.GameLooseDelay = 2;
  // The mode's last designed level shows the final panel and ends it.
  controller.PlayableLevels = content.designedLevels(state.currentmode);
  // The open world drives the same road templates as the level modes; stunt levels have their own
  // set. The vehicle index means the same vehicle in each list.
  controller.allPlayers = content.vehicles();
  controller.openWorldPlayers = content.vehicles();
  controller.stuntPlayers = content.stuntVehicles();
  controller.StuntLevels = content.stuntLevels();

  buildSpawnPoints(scene, controller, content.levels());
  GameObject& openWorldSpawns = scene.createObject("OpenWorldSpawnPoints");
  for (std::size_t i = 0; i < content.openWorldSpawns().size(); ++i) {
    GameObject& point = openWorldSpawns.createChild("Spawn" + std::to_string(i));
    point.transform().setPosition(content.openWorldSpawns()[i].first);
    point.transform().setRotation(content.openWorldSpawns()[i].second);
    controller.openWorldSpawnPoints.emplace_back(point);
  }
  controller.MainCamera = &buildCamera(scene, controller, current);
  buildWeather(scene, controller);
  buildSounds(scene, controller);
  buildStuntStart(scene, controller);
  buildGameplayHud(scene, controller);
  buildGarageObjects(scene, controller, content.vehicleDefinitions());
  // Runs after buildGameplayHud because it fills in a panel that must already exist; earlier, it
  // would return without doing anything.
  setObjective(controller, current.spec, content.levels());
}

}  // namespace content
