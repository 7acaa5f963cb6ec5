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
// Init creates the child under this name through InitializeAudio and then finds it again by the
// same name, so both steps must go on using this constant.
constexpr const char* kFxAudioSource = "FX_AudioSource";

// Waits until a scene load is done (checked once a frame).
engine::WaitUntil untilLoaded(std::shared_ptr<engine::AsyncOperation> load) {
  // The lambda takes over the shared pointer, so the load operation stays alive for as long as the
  // wait polls it. It dereferences the pointer without a check: callers have to deal with a null
  // load before they wait on it.
  return engine::WaitUntil{[load = std::move(load)] { return load->isDone(); }};
}

}  // namespace

// The names are plain strings, so the compiler does not notice when one no longer matches its
// user. LevelSpecificDecisions, for example, hands "GameTimer" to invokeRepeating as text. When a
// method is renamed, its string and the users of that string have to be considered separately.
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
    // An operation receives only the component, so the layout number is built into it: the loop
    // registers "ChangeControlRewardedVideo0" and "ChangeControlRewardedVideo1". The layout is
    // captured by value because the loop variable is gone by the time an operation runs.
    addOperation("ChangeControlRewardedVideo" + std::to_string(layout),
                 [layout](engine::Component& self) {
                   // The cast is not checked at run time; it holds because the operation is added
                   // by this class's own constructor and is meant for that object.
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
  // An unset or destroyed object is skipped silently, so callers can pass optional HUD parts
  // without testing them first.
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

// Without a config store the answer is false, so whatever the key switches on stays off; start,
// for one, then leaves the garage button as it is.
bool VKT_GameController::remoteBool(config::AD_Placeholders key) {
  const config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  return store && store->GetRemoteConfigBoolValue(key);
}

// A result of 0 can mean a stored zero or no store at all; callers cannot tell the two apart.
int VKT_GameController::remoteInt(config::AD_Placeholders key) {
  const config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  return store ? store->GetRemoteConfigIntegerValue(key) : 0;
}

// Read from the game state on each call, whereas the mode part is chosen once and kept. If
// currentmode changed while a level runs, event names would follow it but modePart() would not.
CurrentMode VKT_GameController::mode() { return GameManager::Instance().currentmode; }

// Builds the part on first use, so methods that need it also work before start has run. start
// assigns a new part, so a reference obtained earlier must not be kept past it.
ModePart& VKT_GameController::modePart() const {
  if (!modePart_.part) {
    // The part needs a mutable controller, while const lookups such as modeTable also come through
    // here, hence the cast.
    modePart_.part = makeModePart(mode(), const_cast<VKT_GameController&>(*this));
  }
  return *modePart_.part;
}

// The suffix brings its own separator: level 3 with suffix "_end" gives the mode's text followed
// by "_level_3_end". The number comes from GameManager rather than from currentLevel;
// checkLevelInTable keeps the two equal when it has to correct the level.
std::string VKT_GameController::levelEventName(std::string_view suffix) {
  std::string name(toString(mode()));
  name += "_level_";
  name += std::to_string(GameManager::Instance().CurrentLevel);
  name += suffix;
  return name;
}

// The event name is passed twice, as the first and the second argument. Without an analytics
// object the call does nothing.
void VKT_GameController::levelEvent(std::string_view suffix, std::string_view value) {
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    const std::string name = levelEventName(suffix);
    analytics->Event(name, name, value);
  }
}

int VKT_GameController::levelSceneBuildIndex(CurrentMode mode, int level) {
  // The game:: qualifier is essential: unqualified, the name would resolve to this member and the
  // call would recurse without end.
  return game::levelSceneBuildIndex(mode, level);
}

const std::vector<Level_Data>* VKT_GameController::modeTable() const {
  return modePart().table();
}

// Levels count from 1 and rows from 0: in a table of 10, level 10 is row 9, while levels 0 and 11
// give null. A mode without a table gives null too, so callers must check. The pointer refers into
// the table itself and is valid only while that vector is unchanged.
const Level_Data* VKT_GameController::currentLevelData() const {
  const std::vector<Level_Data>* table = modeTable();
  if (!table || currentLevel < 1 || currentLevel > static_cast<int>(table->size())) return nullptr;
  return &(*table)[currentLevel - 1];
}

// A negative count means the mode has no table to check against, and the level is left alone. An
// empty table is reported but also leaves the level unchanged, as there is no level 1 to fall back
// to. Otherwise a level out of range becomes 1: with 20 levels, both 0 and 21 turn into 1.
void VKT_GameController::checkLevelInTable() {
  const int size = modePart().levelCount();
  if (size < 0) return;
  const std::string name = std::string("VKT_GameController: ") + modePart().tableName();
  if (size == 0) {
    engine::log::error(name + " is empty: level " + std::to_string(currentLevel) +
                       " has nothing to play");
    return;
  }
  if (currentLevel >= 1 && currentLevel <= size) return;
  engine::log::error(name + " has " + std::to_string(size) + " levels, not level " +
                     std::to_string(currentLevel) + "; playing level 1");
  currentLevel = 1;
  // Written back as well, because event names and the next SpecifyCurrentLevel read the level from
  // GameManager and would otherwise bring the rejected number back.
  GameManager::Instance().CurrentLevel = 1;
}

// Falls back in two steps. With four templates and CurrentPlayer 5, or with an empty slot at the
// chosen index, vehicle 0 is used. If the list is empty or slot 0 is null, the result is null and
// SpawnPlayer ends without a vehicle.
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

// Must run after player is set. The camera and the input are given the same VehicleController, so
// the view follows the vehicle that is being driven. A vehicle without that controller leaves both
// with their previous targets.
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

// The end view is found by position, as child 0 of the vehicle, so the order of the template's
// children matters here.
void VKT_GameController::showEndView() {
  engine::GameObject* vehicle = player.get();
  if (vehicle && vehicle->childCount() > 0) vehicle->child(0).setActive(true);
}

// ---------------------------------------------------------------------------
// Lifecycle

void VKT_GameController::onEnable() {
  // Both handlers capture this controller. The returned subscription numbers are kept because
  // onDisable needs them to remove exactly these two.
  damageSubscription_ = OnJeepDamage().add(*this, [this] { EnableRepairButton(); });
  repairSubscription_ = OnJeepRepair().add(*this, [this] { DisableRepairButton(); });
}

void VKT_GameController::onDisable() {
  OnJeepDamage().remove(damageSubscription_);
  OnJeepRepair().remove(repairSubscription_);
  damageSubscription_ = repairSubscription_ = 0;
}

// The order matters: the level number, the mode part and a fresh run have to be in place before
// Init starts, since Init goes straight on to the mode part. An instance that is already set is
// not replaced.
void VKT_GameController::start() {
  if (!instance) instance = this;
  GameManager& state = GameManager::Instance();
  state.setLevelController(*this, *this);
  // Taken over unchecked; SpecifyCurrentLevel reads it again and checks it against the mode's
  // table.
  currentLevel = state.CurrentLevel;
  // Assigned even when modePart() has already built one, so the part matches the mode in force at
  // this point.
  modePart_.part = makeModePart(state.currentmode, *this);
  run_ = LevelRun{};

  state.GameStatus.reset();
  state.dragIncrease = false;
  engine::Engine& e = engine();
  // Time scale and audio pause belong to the engine rather than to this object, so a pause left
  // over from an earlier level would otherwise carry on into this one.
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
    // The flag works once: cleared here, it no longer hides the banner at the next start.
    state.IsGameplayBack = false;
  }
  if (remoteBool(config::AD_Placeholders::IsGarageBtn)) show(Game_Elements.GarageButton, true);
}

