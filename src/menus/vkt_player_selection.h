#pragma once
// The vehicle-selection scene's controller (the showroom): browsing the
// twelve vehicles with their stats, buying locked ones with coins, a test
// drive of a locked one after a rewarded video, coins for a video, and
// repainting an owned one with its colour picker (a paint job is confirmed
// by a rewarded video). The same scene is the open world's garage: opened
// from the gameplay scene it shows the vehicle in use, and its play button
// goes straight back to the gameplay scene.
//
// Paint per vehicle is either factory (the record's paint flag isResetN set)
// or custom (the flag clear, the colour in the vehicle's paint key, written
// by its picker's persistence when the picker is hidden). Only
// ColorChangeRewarded makes a paint custom; ResetColor makes it factory.
//
// Waits: the start-up waits (initDelay, DelayOff) and the 2 s before leaving
// are real time; LoadingSequence's extra 3 s are game time; the picker's
// opening scale tween runs in real time (the scene keeps the time scale at 1,
// so only an ad that pauses the game could tell the two apart). Main thread
// only; missing optional widgets are skipped.

#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "kits/color_picker/flexible_color_picker.h"
#include "menus/panel_switch.h"
#include "state/current_mode.h"
#include "state/save_data.h"

namespace menus {

// The showroom camera: orbits a pivot at a fixed distance and height, turned
// by the drag area, and eases its Camera's field of view towards
// TPSMinimumFOV (the view widens back when a drag ends). Put it on the
// object that carries the engine::Camera.
class ShowroomCamera : public engine::Behaviour<ShowroomCamera> {
 public:
  engine::Ref<engine::GameObject> pivot;  // what the camera looks at; none: it stays put
  float distance = 7.5f;                  // metres from the pivot, along the ground
  float height = 2.4f;                    // metres above the pivot
  float lookHeight = 0.9f;                // metres above the pivot the camera aims at
  float yaw = 35;                         // degrees round the pivot, 0 behind it
  float TPSMinimumFOV = 60;               // degrees; the field of view eased towards
  float fovSpeed = 8;                     // per second of real time (exponential ease)

  void lateUpdate() override;
  // Places the camera at once (scene builders and tests).
  void snap();

 private:
  void place();
};

// The touch-drag area of the showroom: a transparent full-screen image under
// every control. A press that begins on it (nothing else on top) makes
// `pressing` true until the press ends; while pressing, horizontal movement
// turns `orbit` by degreesPerPixel.
class ShowroomDrag : public engine::Behaviour<ShowroomDrag> {
 public:
  engine::Ref<ShowroomCamera> orbit;
  float degreesPerPixel = 0.25f;

  bool pressing = false;

  void update() override;

 private:
  engine::Vec2 last_;
};

// One vehicle of the showroom (scene data except Locked).
struct PlayerAttributes {
  std::string Name;
  engine::Ref<engine::GameObject> PlayerObject;  // the showroom model
  int Speed = 0;                                 // bar fill Speed / 360
  int Handling = 0;                              // bar fill Handling / 100
  int Acceleration = 0;                          // bar fill Acceleration / 150
  bool Locked = false;                           // not owned; kept in SaveData::players
  int cashPrice = 0;                             // coins
  // The renderer whose `material` is the body material that carries the
  // paint (the paint table's body slot of the model's BodyRenderer).
  engine::Ref<engine::MeshRenderer> bodyMat;
  engine::Color Defcolor;                      // factory colour
  engine::Ref<kits::FlexibleColorPicker> fcp;  // this vehicle's picker
  int LevelRequired = 0;  // above 0: owned exactly when SaveData::Level >= it; never bought
};

// The scene's widgets. vehicleName is this game's addition: it shows the
// Name of the vehicle on show.
struct Selection_Elements {
  engine::Ref<engine::GameObject> LoadingScreen;
  engine::Ref<engine::Image> FillBar;  // filled by the load's progress
  engine::Ref<engine::GameObject> lockedIndicator;
  std::vector<engine::Ref<engine::Text>> coins;  // each shows the balance
  engine::Ref<engine::Image> Speed_Bar;
  engine::Ref<engine::Image> Handling_Bar;
  engine::Ref<engine::Image> Acceleration_Bar;
  engine::Ref<engine::GameObject> PlayLevelsBtn;
  engine::Ref<engine::GameObject> BuyPanel;  // closed by a purchase
  engine::Ref<engine::GameObject> buyBtn;
  engine::Ref<engine::GameObject> buyCoinsBtn;  // the first Text under it shows the price
  engine::Ref<engine::GameObject> UnlockParticle;
  engine::Ref<engine::GameObject> NoEnougPanel;
  engine::Ref<engine::GameObject> NoNetPanel;
  engine::Ref<engine::GameObject> CloudParticle;  // restarted on every change of vehicle
  engine::Ref<engine::GameObject> CongratulationPanel;
  engine::Ref<engine::GameObject> tryJeepBtn;
  engine::Ref<engine::GameObject> colorBtn;
  engine::Ref<engine::GameObject> playerUI;  // hidden while a picker is open
  engine::Ref<engine::Text> vehicleName;
};

class VKT_PlayerSelection : public engine::Behaviour<VKT_PlayerSelection> {
 public:
  static constexpr int kCoinsByVideo = 1000;
  static constexpr double kInitDelaySeconds = 0.2;        // real time
  static constexpr double kDelayOffSeconds = 0.1;         // real time
  static constexpr double kLeaveSeconds = 2.0;            // real time, before the load
  static constexpr double kLoadingSequenceSeconds = 3.0;  // game time, after it
  static constexpr float kFullBarProgress = 0.9f;         // the bar is full from here on
  static constexpr float kSpeedScale = 360, kHandlingScale = 100, kAccelerationScale = 150;
  // Picker opening: scale 0 to kPickerScale over kPickerSeconds after kPickerDelay (real time).
  static constexpr float kPickerScale = 0.9f, kPickerSeconds = 0.3f, kPickerDelay = 0.01f;
  // The camera's minimum field of view while dragging and after, with and without BGStats.
  static constexpr float kDragFov = 45, kDragFovNoStats = 55;
  static constexpr float kIdleFov = 60, kIdleFovNoStats = 70;

