/*
 * Runs the count-up as a routine that sleeps between steps. StartCounting ends a running count
 * before it queues the new amount, so one routine at a time owns tempMoney and the list. AddCoins
 * reads its pause from StepSeconds, and both files' endings, natural or cut short, go through
 * FinalValue.
 */
#include "menus/coins_counter.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "state/save_data.h"

namespace menus {

namespace {

// Numbers in log lines: "-1", "0.03", "nan".
std::string numberText(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::string nameOf(const engine::Component& component) {
  return component.hasGameObject() ? "'" + component.gameObject().name() + "'"
                                   : "a detached component";
}

}  // namespace

void CoinsCounter::start() { instance = this; }

void CoinsCounter::StartCounting(int coins, engine::Ref<engine::Text> rewardText) {
  if (!rewardText) {
    engine::log::warning("coins counter on " + nameOf(*this) + ": no text to count " +
                         std::to_string(coins) + " coins on; skipped");
    return;
  }
  if (count_.handle) {
    stopRoutine(count_.handle);
    if (engine::Text* previous = countingText_.get()) {
      previous->text = std::to_string(FinalValue(tempMoney));
    }
  }
  // Replaces the list, so an amount left by a stopped count is not counted again.
  addCointList = {coins};
  countingText_ = rewardText;
  count_.handle = startRoutine(AddCoins(std::move(rewardText)));
}

engine::Routine CoinsCounter::AddCoins(engine::Ref<engine::Text> rewardText) {
  for (std::size_t k = 0; k < addCointList.size(); ++k) {
    numOfiteration = kSteps;
    const int amount = addCointList[k];
    // Integer division drops the rest: 100 coins give step 3 and remainder 10, so the text climbs
    // 3, 6 ... 90 before the final value. Below 30 coins the step is 0 and the text stays at 0
    // until the end.
    const int step = amount / numOfiteration;
    const int remainder = amount % numOfiteration;
    const engine::WaitSeconds pause{StepSeconds()};
    tempMoney = 0;
    for (int i = 0; i < numOfiteration; ++i) {
      engine::AudioSource* source = coinsSource.get();
      if (source && coinsCountSound) source->playOneShot(coinsCountSound);
      tempMoney += step;
      // Looked up again at each step, because the text may be destroyed during a pause.
      if (engine::Text* text = rewardText.get()) text->text = std::to_string(tempMoney);
      co_await pause;
    }
    tempMoney += remainder;
    if (engine::Text* text = rewardText.get()) text->text = std::to_string(FinalValue(tempMoney));
    if (engine::AudioSource* source = coinsSource.get()) source->stop();
  }
  addCointList.clear();
  countingText_.reset();
  // Cleared so that the next StartCounting does not treat this finished count as running.
  count_.handle = {};
}

int CoinsCounter::FinalValue(int running) {
  const game::SaveData* save = game::SaveData::Instance.get();
  return save ? save->Coins : running;
}

double CoinsCounter::StepSeconds() {
  // NaN fails the comparison and infinity the finite test; 0 is accepted.
  if (rate >= 0 && std::isfinite(rate)) return rate;
  engine::log::warning("coins counter on " + nameOf(*this) + ": rate " + numberText(rate) +
                       " refused; pausing " + numberText(kDefaultRate) + " s between steps");
  rate = kDefaultRate;
  return rate;
}

}  // namespace menus
