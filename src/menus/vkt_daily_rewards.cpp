/*
 * Works out from the saved claim flags and the last claim time which calendar day can be claimed,
 * pays it out, and draws the cards, the claim button and the coin labels. awake brings the save
 * record and the rewards list into step; afterwards CheckForAvailebleReward computes
 * currentRewardDay and isRewardAvailable, and UpdateUi displays them, so the check has to run
 * before the refresh. ClaimReward relies on those two fields, stores its result and starts a
 * delayed re-check that moves on to the next day. The claimed flags live twice, in rewards and in
 * the record, and a change to one has to reach the other.
 */
#include "menus/vkt_daily_rewards.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "config/firebase_analytics.h"
#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "state/coins.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace menus {

namespace {

using namespace std::chrono;

// Reads minDigits..maxDigits decimal digits at `pos`; advances past them.
std::optional<int> readNumber(std::string_view text, std::size_t& pos, int minDigits,
                              int maxDigits) {
  // pos moves only on success. Digits beyond maxDigits are left for the next expect to reject:
  // "123/" read with a maximum of 2 yields 12 and leaves "3/". The callers ask for four digits at
  // most, so the value cannot overflow an int.
  std::size_t end = pos;
  while (end < text.size() && end - pos < static_cast<std::size_t>(maxDigits) && text[end] >= '0' &&
         text[end] <= '9') {
    ++end;
  }
  if (end - pos < static_cast<std::size_t>(minDigits)) return std::nullopt;
  int value = 0;
  std::from_chars(text.data() + pos, text.data() + end, value);
  pos = end;
  return value;
}

// Advances pos only on a match. substr would throw for a pos beyond the end, but pos grows only by
// characters already found in the text; exactly at the end it gives an empty view and the match
// fails.
bool expect(std::string_view text, std::size_t& pos, std::string_view literal) {
  if (text.substr(pos, literal.size()) != literal) return false;
  pos += literal.size();
  return true;
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* target = object.get()) target->setActive(active);
}

// A missing object, or one without a Text, is skipped, so a card may lack this part.
void setText(engine::GameObject* object, const std::string& text) {
  if (!object) return;
  if (auto* label = object->getComponent<engine::Text>()) label->text = text;
}

void setImage(engine::GameObject* object, const std::string& sprite) {
  if (!object) return;
  if (auto* image = object->getComponent<engine::Image>()) image->sprite = sprite;
}

}  // namespace

// --- Claim times ---------------------------------------------------------------

std::string FormatClaimTime(LocalTime when) {
  // floor rounds down for times before 1970 as well, so the time of day left over is never
  // negative.
  const local_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{when - day};
  const int hour24 = static_cast<int>(time.hours().count());
  // Hours 0 and 12 both read as 12: 0:05 becomes 12:05 AM, 12:05 becomes 12:05 PM and 15:05
  // becomes 3:05 PM.
  const int hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
  char text[48];
  std::snprintf(text, sizeof text, "%u/%u/%04d %d:%02d:%02d %s",
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(date.year()), hour12, static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), hour24 < 12 ? "AM" : "PM");
  return text;
}

