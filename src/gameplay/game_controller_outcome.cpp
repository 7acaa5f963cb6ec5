// The running level: nitrous, the level timer, coins, the outcome of a
// completion or a loss, the trolley's fallen loads, and the HUD's pause,
// retry, next, main-menu, garage and tutorial buttons.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "ads/vkt_ads_manager.h"
#include "config/firebase_analytics.h"
#include "effects/tween.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/driving_conditions_feed.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"
#include "services/analytics_sdk.h"
#include "state/coins.h"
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

// Reads the game state's text, not run_. OneMoreChance clears it on a revive and DelayFail at its
// end, so after those this is false even though the level was lost before.
bool isLost() { return GameManager::Instance().GameStatus == GameManager::kLoose; }

// The failure panel's line.
std::string_view lossText(LossCause cause) {
  // With no default label a compiler can warn when a new cause has no text here. Unknown gives an
  // empty line.
  switch (cause) {
    case LossCause::TimeOut:
      return "Time's up!";
    case LossCause::LoadLost:
      return "Your load fell off!";
    case LossCause::FellOff:
      return "You fell off the road!";
    case LossCause::Crashed:
      return "You crashed!";
    case LossCause::Unknown:
      break;
  }
  return "";
}

}  // namespace

// ---------------------------------------------------------------------------
// Nitrous

void VKT_GameController::NOSDown() {
  if (!canNos || !modePart().nitrousReady()) return;
  isNos = true;
  if (engine::AudioSource* sound = NosSfx.get()) sound->play();
  show(playerNosParticles, true);
}

void VKT_GameController::NOSUp() {
  // Only a boost that was really running counts as used. StuntFinish and OnLevelCheck clear isNos
  // before they call this, so there it just stops the sound and the particles.
  const bool wasBoosting = isNos;
  isNos = false;
  if (engine::AudioSource* sound = NosSfx.get()) sound->stop();
  show(playerNosParticles, false);
  if (wasBoosting) modePart().nitrousUsed();
}

void VKT_GameController::fixedUpdate() {
  // The vehicle is looked up on every step because a swap or a revive can change or hide it;
  // during a swap there is none and nothing is fed.
  if (engine::GameObject* vehicle = player.get()) {
    if (auto* controller = vehicle->getComponent<kits::VehicleController>()) {
      feedDrivingConditions(*controller);
    }
  }
}

