#pragma once
// The level-complete panel's coin figures. When the panel opens it credits
// the level's earnings (the fixed completion reward plus the coins picked up
// in the level) to the progress record and saves at once, then counts three
// figures up on its texts with a coin tick per step: the coins picked up, the
// completion reward and the new balance. The panel's buttons appear when the
// count ends. While a rewarded video is available the player may double the
// level's earnings once, unless the level's coins were doubled already (the
// rewarded interstitial of the completion); coin sums never wrap round.
//
// A count of an amount V over N steps shows V / N, 2 V / N, ... (integer
// steps, the first at once, each later one after `rate` seconds) and then
// the exact V, which takes up the remainder. The first figure counted takes
// 5 steps, each later one 30. Every pause is real time, so the panel counts
// while the game is paused.
//
// The level is reached through GameManager's level controller. Without one nothing is credited on opening and only the
// reward (first, in 5 steps, on its own text) and the balance are counted;
// the picked-up coins' text is left as it is. Main thread only.

#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace menus {

class MoneyCounterAdd : public engine::Behaviour<MoneyCounterAdd> {
 public:
  // Which figure each text shows, by index into rewradMoneyText.
  static constexpr int kPickedUpText = 0;
  static constexpr int kRewardText = 1;
  static constexpr int kBalanceText = 2;
  // Steps of the first count and of every later one.
  static constexpr int kFirstCountSteps = 5;
  static constexpr int kLaterCountSteps = 30;
  static constexpr float kDefaultRate = 0.05f;
  // Seconds of real time between the panel opening and the first step.
  const engine::WaitRealtime startDelay{2.0};

  // --- Settings (scene data) ---
  float rate = kDefaultRate;  // seconds of real time between steps
  engine::Ref<engine::AudioSource> coinsSource;
  engine::AudioClipRef coinsCountSound;  // one tick per step
  // Index 0: coins picked up, 1: completion reward, 2: balance.
  std::vector<engine::Ref<engine::Text>> rewradMoneyText;
  engine::Ref<engine::GameObject> AllButton;  // shown when the count ends
  int levelCompleteReward = 500;              // coins for completing the level
  engine::Ref<engine::GameObject> doublecoinbtn;

  // --- Run-time state ---
  int numOfiteration = 0;         // steps of the current count
  std::vector<int> addCointList;  // the amounts still to count, in display order
  int m_temporaryCoins = 0;       // running value of the current count
  bool m_doubleCoins = false;     // the double offer was used

  MoneyCounterAdd();

  // Credits the level's earnings, saves, and starts the count.
  void onEnable() override;
  // Shows doublecoinbtn exactly while a rewarded video is available and the
  // offer is unused.
  void update() override;

  // Bound to doublecoinbtn: shows a rewarded video whose reward doubles the
  // earnings. The offer is used up either way, even with no video to show.
  void DoubleReward();
  // The video's reward: doubles the picked-up coins and the reward, credits
  // the difference, saves, and shows the doubled figures after the start delay.
  void RewardedVideoCompleted();
  // Starts the count again from its start delay.
  void ScoreCounter();

  // The count itself, started by the operations above; public so tests can follow it.
  engine::Routine AddPlayerCoins();

 private:
  void StartCount();
  engine::Routine CountUp(int amount, int steps, int textIndex);
  void ShowFigure(int textIndex, int value);
  double StepSeconds();

  engine::OwnRoutine count_;
  // Which text the first entry of addCointList counts on: the picked-up
  // coins' text, or the reward's when there is no controller.
  int firstText_ = kPickedUpText;
  bool warnedTexts_ = false;
  bool rewardDoubled_ = false;  // this panel's video has paid out
};

}  // namespace menus