// Reads the fields from left to right with one shared position and gives up at the first mismatch.
// The form is checked first, then the ranges, then whether the day exists.
std::optional<LocalTime> ParseClaimTime(std::string_view text) {
  std::size_t pos = 0;
  const auto monthNumber = readNumber(text, pos, 1, 2);
  if (!monthNumber || !expect(text, pos, "/")) return std::nullopt;
  const auto dayNumber = readNumber(text, pos, 1, 2);
  if (!dayNumber || !expect(text, pos, "/")) return std::nullopt;
  const auto yearNumber = readNumber(text, pos, 4, 4);
  if (!yearNumber || !expect(text, pos, " ")) return std::nullopt;
  const auto hour = readNumber(text, pos, 1, 2);
  if (!hour || !expect(text, pos, ":")) return std::nullopt;
  const auto minute = readNumber(text, pos, 2, 2);
  if (!minute || !expect(text, pos, ":")) return std::nullopt;
  const auto second = readNumber(text, pos, 2, 2);
  if (!second || !expect(text, pos, " ")) return std::nullopt;
  // The whole rest of the text has to be the AM or PM mark, so trailing characters make the time
  // invalid.
  const std::string_view half = text.substr(pos);
  if (half != "AM" && half != "PM") return std::nullopt;
  if (*hour < 1 || *hour > 12 || *minute > 59 || *second > 59 || *yearNumber < 1) {
    return std::nullopt;
  }
  const year_month_day date{year{*yearNumber}, month{static_cast<unsigned>(*monthNumber)},
                            day{static_cast<unsigned>(*dayNumber)}};
  // Catches what the digit counts let through, such as month 13, day 0 or 2/29 outside a leap
  // year, before the date is converted to a day count.
  if (!date.ok()) return std::nullopt;
  // The remainder turns 12 into 0 before the afternoon offset is added: 12 AM gives 0, 12 PM gives
  // 12, 3 PM gives 15.
  const int hour24 = *hour % 12 + (half == "PM" ? 12 : 0);
  return local_days{date} + hours{hour24} + minutes{*minute} + seconds{*second};
}

