// The controller's start: the scene set-up, the level scene or the stunt
// assembly, the vehicle spawn with the mode's tuning, and the weather. The
// running level and its outcome are in game_controller_outcome.cpp, the
// rewarded offers and the reposition in game_controller_offers.cpp.

#include "gameplay/vkt_game_controller.h"

#include <memory>

#include "ads/vkt_ads_manager.h"
#include "config/firebase_analytics.h"
#include "config/remote_config_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "kits/vehicle/player_vehicle_controls.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "services/analytics_sdk.h"
#include "state/pref_keys.h"
#include "state/save_load.h"

namespace game {

namespace {

// The open world's own scene, loaded over the gameplay scene.
constexpr const char* kOpenWorldScene = "OpenWorld_OffRoad";
// The scene object the one-shot effects source is made under.
constexpr const char* kSfxController = "SFXController";
constexpr const char* kFxAudioSource = "FX_AudioSource";

// Waits until a scene load is done (checked once a frame).
engine::WaitUntil untilLoaded(std::shared_ptr<engine::AsyncOperation> load) {
  return engine::WaitUntil{[load = std::move(load)] { return load->isDone(); }};
}

const char* tableName(CurrentMode mode) {
  switch (mode) {
    case CurrentMode::CargoMode:
      return "CargoLevels";
    case CurrentMode::ParkingMode:
      return "ParkingLevels";
    case CurrentMode::Stunt:
      return "StuntLevels";
    default:
      return "Levels";
  }
}

}  // namespace

VKT_GameController::VKT_GameController() {
  using C = VKT_GameController;
  registerOperation("InitializeGame", &C::InitializeGame);
  registerOperation("SpecifyCurrentLevel", &C::SpecifyCurrentLevel);
  registerOperation("LevelSpecificDecisions", &C::LevelSpecificDecisions);
  registerOperation("NOSDown", &C::NOSDown);
  registerOperation("NOSUp", &C::NOSUp);
  registerOperation("GameTimer", &C::GameTimer);
  registerOperation("StuntFinish", &C::StuntFinish);
  registerOperation("DisableAudio", &C::DisableAudio);
  registerOperation("UpdateLevel", &C::UpdateLevel);
  registerOperation("TrollyObjectFalling", &C::TrollyObjectFalling);
  registerOperation("PauseGame", &C::PauseGame);
  registerOperation("ResumeGame", &C::ResumeGame);
  registerOperation("RetryLevel", &C::RetryLevel);
  registerOperation("NextLevel", &C::NextLevel);
  registerOperation("MainMenu", &C::MainMenu);
  registerOperation("GoToGarage", &C::GoToGarage);
  registerOperation("CheckTutorial", &C::CheckTutorial);
  registerOperation("TutorialComplete", &C::TutorialComplete);
  registerOperation("ResetPosition", &C::ResetPosition);
  registerOperation("RepositionPlayer", &C::RepositionPlayer);
  registerOperation("LandSlidingIndicator", &C::LandSlidingIndicator);
  registerOperation("ImageDelay", &C::ImageDelay);
  registerOperation("ReviveCountdownPanel", &C::ReviveCountdownPanel);
  registerOperation("ReviveSkipReward", &C::ReviveSkipReward);
  registerOperation("ReviveRewardOnRewardedInterAd", &C::ReviveRewardOnRewardedInterAd);
  registerOperation("OneMoreChance", &C::OneMoreChance);
  registerOperation("StartCountdownPanel", &C::StartCountdownPanel);
  registerOperation("SkipDoubleReward", &C::SkipDoubleReward);
  registerOperation("RewardOnRewardedInterAd", &C::RewardOnRewardedInterAd);
  registerOperation("CloseSuccessPanel", &C::CloseSuccessPanel);
  registerOperation("ContinueRegular", &C::ContinueRegular);
  registerOperation("DelayedCompleteMethod", &C::DelayedCompleteMethod);
  registerOperation("GiveDoubleReward", &C::GiveDoubleReward);
  registerOperation("ShowRewardedVideo", &C::ShowRewardedVideo);
  registerOperation("EnableRepairButton", &C::EnableRepairButton);
  registerOperation("DisableRepairButton", &C::DisableRepairButton);
  registerOperation("NoNetPanelDeactive", &C::NoNetPanelDeactive);
  registerOperation("RepPanelDeactive", &C::RepPanelDeactive);
  registerOperation("ShowNoVideoBox", &C::ShowNoVideoBox);
  registerOperation("HideObjectFallingWarning", &C::HideObjectFallingWarning);
  registerOperation("DoubleTimeVideo", &C::DoubleTimeVideo);
  registerOperation("DoubleTimeRewarded", &C::DoubleTimeRewarded);
  registerOperation("HideDoubleTimeBox", &C::HideDoubleTimeBox);
  registerOperation("TimerPauseVideo", &C::TimerPauseVideo);
  registerOperation("PauseTimerRewarded", &C::PauseTimerRewarded);
  registerOperation("HideUnlimitedTimeBox", &C::HideUnlimitedTimeBox);
  registerOperation("RepairJeepWithRewardedVideo", &C::RepairJeepWithRewardedVideo);
  registerOperation("RepairJeep", &C::RepairJeep);
  registerOperation("ChangeCameraByAD", &C::ChangeCameraByAD);
  registerOperation("ChangeCam", &C::ChangeCam);
  registerOperation("ChangeController", &C::ChangeController);
  // The control buttons: 0 the touch buttons, 1 the steering wheel.
  for (int layout : {0, 1}) {
    addOperation("ChangeControlRewardedVideo" + std::to_string(layout),
                 [layout](engine::Component& self) {
                   static_cast<C&>(self).ChangeControlRewardedVideo(layout);
                 });
  }
  registerOperation("TestDriveADClicked", &C::TestDriveADClicked);
  registerOperation("CloseTestDriveADPanel", &C::CloseTestDriveADPanel);
  registerOperation("GiveFreeFuelWithInter", &C::GiveFreeFuelWithInter);
  registerOperation("RefillFuelForExtraCash", &C::RefillFuelForExtraCash);
  registerOperation("RefillFuelForAD", &C::RefillFuelForAD);
  registerOperation("RefillFuelForCash", &C::RefillFuelForCash);
  registerOperation("CloseFuelPanels", &C::CloseFuelPanels);
}

// ---------------------------------------------------------------------------
// Helpers

void VKT_GameController::show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

bool VKT_GameController::remoteBool(config::AD_Placeholders key) {
  const config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  return store && store->GetRemoteConfigBoolValue(key);
}

int VKT_GameController::remoteInt(config::AD_Placeholders key) {
  const config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  return store ? store->GetRemoteConfigIntegerValue(key) : 0;
}

CurrentMode VKT_GameController::mode() { return GameManager::Instance().currentmode; }

bool VKT_GameController::isLevelMode(CurrentMode mode) {
  return mode == CurrentMode::CarrerMode || mode == CurrentMode::CargoMode ||
         mode == CurrentMode::ParkingMode;
}

std::string VKT_GameController::levelEventName(std::string_view suffix) {
  std::string name(toString(mode()));
  name += "_level_";
  name += std::to_string(GameManager::Instance().CurrentLevel);
  name += suffix;
  return name;
}

void VKT_GameController::levelEvent(std::string_view suffix, std::string_view value) {
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    const std::string name = levelEventName(suffix);
    analytics->Event(name, name, value);
  }
}