void VKT_GameController::update() {
  // The run advances on every frame, so this must stay above the exit for frames without a boost.
  advanceRun();
  if (!isNos) return;
  engine::Rigidbody* body = rb.get();
  engine::GameObject* vehicle = player.get();
  if (body && vehicle && body->velocity().length() <= kNosPushBelowSpeed) {
    // The velocity is replaced, not added to, so sideways drift and falling speed are lost on each
    // frame the push applies.
    body->setVelocity(vehicle->transform().forward() * velocityPushFloat);
  }
  if (kits::ChaseCamera* camera = MainCamera.get()) {
    // Closes a share of the remaining gap: a frame of 0.02 seconds gives t = 0.04, so a view of 60
    // degrees becomes 62.4. The clamp keeps a frame longer than half a second from going past the
    // target.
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
  // The fraction is cut off, so 75.9 seconds show as 01:15.
  const int left = static_cast<int>(LevelTime);
  if (engine::Text* text = Game_Elements.Timer_txt.get()) {
    text->text = twoDigits(left / 60) + ":" + twoDigits(left % 60);
  }
}

// Takes one second off per call, so it has to be invoked once a second. The level is lost on the
// tick that lands on exactly 0, so LevelTime needs to be a whole number of seconds.
void VKT_GameController::GameTimer() {
  // The time counts only while the player can drive.
  const bool counting = run_.clockRuns() && !isLost();
  if (counting && LevelTime >= 0) LevelTime -= 1;
  ShowLevelTime();
  // Holds from 15 seconds down to 1 and restarts the pulse on each tick. At 0 it no longer
  // applies, which lets the loss below be reached.
  if (LevelTime > 0 && LevelTime <= kTimerWarningSeconds) {
    if (engine::Text* text = Game_Elements.Timer_txt.get()) {
      text->color = engine::Color{1, 0, 0, 1};
      if (auto* pulse = text->gameObject().getComponent<effects::TextPulse>()) pulse->restart();
    }
    show(SFX_Elements.CountDown, true);
    return;
  }
  // The test of `counting` matters here because LevelTime can stay at 0 on later ticks, when the
  // run's clock has stopped or the loss is already set.
  if (LevelTime == 0 && counting) {
    show(SFX_Elements.CountDown, false);
    show(Controlls, false);
    LoseLevel(LossCause::TimeOut);
  }
}

void VKT_GameController::Coin(int PickCoins) {
  CoinsCount = addCoins(CoinsCount, PickCoins);
  if (engine::Text* text = CoinsCollect.get()) text->text = std::to_string(CoinsCount);
}

// ---------------------------------------------------------------------------
// Outcome

void VKT_GameController::LoseLevel(LossCause cause) {
  // GameLoose carries no cause, so it is left here for OnLevelCheck to pick up while that call is
  // running. It is reset right after, so a loss reported by another way is Unknown and not given
  // an old cause.
  pendingCause_ = cause;
  GameManager::Instance().GameLoose(0);
  pendingCause_ = LossCause::Unknown;
}

void VKT_GameController::OnLevelCheck(int /*reasonIndex*/) {
  // One run has one outcome: whatever arrives after it is only logged.
  const RunOutcome outcome = isLost() ? RunOutcome::Failed : RunOutcome::Completed;
  if (!run_.decide(outcome, pendingCause_)) {
    engine::log::warning(std::string("VKT_GameController: the level already has its outcome; a ") +
                         (outcome == RunOutcome::Failed ? "loss" : "completion") +
                         " after it is ignored");
    return;
  }
  // The end sequence starts only when no objectives are left; the boost is ended in either case.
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
  // Drops the pending invokes, the level timer's included, so the clock cannot run on into the end
  // sequence.
  cancelInvoke();
  show(SFX_Elements.CountDown, false);

  // A loss is left to the mode's own sequence; everything below belongs to a completion.
  if (run_.outcome() == RunOutcome::Failed) {
    co_await modePart().Lost();
    co_return;
  }
  setChaseCameraActive(false);
  showEndView();
  co_await engine::WaitSeconds{0.5};
  playLevelComplete();
  if (const float pause = modePart().completionPause(); pause > 0) {
    co_await engine::WaitSeconds{pause};
  }
  if (iscompleted) co_return;  // a second completion ends here
  co_await engine::WaitSeconds{GameWinDelay};
  iscompleted = true;
  show(player, false);
  // The double reward needs both an ad that is ready and the remote setting. Otherwise the
  // completion panel opens directly.
  if (ads::VKT_AdsManager::IsRewardedInterstitialAvailable() &&
      remoteBool(config::AD_Placeholders::IsRewardedInterstitial)) {
    StartCountdownPanel();
  } else {
    startRoutine(CompleteMethod());
  }
}

engine::Routine VKT_GameController::CompleteMethod() {
  // The outcome is tested first, so a call on a run that was not completed does not use up the one
  // opening openResult() grants. Skip, popup and plain completion all end here, and only the first
  // opens the panel.
  if (run_.outcome() != RunOutcome::Completed || !run_.openResult()) {
    engine::log::warning("VKT_GameController: the completion panel is already open or the level "
                         "is not completed; CompleteMethod does nothing");
    co_return;
  }
  // Progress is recorded before the panel shows, so a player who leaves at once still keeps the
  // level.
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
  // The wait is in real time because game time has just been stopped; a wait in game time would
  // not end.
  co_await engine::WaitRealtime{1};
  if (!rewardedInterShown) {
    ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnComplete, true);
  }
}

void VKT_GameController::DelayedCompleteMethod() { startRoutine(CompleteMethod()); }

void VKT_GameController::UpdateLevel() {
  GameManager& state = GameManager::Instance();
  // Such a level leaves the progress untouched. The flag stays set, as NextLevel still needs it to
  // return to the level selection.
  if (state.LevelPlayedWithRewarded) return;
  SaveData* save = SaveData::Instance.get();
  if (!save) {
    engine::log::warning("VKT_GameController: no progress record; the level is not recorded");
    return;
  }
  int* unlocked = save->unlockedLevel(state.currentmode);
  std::vector<bool>* completed = save->completedLevels(state.currentmode);
  // Only the newest unlocked level moves progress on. With 5 unlocked, completing 5 marks entry 4
  // of the list, raises the stored count by one and unlocks 6; completing 3 again changes none of
  // these, though the progress is still saved.
  if (unlocked && completed && currentLevel == *unlocked) {
    // Levels count from 1 and the list from 0. A level beyond the list is not marked but still
    // unlocks the next.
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
  // The same guard as in CompleteMethod, for a lost run: skipping the revive twice opens one
  // panel.
  if (run_.outcome() != RunOutcome::Failed || !run_.openResult()) {
    engine::log::warning("VKT_GameController: the failure panel is already open or the level is "
                         "not lost; DelayFail does nothing");
    co_return;
  }
  config::LogProgressionEvent(services::ProgressionStatus::Fail);
  if (engine::Text* reason = FailReasonText.get()) reason->text = std::string(lossText(run_.lossCause()));
  show(Game_Elements.LevelFailed, true);
  levelEvent("_fail", "failed");
  // Game time still runs behind the panel during both waits and is stopped only at the end.
  co_await engine::WaitRealtime{2};
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnFailed, true);
  co_await engine::WaitRealtime{1};
  // Until this point, three seconds after the panel opened, isLost() still holds.
  GameManager::Instance().GameStatus = "";
  engine().setTimeScale(0);
}

