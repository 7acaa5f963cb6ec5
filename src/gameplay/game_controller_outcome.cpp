// The running level: nitrous, the level timer, coins, the outcome of a
// completion or a loss, the trolley's fallen loads, and the HUD's pause,
// retry, next, main-menu, garage and tutorial buttons.

#include <algorithm>
#include <cstdio>

#include "ads/vkt_ads_manager.h"
#include "config/firebase_analytics.h"
#include "effects/tween.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vkt_game_controller.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "services/analytics_sdk.h"
#include "state/pref_keys.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace game {

namespace {

constexpr const char* kGarageScene = "PlayerSelection";
// The boost holds the vehicle at velocityPushFloat while it is slower than this (m/s).
constexpr float kNosPushBelowSpeed = 40;
constexpr float kNosFieldOfView = 120;  // degrees the boost widens the view towards
// Seconds left at which the timer turns red and the ticking starts.
constexpr float kTimerWarningSeconds = 15;
constexpr int kFallenLoadsWarning = 2;
constexpr int kFallenLoadsLost = 5;

// At least two digits, as "05", "15" or "-01".
std::string twoDigits(int value) {
  if (value < 0) return "-" + twoDigits(-value);
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

bool isLost() { return GameManager::Instance().GameStatus == GameManager::kLoose; }

}  // namespace

// ---------------------------------------------------------------------------
// Nitrous

void VKT_GameController::NOSDown() {
  if (!canNos) return;
  isNos = true;
  if (engine::AudioSource* sound = NosSfx.get()) sound->play();
  show(playerNosParticles, true);
}

void VKT_GameController::NOSUp() {
  const bool wasBoosting = isNos;
  isNos = false;
  if (engine::AudioSource* sound = NosSfx.get()) sound->stop();
  show(playerNosParticles, false);
  // The open world's nitrous is one boost a button: it goes once used.
  if (auto* world = OpenWorld_GameplayManager::Instance.get(); world && wasBoosting) {
    world->NosButton();
  }
}

void VKT_GameController::update() {
  if (!isNos) return;
  engine::Rigidbody* body = rb.get();
  engine::GameObject* vehicle = player.get();
  if (body && vehicle && body->velocity().length() <= kNosPushBelowSpeed) {
    body->setVelocity(vehicle->transform().forward() * velocityPushFloat);
  }
  if (kits::ChaseCamera* camera = MainCamera.get()) {
    const float t = std::clamp(static_cast<float>(engine().clock().deltaTime()) * 2, 0.0f, 1.0f);
    camera->fieldOfView += (kNosFieldOfView - camera->fieldOfView) * t;
  }
}

void VKT_GameController::StuntFinish() {
  isNos = false;
  canNos = false;
  NOSUp();
}

// ---------------------------------------------------------------------------
// Timer and coins

void VKT_GameController::ShowLevelTime() {
  const int left = static_cast<int>(LevelTime);
  if (engine::Text* text = Game_Elements.Timer_txt.get()) {
    text->text = twoDigits(left / 60) + ":" + twoDigits(left % 60);
  }
}

void VKT_GameController::GameTimer() {
  if (LevelTime >= 0 && !isLost()) LevelTime -= 1;
  ShowLevelTime();
  if (LevelTime > 0 && LevelTime <= kTimerWarningSeconds) {
    if (engine::Text* text = Game_Elements.Timer_txt.get()) {
      text->color = engine::Color{1, 0, 0, 1};
      if (auto* pulse = text->gameObject().getComponent<effects::TextPulse>()) pulse->restart();
    }
    show(SFX_Elements.CountDown, true);
    return;
  }
  if (LevelTime == 0 && !isLost()) {
    show(SFX_Elements.CountDown, false);
    show(Controlls, false);
    GameManager::Instance().GameLoose(0);
  }
}

void VKT_GameController::Coin(int PickCoins) {
  CoinsCount += PickCoins;
  if (engine::Text* text = CoinsCollect.get()) text->text = std::to_string(CoinsCount);
}

// ---------------------------------------------------------------------------
// Outcome

void VKT_GameController::OnLevelCheck(int /*reasonIndex*/) {
  if (GameManager::Instance().Objectives == 0) {
    DisableAudio();
    startRoutine(OnLevelStatus());
  }
  isNos = false;
  canNos = false;
  NOSUp();
}

void VKT_GameController::DisableAudio() {
  for (const auto& music : SFX_Elements.BGMusicLoops) show(music, false);
}

void VKT_GameController::playLevelComplete() {
  engine::GameObject* fx = FX_AudioSource.get();
  engine::AudioSource* source = fx ? fx->getComponent<engine::AudioSource>() : nullptr;
  if (source && SFX_Elements.LevelCompleteSFX) source->playOneShot(SFX_Elements.LevelCompleteSFX);
}

engine::Routine VKT_GameController::OnLevelStatus() {
  cancelInvoke();
  show(SFX_Elements.CountDown, false);
  const bool parking = mode() == CurrentMode::ParkingMode;

  if (!isLost()) {
    setChaseCameraActive(false);
    showEndView();
    co_await engine::WaitSeconds{0.5};
    playLevelComplete();
    if (parking) co_await engine::WaitSeconds{1.5};
    if (iscompleted) co_return;  // a second completion ends here
    co_await engine::WaitSeconds{GameWinDelay};
    iscompleted = true;
    show(player, false);
    if (ads::VKT_AdsManager::IsRewardedInterstitialAvailable() &&
        remoteBool(config::AD_Placeholders::IsRewardedInterstitial)) {
      StartCountdownPanel();
    } else {
      startRoutine(CompleteMethod());
    }
    co_return;
  }

  if (parking) {
    if (remoteBool(config::AD_Placeholders::Revive) &&
        ads::VKT_AdsManager::IsRewardedInterstitialAvailable()) {
      ReviveCountdownPanel();
      co_return;
    }
    setChaseCameraActive(false);
    showEndView();
    co_await engine::WaitSeconds{4};
    startRoutine(DelayFail());
    co_return;
  }

  co_await engine::WaitSeconds{GameLooseDelay};
  startRoutine(DelayFail());
}

engine::Routine VKT_GameController::CompleteMethod() {
  UpdateLevel();
  config::LogProgressionEvent(services::ProgressionStatus::Complete);
  if (currentLevel == PlayableLevels) {
    show(Game_Elements.FinalComplete, true);
    levelEvent("final_complete", "final_completed");
  } else {
    show(Game_Elements.LevelComplete, true);
    levelEvent("complete", "complete");
  }
  show(player, false);
  engine().setTimeScale(0);
  co_await engine::WaitRealtime{1};
  if (!rewardedInterShown) {
    ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnComplete, true);
  }
}