int VKT_GameController::levelSceneBuildIndex(CurrentMode mode, int level) {
  switch (mode) {
    case CurrentMode::CarrerMode:
      return level + 4;
    case CurrentMode::CargoMode:
      return level + 34;
    case CurrentMode::ParkingMode:
      return level + 64;
    default:
      return -1;
  }
}

const std::vector<Level_Data>* VKT_GameController::modeTable() const {
  switch (mode()) {
    case CurrentMode::CarrerMode:
      return &Levels;
    case CurrentMode::CargoMode:
      return &CargoLevels;
    case CurrentMode::ParkingMode:
      return &ParkingLevels;
    default:
      return nullptr;
  }
}

const Level_Data* VKT_GameController::currentLevelData() const {
  const std::vector<Level_Data>* table = modeTable();
  if (!table || currentLevel < 1 || currentLevel > static_cast<int>(table->size())) return nullptr;
  return &(*table)[currentLevel - 1];
}

void VKT_GameController::checkLevelInTable() {
  const CurrentMode current = mode();
  int size = 0;
  if (const std::vector<Level_Data>* table = modeTable()) {
    size = static_cast<int>(table->size());
  } else if (current == CurrentMode::Stunt) {
    size = static_cast<int>(StuntLevels.size());
  } else {
    return;
  }
  const std::string name = std::string("VKT_GameController: ") + tableName(current);
  if (size == 0) {
    engine::log::error(name + " is empty: level " + std::to_string(currentLevel) +
                       " has nothing to play");
    return;
  }
  if (currentLevel >= 1 && currentLevel <= size) return;
  engine::log::error(name + " has " + std::to_string(size) + " levels, not level " +
                     std::to_string(currentLevel) + "; playing level 1");
  currentLevel = 1;
  GameManager::Instance().CurrentLevel = 1;
}

