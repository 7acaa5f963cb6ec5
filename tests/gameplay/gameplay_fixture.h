#pragma once
// A small gameplay scene for the level controller's tests, and for anyone who
// needs a running level: the ad services of the ad facade's tests (both
// networks simulated, every remote flag on, frames of a quarter second of real
// time), analytics, and a build list with
//   0..3   the menu scenes (empty), by their names
//   4      "GamePlay": the controller, the HUD as plain objects and texts,
//          the camera, the controls, the sounds and every spawn point
//   5..94  the level scenes, "CareerLevel1" ... "ParkingLevel30": flat ground
//          (a static slab tagged "Road" whose top is at y = 0)
// The vehicles are the real catalog's templates. The stunt levels are six
// assets that each lay the same ground.
//
// A test edits the level tables (careerLevels, ...) or the controller's
// settings hook before startLevel, then drives the frames itself:
//
//   startServices();
//   careerLevels[0].isTrollyLevel = true;
//   startLevel(game::CurrentMode::CarrerMode, 1);
//   ... controller().TrollyObjectFalling(); runFor(2); ...
//
// Everything the scene holds is reached through controller() and its
// Game_Elements; the names of the objects are the controller's field names.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ads/facade_fixture.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/render.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/player_vehicle_controls.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "kits/vehicle/vehicle_templates.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"

namespace game {
inline void PrintTo(RunPhase phase, std::ostream* out) { *out << toString(phase); }
}  // namespace game

namespace game::test {

using ads::test::AD_Placeholders;
using ads::test::Flags;

// Where every level's vehicle starts (metres), facing +z.
inline constexpr engine::Vec3 kSpawnPosition{0, 1, 0};
// The open world's two spawn points.
inline constexpr engine::Vec3 kOpenWorldSpawns[] = {{100, 1, 0}, {200, 1, 0}};
// The camera's distance and height before the controller tunes it (metres),
// chosen apart from every value a mode sets.
inline constexpr float kSceneTPSDistance = 5;
inline constexpr float kSceneTPSHeight = 1.5f;
inline constexpr int kLevelsPerMode = 30;
inline constexpr int kStuntLevels = 6;
inline constexpr const char* kResetAdSprite = "reset_ad";
inline constexpr const char* kResetSprite = "reset";

// Every remote flag on; the mediation network serves the interstitials,
// banners and rewarded videos, the direct network the rewarded interstitials.
inline Flags gameplayFlags() { return ads::test::mediationFlags(); }

inline std::string levelSceneName(CurrentMode mode, int level) {
  const char* prefix = mode == CurrentMode::CargoMode     ? "CargoLevel"
                       : mode == CurrentMode::ParkingMode ? "ParkingLevel"
                                                          : "CareerLevel";
  return prefix + std::to_string(level);
}

class GameplayTest : public ads::test::FacadeTest {
 public:
  ~GameplayTest() override {
    endRun();  // the scenes go before the templates they were copied from
  }

  // --- Set-up, before startLevel ---

  // The level tables the scene gets; spawn points are filled in by the
  // builder. Every level lasts 3 minutes unless a test changes it.
  std::vector<Level_Data> careerLevels = defaultTable();
  std::vector<Level_Data> cargoLevels = defaultTable();
  std::vector<Level_Data> parkingLevels = defaultTable();
  // Runs at the end of the gameplay scene's builder, before any callback.
  std::function<void(VKT_GameController&)> configure;
  // Whether the preference "Tutorial" exists when the level starts.
  bool tutorialDone = true;
  // Adds "OpenWorld_OffRoad" (empty) to the end of the build list.
  bool withOpenWorldScene = false;

  // The services, the ad networks with their first ads, analytics, and the
  // build list. Waits until a rewarded interstitial is ready when its flags
  // are on.
  void startServices(const Flags& flags = gameplayFlags()) {
    ASSERT_NO_FATAL_FAILURE(startFacade(flags));
    ASSERT_NO_FATAL_FAILURE(addAnalytics());
    registerScenes();
    if (flags.at(AD_Placeholders::RewardedInterstitial) &&
        flags.at(AD_Placeholders::IsRewardedInterstitial)) {
      ASSERT_TRUE(runUntil([] { return ads::VKT_AdsManager::IsRewardedInterstitialAvailable(); }));
    }
  }

