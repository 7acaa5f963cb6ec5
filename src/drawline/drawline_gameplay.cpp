/*
 * Takes one level from the loading panel to a reward or a failure, mostly in routines that wait
 * between steps. StartDelay readies the save and shows the level and car. Finish runs Complete,
 * which goes to FinishDelay directly or by way of a countdown and a rewarded ad; FinishDelay pays
 * and saves. OnFailed runs failed instead. iscompleted, failing_ and levelReward keep these paths
 * from repeating or crossing, and Restart, Next and MainMenu all end in LoadScene.
 */
#include "drawline/drawline_gameplay.h"

#include <algorithm>

#include "ads/vkt_ads_manager.h"
#include "config/ad_placeholders.h"
#include "config/firebase_analytics.h"
#include "drawline/car_controller.h"
#include "drawline/lines_drawer.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "state/game_manager.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace drawline {

namespace {

constexpr std::string_view kStartedEvent = "drawline_mode_level_started";
constexpr std::string_view kCompleteEvent = "drawLine_mode_level_complete";
constexpr std::string_view kFailedEvent = "drawLine_mode_level_failed";
constexpr int kTargetFrameRate = 30;
constexpr int kSecondCarLevel = 18;
constexpr double kLoadingSeconds = 2;     // real time
constexpr double kCompleteWait = 1;       // game time
constexpr double kWinSoundDelay = 0.5;    // real time
constexpr double kPanelSettle = 1;        // real time
constexpr double kContinueDelay = 0.5;    // game time
constexpr float kLoadShownFrom = 0.98f;   // progress at which the scene is as good as loaded
constexpr float kLoadFullFrom = 0.9f;

void show(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* target = object.get()) target->setActive(on);
}

// For callbacks that may come after the controller is gone: the Ref is resolved when the callback
// runs, and a dead controller makes it do nothing.
template <class Operation>
std::function<void()> whileAlive(Drawline_GamePlay& controller, Operation operation) {
  return [self = engine::Ref<Drawline_GamePlay>(controller), operation] {
    if (Drawline_GamePlay* live = self.get()) (live->*operation)();
  };
}

}  // namespace

Drawline_GamePlay::Drawline_GamePlay() {
  using C = Drawline_GamePlay;
  registerOperation("Pause", &C::Pause);
  registerOperation("Resume", &C::Resume);
  registerOperation("Next", &C::Next);
  registerOperation("Restart", &C::Restart);
  registerOperation("MainMenu", &C::MainMenu);
  registerOperation("Finish", &C::Finish);
  registerOperation("OnFailed", &C::OnFailed);
  registerOperation("CloseSuccessPanel", &C::CloseSuccessPanel);
  registerOperation("ContinueRegular", &C::ContinueRegular);
  // ContinueRegular invokes this one by its name, so the string there must match this one.
  registerOperation("DelayedCompleteMethod", &C::DelayedCompleteMethod);
  registerOperation("SkipDoubleReward", &C::SkipDoubleReward);
}

void Drawline_GamePlay::start() {
  if (!instance) instance = *this;
  // Pause leaves the engine's time scale at 0, so a new scene sets it back itself.
  engine().setTimeScale(1);
  engine().audio().setPaused(false);
  engine().app().setTargetFrameRate(kTargetFrameRate);
  delay0_1 = engine::WaitSeconds{0.1};
  startRoutine(StartDelay());
}

void Drawline_GamePlay::onDestroy() {
  // Clears the slot only if it is this object's own; start lets an earlier controller keep it.
  if (instance.get() == this) instance.reset();
}

void Drawline_GamePlay::logLevelEvent(std::string_view prefix) const {
  config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get();
  if (!analytics) return;
  // Event numbers run one above currentLevel: level 1 is sent as "drawline_mode_level_started2".
  const std::string number = std::to_string(currentLevel + 1);
  const std::string name = std::string(prefix) + number;
  analytics->Event(name, name, number);
}

engine::Routine Drawline_GamePlay::StartDelay() {
  gameManager = &game::GameManager::Instance();
  if (engine::Slider* bar = UI.fillbar.get()) bar->value = 1;
  show(UI.loading, true);
  co_await delay0_1;
  // Initialized is kept in the GameManager, not in this scene object, so a restarted scene does
  // not load the progress over the running state.
  if (!gameManager->Initialized) {
    if (!game::SaveData::Instance) game::SaveData::Instance = std::make_shared<game::SaveData>();
    game::VKT_SaveLoad::LoadProgress();
    gameManager->Initialized = true;
  }
  // Taken after the block above, so that it holds the save as loading left it.
  DataBaseInstance = game::SaveData::Instance;
  currentLevel = gameManager->currentDrawLineLevel;
  logLevelEvent(kStartedEvent);
  show(UI.handPointer, currentLevel == 0);
  // A level number outside the list shows no level object; the car and the rest still come up.
  if (currentLevel >= 0 && currentLevel < static_cast<int>(Levels.size())) {
    show(Levels[currentLevel], true);
  }
  show(playerCar, true);
  if (currentLevel == kSecondCarLevel) show(externalCar, true);
  if (engine::Text* label = UI.levelText.get()) label->text = "LEVEL " + std::to_string(currentLevel);
  co_await engine::WaitRealtime{kLoadingSeconds};
  ads::VKT_AdsManager::ShowBanner();
  show(UI.loading, false);
}

