#pragma once
// The open world's manager: one per open-world scene, reachable as
// OpenWorld_GameplayManager::Instance while it lives. It runs the mode on top
// of the gameplay controller (VKT_GameController), whose vehicle `player`,
// HUD panels (Game_Elements) and sounds it uses:
//   - start-up: the environment on, the touch controls, the vehicle handed to
//     the PlayerManager 0.6 s after the first frame;
//   - the mission timer, counted down per frame while a timed mission runs
//     and shown as mm:ss in the controller's Timer_txt;
//   - the coin balance (SaveData.Coins) and its HUD text;
//   - the fuel economy: the gauge, the warning, empty-tank, refill and
//     no-cash panels, the four ways to refill and the fuel station;
//   - the one-shot nitrous button and the offer that brings it back;
//   - the vehicle-control settings, the respawn, the periodic in-game
//     interstitial on AdLapsedTime, the minimap switch and the ways out;
//   - the mission flow (open_world_mission_flow.cpp): offer, accept, reject,
//     run, complete, fail, restart, pause, quit.
//
// Buttons and delayed calls use the operations without arguments by their
// names ("ChallangeAcceptBtn", "Restart_BTN", "RefillFuelForCash", ...).
// Waits are in game time unless they surround an interstitial (real time).

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "openworld/open_world_mission_type.h"

namespace kits {
class Minimap;
class RaceManager;
class VehicleController;
}  // namespace kits

namespace game {

class CarHandler;
class MissionHandler;
class VKT_GameController;

class OpenWorld_GameplayManager : public engine::Behaviour<OpenWorld_GameplayManager> {
 public:
  enum class ControllerBehaviourType { Simulator = 0, Racing = 1, Drift = 2, Semi_Arcade = 3, Fun = 4 };
  enum class VehicleControl { Keyboard = 0, Touch = 1 };

  static constexpr float kInitializeDelay = 0.6f;   // seconds after the first frame
  static constexpr float kNoCashSeconds = 1.5f;     // game time the no-cash notice stays
  static constexpr float kNosOfferSeconds = 3 + 1;  // game time until nitrous is offered again
  static constexpr float kSceneChangeDelay = 0.4f;  // real time before a scene change

  // The manager of the open-world scene; empty when none lives.
  static inline engine::EngineRef<OpenWorld_GameplayManager> Instance;
  // Hunting targets still to reach in the running mission.
  static inline engine::EngineValue<int> currentHuntTarget{0};

  // --- Settings (scene data) ---
  ControllerBehaviourType ref_BehaviourType = ControllerBehaviourType::Semi_Arcade;
  VehicleControl ref_VehicleControl = VehicleControl::Touch;
  engine::Ref<engine::GameObject> parentEnvironment;
  engine::Ref<engine::GameObject> parentCanvas;
  engine::Ref<engine::GameObject> envoirment;
  engine::Ref<engine::GameObject> testDrivePoints;
  engine::Ref<engine::GameObject> checkPoints;
  engine::Ref<engine::GameObject> coins;
  std::vector<engine::Ref<engine::GameObject>> RacingLevels;
  std::vector<engine::Ref<engine::GameObject>> stuntLevels;
  std::vector<engine::Ref<engine::GameObject>> timeTrialLevels;
  std::vector<engine::Ref<engine::GameObject>> hiddenFlagLevels;
  std::vector<engine::Ref<engine::GameObject>> transportLevels;
  std::vector<engine::Ref<engine::GameObject>> huntingLevels;
  std::vector<engine::Ref<engine::GameObject>> coinsCollectLevels;
  std::vector<std::string> challangeObjectives;  // by OpenWorldMissionType
  int rewardPerLevel = 500;                      // coins for a completed mission
  int fuelPricePerRefill = 200;                  // coins for a full tank at a station
  engine::Ref<engine::GameObject> RSGK_Assets;   // the race's objects, active while one runs
  engine::Ref<kits::RaceManager> raceManager;    // on RSGK_Assets
  engine::Ref<engine::GameObject> racingPausePanel;
  engine::Ref<engine::GameObject> missionPausePanel;
  engine::Ref<engine::GameObject> missionCompletedPanel;
  engine::Ref<engine::GameObject> missionFailedPanel;
  engine::Ref<engine::GameObject> objectivePanel;
  engine::Ref<engine::GameObject> loadingPanel;
  engine::Ref<engine::GameObject> minimapCanvas;
  engine::Ref<kits::Minimap> minimap;  // on minimapCanvas: marks the running mission's goal
  engine::Ref<engine::GameObject> missionPauseBtn;
  // The nitrous button; empty: the gameplay HUD's (Game_Elements.NosBtn).
  engine::Ref<engine::GameObject> nosBtn;
  engine::Ref<engine::GameObject> nosRewardBtn;
  engine::Ref<engine::Slider> fuelSlider;
  engine::Ref<engine::Text> fuelText;
  engine::Ref<engine::Text> objText;
  engine::Ref<engine::Text> totalcoinsTxT;
  engine::Ref<engine::Text> totalcoinsTxTRace;
  engine::Ref<engine::Text> lvlearnedcoins;
  engine::Ref<engine::GameObject> AdBreakScreen;
  engine::Ref<engine::GameObject> testCarPos;

  // --- Run-time state ---
  engine::Ref<MissionHandler> currentMission;
  bool isMissionStarted = false;
  bool isMissionOver = false;
  bool useTimer = false;
  float timeRemaining = 60;  // seconds
  engine::Ref<engine::Text> timerText;
  bool timerIsRunning = false;
  bool showMinimap = true;
  bool reActivateTriggerNow = false;
  engine::Ref<engine::GameObject> currentSpawnPos;

