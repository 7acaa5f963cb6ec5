// The manager's mission flow: accepting or rejecting an offer, the start of
// a race, completion with its reward and ad break, failure with its panel,
// restart, quit, pause, and the way back to where the challenge began.

#include "ads/vkt_ads_manager.h"
#include "config/firebase_analytics.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/trolly.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"
#include "openworld/car_handler.h"
#include "openworld/mission_handler.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/player_manager.h"
#include "openworld/random_car_manager.h"
#include "state/save_data.h"

namespace game {

namespace {

// The mission routines also wait this long after starting a fade, so the next step begins once the
// fade has run its course.
constexpr float kFade = 1;           // seconds of every mission fade
constexpr float kRestartFadeIn = 1.5f;
constexpr float kFailDrag = 2;

// Null for a missing vehicle as well as for one without a Trolly, so a caller needs a single test.
Trolly* trolleyOf(engine::GameObject* vehicle) {
  return vehicle ? vehicle->getComponent<Trolly>() : nullptr;
}

}  // namespace

std::vector<engine::Ref<engine::GameObject>>& OpenWorld_GameplayManager::levelsOf(
    OpenWorldMissionType type) {
  // Fuel stations and test-drive cars have no missions, yet the returned reference needs something
  // to refer to. The static outlives the call, and clearing it on each such request drops anything
  // a caller may have put into it.
  static std::vector<engine::Ref<engine::GameObject>> none;
  switch (type) {
    case OpenWorldMissionType::Racing_Challange:
      return RacingLevels;
    case OpenWorldMissionType::Stunt_Challange:
      return stuntLevels;
    case OpenWorldMissionType::TimeTrial_Challange:
      return timeTrialLevels;
    case OpenWorldMissionType::HiddenFlag_Challange:
      return hiddenFlagLevels;
    case OpenWorldMissionType::Transport_Challange:
      return transportLevels;
    case OpenWorldMissionType::Hunting_Challange:
      return huntingLevels;
    case OpenWorldMissionType::CoinsCollect_Challange:
      return coinsCollectLevels;
    default:
      none.clear();
      return none;
  }
}

// `out` is written only when the result is true. Callers leave their variable uninitialised, so
// they must test the result before reading it, as in `currentKind(kind) && kind == ...`.
bool OpenWorld_GameplayManager::currentKind(OpenWorldMissionType& out) const {
  const MissionHandler* mission = currentMission.get();
  if (!mission) return false;
  out = mission->missionType;
  return true;
}

// Depends on currentMission still being set; without one the event is dropped. The kind's name
// fills the first two arguments, so a finished stunt sends Stunt_Challange, Stunt_Challange,
// _Completed.
void OpenWorld_GameplayManager::missionEvent(std::string_view value) {
  OpenWorldMissionType kind;
  if (!currentKind(kind)) return;
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    analytics->Event(toString(kind), toString(kind), value);
  }
}

void OpenWorld_GameplayManager::playOnce(bool completed) {
  VKT_GameController* level = controller();
  if (!level) return;
  engine::GameObject* source = level->FX_AudioSource.get();
  auto* audio = source ? source->getComponent<engine::AudioSource>() : nullptr;
  if (!audio) return;
  audio->playOneShot(completed ? level->SFX_Elements.LevelCompleteSFX
                               : level->SFX_Elements.LevelFailedSFX);
}

// Brings the vehicle to a dead stop and hides it; the respawn and restart routines call this just
// before ReSpawnPlayerCar. The body is left kinematic, frozen and inactive, so a caller has to see
// that the vehicle is put back in play afterwards.
void OpenWorld_GameplayManager::parkVehicle() {
  engine::GameObject* vehicle = playerVehicle();
  if (!vehicle) return;
  if (CarHandler* car = vehicle->getComponent<CarHandler>()) car->HideWaterAndMud();
  if (auto* body = vehicle->getComponent<engine::Rigidbody>()) {
    body->setVelocity({});
    body->setAngularVelocity({});
    body->setKinematic(true);
    body->setConstraints(engine::RigidbodyConstraints::FreezeAll);
  }
  vehicle->setActive(false);
}

// ---------------------------------------------------------------------------
// The offer