// ---------------------------------------------------------------------------
// The run's phase

bool VKT_GameController::briefingUp() const {
  // Loops over pointers so that the references are not copied. A panel that is not set counts as
  // closed and so cannot hold up the run.
  for (const auto* panel :
       {&Game_Elements.LoadingScreen, &Game_Elements.Objective, &Game_Elements.TutorialPanel}) {
    if (*panel && (*panel)->activeSelf()) return true;
  }
  return false;
}

// Moves at most one phase per call, so it has to be called repeatedly. Loading needs both flags
// because the level and the vehicle are prepared by separate routines that may finish in either
// order.
void VKT_GameController::advanceRun() {
  switch (run_.phase()) {
    case RunPhase::Loading:
      if (levelBuilt_ && vehicleReady_) run_.advance(RunPhase::Briefing);
      break;
    case RunPhase::Briefing:
      if (!briefingUp()) {
        // The countdown is entered only if the mode asks for one and its object exists; otherwise
        // driving starts as soon as the panels are closed.
        run_.advance(modePart().countsDown() && stuntStartAnim ? RunPhase::Countdown
                                                               : RunPhase::Driving);
      }
      break;
    case RunPhase::Countdown:
      // The animation is still inactive during the delay before DelayEnableStartCutScene shows it.
      // Without countdownShown_ that would look like a finished countdown and driving would start
      // too soon. Once it has been shown, the object going inactive or being destroyed ends the
      // phase.
      if (countdownShown_ && !(stuntStartAnim && stuntStartAnim->activeSelf())) {
        run_.advance(RunPhase::Driving);
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Level setup

void VKT_GameController::InitializeGame() { game::InitializeGame(); }

// When the parent object is missing, no source is made, and Init then leaves FX_AudioSource as it
// was. The first parameter is unused.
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

// The check comes before the label, so the HUD names the level really played: level 21 of 20 shows
// as "LEVEL : 1".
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
    // InitializeAudio returns nothing, so the new child is fetched by name.
    FX_AudioSource = controller->findChild(kFxAudioSource);
  }
  co_await modePart().Init();
}

// The level scene is loaded additively, which keeps the gameplay scene and this controller in
// place.
engine::Routine VKT_GameController::ActivateLevel() {
  const int buildIndex = modePart().levelSceneBuildIndex(currentLevel);
  std::shared_ptr<engine::AsyncOperation> load =
      engine().loadSceneAsync(buildIndex, engine::LoadSceneMode::Additive);
  config::LogProgressionEvent(services::ProgressionStatus::Start);
  if (!load) {
    engine::log::error("VKT_GameController: the scene of level " + std::to_string(currentLevel) +
                       " (build position " + std::to_string(buildIndex) + ") cannot be loaded");
    // Takes the loading screen away although there is no level. levelBuilt_ stays false, so the
    // run remains in its Loading phase.
    show(Game_Elements.LoadingScreen, false);
    co_return;
  }
  co_await untilLoaded(load);
  co_await engine::WaitSeconds{2.5};
  // Set before the time limit is looked up, so a missing limit does not keep the run in Loading.
  // There is no wait between here and the objective, so advanceRun cannot run in between and find
  // every panel closed.
  levelBuilt_ = true;
  // Without the Tutorial key the loading screen stays up, and briefingUp then holds the run in
  // Briefing until something else closes it.
  if (prefs::has(engine().prefs(), PrefKeys::Tutorial)) show(Game_Elements.LoadingScreen, false);
  if (modePart().showsObjective()) show(Game_Elements.Objective, true);

  // Every mode takes its time limit from the career table.
  if (Levels.empty()) {
    engine::log::error("VKT_GameController: Levels is empty; the level has no time limit");
    co_return;
  }
  // Only the row falls back, not the level: level 12 with 10 rows takes the time of row 0 but is
  // still played as level 12.
  int index = currentLevel - 1;
  if (index < 0 || index >= static_cast<int>(Levels.size())) {
    engine::log::error("VKT_GameController: Levels has no time limit for level " +
                       std::to_string(currentLevel) + "; using level 1's");
    index = 0;
  }
  const Level_Data& limit = Levels[index];
  // Whole seconds: 2 minutes 30 seconds give 150.
  LevelTime = static_cast<float>(limit.Minutes * 60 + limit.Seconds);
  // The HUD shows the whole time at once rather than at the next tick.
  ShowLevelTime();
}

// The asset is held by reference across the waits, and its address is kept in
// currentLevelDataHandler, so it must outlive both this routine and that pointer. The pieces are
// placed in small batches with waits between them, which spreads the work over several frames.
engine::Routine VKT_GameController::SpawnStuntLevels(const LevelDataHandler& asset) {
  co_await engine::WaitRealtime{0.1};
  currentLevelDataHandler = &asset;
  engine::GameObject& root = engine().createObject("StuntLevel" + std::to_string(currentLevel));
  // The root may be destroyed during a wait, for instance with its scene. The Ref then tests
  // false, whereas the plain reference would dangle, so it is tested again before each use that
  // follows a wait.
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
    // Covers the wait before the loop as well as the one at the end of the previous entry.
    if (!rootRef) co_return;
    const LevelObjectEntry& entry = asset.levelData[e];
    if (!entry.levelObject) {
      engine::log::error("stunt level \"" + asset.name + "\": entry " + std::to_string(e) +
                         " has no levelObject; skipped");
      continue;
    }
    // The positions decide how many instances are placed. With 5 positions, 3 rotations and 2
    // scales, all 5 are placed: the last two get the default rotation, and the last three keep the
    // scale they were created with.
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
    // One pause per entry, not per instance: 40 entries add at least 2 seconds to the loading
    // time.
    co_await engine::WaitRealtime{0.05};
  }

  // Reached only when the whole list has been processed; if the root disappears on the way, the
  // flag stays false.
  levelBuilt_ = true;
  if (prefs::has(engine().prefs(), PrefKeys::Tutorial)) show(Game_Elements.LoadingScreen, false);
  config::LogProgressionEvent(services::ProgressionStatus::Start);
}

