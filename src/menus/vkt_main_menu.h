#pragma once
// The main menu: the hub between levels. VKT_MainMenu loads the progress
// record when no scene did before, paints the menu models in their saved
// colours, shows the current vehicle and the balance, runs the achievement
// panel with its coin rewards, offers coins for a rewarded video and holds
// the buttons that lead on (play, settings, achievements, daily rewards,
// store, rate, more games, privacy, exit). Store is the store panel's coin
// offer.
//
// Button operations ("PlayBtn", "ClaimButton1".."ClaimButton7", ...) are
// registered by name; each click is reported to analytics when the analytics
// wrapper exists. Waits are in real time, so they run on whatever the time
// scale. Missing optional objects are skipped. Main thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "menus/paint_table.h"
#include "state/current_mode.h"
#include "state/save_data.h"

namespace menus {

// The twelve vehicle bodies of the menu and their factory colours, by vehicle
// index: mesh[0] is mesh1 and Defcolor[0] is Defcolor1 (vehicle index 0), up
// to mesh[11] / Defcolor[11] (mesh12, Defcolor12).
struct JeepColors {
  std::array<engine::Ref<BodyRenderer>, kPaintedVehicles> mesh;
  std::array<engine::Color, kPaintedVehicles> Defcolor;
};

// The achievement panel's widgets and table, one entry per row in each list.
// Rows 0 to totalAchievements are shown; a list shorter than that skips its
// widget for the rows it lacks.
struct Achievements {
  static constexpr int kRows = game::SaveData::kAchievementCount;
  // Rows whose progress is a vehicle unlock rather than levels completed.
  static constexpr int kVehicle2Row = 2;
  static constexpr int kVehicle3Row = 4;

  int totalAchievements = kRows - 1;
  std::vector<engine::Ref<engine::Text>> achievementNumText;
  std::vector<engine::Ref<engine::Text>> achievementDescriptionTexts;
  std::vector<engine::Ref<engine::Text>> achievementCoinsText;
  std::vector<std::string> achievementDescriptions;
  std::vector<int> AchievementCoins;
  std::vector<int> AchievementProgressTotal;  // levels completed to reach, per row
  engine::Ref<engine::GameObject> achievementPanel;
  std::vector<engine::Ref<engine::GameObject>> claimButtons;
  std::vector<engine::Ref<engine::GameObject>> selectedImages;  // "claimed" marks
  std::vector<engine::Ref<engine::Slider>> progressSliders;
  std::vector<engine::Ref<engine::Text>> progressTexts;     // "value/target"
  std::vector<engine::Ref<engine::GameObject>> Blacklayer;  // dims a claimed row
};

class VKT_MainMenu : public engine::Behaviour<VKT_MainMenu> {
 public:
  static constexpr int kCoinsByVideo = 1000;
  static constexpr double kSaveLoadDelaySeconds = 0.6;  // real time
  static constexpr double kInitDelaySeconds = 0.2;      // real time
  static constexpr double kLoadSceneSeconds = 2.0;      // real time, after the play button
  static constexpr float kMenuModelHeight = 0.5f;       // metres, where the menu model stands

  // --- Settings (scene data) ---
  game::Scenes NextScene = game::Scenes::PlayerSelection;  // loaded by the play button
  engine::Ref<engine::GameObject> ExitDialogue;            // optional; hidden on start
  engine::Ref<engine::Button> WatchVideoBtn;               // coins for a rewarded video
  engine::Ref<engine::GameObject> CarsParent;              // optional; one showcase per vehicle
  engine::Ref<engine::GameObject> CongratulationPanel;     // optional; after coins by video
  std::vector<engine::Ref<engine::Text>> coins;            // each shows the balance
  JeepColors jeepColors;
  std::vector<engine::Ref<engine::GameObject>> players;  // menu models by vehicle index
  Achievements achievements;
  // The store's app-details address; followed by the app's identifier it is
  // the game's own store page (ShowRateUs).
  std::string appStorePrefix = "https://play.google.com/store/apps/details?id=";
  std::string makerPageAddress;      // the maker's page in the store (MoreFunBtn)
  std::string privacyPolicyAddress;  // (Privacy)
  // Seconds of game time between CheckVideoAvailable calls from the first
  // frame on; 0 leaves it to the scene's buttons.
  float videoCheckInterval = 1;

  // --- Run-time state ---
  std::shared_ptr<game::SaveData> saveDataInstance;  // the record, from the first frame
  engine::WaitRealtime saveLoadDelay;                // kSaveLoadDelaySeconds, from start
  engine::WaitRealtime initDelay;                    // kInitDelaySeconds, from start
  std::string colorString;                           // the last paint text read

  VKT_MainMenu();

  void start() override;

  // --- Bound to scene buttons ---
  void PlayBtn();
  void SettingsButtonInterstitial();
  void AchievementButtonInterstitial();
  void DailyRewardButtonInterstitial();
  void StoreButtonInterstitial();
  // Claims achievement row i - 1 (i is 1..7; "ClaimButton1".."ClaimButton7").
  // Any other number only refreshes the balance.
  void ClaimButton(int i);
  // Shows a rewarded video for kCoinsByVideo coins when one is available;
  // otherwise does nothing.
  void ShowRewardedVideo();
  // WatchVideoBtn is pressable exactly while a rewarded video is available.
  void CheckVideoAvailable();
  void ShowRateUs();
  void MoreFunBtn();
  void Privacy();
  void Exit();

  // --- The steps of the menu (public so tests can run them one by one) ---
  void InitializeUI();
  void AssignMaterialColors();
  // Paints the material in `materialIndex` of `mesh` with the colour stored
  // under `pref`; an absent or malformed text leaves it unchanged.
  void AssignColor(BodyRenderer* mesh, int materialIndex, const std::string& pref);
  void UpdateCoins();
  void SetAchievementTexts();
  void SetAchievementClaimButtons();
  void CheckAchievementClaimButtons();
  // The reward of ShowRewardedVideo.
  void RewardVideoCompleted();

  // Whether row `row` (0-based) may be claimed now, claimed or not.
  bool AchievementConditionMet(int row) const;

 private:
  engine::Routine Init();
  engine::Routine DelayEnableCar();
  engine::Routine LoadScenes();
  void LogClick(const std::string& name, const std::string& value) const;
  int LevelsCompleted() const;
  // Whether vehicle `index` is unlocked in the record's players list.
  bool VehicleUnlocked(int index) const;

  engine::OwnRoutine loading_;
};

// The store panel's coin offer.
class Store : public engine::Behaviour<Store> {
 public:
  static constexpr int kCoinsByVideo = 4000;
  static constexpr int kCountUpCoins = 1000;  // counted up on availableCoinsText

  // --- Settings (scene data) ---
  engine::Ref<engine::GameObject> CongratulationPanel;  // optional
  engine::Ref<engine::GameObject> NoNetPanel;           // optional: no video to show
  engine::Ref<engine::Text> availableCoinsText;         // optional
  engine::Ref<engine::Text> TextMainMenu;               // optional

  Store();

  void start() override;

  // Bound to the offer's button: a rewarded video when one is available,
  // otherwise NoNetPanel.
  void ShowRewardedVideo();
  // The reward: kCoinsByVideo coins, saved, with the count-up.
  void OnRewardEarned();
  void ShowBalance();
};

}  // namespace menus
