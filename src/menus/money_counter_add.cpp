/*
 * Credits and saves the earnings first and animates them afterwards, so a count that is stopped
 * midway loses no coins. onEnable() fills addCointList, and AddPlayerCoins() walks it through
 * CountUp(), which writes each running value through ShowFigure(). Counts begin in StartCount(),
 * which first stops the previous one through the handle in count_. The video path runs from
 * DoubleReward() to RewardedVideoCompleted(), which credits the earnings a second time and
 * restarts with an empty list, so the final figures appear without counting.
 */
#include "menus/money_counter_add.h"

#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>

#include "ads/vkt_ads_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "state/coins.h"
#include "state/game_manager.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace menus {

namespace {

game::LevelController* controller() { return game::GameManager::Instance().levelController(); }
game::SaveData* record() { return game::SaveData::Instance.get(); }

// Numbers in log lines: "-1", "0.05", "nan".
std::string numberText(double value) {
  std::ostringstream out;
  // The classic locale keeps the decimal point a period, whatever the global locale is.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

}  // namespace

MoneyCounterAdd::MoneyCounterAdd() {
  registerOperation("DoubleReward", &MoneyCounterAdd::DoubleReward);
  registerOperation("ScoreCounter", &MoneyCounterAdd::ScoreCounter);
}

void MoneyCounterAdd::onEnable() {
  game::LevelController* level = controller();
  game::SaveData* save = record();
  if (save && level) {
    // One operand is widened to 64 bits so that reward plus level coins cannot overflow an int
    // before addCoins() sees the sum.
    save->Coins = game::addCoins(
        save->Coins, static_cast<std::int64_t>(levelCompleteReward) + level->LevelCoins());
    game::VKT_SaveLoad::SaveProgress();
  }
  addCointList.clear();
  if (level) addCointList.push_back(level->LevelCoins());
  addCointList.push_back(levelCompleteReward);
  // Read after the credit above, so the third figure counts up to the balance that already
  // includes the earnings.
  addCointList.push_back(save ? save->Coins : 0);
  firstText_ = level ? kPickedUpText : kRewardText;
  engine().setTimeScale(1);
  StartCount();
}

void MoneyCounterAdd::update() {
  engine::GameObject* button = doublecoinbtn.get();
  if (!button) return;
  const game::LevelController* level = controller();
  const bool offered = !m_doubleCoins && !(level && level->LevelCoinsDoubled()) &&
                       ads::VKT_AdsManager::IsRewardedVideoAvailable();
  if (button->activeSelf() != offered) button->setActive(offered);
}

void MoneyCounterAdd::DoubleReward() {
  const game::LevelController* level = controller();
  // Checked again on the press, because the coins may have been doubled since update() last set
  // the button.
  const bool doubledAlready = rewardDoubled_ || (level && level->LevelCoinsDoubled());
  if (!doubledAlready && ads::VKT_AdsManager::IsRewardedVideoAvailable()) {
    // The video can outlast the panel; the callback goes through the reference and does nothing
    // once the panel is gone.
    const engine::Ref<MoneyCounterAdd> self(this);
    ads::VKT_AdsManager::ShowRewardedVideo([self] {
      if (MoneyCounterAdd* panel = self.get()) panel->RewardedVideoCompleted();
    });
  }
  if (engine::GameObject* button = doublecoinbtn.get()) button->setActive(false);
  // Keeps update() from showing the button again on a later frame.
  m_doubleCoins = true;
}

void MoneyCounterAdd::RewardedVideoCompleted() {
  // The level's earnings are doubled once, whichever offer paid for it.
  game::LevelController* level = controller();
  // Must be read before DoubleLevelCoins() changes it: the credit below is the undoubled amount.
  // With a reward of 500 and 120 picked up, onEnable() credited 620 and this adds another 620.
  const int pickedUp = level ? level->LevelCoins() : 0;
  // Testing rewardDoubled_ first means a repeated reward never reaches DoubleLevelCoins(). Without
  // a controller that flag is the only guard against paying twice.
  if (rewardDoubled_ || (level && !level->DoubleLevelCoins())) {
    engine::log::warning("money counter on '" + gameObject().name() +
                         "': the level's earnings are doubled already; nothing more is credited");
    return;
  }
  rewardDoubled_ = true;
  addCointList.clear();
  const int reward = levelCompleteReward;
  levelCompleteReward = game::doubleCoins(levelCompleteReward);
  if (game::SaveData* save = record()) {
    save->Coins = game::addCoins(save->Coins, static_cast<std::int64_t>(reward) + pickedUp);
    game::VKT_SaveLoad::SaveProgress();
  }
  engine().audio().setPaused(false);
  StartCount();
}

// Pressed during a count, this begins again at the first entry. After a finished count the list is
// empty, so it only waits and writes the final figures again.
void MoneyCounterAdd::ScoreCounter() { StartCount(); }

void MoneyCounterAdd::StartCount() {
  // One count at a time: a new one takes over the texts.
  stopRoutine(count_.handle);
  count_.handle = startRoutine(AddPlayerCoins());
}

engine::Routine MoneyCounterAdd::AddPlayerCoins() {
  co_await startDelay;
  // The list may be emptied while a figure counts (the doubled earnings).
  for (std::size_t k = 0; k < addCointList.size(); ++k) {
    const int steps = k == 0 ? kFirstCountSteps : kLaterCountSteps;
    // With a controller, entries 0, 1, 2 go to texts 0, 1, 2; without one, the two entries go to
    // texts 1 and 2.
    co_await CountUp(addCointList[k], steps, firstText_ + static_cast<int>(k));
  }
  if (engine::GameObject* buttons = AllButton.get()) buttons->setActive(true);
  if (const game::LevelController* level = controller()) {
    ShowFigure(kPickedUpText, level->LevelCoins());
  }
  // The closing figures come from the current state, not from the list, which is how the doubled
  // amounts get shown after the list was cleared.
  ShowFigure(kRewardText, levelCompleteReward);
  if (game::SaveData* save = record()) ShowFigure(kBalanceText, save->Coins);
  addCointList.clear();
}

engine::Routine MoneyCounterAdd::CountUp(int amount, int steps, int textIndex) {
  numOfiteration = steps;
  // For 1234 over 30 steps, step is 41 and remainder 4: the text runs 41, 82, ... 1230, then 1234.
  // An amount below steps, such as 3 over 5, shows 0 until the remainder lands.
  const int step = amount / steps;
  const int remainder = amount % steps;
  const engine::WaitRealtime pause{StepSeconds()};
  m_temporaryCoins = 0;
  for (int i = 0; i < steps; ++i) {
    engine::AudioSource* source = coinsSource.get();
    if (source && coinsCountSound) source->playOneShot(coinsCountSound);
    m_temporaryCoins += step;
    ShowFigure(textIndex, m_temporaryCoins);
    co_await pause;
  }
  m_temporaryCoins += remainder;
  ShowFigure(textIndex, m_temporaryCoins);
  if (engine::AudioSource* source = coinsSource.get()) source->stop();
}

void MoneyCounterAdd::ShowFigure(int textIndex, int value) {
  // A negative index becomes a huge unsigned value, so the single size check rejects it too.
  const auto index = static_cast<std::size_t>(textIndex);
  engine::Text* text = index < rewradMoneyText.size() ? rewradMoneyText[index].get() : nullptr;
  if (text) {
    text->text = std::to_string(value);
    return;
  }
  if (warnedTexts_) return;
  warnedTexts_ = true;
  engine::log::warning("money counter on '" + gameObject().name() + "': no text " +
                       std::to_string(textIndex) + " in rewradMoneyText; that figure is not shown");
}

double MoneyCounterAdd::StepSeconds() {
  // NaN fails the first comparison and infinity the second; zero is accepted.
  if (rate >= 0 && std::isfinite(rate)) return rate;
  engine::log::warning("money counter on '" + gameObject().name() + "': rate " + numberText(rate) +
                       " refused; pausing " + numberText(kDefaultRate) + " s between steps");
  // Storing the default means later counts pass the check and the warning is not repeated.
  rate = kDefaultRate;
  return rate;
}

}  // namespace menus