void VKT_GameController::TrollyObjectFalling() {
  ++ObjectCount;
  // Equality shows the warning once, at the second load. The test for the fifth is open upwards,
  // so every later fall calls loadsLost again and the mode has to accept repeats.
  if (ObjectCount == kFallenLoadsWarning) {
    show(Game_Elements.ObjectFallingWarning, true);
    invoke("HideObjectFallingWarning", 2);
  }
  if (ObjectCount >= kFallenLoadsLost) modePart().loadsLost();
}

void VKT_GameController::HideObjectFallingWarning() {
  show(Game_Elements.ObjectFallingWarning, false);
}

// ---------------------------------------------------------------------------
// Pause and leaving the level

void VKT_GameController::PauseGame() {
  // Once the run has its outcome its own sequence holds the time.
  if (!run_.pause()) return;
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnPause, true);
  engine().audio().setPaused(true);
  modePart().showPausePanel(true);
  engine().setTimeScale(0);
}

void VKT_GameController::ResumeGame() {
  // Time is also stopped by the result panels and the tutorial. Without this test a stray resume
  // would set it running behind them.
  if (!run_.paused()) return;
  run_.resume();
  engine().setTimeScale(1);
  engine().audio().setPaused(false);
  ads::VKT_AdsManager::HideAdaptiveBanner();
  ads::VKT_AdsManager::ShowBanner();
  modePart().showPausePanel(false);
}

void VKT_GameController::RetryLevel() { modePart().retry(); }

void VKT_GameController::NextLevel() {
  GameManager& state = GameManager::Instance();
  // A level played for a reward leads back to the level selection, and the flag is cleared so the
  // next level counts as a normal one.
  if (state.LevelPlayedWithRewarded) {
    state.LevelPlayedWithRewarded = false;
    LoadScene(std::string(toString(LevelSelection)));
    return;
  }
  // The last level has none after it, so the button does nothing there.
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

// The name is taken by value because the routine goes on after LoadScene has returned, when the
// caller's temporary string is gone.
engine::Routine VKT_GameController::LoadSceneRoutine(std::string sceneName) {
  ads::VKT_AdsManager::HideAdaptiveBanner();
  GameManager::Instance().IsGameplayBack = true;
  show(Game_Elements.LoadingScreen, true);
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    const std::string name =
        "gameplay_level_" + std::to_string(GameManager::Instance().CurrentLevel) + "end";
    analytics->Event(name, name, "ended");
  }
  // Levels are often left from a pause or result panel, where game time is stopped, so the wait is
  // in real time.
  co_await engine::WaitRealtime{0.4};
  // If the load cannot start, the loading screen must go again or it would cover the level for
  // good.
  if (!engine().loadSceneAsync(sceneName, engine::LoadSceneMode::Single)) {
    show(Game_Elements.LoadingScreen, false);
  }
}

void VKT_GameController::GoToGarage() { startRoutine(GoToGarrageRoutine()); }

engine::Routine VKT_GameController::GoToGarrageRoutine() {
  GameManager& state = GameManager::Instance();
  // Without a vehicle, as during a swap, the place saved earlier stays in the game state.
  if (engine::GameObject* vehicle = player.get()) {
    state.lastJeepPos = vehicle->transform().position();
    state.lastJeepRot = vehicle->transform().rotation();
  }
  state.isReturnedToGarageFromGameplay = true;
  ads::VKT_AdsManager::HideAdaptiveBanner();
  show(Game_Elements.LoadingScreen, true);
  co_await engine::WaitRealtime{0.4};
  // An additive load keeps this level's scene in place, unlike LoadSceneRoutine, which replaces
  // it.
  if (!engine().loadSceneAsync(kGarageScene, engine::LoadSceneMode::Additive)) {
    show(Game_Elements.LoadingScreen, false);
  }
}

// ---------------------------------------------------------------------------
// Tutorial

void VKT_GameController::CheckTutorial() { startRoutine(DelayTutPanel()); }

engine::Routine VKT_GameController::DelayTutPanel() {
  co_await engine::WaitRealtime{2};
  // Only the key's presence is tested, so whatever value is stored counts as seen. It is asked
  // after the wait, so a tutorial completed meanwhile is not shown again.
  if (prefs::has(engine().prefs(), PrefKeys::Tutorial)) co_return;
  // The level stands still until TutorialComplete sets the time running again.
  engine().setTimeScale(0);
  show(Game_Elements.TutorialPanel, true);
  show(Game_Elements.LoadingScreen, false);
}

void VKT_GameController::TutorialComplete() {
  // Written at completion, not when the panel opens, so a player who leaves halfway sees the
  // tutorial again.
  prefs::set(engine().prefs(), PrefKeys::Tutorial, 1);
  show(Game_Elements.TutorialPanel, false);
  engine().setTimeScale(1);
  show(Game_Elements.LoadingScreen, false);
}

}  // namespace game