void OpenWorld_GameplayManager::ChallangeAcceptBtn() {
  // Covers the screen while the mission is set up. For a race, DelayBeforeRaceStart uncovers it
  // again as its last step.
  fadeOut(kFade);
  engine().setTimeScale(1);
  timerIsRunning = true;
  show(objectivePanel, false);
  HandleMiniMapCanvas(true);
  missionEvent("Accepted");
  MissionHandler* mission = currentMission.get();
  if (!mission) return;
  // A race needs its manager configured and the vehicle hidden before the mission object goes
  // active, hence the routine. The other kinds start as soon as their object is activated.
  if (mission->missionType == OpenWorldMissionType::Racing_Challange) {
    startRoutine(DelayBeforeRaceStart());
  } else {
    mission->gameObject().setActive(true);
  }
}

void OpenWorld_GameplayManager::ChallangeRejecetBtn() {
  missionEvent("Rejected");
  timerIsRunning = false;
  show(objectivePanel, false);
  // A rejected offer is left the same way as a running mission: the vehicle goes back to
  // currentSpawnPos, which the trigger may have set on entry.
  Quit_Mission();
}

engine::Routine OpenWorld_GameplayManager::DelayBeforeRaceStart() {
  // Keeps its own reference, so a change of currentMission during the wait cannot switch missions
  // halfway. The reference is tested again after the wait because the mission may be gone by then.
  const engine::Ref<MissionHandler> mission = currentMission;
  if (!mission) co_return;
  // Hands over laps, opponents, skill and track containers first; the race scripts, the race
  // assets and the mission object are switched on only after the wait.
  startRace(*mission);
  if (engine::GameObject* vehicle = playerVehicle()) vehicle->setActive(false);
  co_await engine::WaitSeconds{0.02};
  if (!mission) co_return;
  HandleRaceScripts(true);
  show(RSGK_Assets, true);
  mission->gameObject().setActive(true);
  show(checkPoints, false);
  // The race puts the vehicle on its grid: uncover it there.
  fadeIn(kFade);
}

// ---------------------------------------------------------------------------
// Completion

void OpenWorld_GameplayManager::ChallangeCompleted() {
  // Stays set through the whole closing sequence, until MissionCompleted clears it.
  isMissionOver = true;
  if (engine::GameObject* vehicle = playerVehicle()) {
    if (auto* body = vehicle->getComponent<engine::Rigidbody>()) {
      body->setConstraints(engine::RigidbodyConstraints::None);
    }
    if (auto* drive = vehicle->getComponent<kits::VehicleController>()) drive->engineRunning = false;
  }
  // outcome_ holds one closing sequence at a time: a completion replaces a pending failure and the
  // other way round, so two result panels are not queued together.
  stopRoutine(outcome_);
  outcome_ = startRoutine(IEm_CompleteMissionSuccessfully());
}

// In game time: 0.2 s of play, 1 s fading out, 2 s covered, 1 s fading in. The win panel therefore
// comes about 4.2 s after completion.
engine::Routine OpenWorld_GameplayManager::IEm_CompleteMissionSuccessfully() {
  co_await engine::WaitSeconds{0.2};
  fadeOut(kFade);
  co_await engine::WaitSeconds{kFade};
  co_await engine::WaitSeconds{2};
  fadeIn(kFade);
  co_await engine::WaitSeconds{kFade};
  WinScreenPanel();
}

void OpenWorld_GameplayManager::WinScreenPanel() {
  MissionCompleted();
  stopWaterLoop();
}

void OpenWorld_GameplayManager::resumeRandomCarOffer() {
  // A transport challenge suspended it (MissionHandler); it comes back as
  // it does after a flag.
  if (RandomCarManager* offer = RandomCarManager::Instance.get()) offer->EnableRandomJeepsButton();
}

void OpenWorld_GameplayManager::MissionCompleted() {
  isMissionOver = false;
  OpenWorldMissionType kind;
  if (currentKind(kind) && kind == OpenWorldMissionType::Transport_Challange) {
    show(testDrivePoints, true);
    resumeRandomCarOffer();
  }
  playOnce(true);
  // Sends the event and starts a routine that first waits in real time, 4 s for a race and 2 s
  // otherwise. The texts and the panel below are thus in place before the ad-break screen covers
  // them.
  ShowAdOnMissionComplete();
  UpdateWinTexts();
  // The reward is shown until the vehicle is back where the challenge began.
  show(missionCompletedPanel, true);
}

void OpenWorld_GameplayManager::ShowAdOnMissionComplete() {
  missionEvent("_Completed");
  OpenWorldMissionType kind;
  const bool race = currentKind(kind) && kind == OpenWorldMissionType::Racing_Challange;
  // The choice also decides how the mission is left: the race routine ends in a scene reload, the
  // other one in a respawn within the running scene.
  startRoutine(race ? AdWithDelayRace() : AdWithDelayNext());
}

