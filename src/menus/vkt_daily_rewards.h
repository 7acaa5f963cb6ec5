#pragma once
// The daily-reward calendar of the main menu: one reward per day, claimed in
// order, the next one at least a whole day (24 hours on the local clock)
// after the last claim. A reward is coins or, on the seventh day, a vehicle.
// A claim is stored (day and time) the moment it is made, so a day is paid
// once whatever the player refreshes. A last claim that lies in the future
// (the clock was set back) counts as made now. A day after the whole
// calendar was claimed, it starts over at day 1.
//
// Which days are claimed and when the last claim was made are kept in the
// progress record (SaveData::dailyRewardsData); the claim time is text in the
// one fixed form "M/d/yyyy h:mm:ss AM|PM" (see kEarliestClaimTime), read and
// written by ParseClaimTime / FormatClaimTime below.
//
// The local clock is the engine's date clock (engine().date()), read in the
// device's time zone; tests and scripts set it. Waits are in real time.
// Button operations: "ClaimReward", "ShowDailyRewardsPanel1" (force the panel
// open), "ShowDailyRewardsPanel0", "InitDailyRewards", "AdvanceOneDay".
// Main thread only.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace engine {
class Engine;
}

namespace menus {

// A date and time on the local clock (no time zone attached), to the second.
using LocalTime = std::chrono::local_seconds;

// "M/d/yyyy h:mm:ss AM|PM": month, day and hour without leading zeros,
// minutes and seconds with two digits, the year with four (0001..9999).
std::string FormatClaimTime(LocalTime when);
// Reads the form above (leading zeros in month, day and hour are accepted);
// nullopt for anything else, including dates that do not exist (2/30/2025).
std::optional<LocalTime> ParseClaimTime(std::string_view text);
// The engine's date clock in the device's time zone.
LocalTime LocalNow(const engine::Engine& engine);

namespace Helper {
// The first object, among `root` and all its descendants (inactive ones
// included, in hierarchy order with the root first), named `name`; nullptr
// when there is none or `root` is null.
engine::GameObject* FindChild(engine::GameObject* root, std::string_view name);
}  // namespace Helper

enum class RewardType { COINS = 0, PLAYER = 1 };

// One calendar day. Scene data, except `claimed`.
struct VKT_RewardItem {
  std::string day;          // the day's identifier; stored as the entry's name
  std::string rewardName;   // shown after the amount, or alone for a vehicle
  std::string rewardImage;  // picture on the card and on the collect panel
  RewardType rewardType = RewardType::COINS;
  float rewardAmount = 0;       // coins; truncated to a whole number when credited
  int playerIndexToUnlock = 0;  // vehicle index (0..11) of a PLAYER reward
  bool claimed = false;
  // The day's card: children "Text Day", "Image Reward", "Text Reward", and
  // child 3, the mark of a claimed day; an Image on the card itself.
  engine::Ref<engine::GameObject> rewardUiObject;
};

class VKT_DailyRewards : public engine::Behaviour<VKT_DailyRewards> {
 public:
  // The day whose PLAYER reward is granted (the seventh).
  static constexpr int kVehicleRewardDay = 6;
  static constexpr double kClaimRecheckDelaySeconds = 1.0;  // real time, claim to re-check

  // --- Settings (scene data) ---
  bool isDebug = false;  // debugNowTime instead of the clock; shows debugPanel
  bool initOnEnable = true;
  std::vector<VKT_RewardItem> rewards;  // in day order
  bool useSpriteSwaps = false;
  std::string claimedBgSprite;
  std::string unclaimedAvailableBgSprite;
  // The desktop draws pictures as plain colours: when set, a swap paints the
  // card in these colours too.
  std::optional<engine::Color> claimedBgColor;
  std::optional<engine::Color> unclaimedAvailableBgColor;
  engine::Ref<engine::GameObject> debugPanel;
  engine::Ref<engine::GameObject> dailyRewardsPanel;
  // Children "Image Reward" (image) and "Text Info" (text).
  engine::Ref<engine::GameObject> rewardCollectPanel;
  engine::Ref<engine::Button> claimBtn;  // its object may carry an engine::Animation
  engine::Ref<engine::Text> MainMenuCoins;
  engine::Ref<engine::Text> Coins;
  engine::UiEvent<> OnRewardClaim;  // after every claim, once it is re-checked

  // --- Run-time state ---
  int currentRewardDay = 0;  // index of the day to claim next
  bool isRewardAvailable = false;
  LocalTime debugNowTime{};  // the clock's time when the component is created

  VKT_DailyRewards();

  void awake() override;
  void onEnable() override;

  // --- Bound to scene buttons ---
  void ClaimReward();
  void ShowDailyRewardsPanel(bool forceShow);
  void InitDailyRewards();
  // Test control: a day later on debugNowTime, then check and refresh.
  void AdvanceOneDay();

  // --- The steps (public so tests can run them one by one) ---
  void CheckForAvailebleReward();
  void UpdateUi();
  void UpdateDailyRewardsCards();
  void ShowRewardCollectPanel(const VKT_RewardItem& reward);
  // Writes the calendar's days into the record and saves.
  void LocalSaveDailyRewardsData();

  // "250.7", "100": how an amount reads on the cards and the collect panel.
  static std::string AmountText(float amount);

 private:
  engine::Routine delayClaim();
  // A day after the whole calendar was claimed: every day unclaimed again,
  // day 1 next (stored).
  void StartOverWhenAllClaimed();
  LocalTime Now() const;
  void ShowBalance(int coins);
  void SetClaimButton(bool pressable);
  void PaintCard(int index, const std::string& sprite, const std::optional<engine::Color>& color);

  engine::OwnRoutine recheck_;
};

}  // namespace menus