  OpenWorld_GameplayManager();

  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onDestroy() override;

  // --- Start-up, coins, timer ---
  void InitializeOpenWorld();
  void UpdateCoinsText();
  void AddCoins(int coinsToAdd);
  void TimerStatus();
  void UpdateTimeText();

  // --- Fuel ---
  void UpdateFuelMeter(int fuelAmount);
  void HandleFuelWarningPanel(bool status);
  void HandleFuelRefillPanel(bool status);
  void HandleFuelRefillByADPanel(bool status);
  void HandleNoCashPanel(bool status);
  void HideNoCashPanel();
  void RefillFuelForCash();
  void RefillFuelForExtraCash();
  void RefillFuelForAD();
  void RefillReward();
  void GiveFreeFuelWithInter();
  // Hides the refill, warning and empty-tank panels.
  void CloseFuelPanels();

  // --- Nitrous ---
  void NosButton();
  void RewardNOS();
  void GiveNOS();
  void HandleNosRewardBtn(bool status);
  // The nitrous offer: a rewarded video whose reward is RewardNOS.
  void NosRewardVideo();
  void ShowNosRewardBtn();

  // --- Vehicle controls, minimap, respawn ---
  void SetControllerBehaviour();
  void SetController(int index);
  void HandleMiniMapCanvas(bool status);
  void RespawnAtRandomPoint();

  // --- Leaving ---
  void MainMenu();
  void Home_BTN();
  void LoadScene(const std::string& sceneName);
  engine::Routine IEm_LoadScene(std::string sceneName);
  void Settings_Btn() {}
  void Radio_BTN() {}
  void InitializeLevels() {}

  // --- Missions (open_world_mission_flow.cpp) ---
  void ChallangeAcceptBtn();
  void ChallangeRejecetBtn();
  void ChallangeCompleted();
  void ChallangeFailed();
  void ShowAdOnMissionComplete();
  void UpdateWinTexts();
  void MissionCompleted();
  void WinScreenPanel();
  void MissionFailed();
  void Next_BTN();
  void Quit_Mission();
  void Restart_BTN();
  void Pause_Mission();
  void Resume_Mission();
  void Next_Btn_RacePanel();
  void RewardedAd_NextLvl() { Next_BTN(); }
  void DoubleRewarded() {}
  void SkipLVLRewarded() {}
  void Coins300RewardedAD() {}
  void NOSRewarded() {}
  void MissionPaused(bool isflag, float timecale = 0);
  void HandleMissionPauseBtn(bool status);
  void HandleRaceScripts(bool status);

  // The mission list of a challenge kind; empty for the other kinds.
  std::vector<engine::Ref<engine::GameObject>>& levelsOf(OpenWorldMissionType type);
  // The current mission's kind, when there is a current mission.
  bool currentKind(OpenWorldMissionType& out) const;

  // The routines behind the flows; public so tests can follow them.
  engine::Routine InitializeAfterDelay();
  engine::Routine NosOfferDelay();
  engine::Routine ShowInGameAD();
  engine::Routine DelayBeforeRaceStart();
  engine::Routine IEm_CompleteMissionSuccessfully();
  engine::Routine IEM_missionFailedDelay();
  engine::Routine AdWithDelayNext();
  engine::Routine AdWithDelayRace();
  engine::Routine ReSpawnDealy();
  engine::Routine QuitDealy();
  engine::Routine ReStartDelay();

  // The race's side (open_world_race.cpp): the vehicle in play goes to the
  // race manager (PlayerManager::SetPlayerCar); a race mission gives it its
  // track; the gameplay controller's pause holds the race.
  void raceSetPlayerCar(engine::GameObject& car);
  void startRace(MissionHandler& mission);
  void endRaceScripts();
  void toggleRacePause();
  // The minimap's goal marker on the mission's goal; none for nullptr.
  void markGoal(const MissionHandler* mission);
  // The nitrous button: nosBtn, or the gameplay HUD's when that is empty.
  engine::GameObject* nitrousButton() const;
  // The button is there to press (shown, not used up); the keys and the pad boost only then.
  bool nitrousAvailable() const;

  // The vehicle in play (the controller's player) and its parts; nullptr when absent.
  engine::GameObject* playerVehicle() const;
  CarHandler* playerCarHandler() const;
  kits::VehicleController* playerController() const;

 private:
  static VKT_GameController* controller();
  static void show(const engine::Ref<engine::GameObject>& object, bool active);
  void fadeOut(float seconds);
  void fadeIn(float seconds);
  void stopWaterLoop();
  void playOnce(bool completed);
  // Stops the vehicle where it is (kinematic, frozen, inactive), as the
  // respawns and restarts do first.
  void parkVehicle();
  // The reset of Next_BTN and Quit_Mission.
  void leaveMission();
  // Ends the gameplay controller's pause when a pause panel's button leaves it.
  void resumeIfPaused();
  // The fuel panels' buttons say what a tank costs.
  void showPrices(VKT_GameController& level);
  void missionEvent(std::string_view value);
  // A callback that reaches this manager only while it lives.
  std::function<void()> whileAlive(void (OpenWorld_GameplayManager::*operation)());

  engine::RoutineHandle nosOffer_;
  bool timerPaused_ = false;  // Pause_Mission stopped a running timer
  engine::RoutineHandle outcome_;
};

// "mm:ss" of whole seconds, as the mission timer shows it.
std::string formatMissionTime(float seconds);

}  // namespace game