void OpenWorld_GameplayManager::UpdateWinTexts() {
  // Each call pays the reward, so it must run once per win. The coins are added before the balance
  // is read below, so the totals shown can include them: 500 coins and a reward of 100 should read
  // 100 earned, 600 in total.
  AddCoins(rewardPerLevel);
  if (engine::Text* text = lvlearnedcoins.get()) text->text = std::to_string(rewardPerLevel);
  const std::string balance = SaveData::Instance ? std::to_string(SaveData::Instance->Coins) : "0";
  if (engine::Text* text = totalcoinsTxT.get()) text->text = balance;
  if (engine::Text* text = totalcoinsTxTRace.get()) text->text = balance;
}

// Waits in real time, so the sequence moves on even at time scale 0. The ad-break screen is up for
// 1 s before the ad is requested and 0.2 s after; Next_BTN then follows without looking at whether
// an ad was shown.
engine::Routine OpenWorld_GameplayManager::AdWithDelayNext() {
  co_await engine::WaitRealtime{2};
  show(AdBreakScreen, true);
  co_await engine::WaitRealtime{1};
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnComplete, false);
  co_await engine::WaitRealtime{0.2};
  show(AdBreakScreen, false);
  Next_BTN();
}

engine::Routine OpenWorld_GameplayManager::AdWithDelayRace() {
  co_await engine::WaitRealtime{4};
  show(AdBreakScreen, true);
  co_await engine::WaitRealtime{1};
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnComplete, false);
  co_await engine::WaitRealtime{0.2};
  show(AdBreakScreen, false);
  Next_Btn_RacePanel();
}

// ---------------------------------------------------------------------------
// Failure

void OpenWorld_GameplayManager::ChallangeFailed() {
  // MissionFailed does not clear this; it stays set until Restart_BTN or leaveMission resets it.
  isMissionOver = true;
  if (engine::GameObject* vehicle = playerVehicle()) {
    if (auto* body = vehicle->getComponent<engine::Rigidbody>()) {
      // The velocity is left as it is, so the vehicle coasts with its engine off and the drag
      // slows it during the delay before the panel.
      body->setDrag(kFailDrag);
      body->setConstraints(engine::RigidbodyConstraints::None);
    }
    if (auto* drive = vehicle->getComponent<kits::VehicleController>()) drive->engineRunning = false;
  }
  stopRoutine(outcome_);
  outcome_ = startRoutine(IEM_missionFailedDelay());
}

// In game time: 1 s of play, 1 s fading out, 3 s covered, 1 s fading in, so the failure panel
// comes after about 6 s.
engine::Routine OpenWorld_GameplayManager::IEM_missionFailedDelay() {
  co_await engine::WaitSeconds{1};
  fadeOut(kFade);
  stopWaterLoop();
  co_await engine::WaitSeconds{kFade};
  co_await engine::WaitSeconds{3};
  fadeIn(kFade);
  co_await engine::WaitSeconds{kFade};
  MissionFailed();
}

// Starts no routine to leave the mission, unlike MissionCompleted: the panel stays until
// ReStartDelay or QuitDealy hides it.
void OpenWorld_GameplayManager::MissionFailed() {
  missionEvent("_failed");
  OpenWorldMissionType kind;
  if (currentKind(kind) && kind == OpenWorldMissionType::Transport_Challange) {
    // Only the test-drive points return here. The random-car offer is resumed by QuitDealy, when
    // the mission is left for good.
    show(testDrivePoints, true);
  }
  playOnce(false);
  show(missionFailedPanel, true);
  ads::VKT_AdsManager::ShowInterstitial(config::AD_Placeholders::OnComplete, true);
}

// ---------------------------------------------------------------------------
// Leaving a mission

void OpenWorld_GameplayManager::leaveMission() {
  useTimer = false;
  // The routines that follow wait in game time and would not advance at scale 0.
  engine().setTimeScale(1);
  isMissionStarted = false;
  isMissionOver = false;
  fadeOut(kFade);
  show(envoirment, true);
  show(checkPoints, true);
  // The object is switched off but currentMission is kept, since QuitDealy still reads its kind
  // after this.
  if (MissionHandler* mission = currentMission.get()) mission->gameObject().setActive(false);
  show(coins, false);
  HandleMissionPauseBtn(false);
  if (VKT_GameController* level = controller()) {
    // Out of a mission there is no time to buy: both time offers go.
    show(level->Game_Elements.doubleTimeBtn, false);
    show(level->Game_Elements.unlimitedTimeBtn, false);
  }
  if (Trolly* trolley = trolleyOf(playerVehicle())) trolley->HandleTrollyState(false);
  // A null mission removes the goal marker from the minimap without placing another.
  markGoal(nullptr);
}