LocalTime LocalNow(const engine::Engine& engine) {
  const std::time_t now = system_clock::to_time_t(const_cast<engine::Engine&>(engine).date().now());
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, hence the offsets. The result is wall-clock time,
  // so a daylight saving change between two claims shifts the measured span by that change.
  const year_month_day date{year{local.tm_year + 1900},
                            month{static_cast<unsigned>(local.tm_mon + 1)},
                            day{static_cast<unsigned>(local.tm_mday)}};
  return local_days{date} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

// --- Helper ----------------------------------------------------------------------

namespace Helper {
// Searches depth first: a match deep under the first child wins over a second child of the same
// name.
engine::GameObject* FindChild(engine::GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (int i = 0; i < root->childCount(); ++i) {
    if (engine::GameObject* found = FindChild(&root->child(i), name)) return found;
  }
  return nullptr;
}
}  // namespace Helper

// --- VKT_DailyRewards ------------------------------------------------------------

VKT_DailyRewards::VKT_DailyRewards() {
  registerOperation("ClaimReward", &VKT_DailyRewards::ClaimReward);
  registerOperation("InitDailyRewards", &VKT_DailyRewards::InitDailyRewards);
  registerOperation("AdvanceOneDay", &VKT_DailyRewards::AdvanceOneDay);
  // The flag becomes part of the operation's name, as the bound function receives nothing but the
  // component. force is captured by value because the loop variable is gone when the operation
  // runs.
  for (bool force : {false, true}) {
    addOperation(std::string("ShowDailyRewardsPanel") + (force ? "1" : "0"),
                 [force](engine::Component& self) {
                   static_cast<VKT_DailyRewards&>(self).ShowDailyRewardsPanel(force);
                 });
  }
}

void VKT_DailyRewards::awake() {
  // Set before the early returns, so the debug clock starts from the current time even without a
  // save record.
  debugNowTime = LocalNow(engine());
  game::SaveData* record = game::SaveData::Instance.get();
  if (!record) return;
  const auto& saved = record->dailyRewardsData.rewards;
  if (!saved.empty()) {
    // Flags are matched by position, not by the stored day name, so reordering rewards would move
    // claims to other days. Calendar days beyond the saved entries keep the flag they already
    // have.
    for (std::size_t i = 0; i < saved.size() && i < rewards.size(); ++i) {
      rewards[i].claimed = saved[i].isClaimed;
    }
    return;
  }
  // No calendar is stored yet. Writing the present one gives CheckForAvailebleReward, which walks
  // the saved entries, something to find.
  LocalSaveDailyRewardsData();
}

void VKT_DailyRewards::onEnable() {
  if (initOnEnable) InitDailyRewards();
}

void VKT_DailyRewards::InitDailyRewards() {
  CheckForAvailebleReward();
  UpdateUi();
}

LocalTime VKT_DailyRewards::Now() const { return isDebug ? debugNowTime : LocalNow(engine()); }

void VKT_DailyRewards::CheckForAvailebleReward() {
  game::SaveData* record = game::SaveData::Instance.get();
  if (!record) return;
  // A reference into the record, so the walk below sees the flags that StartOverWhenAllClaimed
  // clears.
  const game::VKT_DailyRewardsSaveableData& data = record->dailyRewardsData;

  const LocalTime now = Now();
  bool dayHasPassed = false;  // an unset claim time counts as the most negative span
  // Elapsed time decides, not the calendar date: after a claim on 3/1 at 5:00:00 PM, 3/2 at
  // 4:59:59 PM still counts 0 days and 5:00:00 PM counts 1.
  if (!data.lastRewardClaimTime.empty()) {
    const std::optional<LocalTime> last = ParseClaimTime(data.lastRewardClaimTime);
    if (!last) {
      engine::log::error("daily rewards: the stored claim time \"" + data.lastRewardClaimTime +
                         "\" (dailyRewardsData.lastRewardClaimTime) is not a date; no reward "
                         "is offered");
      isRewardAvailable = false;
      return;
    }
    if (*last > now) {
      // The clock was set back past the last claim. The claim counts as made
      // now, so the next day opens a whole day from here: never sooner, and
      // the calendar is not stuck until the clock catches up.
      engine::log::warning("daily rewards: the last claim (" + data.lastRewardClaimTime +
                           ") lies after the clock's " + FormatClaimTime(now) +
                           "; counting it as made now");
      // Comes after the warning, which quotes the old value of this field. Without the save, a
      // restart would find the future time again and begin the wait anew.
      record->dailyRewardsData.lastRewardClaimTime = FormatClaimTime(now);
      game::VKT_SaveLoad::SaveProgress();
      isRewardAvailable = false;
      return;
    }
    // The whole days of the elapsed time, cut towards zero.
    dayHasPassed = duration_cast<days>(now - *last).count() > 0;
  }
  // Has to run before the walk: with all days claimed the loop finds no open day, while after the
  // reset it stops at index 0.
  if (dayHasPassed) StartOverWhenAllClaimed();

  // The first unclaimed entry is the next day: with days 1 to 3 claimed, currentRewardDay becomes
  // 3, the card labelled DAY 4. It is selected and painted even while the wait is still running.
  // If the whole calendar is claimed and no day has passed, the index keeps its old value.
  for (std::size_t i = 0; i < data.rewards.size(); ++i) {
    const int index = static_cast<int>(i);
    if (data.rewards[i].isClaimed) {
      if (useSpriteSwaps) {
        PaintCard(index, claimedBgSprite, claimedBgColor);
        if (i < rewards.size()) {
          engine::GameObject* card = rewards[i].rewardUiObject.get();
          if (card && card->childCount() > 3) card->child(3).setActive(true);
        }
      }
      continue;
    }
    currentRewardDay = index;
    if (useSpriteSwaps) PaintCard(index, unclaimedAvailableBgSprite, unclaimedAvailableBgColor);
    break;
  }
  isRewardAvailable = dayHasPassed;
}

void VKT_DailyRewards::StartOverWhenAllClaimed() {
  game::SaveData* record = game::SaveData::Instance.get();
  if (!record || rewards.empty()) return;
  auto& saved = record->dailyRewardsData.rewards;
  // all_of is true for an empty list, so emptiness is tested separately; otherwise a record
  // without days would cause a reset and a save.
  const bool allClaimed = !saved.empty() && std::all_of(saved.begin(), saved.end(),
                                                        [](const auto& d) { return d.isClaimed; });
  if (!allClaimed) return;
  // The whole calendar was claimed: the next day starts it over at day 1.
  for (VKT_RewardItem& reward : rewards) {
    reward.claimed = false;
    if (engine::GameObject* card = reward.rewardUiObject.get()) {
      if (card->childCount() > 3) card->child(3).setActive(false);
    }
  }
  // Both copies of the flags are cleared, because LocalSaveDailyRewardsData rebuilds the record
  // from rewards and would bring back a flag left set there. The claim time stays, so the day that
  // led here remains on offer.
  for (auto& day : saved) day.isClaimed = false;
  currentRewardDay = 0;
  game::VKT_SaveLoad::SaveProgress();
}

void VKT_DailyRewards::PaintCard(int index, const std::string& sprite,
                                 const std::optional<engine::Color>& color) {
  // The index comes from the saved list, which can be longer than the scene's calendar.
  if (index < 0 || index >= static_cast<int>(rewards.size())) return;
  engine::GameObject* card = rewards[static_cast<std::size_t>(index)].rewardUiObject.get();
  if (!card) return;
  auto* image = card->getComponent<engine::Image>();
  if (!image) return;
  image->sprite = sprite;
  if (color) image->color = *color;
}

void VKT_DailyRewards::UpdateUi() {
  if (isDebug) setActive(debugPanel, true);
  game::SaveData* record = game::SaveData::Instance.get();
  if (!record) return;  // the claim button keeps its scene state
  ShowBalance(record->Coins);
  if (isRewardAvailable) setActive(dailyRewardsPanel, false);
  SetClaimButton(isRewardAvailable);
  UpdateDailyRewardsCards();
}

void VKT_DailyRewards::UpdateDailyRewardsCards() {
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    const VKT_RewardItem& reward = rewards[i];
    engine::GameObject* card = reward.rewardUiObject.get();
    if (!card) continue;
    setText(Helper::FindChild(card, "Text Day"), "DAY " + std::to_string(i + 1));
    setImage(Helper::FindChild(card, "Image Reward"), reward.rewardImage);
    setText(Helper::FindChild(card, "Text Reward"),
            reward.rewardType == RewardType::COINS
                ? AmountText(reward.rewardAmount) + " " + reward.rewardName
                : reward.rewardName);
  }
}