const engine::GameObject* VKT_GameController::chooseTemplate(
    const std::vector<const engine::GameObject*>& templates, const char* listName) const {
  const int index = GameManager::Instance().CurrentPlayer;
  if (index >= 0 && index < static_cast<int>(templates.size()) && templates[index]) {
    return templates[index];
  }
  if (!templates.empty() && templates[0]) {
    engine::log::error(std::string("VKT_GameController: ") + listName + " has no vehicle " +
                       std::to_string(index) + "; spawning vehicle 0");
    return templates[0];
  }
  engine::log::error(std::string("VKT_GameController: ") + listName +
                     " has no vehicle template; nothing is spawned");
  return nullptr;
}

void VKT_GameController::attachToVehicle() {
  engine::GameObject* vehicle = player.get();
  if (!vehicle) return;
  auto* controller = vehicle->getComponent<kits::VehicleController>();
  if (!controller) return;
  if (kits::ChaseCamera* camera = MainCamera.get()) camera->SetTarget(*controller);
  if (engine::GameObject* controls = Controlls.get()) {
    if (auto* input = controls->getComponentInChildren<kits::PlayerVehicleControls>(true)) {
      input->target = controller;
    }
  }
}

void VKT_GameController::setChaseCameraActive(bool active) {
  if (kits::ChaseCamera* camera = MainCamera.get()) camera->gameObject().setActive(active);
}

void VKT_GameController::showEndView() {
  engine::GameObject* vehicle = player.get();
  if (vehicle && vehicle->childCount() > 0) vehicle->child(0).setActive(true);
}

// ---------------------------------------------------------------------------
// Lifecycle

void VKT_GameController::onEnable() {
  damageSubscription_ = OnJeepDamage().add(*this, [this] { EnableRepairButton(); });
  repairSubscription_ = OnJeepRepair().add(*this, [this] { DisableRepairButton(); });
}

void VKT_GameController::onDisable() {
  OnJeepDamage().remove(damageSubscription_);
  OnJeepRepair().remove(repairSubscription_);
  damageSubscription_ = repairSubscription_ = 0;
}

void VKT_GameController::start() {
  if (!instance) instance = this;
  GameManager& state = GameManager::Instance();
  state.setLevelController(*this, *this);
  currentLevel = state.CurrentLevel;

  state.GameStatus.reset();
  state.dragIncrease = false;
  engine::Engine& e = engine();
  e.setTimeScale(1);
  e.audio().setPaused(false);
  e.app().setTargetFrameRate(30);

  ads::VKT_AdsManager::HideAdaptiveBanner();
  show(Game_Elements.LoadingScreen, true);
  ObjectCount = 0;

  startRoutine(Init());
  ads::VKT_AdsManager::ShowBanner();
  if (state.IsGameplayBack) {
    ads::VKT_AdsManager::HideAdaptiveBanner();
    state.IsGameplayBack = false;
  }
  if (remoteBool(config::AD_Placeholders::IsGarageBtn)) show(Game_Elements.GarageButton, true);
}

// ---------------------------------------------------------------------------
// Level setup

void VKT_GameController::InitializeGame() { game::InitializeGame(); }

void VKT_GameController::InitializeAudio(engine::GameObject* /*obj*/, const std::string& name) {
  engine::GameObject* controller = engine().findIncludingInactive(kSfxController);
  if (!controller) {
    engine::log::warning(std::string("VKT_GameController: no \"") + kSfxController +
                         "\" object in the scene; no " + name + " for the one-shot sounds");
    return;
  }
  // A child sits at its parent's position and rotation until moved.
  engine::GameObject& object = controller->createChild(name);
  object.addComponent<engine::AudioSource>().priority = 128;
}

void VKT_GameController::SpecifyCurrentLevel() {
  currentLevel = GameManager::Instance().CurrentLevel;
  checkLevelInTable();
  if (engine::Text* label = LevelNo.get()) label->text = "LEVEL : " + std::to_string(currentLevel);
  engine::log::info("CurrentLevel=" + std::to_string(currentLevel));
}