void Drawline_GamePlay::PlaySound(const engine::AudioClipRef& clip) {
  if (engine::AudioSource* source = Sfx.audioSource.get(); source && clip) {
    source->playOneShot(clip);
  }
}

// ---------------------------------------------------------------------------
// Completion

void Drawline_GamePlay::Finish() { startRoutine(Complete()); }

engine::Routine Drawline_GamePlay::Complete() {
  if (iscompleted) co_return;
  co_await engine::WaitSeconds{kCompleteWait};
  // Checked again after the wait: several Finish calls may have passed the first check, and a
  // failure may have begun in that second. The first to get through sets iscompleted, which also
  // makes failed back out.
  if (iscompleted || failing_) co_return;
  iscompleted = true;
  if (ads::VKT_AdsManager::IsRewardedInterstitialAvailable()) {
    StartCountdownPanel();
  } else {
    startRoutine(FinishDelay());
  }
}

void Drawline_GamePlay::StartCountdownPanel() {
  show(CountdownForRewardedInterAd, true);
  if (ads::VKT_AdsManager::IsRewardedInterstitialAvailable()) {
    countdown_ = startRoutine(countdownStart());
  } else {
    SkipDoubleReward();
  }
}

engine::Routine Drawline_GamePlay::countdownStart() {
  // Each figure stays for countDownTimerDelay, one real second by default, so the ad is asked for
  // after about three.
  for (const char* figure : {"03", "02", "01"}) {
    if (engine::Text* label = CountdownText.get()) label->text = figure;
    co_await countDownTimerDelay;
  }
  if (engine::Text* label = CountdownText.get()) label->text = "00";
  ads::VKT_AdsManager::ShowRewardedInterstitial(
      whileAlive(*this, &Drawline_GamePlay::RewardOnRewardedInterAd),
      whileAlive(*this, &Drawline_GamePlay::SkipDoubleReward));
}

void Drawline_GamePlay::RewardOnRewardedInterAd() {
  // Pays nothing yet. The flag makes FinishDelay double the reward once a button of the pop-up
  // leads there.
  rewardedInterShown = true;
  show(rewardedInterSuccessPopUp, true);
  ads::VKT_AdsManager::ShowBanner();
}

void Drawline_GamePlay::SkipDoubleReward() {
  // The countdown has to stop first, or it would run on and show the ad after the level was paid.
  stopRoutine(countdown_);
  startRoutine(FinishDelay());
}

void Drawline_GamePlay::CloseSuccessPanel() { startRoutine(FinishDelay()); }

void Drawline_GamePlay::ContinueRegular() { invoke("DelayedCompleteMethod", kContinueDelay); }

void Drawline_GamePlay::DelayedCompleteMethod() { startRoutine(FinishDelay()); }

void Drawline_GamePlay::recordCompletion() {
  // Prefers the save taken in StartDelay and falls back to the current one if that never got set.
  game::SaveData* save = DataBaseInstance ? DataBaseInstance.get() : game::SaveData::Instance.get();
  // Levels count from 1 and the completed flags from 0, so level 0 has no flag to set.
  if (!save || currentLevel < 1) return;
  save->normalizeLevelArrays();
  // Slot 0 of Levels is unused, so the last level is size - 1: 21 entries give 20, unless
  // kLevelsPerMode is lower.
  const int levels = std::min<int>(static_cast<int>(Levels.size()) - 1,
                                   game::SaveData::kLevelsPerMode);
  if (currentLevel <= game::SaveData::kLevelsPerMode) {
    save->LevelDrawLineCompleted[currentLevel - 1] = true;
  }
  // Only finishing the newest open level opens another: with LevelDrawLine at 4, finishing 4 makes
  // it 5 and replaying 2 changes nothing.
  if (currentLevel == save->LevelDrawLine && save->LevelDrawLine < levels) ++save->LevelDrawLine;
}