void OpenWorld_GameplayManager::resumeIfPaused() {
  // Left from a pause panel: the gameplay controller's pause ends first.
  if (engine().timeScale() == 0) {
    if (VKT_GameController* level = controller()) level->ResumeGame();
  }
  MissionPaused(false);
}

void OpenWorld_GameplayManager::Next_BTN() {
  leaveMission();
  startRoutine(ReSpawnDealy());
}

void OpenWorld_GameplayManager::Quit_Mission() {
  // Must come before leaveMission, which sets the time scale to 1: after that the test for 0 would
  // fail and ResumeGame would be skipped.
  resumeIfPaused();
  leaveMission();
  HandleNosRewardBtn(false);
  startRoutine(QuitDealy());
}

// Runs behind the fade that leaveMission started: the vehicle is parked, then respawned at
// currentSpawnPos, and the panels and race assets are cleared after short waits.
engine::Routine OpenWorld_GameplayManager::ReSpawnDealy() {
  parkVehicle();
  if (PlayerManager* players = PlayerManager::Instance.get()) {
    if (engine::GameObject* point = currentSpawnPos.get()) players->ReSpawnPlayerCar(*point);
  }
  co_await engine::WaitSeconds{0.5};
  show(RSGK_Assets, false);
  endRaceScripts();
  co_await engine::WaitSeconds{0.1};
  show(missionCompletedPanel, false);
  ads::VKT_AdsManager::HideAdaptiveBanner();
  ads::VKT_AdsManager::ShowBanner();
  HandleMiniMapCanvas(true);
  // Set after the respawn, so a used trigger measures its distance from the vehicle's new place
  // before it switches itself on again.
  reActivateTriggerNow = true;
}

engine::Routine OpenWorld_GameplayManager::QuitDealy() {
  OpenWorldMissionType kind;
  // Read before the first wait, so the cleanup below fits the mission being quit even if
  // currentMission changes meanwhile.
  const bool transport = currentKind(kind) && kind == OpenWorldMissionType::Transport_Challange;
  parkVehicle();
  if (PlayerManager* players = PlayerManager::Instance.get()) {
    if (engine::GameObject* point = currentSpawnPos.get()) players->ReSpawnPlayerCar(*point);
  }
  co_await engine::WaitSeconds{0.5};
  show(RSGK_Assets, false);
  endRaceScripts();
  if (transport) {
    show(testDrivePoints, true);
    resumeRandomCarOffer();
  }
  co_await engine::WaitSeconds{0.1};
  // Quitting is possible from the failure panel or the pause panel, so each mission panel is
  // hidden whichever was open.
  show(missionCompletedPanel, false);
  show(missionFailedPanel, false);
  show(missionPausePanel, false);
  ads::VKT_AdsManager::HideAdaptiveBanner();
  ads::VKT_AdsManager::ShowBanner();
  HandleMiniMapCanvas(true);
  reActivateTriggerNow = true;
}

// ---------------------------------------------------------------------------
// Restart

void OpenWorld_GameplayManager::Restart_BTN() {
  MissionHandler* mission = currentMission.get();
  resumeIfPaused();
  engine().setTimeScale(1);
  isMissionOver = false;
  // A win or failure sequence still waiting would otherwise open its panel over the restarted
  // mission.
  stopRoutine(outcome_);
  fadeOut(kFade);
  if (!mission) return;
  mission->gameObject().setActive(false);
  // Set while the object is inactive, so the mission finds the flag in place when ReStartDelay
  // activates it again.
  mission->missionReplayed = true;
  startRoutine(ReStartDelay());
}