engine::Routine VKT_GameController::ActivateOpenWorldMode() {
  // The name is looked up in the build list first, so a scene that is not listed ends in the same
  // null case as a load that could not be started.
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
  levelBuilt_ = true;
  if (prefs::has(engine().prefs(), PrefKeys::Tutorial)) show(Game_Elements.LoadingScreen, false);
  // From here the open world's manager runs the mode.
}

engine::Routine VKT_GameController::SpawnPlayer() {
  co_await engine::WaitRealtime{1};

  ModePart& part = modePart();
  // Has to be read before the garage flag is cleared, because the place may depend on it.
  const std::optional<SpawnPlace> place = part.spawnPlace();
  // A garage visit ends with this spawn in every mode (the open world's
  // place has used it), so a later drive never starts at a stale place.
  GameManager::Instance().isReturnedToGarageFromGameplay = false;
  // No place means no vehicle in this scene; the garage flag has been cleared all the same.
  if (!place) co_return;
  const engine::GameObject* vehicleTemplate = chooseTemplate(part.vehicles(), part.vehiclesName());
  if (!vehicleTemplate) co_return;
  spawnPos = place->position;
  spawnRot = place->rotation;
  // Must precede attachToVehicle, which finds the vehicle through player.
  player = &engine().instantiate(*vehicleTemplate, spawnPos, spawnRot);
  rb = player->getComponent<engine::Rigidbody>();
  attachToVehicle();
  part.placed();

  co_await engine::WaitRealtime{1};
  // The vehicle may have been destroyed during the second wait.
  if (!player) co_return;

  // Both arguments can be null, when the vehicle has no controller or no camera is set, so the
  // mode's tuning has to cope with that.
  part.tuneVehicle(player->getComponent<kits::VehicleController>(), MainCamera.get());
  lastSpawnPoint = place->point;

  // Child 6 exists only from seven children on, hence the comparison with 6. A vehicle without it
  // is still usable and goes on to be marked ready.
  if (player->childCount() > 6) {
    playerNosParticles = &player->child(6);
  } else {
    engine::log::warning("VKT_GameController: the vehicle has no nitrous particles (child 6)");
  }
  // Set last, so that advanceRun cannot leave Loading before the vehicle is attached and tuned.
  vehicleReady_ = true;
}

engine::Routine VKT_GameController::DelayEnableStartCutScene() {
  co_await engine::WaitSeconds{3};
  show(stuntStartAnim, true);
  // Set in the same step as the object is shown, so advanceRun never sees the flag while the
  // animation is still waiting to appear. It is also set when there is no animation object, so the
  // phase can still end.
  countdownShown_ = true;
}

void VKT_GameController::LevelSpecificDecisions() {
  // The mode decides once, and the timer, its offer and the ticking below all follow this one
  // value, so an untimed mode hides both and never starts the tick.
  isTimerEnabled = modePart().timed();
  show(Game_Elements.Timer, isTimerEnabled);
  // The unlimited-time offer stands beside the timer.
  show(Game_Elements.unlimitedTimeBtn, isTimerEnabled);
  modePart().levelSpecificDecisions();
  if (isTimerEnabled) {
    // The first tick is made directly and the repeating ones follow after a second, so ticks fall
    // at 0, 1, 2 seconds and so on.
    GameTimer();
    invokeRepeating("GameTimer", 1, 1);
  }
}

}  // namespace game