engine::Routine Drawline_GamePlay::FinishDelay() {
  // The pop-up's two buttons, the skip and the countdown all lead here: pay once.
  if (levelReward > 0) co_return;
  show(rewardedInterSuccessPopUp, false);
  show(CountdownForRewardedInterAd, false);
  logLevelEvent(kCompleteEvent);
  // Also marks the level as paid. There is no wait between the check at the top and this line, so
  // a second caller cannot slip in. Level 3 pays 400, or 800 after the rewarded ad.
  levelReward = rewardFor(currentLevel, rewardedInterShown);
  show(playerCar, false);
  show(UI.completePanel, true);
  if (engine::Text* coins = UI.coinsText.get()) coins->text = "+" + std::to_string(levelReward);
  if (game::SaveData* save = game::SaveData::Instance.get()) save->Coins += levelReward;
  recordCompletion();
  co_await delay0_1;
  // Comes after the coins and the completion are recorded, so one save holds both.
  game::VKT_SaveLoad::SaveProgress();
  co_await engine::WaitRealtime{kWinSoundDelay};
  // A player who has just had the rewarded ad is not shown a second one.
  if (!rewardedInterShown) {
    ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnComplete, false);
  }
  show(Sfx.BGSound, false);
  PlaySound(Sfx.Win);
  co_await engine::WaitRealtime{kPanelSettle};
}

// ---------------------------------------------------------------------------
// Failure

void Drawline_GamePlay::OnFailed() { startRoutine(failed()); }

engine::Routine Drawline_GamePlay::failed() {
  // Two zones may each start it; the level fails once, and never after its finish.
  if (failing_ || iscompleted) co_return;
  // Set before the first wait, so a second zone, or a Complete still waiting, finds it and stops.
  failing_ = true;
  show(Sfx.BGSound, false);
  PlaySound(Sfx.failed);
  logLevelEvent(kFailedEvent);
  co_await delay0_1;
  show(UI.failedPanel, true);
  show(playerCar, false);
  co_await delay0_1;
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnFailed, false);
  co_await engine::WaitRealtime{kPanelSettle};
}

// ---------------------------------------------------------------------------
// Pause and the ways out

void Drawline_GamePlay::Pause() {
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnPause, false);
  show(UI.pausePanel, true);
  isPaused = true;
  if (LinesDrawer* drawer = linesDrawer.get()) {
    drawer->DropCurrentLine();
    if (CarController* car = drawer->carController.get()) {
      if (engine::AudioSource* sound = car->EngineSoundS.get()) sound->pause();
    }
  }
  // Halts the waits counted in game time; those in real time, such as the ad countdown, go on.
  engine().setTimeScale(0);
}

void Drawline_GamePlay::Resume() {
  engine().setTimeScale(1);
  isPaused = false;
  if (LinesDrawer* drawer = linesDrawer.get()) {
    drawer->DropCurrentLine();
    // Pause silences the engine in any case, but it starts again only if the car has been set
    // driving.
    if (CarController* car = drawer->carController.get(); car && car->forceInput) {
      if (engine::AudioSource* sound = car->EngineSoundS.get()) sound->play();
    }
  }
  show(UI.pausePanel, false);
}

void Drawline_GamePlay::Restart() { startRoutine(LoadScene(engine().activeScene().name())); }

void Drawline_GamePlay::Next() {
  game::GameManager& state = game::GameManager::Instance();
  ++state.currentDrawLineLevel;
  // Wraps to 1 because slot 0 is unused: with 21 entries, the level after 20 is 1. The number
  // lives in the GameManager, so it outlasts the reload and StartDelay reads it again.
  if (state.currentDrawLineLevel >= static_cast<int>(Levels.size())) state.currentDrawLineLevel = 1;
  Restart();
}

void Drawline_GamePlay::MainMenu() { startRoutine(LoadScene(std::string(game::toString(mainMenu)))); }

// The name is taken by value because the routine outlives the call; a reference to the caller's
// temporary would dangle after the first wait.
engine::Routine Drawline_GamePlay::LoadScene(std::string name) {
  // Must come before the wait below, which counts game time: from the pause panel the scale is 0
  // and the wait would never end.
  engine().setTimeScale(1);
  if (engine::Slider* bar = UI.fillbar.get()) bar->value = 0;
  show(UI.loading, true);
  co_await delay0_1;
  std::shared_ptr<engine::AsyncOperation> load = engine().loadSceneAsync(name);
  if (!load) {
    engine::log::error("Drawline_GamePlay: no scene named '" + name + "' to load");
    co_return;
  }
  while (load->progress() < kLoadShownFrom) {
    if (engine::Slider* bar = UI.fillbar.get()) {
      // Progress 0.5 shows as 0.5 and anything above 0.9 as a full bar; the loop ends at 0.98.
      bar->value = load->progress() > kLoadFullFrom ? 1 : load->progress();
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace drawline