engine::Routine VKT_GameController::Init() {
  GameManager& state = GameManager::Instance();
  if (!state.Initialized) InitializeGame();
  InitializeAudio(nullptr, kFxAudioSource);
  if (engine::GameObject* controller = engine().findIncludingInactive(kSfxController)) {
    FX_AudioSource = controller->findChild(kFxAudioSource);
  }

  if (mode() != CurrentMode::OpenWorld) {
    SpecifyCurrentLevel();
    co_await initDelay;
    if (mode() == CurrentMode::Stunt) {
      if (currentLevel >= 1 && currentLevel <= static_cast<int>(StuntLevels.size())) {
        startRoutine(SpawnStuntLevels(StuntLevels[currentLevel - 1]));
      }
    } else {
      startRoutine(ActivateLevel());
    }
    co_await initDelay;
    startRoutine(SpawnPlayer());
    co_await initDelay;
    LevelSpecificDecisions();
    ads::VKT_AdsManager::ShowBanner();
    if (config::RemoteConfigManager::Instance &&
        currentLevel >= remoteInt(config::AD_Placeholders::RateUsLevel)) {
      show(_rateUsManager, true);
    }
    levelEvent("start", "started");
    co_await initDelay;
    startRoutine(DelayTutPanel());
    co_return;
  }

  kits::VehicleKitSettings& kit = kits::VehicleKitSettings::Instance();
  kit.SetBehavior(3);
  kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum = 30;
  if (!SFX_Elements.BGMusicLoops.empty() && SFX_Elements.BGMusicLoops[0]) {
    if (auto* music = SFX_Elements.BGMusicLoops[0]->getComponent<engine::AudioSource>()) {
      music->volume = 0.3f;
    }
  }
  show(Game_Elements.restartBtnPausePanel, false);
  show(Game_Elements.UnlimitedTimeBox, false);
  show(Game_Elements.LevelNo, false);
  startRoutine(ActivateOpenWorldMode());
  co_await initDelay;
  startRoutine(SpawnPlayer());
  co_await initDelay;
  startRoutine(DelayTutPanel());
}

engine::Routine VKT_GameController::ActivateLevel() {
  const int buildIndex = levelSceneBuildIndex(mode(), currentLevel);
  std::shared_ptr<engine::AsyncOperation> load =
      engine().loadSceneAsync(buildIndex, engine::LoadSceneMode::Additive);
  config::LogProgressionEvent(services::ProgressionStatus::Start);
  if (!load) {
    engine::log::error("VKT_GameController: the scene of level " + std::to_string(currentLevel) +
                       " (build position " + std::to_string(buildIndex) + ") cannot be loaded");
    show(Game_Elements.LoadingScreen, false);
    co_return;
  }
  co_await untilLoaded(load);
  co_await engine::WaitSeconds{2.5};
  if (prefs::has(engine().prefs(), PrefKeys::Tutorial)) show(Game_Elements.LoadingScreen, false);
  if (mode() != CurrentMode::ParkingMode) show(Game_Elements.Objective, true);

  // Every mode takes its time limit from the career table.
  if (Levels.empty()) {
    engine::log::error("VKT_GameController: Levels is empty; the level has no time limit");
    co_return;
  }
  int index = currentLevel - 1;
  if (index < 0 || index >= static_cast<int>(Levels.size())) {
    engine::log::error("VKT_GameController: Levels has no time limit for level " +
                       std::to_string(currentLevel) + "; using level 1's");
    index = 0;
  }
  const Level_Data& limit = Levels[index];
  LevelTime = static_cast<float>(limit.Minutes * 60 + limit.Seconds);
  // The HUD shows the whole time at once rather than at the next tick.
  ShowLevelTime();
}

