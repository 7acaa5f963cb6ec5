#pragma once
// The gameplay scene's controller: sets up the chosen level of the career,
// cargo, parking or stunt mode (or the open world), spawns the vehicle with
// the mode's tuning, runs the level timer and the nitrous boost, counts the
// coins, and turns a completion or a loss into its panels, progress, events
// and ads. It also serves the HUD's buttons (pause, retry, next, main menu,
// reset, tutorial) and the rewarded offers that interrupt an outcome.
//
// One per gameplay scene, reachable as VKT_GameController::instance while it
// lives. What differs by mode is in its mode part (gameplay/modes/), made at
// the start for the current mode. Scene data fills the settings below; the run-time state starts from
// its defaults with every scene load, so a retry starts the level afresh.
//
// The scene is expected to hold an object "SFXController": the one-shot
// effects source "FX_AudioSource" is made under it at the start. The vehicle
// templates' children are found by position: 0 the end view, 6 the nitrous
// particles (kits/vehicle/vehicle_templates.h).
//
// Buttons and delayed calls use the operations without arguments by their
// names ("PauseGame", "ResumeGame", "RetryLevel", "NextLevel", "MainMenu",
// "GoToGarage", "CheckTutorial", "TutorialComplete", "NOSDown", "NOSUp",
// "ResetPosition", "CloseSuccessPanel", "ContinueRegular", "GiveDoubleReward",
// "TimerPauseVideo", "ChangeControlRewardedVideo0", ...); Coin, OnLevelCheck,
// TestDriveByAD, RefillByAD and ReSpawnTestVehicle take an argument and are
// called directly.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ad_placeholders.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "gameplay/level_data.h"
#include "gameplay/level_run.h"
#include "gameplay/modes/mode_part.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/vehicle_events.h"
#include "state/current_mode.h"
#include "state/game_manager.h"

namespace engine {
class Rigidbody;
}

namespace game {

class VKT_GameController : public engine::Behaviour<VKT_GameController>, public LevelController {
 public:
  // The controller of the running gameplay scene; set at its start when none is.
  static inline engine::EngineRef<VKT_GameController> instance;

  // The vehicles raise these; the controller listens while it is enabled.
  static kits::ProcessEvent& OnJeepDamage() { return kits::VehicleEvents::OnJeepDamage; }
  static kits::ProcessEvent& OnJeepRepair() { return kits::VehicleEvents::OnJeepRepair; }

  // --- Settings (scene data) ---
  Scenes PreviousScene = Scenes::MainMenu;         // the main-menu button
  Scenes NextScene = Scenes::GamePlay;             // the next-level button
  Scenes LevelSelection = Scenes::LevelSelection;  // after a level opened by a video
  Game_Dialogues Game_Elements;
  engine::Ref<engine::GameObject> stuntStartAnim;
  SFX_Objects SFX_Elements;
  // Vehicle templates by vehicle index (owned by the content library).
  std::vector<const engine::GameObject*> allPlayers;
  std::vector<const engine::GameObject*> stuntPlayers;
  std::vector<const engine::GameObject*> openWorldPlayers;
  int PlayableLevels = 6;          // the last one ends the mode
  std::vector<Level_Data> Levels;  // career, by level number - 1
  std::vector<Level_Data> CargoLevels;
  std::vector<Level_Data> ParkingLevels;
  Level_Data StuntLevel;                      // the one spawn point of every stunt level
  std::vector<LevelDataHandler> StuntLevels;  // by level number - 1
  std::vector<engine::Ref<engine::GameObject>> openWorldSpawnPoints;
  float GameWinDelay = 2;    // seconds of game time before the completion offers
  float GameLooseDelay = 2;  // seconds of game time before the failure panel
  engine::Ref<engine::GameObject> Rain;
  engine::Ref<engine::GameObject> DirectionalLight;
  engine::Ref<engine::GameObject> RainyDirectionalLight;
  engine::Ref<engine::GameObject> WindParticle;
  engine::Ref<engine::GameObject> ThunderEffect;
  engine::Ref<engine::GameObject> Controlls;  // the on-screen driving controls
  engine::Ref<engine::Text> CoinsCollect;
  engine::Ref<engine::Text> LevelNo;
  engine::Ref<engine::Image> LandSlidingImage;
  engine::RenderSettings RainySky;  // the sky of rain, wind and stunt levels
  engine::Ref<kits::ChaseCamera> MainCamera;
  engine::Ref<engine::GameObject> _rateUsManager;  // the rating prompt, shown when set
  engine::Ref<engine::GameObject> CountdownForRewardedInterAd;
  engine::Ref<engine::GameObject> rewardedInterSuccessPopUp;
  engine::Ref<engine::Text> CountdownText;
  engine::Ref<engine::AudioSource> NosSfx;
  engine::Ref<engine::Text> FailReasonText;  // the failure panel's line that says why