void VKT_GameController::DelayedCompleteMethod() { startRoutine(CompleteMethod()); }

void VKT_GameController::UpdateLevel() {
  GameManager& state = GameManager::Instance();
  if (state.LevelPlayedWithRewarded) return;
  SaveData* save = SaveData::Instance.get();
  if (!save) {
    engine::log::warning("VKT_GameController: no progress record; the level is not recorded");
    return;
  }
  int* unlocked = save->unlockedLevel(state.currentmode);
  std::vector<bool>* completed = save->completedLevels(state.currentmode);
  if (unlocked && completed && currentLevel == *unlocked) {
    if (currentLevel >= 1 && currentLevel <= static_cast<int>(completed->size())) {
      (*completed)[currentLevel - 1] = true;
    }
    engine::PreferenceStore& store = engine().prefs();
    const int before = prefs::has(store, PrefKeys::LevelsCompleted)
                           ? prefs::get(store, PrefKeys::LevelsCompleted)
                           : 0;
    prefs::set(store, PrefKeys::LevelsCompleted, before + 1);
    ++*unlocked;
  }
  VKT_SaveLoad::SaveProgress();
}

engine::Routine VKT_GameController::DelayFail() {
  config::LogProgressionEvent(services::ProgressionStatus::Fail);
  show(Game_Elements.LevelFailed, true);
  levelEvent("_fail", "failed");
  co_await engine::WaitRealtime{2};
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnFailed, true);
  co_await engine::WaitRealtime{1};
  GameManager::Instance().GameStatus = "";
  engine().setTimeScale(0);
}

void VKT_GameController::TrollyObjectFalling() {
  ++ObjectCount;
  if (ObjectCount == kFallenLoadsWarning) {
    show(Game_Elements.ObjectFallingWarning, true);
    invoke("HideObjectFallingWarning", 2);
  }
  if (ObjectCount < kFallenLoadsLost) return;
  if (mode() == CurrentMode::OpenWorld) {
    OpenWorld_GameplayManager* world = OpenWorld_GameplayManager::Instance.get();
    if (world && world->isMissionStarted && !world->isMissionOver) world->ChallangeFailed();
    return;
  }
  show(Controlls, false);
  GameManager::Instance().GameLoose(0);
}

void VKT_GameController::HideObjectFallingWarning() {
  show(Game_Elements.ObjectFallingWarning, false);
}