engine::Routine OpenWorld_GameplayManager::ReStartDelay() {
  const engine::Ref<MissionHandler> mission = currentMission;
  if (!mission) co_return;
  parkVehicle();
  if (PlayerManager* players = PlayerManager::Instance.get()) {
    // A restart goes back to the mission's own start point, not to currentSpawnPos, where the
    // challenge was entered.
    if (engine::GameObject* start = mission->missionStartPoint.get()) {
      players->ReSpawnPlayerCar(*start);
    }
  }
  timerIsRunning = true;
  useTimer = mission->timeBasedTask;
  // The full time is given again: with a taskTime of 90, a run that failed at 0 starts over at 90.
  // useTimer is reloaded too, so an untimed mission stays untimed.
  timeRemaining = mission->taskTime;
  co_await engine::WaitSeconds{0.2};
  if (!mission) co_return;
  VKT_GameController* level = controller();
  if (mission->missionType == OpenWorldMissionType::Transport_Challange) {
    // The count of the previous attempt must not carry over into the new one. The loading panel
    // then covers the next second.
    if (level) level->ObjectCount = 0;
    if (engine::GameObject* vehicle = playerVehicle()) {
      if (auto* load = vehicle->getComponentInChildren<TrollyPropsHandler>(true)) {
        load->HandleRoofCollider(TrollyPropsHandler::kOpenWorldLidSeconds);
      }
    }
    show(loadingPanel, true);
    co_await engine::WaitSeconds{1};
    show(loadingPanel, false);
  } else if (mission->missionType == OpenWorldMissionType::CoinsCollect_Challange) {
    show(coins, true);
    if (level) {
      // The double-time offer returns for the new attempt, and the unlimited one starts hidden.
      show(level->Game_Elements.doubleTimeBtn, true);
      show(level->Game_Elements.unlimitedTimeBtn, false);
    }
  }
  if (!mission) co_return;
  // Comes after the respawn, the timer and the per-kind reset, so the mission wakes up to a state
  // that is already prepared.
  mission->gameObject().setActive(true);
  show(missionCompletedPanel, false);
  show(missionFailedPanel, false);
  show(missionPausePanel, false);
  ads::VKT_AdsManager::HideAdaptiveBanner();
  ads::VKT_AdsManager::ShowBanner();
  HandleMissionPauseBtn(true);
  if (level) show(level->Controlls, true);
  fadeIn(kRestartFadeIn);
}

// ---------------------------------------------------------------------------
// Race end, pause

void OpenWorld_GameplayManager::Next_Btn_RacePanel() {
  GameManager::Instance().resetCarFuel = true;
  // The reload below discards this vehicle, so its fuel level is stored in GameManager first, with
  // resetCarFuel marking it.
  if (kits::VehicleController* drive = playerController()) GameManager::Instance().carFuelLeft = drive->fuelTank;
  if (PlayerManager* players = PlayerManager::Instance.get()) {
    // Entries 0 to 2 are left alone: with five entries, cars 3 and 4 are destroyed. The
    // race-finished callback runs the same loop, and the null test skips entries without a car.
    for (std::size_t i = 3; i < players->aiRaceCars.size(); ++i) {
      if (engine::GameObject* car = players->aiRaceCars[i].get()) engine().destroy(*car);
    }
  }
  LoadScene(engine().activeScene().name());
}

void OpenWorld_GameplayManager::Pause_Mission() {
  if (currentMission) {
    MissionPaused(true);
    // Remembers whether the timer was running, so Resume_Mission can tell a paused timer from one
    // that had already stopped.
    timerPaused_ = timerIsRunning;
    timerIsRunning = false;
  }
  if (VKT_GameController* level = controller()) level->PauseGame();
}

void OpenWorld_GameplayManager::Resume_Mission() {
  if (currentMission) {
    MissionPaused(false);
    // Only a timer the pause stopped runs on: one that ran out stays out.
    if (timerPaused_) timerIsRunning = true;
    timerPaused_ = false;
  }
  if (VKT_GameController* level = controller()) level->ResumeGame();
}

// Does nothing without a current mission. The time scale argument is ignored; PauseGame and
// ResumeGame are called separately by the callers.
void OpenWorld_GameplayManager::MissionPaused(bool isflag, float /*timecale*/) {
  OpenWorldMissionType kind;
  if (!currentKind(kind)) return;
  show(kind == OpenWorldMissionType::Racing_Challange ? racingPausePanel : missionPausePanel,
       isflag);
}

// What it switches is the restart button inside the pause panel: leaveMission hides it and
// ReStartDelay shows it, as there is nothing to restart outside a mission.
void OpenWorld_GameplayManager::HandleMissionPauseBtn(bool status) {
  if (VKT_GameController* level = controller()) {
    show(level->Game_Elements.restartBtnPausePanel, status);
  }
}

}  // namespace game