  // --- Run-time state ---
  int currentLevel = 1;
  engine::Ref<engine::GameObject> player;
  engine::Vec3 spawnPos;
  engine::Quat spawnRot;
  engine::Ref<engine::GameObject> lastSpawnPoint;
  engine::Ref<engine::GameObject> currentMissionSpawnPoint;
  engine::Ref<engine::GameObject> lastSpawnPlayer;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::GameObject> playerNosParticles;
  bool isTimerEnabled = false;
  float LevelTime = 0;  // seconds left
  int CoinsCount = 0;
  int ObjectCount = 0;  // trolley loads fallen
  bool isNos = false;
  bool canNos = true;
  float velocityPushFloat = 45;
  bool iscompleted = false;
  bool rewardedInterShown = false;
  int resetNum = 0;
  bool isRepByAd = false;
  int controlNum = 0;
  const LevelDataHandler* currentLevelDataHandler = nullptr;
  engine::Ref<engine::GameObject> FX_AudioSource;
  const engine::WaitRealtime initDelay{0.2};
  const engine::WaitRealtime countDownTimerDelay{1.0};

  VKT_GameController();

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  // Hands the vehicle the game state's driving conditions before its step.
  void fixedUpdate() override;

  // --- Level setup ---
  void InitializeGame();
  // Makes the object `name` with an audio source under "SFXController" (`obj` is unused).
  void InitializeAudio(engine::GameObject* obj, const std::string& name);
  void SpecifyCurrentLevel();
  void LevelSpecificDecisions();

  // --- Level run ---
  void NOSDown();
  void NOSUp();
  void GameTimer();
  void Coin(int PickCoins);
  void OnLevelCheck(int reasonIndex) override;
  void StuntFinish();
  void DisableAudio();
  void UpdateLevel();
  void TrollyObjectFalling();

  // --- HUD buttons ---
  void PauseGame();
  void ResumeGame();
  void RetryLevel();
  void NextLevel();
  void MainMenu();
  void GoToGarage();
  void CheckTutorial();
  void TutorialComplete();
  void LoadScene(const std::string& sceneName);

  // --- Reposition ---
  void ResetPosition();
  void RepositionPlayer();
  void LandSlidingIndicator();

  // --- Rewarded offers at an outcome, and the paid reposition ---
  void ReviveCountdownPanel();
  void ReviveSkipReward();
  void ReviveRewardOnRewardedInterAd();
  void OneMoreChance();
  void StartCountdownPanel();
  void SkipDoubleReward();
  void RewardOnRewardedInterAd();
  void CloseSuccessPanel();
  void ContinueRegular();
  void GiveDoubleReward();
  void ShowRewardedVideo();
  void EnableRepairButton();
  void DisableRepairButton();
  void NoNetPanelDeactive();
  void RepPanelDeactive();
  // Shows NoNetBox for 2 s: what every rewarded offer does without a video.
  void ShowNoVideoBox();

  // --- Rewarded videos of the HUD (game_controller_offers.cpp) ---
  // Each offer shows the video when one is available and passes its reward
  // operation; without one it shows the no-video box.
  void DoubleTimeVideo();  // open world only
  void DoubleTimeRewarded();
  // Outside the open world only while more than 2 s of LevelTime are left.
  void TimerPauseVideo();
  void PauseTimerRewarded();
  void RepairJeepWithRewardedVideo();
  void RepairJeep();
  void ChangeCameraByAD();
  void ChangeCam();
  // nbr: 1 the steering wheel, 0 the touch buttons (buttons bind
  // "ChangeControlRewardedVideo1" and "ChangeControlRewardedVideo0").
  void ChangeControlRewardedVideo(int nbr);
  void ChangeController();
  // The open world's own offers, with the reward its manager passes.
  void TestDriveByAD(std::function<void()> reward);
  void RefillByAD(std::function<void()> reward);
  void TestDriveADClicked();
  void CloseTestDriveADPanel();
  void GiveFreeFuelWithInter();
  void RefillFuelForExtraCash();
  void RefillFuelForAD();
  // The station's refill for coins (the open world's RefillFuelForCash).
  void RefillFuelForCash();
  void CloseFuelPanels();
  // Swaps the vehicle for the open world's test vehicle `index` (of openWorldPlayers).
  void ReSpawnTestVehicle(int index);
  // Hide the boxes of the time rewards (5 s and 2 s after them) and the medium rectangle.
  void HideDoubleTimeBox();
  void HideUnlimitedTimeBox();
  // Hides the landslide warning (2 s after LandSlidingIndicator).
  void ImageDelay();
  // CompleteMethod, for the delayed call of ContinueRegular.
  void DelayedCompleteMethod();