// ---------------------------------------------------------------------------
// Pause and leaving the level

OpenWorld_GameplayManager* VKT_GameController::raceMission() {
  OpenWorld_GameplayManager* world = OpenWorld_GameplayManager::Instance.get();
  const MissionHandler* mission = world ? world->currentMission.get() : nullptr;
  return mission && mission->missionType == OpenWorldMissionType::Racing_Challange ? world
                                                                                    : nullptr;
}

void VKT_GameController::PauseGame() {
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnPause, true);
  engine().audio().setPaused(true);
  if (OpenWorld_GameplayManager* world = raceMission()) {
    world->toggleRacePause();
    show(world->racingPausePanel, true);
  } else {
    show(Game_Elements.PauseMenu, true);
  }
  engine().setTimeScale(0);
}

void VKT_GameController::ResumeGame() {
  engine().setTimeScale(1);
  engine().audio().setPaused(false);
  ads::VKT_AdsManager::HideAdaptiveBanner();
  ads::VKT_AdsManager::ShowBanner();
  if (OpenWorld_GameplayManager* world = raceMission()) {
    world->toggleRacePause();
    show(world->racingPausePanel, false);
  } else {
    show(Game_Elements.PauseMenu, false);
  }
}

void VKT_GameController::RetryLevel() {
  if (mode() == CurrentMode::OpenWorld) {
    if (auto* world = OpenWorld_GameplayManager::Instance.get()) world->Restart_BTN();
    engine().setTimeScale(1);
    engine().audio().setPaused(false);
    show(Game_Elements.PauseMenu, false);
    return;
  }
  LoadScene(engine().activeScene().name());
}

void VKT_GameController::NextLevel() {
  GameManager& state = GameManager::Instance();
  if (state.LevelPlayedWithRewarded) {
    state.LevelPlayedWithRewarded = false;
    LoadScene(std::string(toString(LevelSelection)));
    return;
  }
  if (currentLevel == PlayableLevels) return;
  ++state.CurrentLevel;
  LoadScene(std::string(toString(NextScene)));
}

void VKT_GameController::MainMenu() {
  GameManager::Instance().MainMenuAd = true;
  LoadScene(std::string(toString(PreviousScene)));
}

void VKT_GameController::LoadScene(const std::string& sceneName) {
  startRoutine(LoadSceneRoutine(sceneName));
}

engine::Routine VKT_GameController::LoadSceneRoutine(std::string sceneName) {
  ads::VKT_AdsManager::HideAdaptiveBanner();
  GameManager::Instance().IsGameplayBack = true;
  show(Game_Elements.LoadingScreen, true);
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    const std::string name =
        "gameplay_level_" + std::to_string(GameManager::Instance().CurrentLevel) + "end";
    analytics->Event(name, name, "ended");
  }
  co_await engine::WaitRealtime{0.4};
  if (!engine().loadSceneAsync(sceneName, engine::LoadSceneMode::Single)) {
    show(Game_Elements.LoadingScreen, false);
  }
}

void VKT_GameController::GoToGarage() { startRoutine(GoToGarrageRoutine()); }

engine::Routine VKT_GameController::GoToGarrageRoutine() {
  GameManager& state = GameManager::Instance();
  if (engine::GameObject* vehicle = player.get()) {
    state.lastJeepPos = vehicle->transform().position();
    state.lastJeepRot = vehicle->transform().rotation();
  }
  state.isReturnedToGarageFromGameplay = true;
  ads::VKT_AdsManager::HideAdaptiveBanner();
  show(Game_Elements.LoadingScreen, true);
  co_await engine::WaitRealtime{0.4};
  if (!engine().loadSceneAsync(kGarageScene, engine::LoadSceneMode::Additive)) {
    show(Game_Elements.LoadingScreen, false);
  }
}

// ---------------------------------------------------------------------------
// Tutorial

void VKT_GameController::CheckTutorial() { startRoutine(DelayTutPanel()); }

engine::Routine VKT_GameController::DelayTutPanel() {
  co_await engine::WaitRealtime{2};
  if (prefs::has(engine().prefs(), PrefKeys::Tutorial)) co_return;
  engine().setTimeScale(0);
  show(Game_Elements.TutorialPanel, true);
  show(Game_Elements.LoadingScreen, false);
}

void VKT_GameController::TutorialComplete() {
  prefs::set(engine().prefs(), PrefKeys::Tutorial, 1);
  show(Game_Elements.TutorialPanel, false);
  engine().setTimeScale(1);
  show(Game_Elements.LoadingScreen, false);
}

}  // namespace game