void VKT_DailyRewards::ClaimReward() {
  // Logged ahead of the checks, so a refused press is counted too.
  if (config::FirebaseAnalytics* analytics = config::FirebaseAnalytics::Instance.get()) {
    analytics->Event("claimreward_", "claimreward_", "clicked");
  }
  // Guards the element access below; an empty calendar ends here as well.
  if (currentRewardDay < 0 || currentRewardDay >= static_cast<int>(rewards.size())) {
    engine::log::error("daily rewards: no calendar day " + std::to_string(currentRewardDay + 1) +
                       " to claim (the calendar has " + std::to_string(rewards.size()) + " days)");
    return;
  }
  if (!isRewardAvailable) {
    engine::log::info("daily rewards: day " + std::to_string(currentRewardDay + 1) +
                      " is not on offer yet; nothing claimed");
    return;
  }
  VKT_RewardItem& reward = rewards[static_cast<std::size_t>(currentRewardDay)];
  game::SaveData* record = game::SaveData::Instance.get();

  switch (reward.rewardType) {
    case RewardType::COINS:
      if (record) {
        // The cast cuts towards zero: 250.7 is credited as 250, although the card shows 250.7.
        record->Coins = game::addCoins(record->Coins, static_cast<std::int64_t>(reward.rewardAmount));
        ShowBalance(record->Coins);
      }
      setActive(rewardCollectPanel, true);
      break;
    case RewardType::PLAYER:
      // kVehicleRewardDay is a zero-based index, so 6 is the card labelled DAY 7.
      if (currentRewardDay == kVehicleRewardDay && record) {
        const int vehicle = reward.playerIndexToUnlock;
        // A record that never reached the showroom has no vehicle list yet:
        // write the new player's one (the first vehicle owned, the rest
        // locked) so the reward is kept rather than lost.
        if (vehicle >= 0 && vehicle < game::SaveData::kVehicleCount &&
            record->players.size() < static_cast<std::size_t>(game::SaveData::kVehicleCount)) {
          // Read before resize, after which the list is no longer empty. resize fills just the
          // added entries, so vehicles already in the record keep their lock state.
          const bool fresh = record->players.empty();
          record->players.resize(game::SaveData::kVehicleCount, {"", true});
          if (fresh) record->players.front().Locked = false;
        }
        if (vehicle >= 0 && vehicle < static_cast<int>(record->players.size())) {
          record->players[static_cast<std::size_t>(vehicle)].Locked = false;
        } else {
          engine::log::error("daily rewards: day " + std::to_string(currentRewardDay + 1) +
                             " unlocks vehicle " + std::to_string(vehicle) +
                             ", which is not among the record's " +
                             std::to_string(record->players.size()) + " vehicles; nothing granted");
        }
      }
      break;
  }

  // The claim is stored at once, with its time, so no refresh or second
  // press can offer the same day again.
  reward.claimed = true;
  isRewardAvailable = false;
  // Set before the save that follows, so the payment, the claimed flag and the time go out in one
  // SaveProgress call. Saved separately, an interruption in between could leave a paid day open.
  if (record) record->dailyRewardsData.lastRewardClaimTime = FormatClaimTime(Now());
  LocalSaveDailyRewardsData();
  SetClaimButton(false);
  ShowRewardCollectPanel(reward);
  // Cancels a re-check still waiting from an earlier claim, so at most one is pending.
  stopRoutine(recheck_.handle);
  recheck_.handle = startRoutine(delayClaim());
}