  // Chooses mode, level and vehicle as the menus do and opens "GamePlay".
  // With `waitUntilReady`, runs until the vehicle stands at its spawn point
  // and (in the level modes) the level scene has set the time limit.
  void startLevel(CurrentMode mode, int level, int vehicle = 1, bool waitUntilReady = true) {
    GameManager& state = GameManager::Instance();
    state.currentmode = mode;
    state.CurrentLevel = level;
    state.CurrentPlayer = vehicle;
    if (tutorialDone) prefs::set(engine->prefs(), PrefKeys::Tutorial, 1);
    const engine::Ref<VKT_GameController> previous = VKT_GameController::instance;
    engine->loadScene(toString(Scenes::GamePlay));
    ASSERT_TRUE(runUntil([&] { return !previous && VKT_GameController::instance; }, 2))
        << "no controller in the gameplay scene";
    if (waitUntilReady) {
      ASSERT_TRUE(runUntil([this] { return ready(); }, 10)) << "level not ready";
      ASSERT_NO_FATAL_FAILURE(putBriefingAway());
    }
  }

  // The player reads the objective and puts it away; runs until the run has
  // left its briefing (stunt levels then count down).
  void putBriefingAway() {
    ASSERT_TRUE(runUntil(
        [this] {
          if (active(hud().Objective)) hud().Objective->setActive(false);
          return controller().levelRun().phase() > RunPhase::Briefing;
        },
        5))
        << "the run stays in " << toString(controller().levelRun().phase());
  }

  // The vehicle has had its tuning and, in the level modes, the time limit is set.
  bool ready() {
    VKT_GameController* c = VKT_GameController::instance.get();
    if (!c || !c->player || !c->lastSpawnPoint || !c->playerNosParticles) return false;
    const CurrentMode mode = GameManager::Instance().currentmode;
    const bool levelMode = mode == CurrentMode::CarrerMode || mode == CurrentMode::CargoMode ||
                           mode == CurrentMode::ParkingMode;
    return !levelMode || c->LevelTime > 0;
  }

  // --- Reading the scene ---

  VKT_GameController& controller() { return *VKT_GameController::instance; }
  Game_Dialogues& hud() { return controller().Game_Elements; }
  static bool active(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeSelf();
  }
  engine::GameObject& vehicle() { return *controller().player; }
  // The level scene loaded over the gameplay scene, or nullptr.
  engine::Scene* levelScene() {
    for (engine::Scene* scene : engine->loadedScenes()) {
      if (scene->buildIndex() >= 5) return scene;
    }
    return nullptr;
  }
  // Analytics events named `name` whose parameter `name` has `value`.
  int levelEvents(const std::string& name, const std::string& value) {
    int count = 0;
    for (const auto& line : analyticsLines()) {
      if (line.value("kind", "") != "event" || line.value("name", "") != name) continue;
      if (line["parameters"].value(name, "") == value) ++count;
    }
    return count;
  }
  // Progression records of the current mode and level with `status`.
  int progressionEvents(const std::string& status) {
    int count = 0;
    const std::string text = config::FirebaseAnalytics::ProgressionText();
    for (const auto& line : analyticsLines()) {
      if (line.value("kind", "") == "progression" && line.value("name", "") == text &&
          line["parameters"].value("status", "") == status) {
        ++count;
      }
    }
    return count;
  }
  // The mediation interstitial is on screen (the placements ask for it).
  bool interstitialShowing() { return mediationNet().fullScreenShowing(); }
  // The direct network's rewarded interstitial is on screen.
  bool rewardedInterstitialShowing() { return directNet().fullScreenShowing(); }

  engine::RenderSettings rainySky() const {
    engine::RenderSettings sky;
    sky.skyTop = engine::Color{0.2f, 0.2f, 0.25f, 1};
    return sky;
  }

