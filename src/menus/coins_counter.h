#pragma once
// Counts a granted amount of coins up on a text, with a coin tick per step,
// and ends on the player's balance: the store panel's count-up after a
// purchase or a reward. The amount counts in 30 steps of amount / 30 (the
// first shown at once, in the same frame as StartCounting, each later one
// after `rate` seconds of game time); the last shows the balance of the
// progress record (or the amount, when there is no record).
//
// Reachable as CoinsCounter::instance from its first frame on; the one that
// started last wins, and it reads as empty once that one is destroyed. Main
// thread only.

#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace menus {

class CoinsCounter : public engine::Behaviour<CoinsCounter> {
 public:
  static inline engine::EngineRef<CoinsCounter> instance;

  static constexpr int kSteps = 30;
  static constexpr float kDefaultRate = 0.03f;

  // --- Settings (scene data) ---
  float rate = kDefaultRate;  // seconds of game time between steps
  engine::Ref<engine::AudioSource> coinsSource;
  engine::AudioClipRef coinsCountSound;  // one tick per step

  // --- Run-time state ---
  int numOfiteration = kSteps;    // steps of the current count
  std::vector<int> addCointList;  // the amounts still to count
  int tempMoney = 0;              // running value of the current count

  void start() override;

  // Counts `coins` up on `rewardText`, taking over from a count still
  // running (whose text is settled on the balance at once). A missing text
  // is refused with a warning.
  void StartCounting(int coins, engine::Ref<engine::Text> rewardText);

  // The count itself; public so tests can follow it.
  engine::Routine AddCoins(engine::Ref<engine::Text> rewardText);

 private:
  // What a finished count shows: the balance, or `running` without a record.
  static int FinalValue(int running);
  double StepSeconds();

  engine::OwnRoutine count_;
  engine::Ref<engine::Text> countingText_;  // the text of the running count
};

}  // namespace menus