void VKT_DailyRewards::ShowRewardCollectPanel(const VKT_RewardItem& reward) {
  engine::GameObject* panel = rewardCollectPanel.get();
  if (!panel) return;
  panel->setActive(true);
  setImage(Helper::FindChild(panel, "Image Reward"), reward.rewardImage);
  setText(Helper::FindChild(panel, "Text Info"),
          reward.rewardType == RewardType::COINS
              ? "You've Got " + AmountText(reward.rewardAmount) + " " + reward.rewardName
              : "You've Unlocked " + reward.rewardName);
}

engine::Routine VKT_DailyRewards::delayClaim() {
  co_await engine::WaitRealtime{kClaimRecheckDelaySeconds};
  // The record now holds the claim, so this moves currentRewardDay to the next open day and
  // repaints cards when sprite swaps are on. Listeners run afterwards and see the updated state.
  CheckForAvailebleReward();
  OnRewardClaim.invoke();
}

void VKT_DailyRewards::LocalSaveDailyRewardsData() {
  game::SaveData* record = game::SaveData::Instance.get();
  if (!record) return;
  auto& saved = record->dailyRewardsData.rewards;
  // Rebuilt from empty in calendar order, since awake and the check match entries by position;
  // appending to the old list would double the days.
  saved.clear();
  for (const VKT_RewardItem& reward : rewards) saved.push_back({reward.day, reward.claimed});
  game::VKT_SaveLoad::SaveProgress();
}

void VKT_DailyRewards::ShowDailyRewardsPanel(bool forceShow) {
  CheckForAvailebleReward();
  UpdateUi();
  // Has to follow UpdateUi, which hides this same panel when a reward is available.
  if (forceShow) setActive(dailyRewardsPanel, true);
}

void VKT_DailyRewards::AdvanceOneDay() {
  // Now() reads this value only while isDebug is set; without it the added day has no effect on
  // the check.
  debugNowTime += days{1};
  CheckForAvailebleReward();
  UpdateUi();
}

void VKT_DailyRewards::ShowBalance(int coins) {
  const std::string text = std::to_string(coins);
  if (engine::Text* label = MainMenuCoins.get()) label->text = text;
  if (engine::Text* label = Coins.get()) label->text = text;
}

void VKT_DailyRewards::SetClaimButton(bool pressable) {
  engine::Button* button = claimBtn.get();
  if (!button) return;
  button->interactable = pressable;
  if (auto* animator = button->gameObject().getComponent<engine::Animation>()) {
    animator->setEnabled(pressable);
  }
}

std::string VKT_DailyRewards::AmountText(float amount) {
  char text[32];
  // Without a precision, to_chars writes the shortest digits that read back as the same float, so
  // 250.7f gives 250.7 and 100 gets no decimals. It adds no terminator, hence the string built
  // from two pointers.
  const auto result = std::to_chars(text, text + sizeof text, amount);
  return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

}  // namespace menus
