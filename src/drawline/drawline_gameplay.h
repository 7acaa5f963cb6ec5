#pragma once
// The draw-line scene's controller: shows the current level and the car,
// lets the player draw one line (LinesDrawer), and turns the car reaching
// the finish flag into a reward or a failure zone into a failed level, with
// pause, restart, next and main menu. The current level is the game state's
// currentDrawLineLevel: level 1 in each run of the app, then Next goes on.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "state/current_mode.h"

namespace game {
class GameManager;
struct SaveData;
}  // namespace game

namespace drawline {

class LinesDrawer;

// The scene's panels (filled by the scene).
struct DrawLineUI {
  engine::Ref<engine::GameObject> handPointer;
  engine::Ref<engine::GameObject> pausePanel;
  engine::Ref<engine::GameObject> completePanel;
  engine::Ref<engine::GameObject> failedPanel;
  engine::Ref<engine::GameObject> loading;
  engine::Ref<engine::Slider> fillbar;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> coinsText;
};

// The scene's clips and its one-shot audio source.
struct DrawLine_Sound {
  engine::AudioClipRef marker;
  engine::AudioClipRef confeti;
  engine::AudioClipRef Win;
  engine::AudioClipRef failed;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::GameObject> BGSound;
};

class Drawline_GamePlay : public engine::Behaviour<Drawline_GamePlay> {
 public:
  static inline engine::EngineRef<Drawline_GamePlay> instance;

  // Coins of a completed level: currentLevel × 100 + 100, twice that after
  // the rewarded interstitial.
  static int rewardFor(int level, bool doubled) { return (level * 100 + 100) * (doubled ? 2 : 1); }

  game::Scenes mainMenu = game::Scenes::MainMenu;
  DrawLineUI UI;
  DrawLine_Sound Sfx;
  engine::Ref<engine::GameObject> playerCar;
  engine::Ref<engine::GameObject> externalCar;
  engine::Ref<LinesDrawer> linesDrawer;
  game::GameManager* gameManager = nullptr;
  std::vector<engine::Ref<engine::GameObject>> Levels;  // by level number; 0 unused
  bool isPaused = false;
  int currentLevel = 0;
  int levelReward = 0;
  engine::WaitSeconds delay0_1{0.1};
  std::shared_ptr<game::SaveData> DataBaseInstance;
  engine::Ref<engine::GameObject> CountdownForRewardedInterAd;
  engine::Ref<engine::GameObject> rewardedInterSuccessPopUp;
  bool rewardedInterShown = false;
  engine::Ref<engine::Text> CountdownText;
  engine::WaitRealtime countDownTimerDelay{1};
  bool iscompleted = false;
  int debugLevel = 1;
  bool isDebug = false;
  engine::WaitRealtime countDownTimerDelay01{0.1};

  Drawline_GamePlay();
  void start() override;
  void onDestroy() override;

  // Buttons.
  void Pause();
  void Resume();
  void Next();
  void Restart();
  void MainMenu();
  void Finish();
  void OnFailed();
  // These three and SkipDoubleReward all lead to FinishDelay, which pays once.
  void CloseSuccessPanel();
  void ContinueRegular();
  void DelayedCompleteMethod();
  void SkipDoubleReward();
  void RewardOnRewardedInterAd();
  void StartCountdownPanel();

  void PlaySound(const engine::AudioClipRef& clip);

 private:
  engine::Routine StartDelay();
  engine::Routine Complete();
  engine::Routine countdownStart();
  engine::Routine FinishDelay();
  engine::Routine failed();
  engine::Routine LoadScene(std::string name);
  void logLevelEvent(std::string_view prefix) const;
  // Marks the level done in the save and opens the next one.
  void recordCompletion();

  engine::RoutineHandle countdown_;
  bool failing_ = false;
};

}  // namespace drawline