  // The routines behind the flows, started by the operations above; public
  // so tests can follow them.
  engine::Routine Init();
  engine::Routine ActivateLevel();
  engine::Routine SpawnStuntLevels(const LevelDataHandler& asset);
  engine::Routine ActivateOpenWorldMode();
  engine::Routine SpawnPlayer();
  engine::Routine DelayEnableStartCutScene();
  engine::Routine OnLevelStatus();
  engine::Routine CompleteMethod();
  engine::Routine DelayFail();
  engine::Routine DelayTutPanel();
  engine::Routine GoToGarrageRoutine();
  engine::Routine ReviveCountdownStart();
  engine::Routine countdownStart();
  // Waits in game time: the new vehicle, then the old one goes.
  engine::Routine PlayerSpawnDelay(int index);

  // The table of the current mode: Levels, CargoLevels or ParkingLevels;
  // nullptr in stunt mode and the open world.
  const std::vector<Level_Data>* modeTable() const;
  // Its entry for currentLevel, or nullptr when the level is outside it. (A
  // level outside the table is logged and played as level 1 at the start.)
  const Level_Data* currentLevelData() const;

  // Build position of a level scene: career N + 4, cargo N + 34, parking N + 64;
  // -1 for the modes without level scenes.
  static int levelSceneBuildIndex(CurrentMode mode, int level);

  // The phase of this run of the level (gameplay/level_run.h).
  const LevelRun& levelRun() const { return run_; }
  // Loses the level for `cause`, which the failure panel names; the loss
  // itself is GameManager's GameLoose(0), refused once the run has its outcome.
  void LoseLevel(LossCause cause);
  bool HasOutcome() const override { return run_.decided(); }
  // CoinsCount, doubled at most once per level (saturating).
  int LevelCoins() const override { return CoinsCount; }
  bool DoubleLevelCoins() override;
  bool LevelCoinsDoubled() const override { return coinsDoubled_; }

  // The part of the mode being played, made at the start (or at the first
  // question before it) for GameManager's current mode.
  ModePart& modePart() const;

  // --- For the mode parts ---
  static void show(const engine::Ref<engine::GameObject>& object, bool active);
  static bool remoteBool(config::AD_Placeholders key);
  static int remoteInt(config::AD_Placeholders key);
  // An analytics event named mode + "_level_" + GameManager.CurrentLevel +
  // suffix (e.g. "CarrerMode_level_3complete"), its parameter named alike.
  static void levelEvent(std::string_view suffix, std::string_view value);
  void setChaseCameraActive(bool active);
  // The vehicle's first child: the view that replaces the chase camera at the end.
  void showEndView();

 private:
  // Timer_txt shows LevelTime as mm:ss.
  void ShowLevelTime();
  engine::Routine LoadSceneRoutine(std::string sceneName);
  void HideObjectFallingWarning();

  static CurrentMode mode();
  static std::string levelEventName(std::string_view suffix);
  // Brings currentLevel inside the mode's table (level 1 when outside it).
  void checkLevelInTable();
  // The template at the current vehicle index of `templates`; index 0 when
  // that index has none, nullptr (logged) when the list has no template at all.
  const engine::GameObject* chooseTemplate(const std::vector<const engine::GameObject*>& templates,
                                           const char* listName) const;
  // Points the chase camera and the on-screen controls at the spawned vehicle.
  void attachToVehicle();
  void playLevelComplete();
  // Moves the run on as the level gets ready and the briefing panels go.
  void advanceRun();
  // The loading screen, the objective or the tutorial is up.
  bool briefingUp() const;

  mutable ModePartSlot modePart_;
  LevelRun run_;
  LossCause pendingCause_ = LossCause::Unknown;
  bool levelBuilt_ = false;    // the level's scene or pieces are in place
  bool vehicleReady_ = false;  // the vehicle is spawned and tuned
  bool countdownShown_ = false;
  bool coinsDoubled_ = false;

  kits::ProcessEvent::Handle damageSubscription_ = 0;
  kits::ProcessEvent::Handle repairSubscription_ = 0;
  engine::RoutineHandle reviveCountdown_;
  engine::RoutineHandle doubleRewardCountdown_;
};

}  // namespace game