engine::Routine VKT_GameController::SpawnStuntLevels(const LevelDataHandler& asset) {
  co_await engine::WaitRealtime{0.1};
  currentLevelDataHandler = &asset;
  engine::GameObject& root = engine().createObject("StuntLevel" + std::to_string(currentLevel));
  const engine::Ref<engine::GameObject> rootRef(root);
  co_await engine::WaitRealtime{0.5};
  if (!rootRef) co_return;

  if (asset.startPoint) {
    engine().instantiate(*asset.startPoint, asset.startPointPosition, asset.startPointRotation,
                         rootRef.get());
  }
  co_await engine::WaitRealtime{0.1};
  if (!rootRef) co_return;
  if (asset.endPoint) {
    engine().instantiate(*asset.endPoint, asset.endPointPosition, asset.endPointRotation,
                         rootRef.get());
  }
  co_await engine::WaitRealtime{0.1};

  for (std::size_t e = 0; e < asset.levelData.size(); ++e) {
    if (!rootRef) co_return;
    const LevelObjectEntry& entry = asset.levelData[e];
    if (!entry.levelObject) {
      engine::log::error("stunt level \"" + asset.name + "\": entry " + std::to_string(e) +
                         " has no levelObject; skipped");
      continue;
    }
    const std::size_t count = entry.levelObjectPositions.size();
    if (entry.levelObjectRotations.size() != count || entry.levelObjectScales.size() != count) {
      engine::log::error("stunt level \"" + asset.name + "\": entry " + std::to_string(e) + " (" +
                         entry.levelObject->name() +
                         ") has lists of different lengths; placing the instances they share");
    }
    engine::GameObject& group = rootRef->createChild(entry.levelObject->name());
    for (std::size_t i = 0; i < count; ++i) {
      const engine::Quat rotation =
          i < entry.levelObjectRotations.size() ? entry.levelObjectRotations[i] : engine::Quat{};
      engine::GameObject& placed =
          engine().instantiate(*entry.levelObject, entry.levelObjectPositions[i], rotation, &group);
      if (i < entry.levelObjectScales.size()) {
        placed.transform().setLocalScale(entry.levelObjectScales[i]);
      }
    }
    co_await engine::WaitRealtime{0.05};
  }

  if (prefs::has(engine().prefs(), PrefKeys::Tutorial)) show(Game_Elements.LoadingScreen, false);
  config::LogProgressionEvent(services::ProgressionStatus::Start);
}

engine::Routine VKT_GameController::ActivateOpenWorldMode() {
  std::shared_ptr<engine::AsyncOperation> load =
      engine().buildIndexOf(kOpenWorldScene) >= 0
          ? engine().loadSceneAsync(kOpenWorldScene, engine::LoadSceneMode::Additive)
          : nullptr;
  if (!load) {
    engine::log::error(std::string("VKT_GameController: the open world scene \"") +
                       kOpenWorldScene + "\" is not in the build list");
    show(Game_Elements.LoadingScreen, false);
    co_return;
  }
  co_await untilLoaded(load);
  co_await engine::WaitSeconds{2.5};
  if (prefs::has(engine().prefs(), PrefKeys::Tutorial)) show(Game_Elements.LoadingScreen, false);
  // From here the open world's manager runs the mode.
}