  kits::VehicleCatalog catalog = kits::VehicleCatalog::load(
      std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets" / "vehicles" / "vehicles.json");

 private:
  static std::vector<Level_Data> defaultTable() {
    std::vector<Level_Data> table(kLevelsPerMode);
    for (Level_Data& level : table) level.Minutes = 3;
    return table;
  }

  static void buildGround(engine::Scene& scene) {
    engine::GameObject& ground = scene.createObject("Ground");
    ground.setTag("Road");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().setSize({400, 1, 400});
  }

  void registerScenes() {
    for (Scenes menu : {Scenes::SplashScreen, Scenes::MainMenu, Scenes::LevelSelection,
                        Scenes::PlayerSelection}) {
      engine->addSceneToBuild(std::string(toString(menu)), [](engine::Scene&) {});
    }
    engine->addSceneToBuild(std::string(toString(Scenes::GamePlay)),
                            [this](engine::Scene& scene) { buildGameplay(scene); });
    for (CurrentMode mode :
         {CurrentMode::CarrerMode, CurrentMode::CargoMode, CurrentMode::ParkingMode}) {
      for (int level = 1; level <= kLevelsPerMode; ++level) {
        engine->addSceneToBuild(levelSceneName(mode, level), buildGround);
      }
    }
    if (withOpenWorldScene) engine->addSceneToBuild("OpenWorld_OffRoad", [](engine::Scene&) {});

    stuntGround = engine::GameObject::createTemplate("StuntGround");
    stuntGround->setTag("Road");
    stuntGround->addComponent<engine::BoxCollider>().setSize({400, 1, 400});
  }

  void buildGameplay(engine::Scene& scene) {
    auto& c = scene.createObject("GameController").addComponent<VKT_GameController>();
    c.GameWinDelay = 2;
    c.GameLooseDelay = 2;

    // Vehicles.
    for (int i = 0; i < kits::VehicleCatalog::kVehicleCount; ++i) {
      c.allPlayers.push_back(&catalog.vehicleTemplate(i));
      c.stuntPlayers.push_back(&catalog.vehicleTemplate(i, kits::VehicleMode::Stunt));
      c.openWorldPlayers.push_back(&catalog.vehicleTemplate(i));
    }

    // Spawn points and level tables.
    engine::GameObject& points = scene.createObject("SpawnPoints");
    auto spawnPoint = [&](const std::string& name, engine::Vec3 at) {
      engine::GameObject& point = points.createChild(name);
      point.transform().setPosition(at);
      return engine::Ref<engine::GameObject>(point);
    };
    auto table = [&](const std::vector<Level_Data>& levels, CurrentMode mode) {
      std::vector<Level_Data> filled = levels;
      for (std::size_t i = 0; i < filled.size(); ++i) {
        filled[i].playerSpawnPoint =
            spawnPoint(levelSceneName(mode, static_cast<int>(i) + 1), kSpawnPosition);
      }
      return filled;
    };
    c.Levels = table(careerLevels, CurrentMode::CarrerMode);
    c.CargoLevels = table(cargoLevels, CurrentMode::CargoMode);
    c.ParkingLevels = table(parkingLevels, CurrentMode::ParkingMode);
    c.StuntLevel.playerSpawnPoint = spawnPoint("StuntSpawn", kSpawnPosition);
    for (engine::Vec3 at : kOpenWorldSpawns) {
      c.openWorldSpawnPoints.push_back(spawnPoint("OpenWorldSpawn", at));
    }
    for (int level = 1; level <= kStuntLevels; ++level) {
      LevelDataHandler asset;
      asset.name = "Stunt" + std::to_string(level);
      LevelObjectEntry entry;
      entry.levelObject = stuntGround.get();
      entry.levelObjectPositions = {{0, -0.5f, 0}};
      entry.levelObjectRotations = {engine::Quat::identity()};
      entry.levelObjectScales = {engine::Vec3::one()};
      asset.levelData.push_back(entry);
      c.StuntLevels.push_back(asset);
    }

    // Camera and controls.
    engine::GameObject& cameraObject = scene.createObject("MainCamera");
    cameraObject.addComponent<engine::Camera>();
    auto& camera = cameraObject.addComponent<kits::ChaseCamera>();
    camera.TPSDistance = kSceneTPSDistance;
    camera.TPSHeight = kSceneTPSHeight;
    c.MainCamera = camera;
    engine::GameObject& controls = scene.createObject("Controlls");
    controls.addComponent<kits::PlayerVehicleControls>();
    c.Controlls = controls;

    // Weather.
    auto weather = [&](const char* name, bool active) {
      engine::GameObject& object = scene.createObject(name);
      object.setActive(active);
      return engine::Ref<engine::GameObject>(object);
    };
    c.Rain = weather("Rain", false);
    c.DirectionalLight = weather("DirectionalLight", true);
    c.RainyDirectionalLight = weather("RainyDirectionalLight", false);
    c.WindParticle = weather("WindParticle", false);
    c.ThunderEffect = weather("ThunderEffect", false);
    c.RainySky = rainySky();
    c.stuntStartAnim = weather("stuntStartAnim", false);
    c._rateUsManager = weather("RateUsManager", false);

    // Sounds.
    engine::GameObject& sfx = scene.createObject("SFXController");
    for (int i = 0; i < 3; ++i) {
      engine::GameObject& loop = sfx.createChild("BGMusicLoop" + std::to_string(i));
      auto& source = loop.addComponent<engine::AudioSource>();
      source.loop = true;
      c.SFX_Elements.BGMusicLoops.push_back(loop);
    }
    c.SFX_Elements.RainBGMusicLoops = sfx.createChild("RainBGMusicLoops");
    c.SFX_Elements.RainBGMusicLoops->setActive(false);
    engine::GameObject& water = sfx.createChild("WaterBGMusicLoops");
    c.SFX_Elements.WaterBGMusicLoops = water.addComponent<engine::AudioSource>();
    c.SFX_Elements.HurdleHitSound = sfx.createChild("HurdleHitSound");
    c.SFX_Elements.CountDown = sfx.createChild("CountDown");
    c.SFX_Elements.CountDown->setActive(false);
    c.SFX_Elements.LevelCompleteSFX =
        std::make_shared<engine::AudioClip>(engine::AudioClip{"LevelComplete", 2});
    c.SFX_Elements.LevelFailedSFX =
        std::make_shared<engine::AudioClip>(engine::AudioClip{"LevelFailed", 2});
    engine::GameObject& nitrous = sfx.createChild("NosSfx");
    auto& nos = nitrous.addComponent<engine::AudioSource>();
    nos.clip = std::make_shared<engine::AudioClip>(engine::AudioClip{"Nitrous", 3});
    nos.loop = true;
    c.NosSfx = nos;

    buildHud(scene, c);
    if (configure) configure(c);
  }

  // The HUD: every object of Game_Dialogues under "HUD", by its field name,
  // hidden but for the HUD itself, the timer and the buttons.
  static void buildHud(engine::Scene& scene, VKT_GameController& c) {
    engine::GameObject& root = scene.createObject("HUD");
    root.addComponent<engine::Canvas>();
    auto object = [&](const char* name, bool active = false) {
      engine::GameObject& o = root.createChild(name);
      o.setActive(active);
      return engine::Ref<engine::GameObject>(o);
    };
    auto text = [&](engine::GameObject& parent, const char* name) {
      return engine::Ref<engine::Text>(parent.createChild(name).addComponent<engine::Text>());
    };
    auto image = [&](const char* name, const char* sprite) {
      auto& i = root.createChild(name).addComponent<engine::Image>();
      i.sprite = sprite;
      return engine::Ref<engine::Image>(i);
    };
    Game_Dialogues& g = c.Game_Elements;
    g.hud = object("hud", true);
    g.TutorialPanel = object("TutorialPanel");
    g.LevelComplete = object("LevelComplete");
    g.FinalComplete = object("FinalComplete");
    g.LevelFailed = object("LevelFailed");
    c.FailReasonText = text(*g.LevelFailed, "Reason");
    g.GetMoreChance = object("GetMoreChance");
    g.Revive = object("Revive");
    g.ReviveCountdown = text(*g.Revive, "ReviveCountdown");
    g.Objective = object("Objective");
    g.ObjectFallingWarning = object("ObjectFallingWarning");
    g.fuelWarningPanel = object("fuelWarningPanel");
    g.fuelRefillPanel = object("fuelRefillPanel");
    g.fuelRefillByADPanel = object("fuelRefillByADPanel");
    g.testDriveByADPanel = object("testDriveByADPanel");
    g.noCashPanel = object("noCashPanel");
    g.RepositionedBox = object("RepositionedBox");
    g.UnlimitedTimeBox = object("UnlimitedTimeBox");
    g.doubleTimeBox = object("doubleTimeBox");
    g.NoNetBox = object("NoNetBox");
    g.CameraImage = root.createChild("CameraImage").addComponent<engine::RawImage>();
    g.PauseMenu = object("PauseMenu");
    g.LoadingScreen = object("LoadingScreen");
    g.Timer = object("Timer", true);
    g.Timer_txt = text(*g.Timer, "Timer_txt");
    g.unlimitedTimeBtn = object("unlimitedTimeBtn", true);
    g.doubleTimeBtn = object("doubleTimeBtn", true);
    g.LevelNo = object("LevelNo", true);
    c.LevelNo = text(*g.LevelNo, "LevelNoText");
    g.cameraBtnImg = image("cameraBtnImg", "camera");
    g.resetBtnImg = image("resetBtnImg", kResetSprite);
    g.steeringBtnImg = image("steeringBtnImg", "steering");
    g.leftRighBtnImg = image("leftRighBtnImg", "left_right");
    g.cameraAd = "camera_ad";
    g.resetAd = kResetAdSprite;
    g.steeringAd = "steering_ad";
    g.leftRighAd = "left_right_ad";
    g.NosBtn = object("NosBtn");
    g.radioBtn = object("radioBtn");
    g.pauseBtn = object("pauseBtn", true);
    g.restartBtnPausePanel = object("restartBtnPausePanel", true);
    g.GarageButton = object("GarageButton");
    g.RepairButton = object("RepairButton");

    c.CoinsCollect = text(root, "CoinsCollect");
    auto& landslide = root.createChild("LandSlidingImage");
    landslide.setActive(false);
    c.LandSlidingImage = landslide.addComponent<engine::Image>();
    c.CountdownForRewardedInterAd = object("CountdownForRewardedInterAd");
    c.CountdownText = text(*c.CountdownForRewardedInterAd, "CountdownText");
    c.rewardedInterSuccessPopUp = object("rewardedInterSuccessPopUp");
  }

  std::unique_ptr<engine::GameObject> stuntGround;
};

}  // namespace game::test