  // --- Settings (scene data) ---
  game::Scenes PreviousScene = game::Scenes::MainMenu;
  game::Scenes NextScene = game::Scenes::LevelSelection;
  Selection_Elements Selection_UI;
  std::vector<PlayerAttributes> Players;  // by vehicle index
  engine::Ref<engine::Button> WatchVideobtn;
  bool LoadingSequence = false;  // true: leaving waits kLoadingSequenceSeconds more
  engine::Ref<ShowroomDrag> rccuiMobDrag;
  engine::Ref<engine::GameObject> BG1;
  engine::Ref<engine::GameObject> BGStats;
  engine::Ref<ShowroomCamera> rccCam;

  // --- Run-time state ---
  std::shared_ptr<engine::AsyncOperation> async;
  int current = 0;
  std::shared_ptr<game::SaveData> saveDataInstance;
  engine::WaitRealtime initDelay{kInitDelaySeconds};

  VKT_PlayerSelection();

  void onEnable() override;
  void start() override;
  void update() override;

  // Shows the vehicle `current` (wrapped into range) with its stats and lock state.
  void UpdateUI();
  // Copies the saved lock flags onto Players by index.
  void LocalLoadSavedPlayersData();
  // Writes SaveData::players from Players and saves.
  void LocalSavePlayersData();

  // --- Button operations (registered by these names) ---
  void Next();
  void Previous();
  void PlayLevels();
  void BackBtn();
  void BuyCurrentPlayerWithCashPrice();
  void ShowRewardedVideoToTryJeep();
  void ShowRewardedVideo();
  void RewardVideoCompleted();
  void CheckVideoAvailable();
  void ChangeColor();
  void ConfirmColorBtn();
  void ColorChange();
  void ColorChangeRewarded();
  void ResetColor();
  // Closes the pickers without a video: the colour being tried is dropped
  // and every vehicle shows the paint it wears, a paid one included.
  void NoVideDisableColorPallete();

 private:
  engine::Routine Init();
  engine::Routine DelayOff();
  engine::Routine LoadScene(std::string sceneName);
  game::SaveData* record();
  void save();
  void ShowCoins();
  void RestartEffect(const engine::Ref<engine::GameObject>& effect);
  void SetBodyColor(int index, engine::Color color);
  PlayerAttributes* currentPlayer();
  // Whether some vehicle wears a paid (custom) paint.
  bool AnyCustomPaint();
  // The paint vehicle `index` wears: factory, or the colour in its paint key.
  engine::Color SavedPaint(int index);
  // Every body in the paint it wears; hidden pickers are readied with it.
  void ShowSavedPaints();

  engine::OwnRoutine loading_;
};

}  // namespace menus
