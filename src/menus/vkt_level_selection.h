#pragma once
// The mode-and-level selection scene's controller: the level grid, the mode
// choice, starting a level (or the open world, or the draw-line game) behind
// a loading bar, levels opened by rewarded video, and the back button.
//
// The three numberings of a mode meet here (see kModeCards below): the card
// number a mode card passes to ModeSelect ("ModeSelect0".."ModeSelect4"), the
// CurrentMode value the game state keeps, and the value stored under
// "modeSelectedLast" (CurrentMode + 1). Cargo is card 0 and career card 1.
//
// Level buttons are the active Buttons under LevelsPanel; each object's name
// is its level number ("1", "2", ...). Its children are used by index:
//   0  the text that shows the number
//   1  marker shown while the level is not completed
//   2  lock icon
//   4  video badge (the level can be played by watching a rewarded video)
// A button with fewer children is logged once and the missing parts skipped.
//
// Waits are in real time, so they run on whatever the time scale. Main
// thread only.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "state/current_mode.h"
#include "state/save_data.h"

namespace menus {

// One row of the mode table.
struct ModeCard {
  int cardNumber;          // what the card's button passes to ModeSelect
  game::CurrentMode mode;  // the game state's value
  int storedValue;         // "modeSelectedLast" (and SetSelector's argument)
};

// In slot order (ModeSelectionCard::ModeCards): career, cargo, parking,
// stunt, open world.
inline constexpr std::array<ModeCard, 5> kModeCards{{
    {1, game::CurrentMode::CarrerMode, 1},
    {0, game::CurrentMode::CargoMode, 2},
    {2, game::CurrentMode::ParkingMode, 3},
    {3, game::CurrentMode::Stunt, 4},
    {4, game::CurrentMode::OpenWorld, 5},
}};

// The row of a card number, or nullopt for a number no card passes.
std::optional<ModeCard> modeCardByNumber(int cardNumber);

// A level button's object name as its level number: a whole decimal integer
// and nothing else ("7", "-1"); nullopt otherwise ("", "7a", " 7").
std::optional<int> levelNumberOfName(const std::string& name);

class VKT_LevelSelection : public engine::Behaviour<VKT_LevelSelection> {
 public:
  static constexpr int kDefaultPlayableLevels = 6;
  // Levels per level mode, by CurrentMode value: career, cargo, parking, stunt.
  using LevelsPerMode = std::array<int, 4>;
  static constexpr double kInitDelaySeconds = 0.2;   // real time, before the balance shows
  static constexpr double kLevelStartSeconds = 2.0;  // real time, before the next scene loads
  // The loading bar is full from this progress on (a load holds there until
  // it activates the scene).
  static constexpr float kFullBarProgress = 0.9f;

  // --- Settings (scene data; the component never changes them) ---
  game::Scenes PreviousScene = game::Scenes::PlayerSelection;  // loaded by the back button
  game::Scenes NextScene = game::Scenes::GamePlay;  // loaded for a level or the open world
  // The scene the draw-line entry loads. The draw-line game is a scene of its
  // own outside the Scenes list, so it is named here; Drawline leaves the
  // mode alone and that scene decides its rules itself.
  std::string DrawlineScene = "DrawLine";
  bool Locked = true;  // true: levels open by progress; false: every level up to PlayableLevels
  // The levels that exist in each mode; the grid offers the current mode's.
  LevelsPerMode PlayableLevels{kDefaultPlayableLevels, kDefaultPlayableLevels,
                               kDefaultPlayableLevels, kDefaultPlayableLevels};
  engine::Ref<engine::GameObject> LoadingScreen;
  engine::Ref<engine::GameObject> LevelsPanel;   // parent of the level buttons; active at start
  engine::Ref<engine::GameObject> NoNetPanel;    // optional: shown when no video is available
  std::vector<engine::Ref<engine::Text>> coins;  // every one shows the balance
  engine::Ref<engine::Slider> FillBar;           // loading progress
  engine::Ref<engine::AudioSource> ButtonClick;  // played on every level-button press

  // --- Run-time state ---
  std::vector<engine::Ref<engine::Button>> LevelButtons;  // in level order, by CacheButtons
  std::shared_ptr<engine::AsyncOperation> async;          // the load in progress, or none
  std::shared_ptr<game::SaveData> saveDataInstance;       // the record, from the first frame
  engine::WaitRealtime initDelay;                         // kInitDelaySeconds, from start

  VKT_LevelSelection();

  void start() override;
  void update() override;

  // Bound to the mode cards: the card number of the mode table (0 cargo,
  // 1 career, 2 parking, 3 stunt, 4 open world); any other number only
  // refreshes the grid.
  void ModeSelect(int modeno);
  // Bound to the open-world start button.
  void PlayOpenWorldMode();
  // Bound to the draw-line entry button: loads DrawlineScene; the mode is not changed.
  void Drawline();
  // Bound to the back button: back to PreviousScene without its entry interstitial.
  void BackBtn();

  // Collects the active buttons under LevelsPanel in level order and gives
  // each its normal handlers. False (logged) when a button's name is not a
  // level number; the buttons then keep no handlers.
  bool CacheButtons();
  // Sets every level button's state for the current mode (open, locked,
  // video or, with Locked false, disabled).
  void LevelsInit();
  // 1-based level number.
  void PlayLevel(int level);
  void UnlockLevelByVideo(int level);
  // The reward of UnlockLevelByVideo: plays GameManager::CurrentLevel once.
  void UnlockLevelRewarded();

  // PlayableLevels of `mode`; 0 for a mode without levels (the open world).
  int playableLevels(game::CurrentMode mode) const;

  // Whether the level button at `position` (0-based) currently holds the
  // video handlers rather than its normal ones.
  bool hasVideoHandlers(int position) const;

 private:
  engine::Routine Init();
  engine::Routine LevelStart(std::string sceneName);
  engine::Routine GoBack();
  void StartLoading(const std::string& sceneName);
  // Makes `card`'s mode current and shows its levels: completion markers and LevelsInit.
  void ShowModeLevels(const ModeCard& card);
  // ShowModeLevels for the level mode stored under "modeSelectedLast", if any.
  void ShowRememberedMode();
  void AttachPlayHandlers(int position);
  void AttachVideoHandlers(int position);
  void AttachHandlers(int position, bool byVideo);
  void PlayClick();
  void ShowCoins();
  void SetLoadingScreen(bool shown);
  void SetFillBar(float progress);
  // Child `index` of the level button at `position`, or nullptr (logged once per button).
  engine::GameObject* Part(int position, int index);
  void SetPart(int position, int index, bool active);
  void SetLabel(int position, const std::string& text);

  engine::OwnRoutine loading_;
  std::vector<bool> videoHandlers_;  // per level button
  std::vector<bool> partsWarned_;    // per level button: a missing child was logged
};

}  // namespace menus