engine::Routine VKT_GameController::SpawnPlayer() {
  co_await engine::WaitRealtime{1};

  const CurrentMode current = mode();
  GameManager& state = GameManager::Instance();
  engine::GameObject* spawnPoint = nullptr;
  const engine::GameObject* vehicleTemplate = nullptr;
  bool fromGarage = false;
  if (isLevelMode(current)) {
    const Level_Data* level = currentLevelData();
    if (!level) co_return;  // the empty table was logged at the level's start
    spawnPoint = level->playerSpawnPoint.get();
    vehicleTemplate = chooseTemplate(allPlayers, "allPlayers");
  } else if (current == CurrentMode::Stunt) {
    spawnPoint = StuntLevel.playerSpawnPoint.get();
    vehicleTemplate = chooseTemplate(stuntPlayers, "stuntPlayers");
  } else {
    std::vector<engine::GameObject*> points;
    for (const auto& point : openWorldSpawnPoints) {
      if (point) points.push_back(point.get());
    }
    if (!points.empty()) {
      spawnPoint = points[engine().random().range(0, static_cast<int>(points.size()))];
    }
    vehicleTemplate = chooseTemplate(openWorldPlayers, "openWorldPlayers");
    fromGarage = state.isReturnedToGarageFromGameplay;
  }
  if (!spawnPoint && !fromGarage) {
    engine::log::error(std::string("VKT_GameController: no spawn point for ") +
                       std::string(toString(current)) + " level " + std::to_string(currentLevel) +
                       "; nothing is spawned");
    co_return;
  }
  if (!vehicleTemplate) co_return;

  if (fromGarage) {
    state.isReturnedToGarageFromGameplay = false;
    spawnPos = state.lastJeepPos + engine::Vec3{0, 2, 0};
    spawnRot = state.lastJeepRot;
  } else {
    spawnPos = spawnPoint->transform().position();
    spawnRot = spawnPoint->transform().rotation();
  }
  const engine::Ref<engine::GameObject> spawnPointRef(spawnPoint);
  player = &engine().instantiate(*vehicleTemplate, spawnPos, spawnRot);
  rb = player->getComponent<engine::Rigidbody>();
  attachToVehicle();
  if (current == CurrentMode::OpenWorld) {
    // The open world's manager releases the vehicle.
    if (engine::Rigidbody* body = rb.get()) body->setKinematic(true);
  }

  co_await engine::WaitRealtime{1};
  if (!player) co_return;

  auto* vehicle = player->getComponent<kits::VehicleController>();
  kits::ChaseCamera* camera = MainCamera.get();
  auto towingTune = [&](const Level_Data* level, float torque) {
    if (!level || !level->isTrollyLevel) return;
    if (vehicle) vehicle->maxEngineTorque = torque;
    if (camera) {
      camera->TPSDistance = 8;
      camera->TPSHeight = 2;
    }
  };
  engine::Rigidbody* body = rb.get();
  switch (current) {
    case CurrentMode::CarrerMode:
    case CurrentMode::CargoMode:
      if (body) body->setKinematic(false);
      towingTune(currentLevelData(), current == CurrentMode::CarrerMode ? 1800.0f : 1600.0f);
      lastSpawnPoint = spawnPointRef;
      setChaseCameraActive(true);
      break;
    case CurrentMode::ParkingMode:
      if (body) body->setKinematic(false);
      if (vehicle) {
        vehicle->maxEngineTorque = 500;
        vehicle->maxspeed = 15;
        vehicle->highspeedsteerAngle = 25;
      }
      if (camera) {
        camera->TPSDistance = 6.5f;
        camera->TPSHeight = 2;
      }
      lastSpawnPoint = spawnPointRef;
      setChaseCameraActive(true);
      break;
    case CurrentMode::Stunt:
      if (body) body->setKinematic(false);
      show(Game_Elements.NosBtn, true);
      lastSpawnPoint = spawnPointRef;
      setChaseCameraActive(false);
      break;
    case CurrentMode::OpenWorld:
      lastSpawnPoint = spawnPointRef;
      setChaseCameraActive(true);
      break;
  }

  if (player->childCount() > 6) {
    playerNosParticles = &player->child(6);
  } else {
    engine::log::warning("VKT_GameController: the vehicle has no nitrous particles (child 6)");
  }
}

engine::Routine VKT_GameController::DelayEnableStartCutScene() {
  co_await engine::WaitSeconds{3};
  show(stuntStartAnim, true);
}

void VKT_GameController::LevelSpecificDecisions() {
  const CurrentMode current = mode();
  isTimerEnabled = current != CurrentMode::ParkingMode && current != CurrentMode::Stunt;
  show(Game_Elements.Timer, isTimerEnabled);

  kits::VehicleKitSettings& kit = kits::VehicleKitSettings::Instance();
  if (isLevelMode(current)) {
    if (const Level_Data* level = currentLevelData()) {
      if (level->isRain) {
        show(Rain, true);
        show(SFX_Elements.RainBGMusicLoops, true);
        engine().renderSettings() = RainySky;
        show(DirectionalLight, false);
        show(RainyDirectionalLight, true);
      }
      if (level->isWind) {
        show(WindParticle, true);
        engine().renderSettings() = RainySky;
      }
      if (level->isThunderStorm) show(ThunderEffect, true);
    }
    kit.SetBehavior(0);
  } else if (current == CurrentMode::Stunt) {
    engine().renderSettings() = RainySky;
    show(ThunderEffect, false);
    const auto& music = SFX_Elements.BGMusicLoops;
    for (std::size_t i = 0; i < music.size() && i < 3; ++i) show(music[i], i == 2);
    startRoutine(DelayEnableStartCutScene());
    kit.SetBehavior(3);
    kit.selectedBehavior().highSpeedSteerAngleAtspeedMinimum = 100;
    show(Game_Elements.radioBtn, true);
    show(Game_Elements.hud, false);
  }

  if (isTimerEnabled) {
    GameTimer();
    invokeRepeating("GameTimer", 1, 1);
  }
}

}  // namespace game
